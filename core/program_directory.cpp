#include "program_directory.h"

namespace homofon {

std::filesystem::path ProgramDirectory() {
  // The kernel's link names the executable itself, whatever argv[0] or the
  // current directory say; canonical() resolves any symlink left on the way.
  return std::filesystem::canonical("/proc/self/exe").parent_path();
}

}  // namespace homofon
