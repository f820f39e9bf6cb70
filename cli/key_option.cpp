/*
 * Has CLI11 store the --key argument in the caller's string, which must therefore outlive the
 * parsing; KeyDirectory then turns that string into a path.
 */
#include "cli/key_option.h"

#include "core/program_directory.h"

namespace homofon::cli {

void AddKeyOption(CLI::App& command, std::string& directory) {
  command
      .add_option("--key", directory,
                  "Directory of the two key libraries (default: the directory of this "
                  "program's real file, where the window finds its key)")
      ->type_name("DIR");
}

std::filesystem::path KeyDirectory(const std::string& option) {
  return option.empty() ? ProgramDirectory() : std::filesystem::path(option);
}

}  // namespace homofon::cli
