// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "tests/support/special_files.h"

namespace homofon::testing {

namespace fs = std::filesystem;

// Fills a directory with things that are not readable regular files and pairs each path with the
// status a library reader must return. The constructor makes the entries first, then lists them in
// cases_, adding the unreadable file only where modes bind this user. The listening socket's
// descriptor stays in held_ until the destructor closes it.
SpecialFiles::SpecialFiles(const fs::path& dir) {
  fs::create_directory(dir / "directory.dll");
  if (!MakeFifo(dir / "fifo.dll")) throw std::runtime_error("mkfifo");
  fs::create_symlink("/dev/zero", dir / "zero.dll");
  fs::create_symlink("/dev/null", dir / "null.dll");
  // A link can be made before its target exists, so this one can name itself.
  fs::create_symlink(dir / "loop.dll", dir / "loop.dll");
  fs::create_symlink(dir / "nowhere", dir / "dangling.dll");

  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (listener < 0) throw std::runtime_error("socket");
  held_.push_back(listener);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (dir / "socket.dll").native();
  // The path must leave room for its terminating NUL, which the copy below includes; hence >= and
  // not >.
  if (socket_path.size() >= sizeof address.sun_path) throw std::runtime_error("long socket path");
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 1) != 0) {
    throw std::runtime_error("bind");
  }

  // Only the dangling link counts as missing, since its target does not exist; the others lead to
  // something that is there, or to a loop.
  cases_ = {
      {"a directory", dir / "directory.dll", LibraryStatus::kUnreadable},
      {"a FIFO without a writer", dir / "fifo.dll", LibraryStatus::kUnreadable},
      {"a link to /dev/zero", dir / "zero.dll", LibraryStatus::kUnreadable},
      {"a link to /dev/null", dir / "null.dll", LibraryStatus::kUnreadable},
      {"a listening socket", dir / "socket.dll", LibraryStatus::kUnreadable},
      {"a link to itself", dir / "loop.dll", LibraryStatus::kUnreadable},
      {"a dangling link", dir / "dangling.dll", LibraryStatus::kMissing},
  };
  if (FileModesDecideAccess()) {
    // Written before its permissions are taken away, as opening it for writing would fail
    // afterwards.
    std::ofstream(dir / "locked.dll") << "MZ";
    fs::permissions(dir / "locked.dll", fs::perms::none);
    cases_.push_back(
        {"a file without read permission", dir / "locked.dll", LibraryStatus::kUnreadable});
  }
}

SpecialFiles::~SpecialFiles() {
  for (const std::intptr_t fd : held_) ::close(static_cast<int>(fd));
}

bool HasFifosAndDevices() { return true; }

// Mode 0600 lets the owner open it, so a refusal comes from its being a FIFO and not from its
// permissions.
bool MakeFifo(const fs::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

bool FileModesAreKept() { return true; }

// The effective user is the one whose rights count when a file is opened.
bool FileModesDecideAccess() { return ::geteuid() != 0; }

}  // namespace homofon::testing
