// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/program_file.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace homofon::platform {

std::filesystem::path ProgramFile() {
  // The kernel's link names the executable itself, whatever argv[0] or the
  // current directory say; canonical() resolves any symlink left on the way.
  std::error_code error;
  std::filesystem::path file = std::filesystem::canonical("/proc/self/exe", error);
  if (!error) return file;
  if (error != std::errc::permission_denied) return {};
  // A folder on the way that this user may not pass through (a program run
  // by another user from a checkout in /root) stops canonical() from looking,
  // but not the kernel from saying: the link's text is the file's own path,
  // with no link left in it. The program then knows where it lives and can
  // say why it cannot read its key there.
  std::string text(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", text.data(), text.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= text.size()) return {};
  text.resize(static_cast<std::size_t>(length));
  // A file removed while it runs is named "... (deleted)"; that name leads
  // nowhere, or to another file.
  if (text.front() != '/' || text.ends_with(" (deleted)")) return {};
  return text;
}

}  // namespace homofon::platform
