// Writing a key pair when any step fails, the process is killed or it is
// interrupted: afterwards the directory holds the old pair, the new pair, or
// (only after a kill between the two renames) a pair that the checks name
// as belonging to different keys; never a mixed pair that reads as sound, and
// after a clean failure or an interrupt never a temporary file.
#include "core/key_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "core/key_check.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/test_key.h"

namespace homofon::testing {
namespace {

namespace fs = std::filesystem;

constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;

struct Step {
  KeyWriteStep step;
  std::string library;
};

// The steps a successful write takes, in order.
std::vector<Step> StepsOfWrite(bool over_old_pair) {
  const TemporaryDirectory directory;
  if (over_old_pair) WriteKeyLibraries(directory.Path(), TestKey(), kOwnerOnly);
  std::vector<Step> steps;
  SetKeyWriteStepHook([&steps](KeyWriteStep step, std::string_view library) {
    steps.push_back({step, std::string(library)});
  });
  const KeyWriteResult result =
      WriteKeyPair(directory.Path(), OtherTestKey(), kOwnerOnly, over_old_pair);
  SetKeyWriteStepHook({});
  EXPECT_EQ(result.outcome, KeyWriteOutcome::kWritten) << result.error;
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
  const std::vector<KeyProblem> refusals = CheckKeyFindings(directory, reading.findings);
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
      if (over_old_pair) WriteKeyLibraries(directory.Path(), TestKey(), kOwnerOnly);
      const auto before = DirectoryFiles(directory.Path());
      ActAtStep(k, [] { throw std::system_error(ENOSPC, std::generic_category(), "injected"); });
      const KeyWriteResult result =
          WriteKeyPair(directory.Path(), OtherTestKey(), kOwnerOnly, over_old_pair);
      SetKeyWriteStepHook({});
      EXPECT_EQ(result.outcome, KeyWriteOutcome::kFailed);
      EXPECT_NE(result.error.find("No space left on device"), std::string::npos) << result.error;
      EXPECT_EQ(DirectoryFiles(directory.Path()), before);
    }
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
        if (over_old_pair) WriteKeyLibraries(directory.Path(), TestKey(), kOwnerOnly);
        const auto before = DirectoryFiles(directory.Path());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
          ::signal(c.signal_number, SIG_DFL);
          ActAtStep(k, [&c] { ::raise(c.signal_number); });
          WriteKeyPair(directory.Path(), OtherTestKey(), kOwnerOnly, over_old_pair);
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
      if (over_old_pair) WriteKeyLibraries(directory.Path(), TestKey(), kOwnerOnly);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ActAtStep(k, [] { ::raise(SIGKILL); });
        WriteKeyPair(directory.Path(), OtherTestKey(), kOwnerOnly, over_old_pair);
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status));
      ExpectOldNewOrRefused(directory.Path(), old_fingerprint, new_fingerprint);

      const std::size_t leftovers = FindLeftoverTemporaries(directory.Path()).size();
      const KeyWriteResult next = WriteKeyPair(directory.Path(), TestKey(), kOwnerOnly, true);
      ASSERT_EQ(next.outcome, KeyWriteOutcome::kWritten) << next.error;
      EXPECT_EQ(next.removed_leftovers, leftovers);
      EXPECT_EQ(DirectoryFiles(directory.Path()).size(), 2u);
      EXPECT_TRUE(CheckKeyReading(directory.Path(), ReadKey(directory.Path())).empty());
    }
  }
}

TEST(KeyStoreTest, WithoutReplaceAnExistingLibraryIsKeptAndNamed) {
  const TemporaryDirectory directory;
  WriteKeyLibraries(directory.Path(), TestKey(), kOwnerOnly);
  fs::remove(directory.Path() / kCodeLibraryName);
  const auto before = DirectoryFiles(directory.Path());
  const KeyWriteResult result = WriteKeyPair(directory.Path(), OtherTestKey(), kOwnerOnly, false);
  EXPECT_EQ(result.outcome, KeyWriteOutcome::kLibrariesExist);
  EXPECT_EQ(result.existing, std::vector<std::string>{std::string(kAlphabetLibraryName)});
  EXPECT_EQ(DirectoryFiles(directory.Path()), before);
}

// Each library carries the fingerprint of the key it was written with, so
// one library of another pair is told apart even when its entries look fine.
TEST(KeyStoreTest, LibrariesOfTwoPairsAreNamedAsDifferentKeys) {
  const TemporaryDirectory one;
  const TemporaryDirectory other;
  WriteKeyLibraries(one.Path(), TestKey(), kOwnerOnly);
  WriteKeyLibraries(other.Path(), OtherTestKey(), kOwnerOnly);
  EXPECT_TRUE(CheckKeyReading(one.Path(), ReadKey(one.Path())).empty());

  fs::copy_file(other.Path() / kCodeLibraryName, one.Path() / kCodeLibraryName,
                fs::copy_options::overwrite_existing);
  const KeyReading mixed = ReadKey(one.Path());
  EXPECT_TRUE(CheckKey(mixed.key).empty()) << "the entries alone look sound";
  const std::vector<KeyProblem> problems = CheckKeyFindings(one.Path(), mixed.findings);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].kind, KeyProblemKind::kLibrariesOfTwoKeys);
  EXPECT_NE(problems[0].description.find("AlfabetDLL.dll and ListaKodowDL.dll in " +
                                         one.Path().string() + " belong to different keys"),
            std::string::npos)
      << problems[0].description;
}

}  // namespace
}  // namespace homofon::testing
