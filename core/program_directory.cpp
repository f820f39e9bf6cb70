#include "core/program_directory.h"

#include <system_error>

namespace homofon {

std::filesystem::path ProgramDirectory() {
  // The kernel's link names the executable itself, whatever argv[0] or the
  // current directory say; canonical() resolves any symlink left on the way.
  std::error_code error;
  const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", error);
  if (error) return {};
  return program.parent_path();
}

}  // namespace homofon
