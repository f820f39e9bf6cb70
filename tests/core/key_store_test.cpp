// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a key pair when any step fails, the process is killed or it is
// interrupted: afterwards the directory holds the old pair, the new pair, or
// (only after a kill between the two renames) a pair that the checks name
// as belonging to different keys; never a mixed pair that reads as sound, and
// after a clean failure or an interrupt never a temporary file.
#include "core/key/key_store.h"
#include "core/key/key_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/key/key_check.h"
#include "core/text/utf8_path.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/test_key.h"

namespace homofon::testing {
namespace {

namespace fs = std::filesystem;

constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;

// Owner-only libraries; what the writer did with leftovers goes to `cleanup`
// when given.
KeyWriteOptions Options(bool replace, LeftoverCleanup* cleanup = nullptr) {
  KeyWriteOptions options;
  options.permissions = kOwnerOnly;
  options.replace = replace;
  if (cleanup != nullptr) {
    options.cleaned_up = [cleanup](const LeftoverCleanup& done) { *cleanup = done; };
  }
  return options;
}

struct Step {
  KeyWriteStep step;
  std::string library;
};

// The steps a successful write takes, in order.
std::vector<Step> StepsOfWrite(bool over_old_pair) {
  const TemporaryDirectory directory;
  if (over_old_pair) WriteTestKey(directory.Path(), TestKey(), kOwnerOnly);
  std::vector<Step> steps;
  SetKeyWriteStepHook([&steps](KeyWriteStep step, std::string_view library) {
    steps.push_back({step, std::string(library)});
  });
  const Expected<void> result = WriteKey(directory.Path(), OtherTestKey(), Options(over_old_pair));
  SetKeyWriteStepHook({});
  EXPECT_TRUE(result.has_value()) << result.error().message;
  return steps;
}

// Arms the hook to act at the `target`-th step (counting from 0).
void ActAtStep(std::size_t target, std::function<void()> action) {
  auto count = std::make_shared<std::size_t>(0);
  SetKeyWriteStepHook([count, target, action](KeyWriteStep, std::string_view) {
    if ((*count)++ == target) action();
  });
}

std::string StepName(const Step& step, std::size_t index) {
  static const char* const kNames[] = {"create", "write", "flush", "keep old", "install", "sync"};
  return "step " + std::to_string(index) + " (" + kNames[static_cast<int>(step.step)] + " " +
         step.library + ")";
}

bool HasProblem(const std::vector<KeyProblem>& problems, KeyProblemKind kind) {
  for (const KeyProblem& problem : problems) {
    if (problem.kind == kind) return true;
  }
  return false;
}

// What a reader finds in `directory` after a write that may have stopped
// anywhere: the old pair, the new pair, or a pair that is refused. A pair
// that reads as sound must be exactly one of the two keys.
void ExpectOldNewOrRefused(const fs::path& directory, const std::string& old_fingerprint,
                           const std::string& new_fingerprint) {
  const KeyReading reading = ReadKey(directory);
  const std::vector<KeyProblem> refusals = CheckKeyFindings(directory, reading);
  if (refusals.empty()) {
    const std::string fingerprint = KeyFingerprint(reading.key);
    EXPECT_TRUE(fingerprint == old_fingerprint || fingerprint == new_fingerprint)
        << "a pair that reads as sound but is neither key: " << fingerprint;
    EXPECT_TRUE(CheckKey(reading.key).empty());
  } else {
    EXPECT_TRUE(HasProblem(refusals, KeyProblemKind::kLibrariesOfTwoKeys) ||
                HasProblem(refusals, KeyProblemKind::kLibraryMissing))
        << refusals.front().description;
  }
}

TEST(KeyStoreTest, AFailureAtAnyStepLeavesTheOldPairAndNoTemporaryFile) {
  for (const bool over_old_pair : {false, true}) {
    const std::vector<Step> steps = StepsOfWrite(over_old_pair);
    ASSERT_GE(steps.size(), 7u);
    for (std::size_t k = 0; k < steps.size(); ++k) {
      SCOPED_TRACE(std::string(over_old_pair ? "over an old pair, " : "into an empty directory, ") +
                   StepName(steps[k], k));
      const TemporaryDirectory directory;
      if (over_old_pair) WriteTestKey(directory.Path(), TestKey(), kOwnerOnly);
      const auto before = DirectoryFiles(directory.Path());
      ActAtStep(k, [] { throw std::system_error(ENOSPC, std::generic_category(), "injected"); });
      const Expected<void> result =
          WriteKey(directory.Path(), OtherTestKey(), Options(over_old_pair));
      SetKeyWriteStepHook({});
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().kind, ErrorKind::kOutput);
      EXPECT_NE(result.error().message.find("No space left on device"), std::string::npos)
          << result.error().message;
      EXPECT_EQ(DirectoryFiles(directory.Path()), before);
    }
  }
}

// A directory that the write made goes again with it: "nothing was changed"
// must hold for a keygen --key NEW on a full disk as well.
TEST(KeyStoreTest, AFailureAtAnyStepLeavesNoDirectoryThatTheWriteMade) {
  const std::size_t step_count = StepsOfWrite(false).size();
  for (std::size_t k = 0; k < step_count; ++k) {
    SCOPED_TRACE(StepName(StepsOfWrite(false)[k], k));
    const TemporaryDirectory parent;
    const fs::path made = parent / "new" / "key";
    ActAtStep(k, [] { throw std::system_error(ENOSPC, std::generic_category(), "injected"); });
    const Expected<void> result = WriteKey(made, OtherTestKey(), Options(false));
    SetKeyWriteStepHook({});
    ASSERT_FALSE(result.has_value());
    EXPECT_NE(result.error().message.find("nothing was changed"), std::string::npos)
        << result.error().message;
    EXPECT_FALSE(fs::exists(parent / "new")) << "left behind, empty";
  }
}

struct InterruptCase {
  const char* name;
  int signal_number;
};

// The process ends by the signal, and what it had done is taken back first.
TEST(KeyStoreTest, AnInterruptAtAnyStepTakesTheWriteBackAndEndsByTheSignal) {
  const InterruptCase cases[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
  for (const bool over_old_pair : {false, true}) {
    const std::vector<Step> steps = StepsOfWrite(over_old_pair);
    for (const InterruptCase& c : cases) {
      for (std::size_t k = 0; k < steps.size(); ++k) {
        SCOPED_TRACE(std::string(c.name) + (over_old_pair ? " over an old pair, " : ", ") +
                     StepName(steps[k], k));
        const TemporaryDirectory directory;
        if (over_old_pair) WriteTestKey(directory.Path(), TestKey(), kOwnerOnly);
        const auto before = DirectoryFiles(directory.Path());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
          ::signal(c.signal_number, SIG_DFL);
          ActAtStep(k, [&c] { ::raise(c.signal_number); });
          (void)WriteKey(directory.Path(), OtherTestKey(), Options(over_old_pair));
          ::_exit(0);  // the signal was lost: the parent sees a normal exit
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), c.signal_number);
        EXPECT_EQ(DirectoryFiles(directory.Path()), before);
      }
    }
  }
}

// A kill cannot be answered: what the directory holds then is refused or is
// one of the two keys, and the next write removes what the killed one left.
TEST(KeyStoreTest, AKillAtAnyStepLeavesNoMixedPairThatReadsAsSound) {
  const std::string old_fingerprint = KeyFingerprint(TestKey());
  const std::string new_fingerprint = KeyFingerprint(OtherTestKey());
  for (const bool over_old_pair : {false, true}) {
    const std::vector<Step> steps = StepsOfWrite(over_old_pair);
    for (std::size_t k = 0; k < steps.size(); ++k) {
      SCOPED_TRACE(std::string(over_old_pair ? "over an old pair, " : "into an empty directory, ") +
                   StepName(steps[k], k));
      const TemporaryDirectory directory;
      if (over_old_pair) WriteTestKey(directory.Path(), TestKey(), kOwnerOnly);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ActAtStep(k, [] { ::raise(SIGKILL); });
        (void)WriteKey(directory.Path(), OtherTestKey(), Options(over_old_pair));
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status));
      ExpectOldNewOrRefused(directory.Path(), old_fingerprint, new_fingerprint);

      // The next write removes parts and spare copies, and keeps every whole
      // library that exists nowhere else: no library of either key is lost.
      const std::vector<Leftover> before = FindLeftovers(directory.Path());
      LeftoverCleanup next;
      const Expected<void> written = WriteKey(directory.Path(), TestKey(), Options(true, &next));
      ASSERT_TRUE(written.has_value()) << written.error().message;
      for (const Leftover& leftover : before) {
        if (!leftover.only_copy || leftover.key == old_fingerprint) continue;
        EXPECT_EQ(leftover.key, new_fingerprint);
        EXPECT_TRUE(fs::exists(leftover.file)) << leftover.file << " was the only copy";
      }
      EXPECT_EQ(next.removed + next.kept.size(), before.size());
      EXPECT_EQ(DirectoryFiles(directory.Path()).size(), 2u + next.kept.size());
      for (const Leftover& kept : next.kept) EXPECT_EQ(kept.key, new_fingerprint);
      EXPECT_TRUE(CheckKeyReading(directory.Path(), ReadKey(directory.Path())).empty());
    }
  }
}

TEST(KeyStoreTest, WithoutReplaceAnExistingLibraryIsKeptAndNamed) {
  const TemporaryDirectory directory;
  WriteTestKey(directory.Path(), TestKey(), kOwnerOnly);
  fs::remove(directory.Path() / kCodeLibraryName);
  const auto before = DirectoryFiles(directory.Path());
  const Expected<void> result = WriteKey(directory.Path(), OtherTestKey(), Options(false));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, ErrorKind::kKey);
  const std::string& message = result.error().message;
  EXPECT_NE(
      message.find(std::string(kAlphabetLibraryName) + " without its partner; nothing written"),
      std::string::npos)
      << message;
  EXPECT_EQ(message.find(kCodeLibraryName), std::string::npos) << message;
  EXPECT_EQ(DirectoryFiles(directory.Path()), before);
}

struct LeftoverCase {
  const char* name;
  // Makes the leftover in a directory that holds the test key's pair.
  std::function<void(const fs::path&)> leave;
  bool whole;  // a whole library, of the test key
  bool only_copy;
  bool completes_pair;
};

// What a killed writer left may be the only copy of a library of a key
// someone still needs: a writer keeps that one and names it, removes the
// rest, and a writer that is refused changes nothing at all.
TEST(KeyStoreTest, ALeftoverThatIsTheOnlyCopyOfALibraryIsKept) {
  const std::string leftover_name = ".ListaKodowDL.dll.homofon-tmp-abc123";
  const LeftoverCase cases[] = {
      {"the codes not yet in place",
       [&](const fs::path& d) { fs::rename(d / kCodeLibraryName, d / leftover_name); }, true, true,
       true},
      {"the old codes kept while a new pair went in",
       [&](const fs::path& d) {
         fs::copy_file(d / kCodeLibraryName, d / leftover_name);
         const TemporaryDirectory other;
         WriteTestKey(other.Path(), OtherTestKey(), kOwnerOnly);
         fs::copy_file(other.Path() / kCodeLibraryName, d / kCodeLibraryName,
                       fs::copy_options::overwrite_existing);
         fs::copy_file(other.Path() / kAlphabetLibraryName, d / kAlphabetLibraryName,
                       fs::copy_options::overwrite_existing);
       },
       true, true, false},
      {"a copy of the codes in place",
       [&](const fs::path& d) { fs::copy_file(d / kCodeLibraryName, d / leftover_name); }, true,
       false, false},
      {"part of a library",
       [&](const fs::path& d) {
         fs::copy_file(d / kCodeLibraryName, d / leftover_name);
         fs::resize_file(d / leftover_name, 700);
       },
       false, false, false},
  };
  for (const LeftoverCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TemporaryDirectory directory;
    WriteTestKey(directory.Path(), TestKey(), kOwnerOnly);
    c.leave(directory.Path());
    const std::vector<Leftover> found = FindLeftovers(directory.Path());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(PathToUtf8(found[0].file.filename()), leftover_name);
    EXPECT_EQ(found[0].library, kCodeLibraryName);
    EXPECT_EQ(found[0].only_copy, c.only_copy);
    EXPECT_EQ(found[0].completes_pair, c.completes_pair);
    EXPECT_EQ(found[0].key, c.whole ? KeyFingerprint(TestKey()) : "");

    const auto before = DirectoryFiles(directory.Path());
    const Expected<void> refused = WriteKey(directory.Path(), OtherTestKey(), Options(false));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, ErrorKind::kKey);
    EXPECT_EQ(DirectoryFiles(directory.Path()), before) << "a refused write changes nothing";

    LeftoverCleanup cleanup;
    const Expected<void> written =
        WriteKey(directory.Path(), OtherTestKey(), Options(true, &cleanup));
    ASSERT_TRUE(written.has_value()) << written.error().message;
    EXPECT_EQ(fs::exists(directory.Path() / leftover_name), c.only_copy);
    ASSERT_EQ(cleanup.kept.size(), c.only_copy ? 1u : 0u);
    if (c.only_copy) {
      EXPECT_FALSE(cleanup.kept[0].completes_pair) << "the new pair stands in its way";
    }
    EXPECT_EQ(cleanup.removed, c.only_copy ? 0u : 1u);
  }
}

// Only a lock that another writer holds is waited for, and not for ever.
TEST(KeyStoreTest, AWriterWaitsForAnotherOnlyAsLongAsItIsTold) {
  const TemporaryDirectory directory;
  const int held = ::open(directory.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  int told = 0;
  KeyWriteOptions options;
  options.wait.limit = std::chrono::milliseconds(1500);
  options.wait.waiting = [&told] { ++told; };
  const auto start = std::chrono::steady_clock::now();
  const Expected<void> result = WriteKey(directory.Path(), TestKey(), options);
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, ErrorKind::kOutput);
  EXPECT_NE(result.error().message.find("another keygen or build has been writing to " +
                                        PathToUtf8(directory.Path()) + " for 1500 milliseconds"),
            std::string::npos)
      << result.error().message;
  EXPECT_EQ(told, 1) << "said once, after a second";
  EXPECT_GE(waited, std::chrono::milliseconds(1500));
  EXPECT_TRUE(DirectoryFiles(directory.Path()).empty());

  // Let go during the wait, the lock is taken and the pair written.
  std::thread letting_go([held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::close(held);
  });
  told = 0;
  const Expected<void> later = WriteKey(directory.Path(), TestKey(), options);
  letting_go.join();
  EXPECT_TRUE(later.has_value()) << later.error().message;
  EXPECT_EQ(told, 0);
}

// Each library carries the fingerprint of the key it was written with, so
// one library of another pair is told apart even when its entries look fine.
TEST(KeyStoreTest, LibrariesOfTwoPairsAreNamedAsDifferentKeys) {
  const TemporaryDirectory one;
  const TemporaryDirectory other;
  WriteTestKey(one.Path(), TestKey(), kOwnerOnly);
  WriteTestKey(other.Path(), OtherTestKey(), kOwnerOnly);
  EXPECT_TRUE(CheckKeyReading(one.Path(), ReadKey(one.Path())).empty());

  fs::copy_file(other.Path() / kCodeLibraryName, one.Path() / kCodeLibraryName,
                fs::copy_options::overwrite_existing);
  const KeyReading mixed = ReadKey(one.Path());
  EXPECT_TRUE(CheckKey(mixed.key).empty()) << "the entries alone look sound";
  const std::vector<KeyProblem> problems = CheckKeyFindings(one.Path(), mixed);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].kind, KeyProblemKind::kLibrariesOfTwoKeys);
  EXPECT_NE(problems[0].description.find("AlfabetDLL.dll and ListaKodowDL.dll in " +
                                         PathToUtf8(one.Path()) + " belong to different keys"),
            std::string::npos)
      << problems[0].description;
}

}  // namespace
}  // namespace homofon::testing
