// SPDX-License-Identifier: GPL-3.0-or-later
// The writers' lock of a key directory: a lock that another writer holds is
// waited for, within a limit and with word after a second; anything else
// that keeps the lock from being taken is an error at once, with the
// system's reason.
#include "core/platform/directory_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <system_error>

#include "core/text/utf8_path.h"
#include "tests/support/temporary_directory.h"

namespace homofon::testing {
namespace {

namespace fs = std::filesystem;
using platform::DirectoryLock;
using std::chrono::milliseconds;

struct Attempt {
  bool taken = false;
  bool wait_over = false;
  std::error_code error;
  std::string what;
  int told = 0;
  milliseconds took{0};
};

Attempt TryLock(const fs::path& directory, milliseconds limit) {
  Attempt attempt;
  const auto start = std::chrono::steady_clock::now();
  try {
    const DirectoryLock lock =
        DirectoryLock::Acquire(directory, limit, [&attempt] { ++attempt.told; });
    attempt.taken = true;
  } catch (const platform::LockWaitOver& over) {
    attempt.wait_over = true;
    attempt.what = over.what();
  } catch (const std::system_error& error) {
    attempt.error = error.code();
    attempt.what = error.what();
  }
  attempt.took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
  return attempt;
}

TEST(DirectoryLockTest, ALockHeldByAnotherWriterIsWaitedForWithinTheLimit) {
  const TemporaryDirectory directory;
  {
    const DirectoryLock held = DirectoryLock::Acquire(directory.Path(), milliseconds(0), {});
    const Attempt attempt = TryLock(directory.Path(), milliseconds(1300));
    EXPECT_FALSE(attempt.taken);
    EXPECT_TRUE(attempt.wait_over) << attempt.what;
    // Its own words alone: no system's name for a timeout after them.
    EXPECT_EQ(attempt.what, "another keygen or build has been writing to " +
                                PathToUtf8(directory.Path()) +
                                " for 1300 milliseconds; try again when it has finished");
    EXPECT_EQ(attempt.told, 1) << "said once, after a second";
    EXPECT_GE(attempt.took, milliseconds(1300));
  }
  const Attempt free = TryLock(directory.Path(), milliseconds(1300));
  EXPECT_TRUE(free.taken) << free.what;
  EXPECT_EQ(free.told, 0);
}

// Nothing but another writer is worth waiting for: a lock that cannot be
// taken at all fails before the first second.
TEST(DirectoryLockTest, ALockThatCannotBeTakenIsAnErrorAtOnce) {
  const TemporaryDirectory directory;
  const Attempt missing = TryLock(directory / "missing", milliseconds(30000));
  EXPECT_FALSE(missing.taken);
  EXPECT_FALSE(missing.wait_over);
  EXPECT_LT(missing.took, milliseconds(1000));
  EXPECT_EQ(missing.told, 0);

  // Windows keeps the lock in a file of this name; elsewhere the lock sits
  // on the directory itself and a folder of that name is nothing to it.
  fs::create_directory(directory / ".homofon-lock");
  const Attempt folder = TryLock(directory.Path(), milliseconds(30000));
  EXPECT_LT(folder.took, milliseconds(1000));
  EXPECT_EQ(folder.told, 0);
#ifdef _WIN32
  EXPECT_FALSE(folder.taken);
  EXPECT_NE(folder.what.find(".homofon-lock is a folder"), std::string::npos) << folder.what;
#else
  EXPECT_TRUE(folder.taken) << folder.what;
#endif
}

}  // namespace
}  // namespace homofon::testing
