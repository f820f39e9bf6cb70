// SPDX-License-Identifier: GPL-3.0-or-later
// An input that attack reads twice: a file that changed between the two
// readings is told apart from one read whole, and the failure says what
// became of the output.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli/attack_report.h"
#include "cli/command_input.h"
#include "cli/command_support.h"
#include "core/text/utf8_path.h"
#include "tests/cli/cli_run.h"

namespace homofon::testing {
namespace {

using cli::RereadableInput;

TEST(RereadableInputTest, ASecondReadingOtherThanTheFirstIsTold) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> change;  // between the readings
    bool still_whole;  // known before the second reading
    bool same;         // known after it
  };
  const std::string text = "123456789\n987654321\n";
  const std::vector<Case> cases = {
      {"unchanged", [](const std::filesystem::path&) {}, true, true},
      {"cut short", [](const std::filesystem::path& f) { std::filesystem::resize_file(f, 7); },
       false, false},
      {"emptied", [](const std::filesystem::path& f) { WriteBytes(f, ""); }, false, false},
      {"grown", [&](const std::filesystem::path& f) { WriteBytes(f, text + "111\n"); }, true,
       false},
      {"other bytes", [](const std::filesystem::path& f) { WriteBytes(f, "123456789\n987654322\n"); },
       true, false},
  };
  for (const Case& c : cases) {
    const TemporaryDirectory work;
    const std::filesystem::path file = work / "text.enc";
    WriteBytes(file, text);
    Expected<RereadableInput> input = RereadableInput::Open(PathToUtf8(file));
    ASSERT_TRUE(input.has_value()) << input.error().message;
    std::string first;
    ASSERT_TRUE(input->ReadFirst(-1, true, [&](std::string_view piece) {
      first += piece;
      return true;
    }));
    EXPECT_EQ(first, text) << c.name;
    c.change(file);
    EXPECT_EQ(input->StillWhole(), c.still_whole) << c.name;
    std::string second;
    const Expected<bool> same = input->ReadAgain(-1, true, [&](std::string_view piece) {
      second += piece;
      return true;
    });
    ASSERT_TRUE(same.has_value()) << same.error().message;
    EXPECT_EQ(*same, c.same) << c.name;
    // Never more than the first reading took, whatever the file holds now.
    EXPECT_LE(second.size(), text.size()) << c.name;
  }
}

// What the failure says went out: nothing, some lines, or OUT kept whole.
TEST(RereadableInputTest, TheFailureSaysWhatBecameOfTheOutput) {
  const TemporaryDirectory work;
  StringSink bytes;
  cli::CountingSink counted(bytes);
  const cli::CommandOutput standard_output{"standard output", std::nullopt};
  EXPECT_EQ(cli::InputChanged("a.enc", 3, standard_output, counted).message,
            "a.enc changed while the attack read it (its second reading, line 3, differs from "
            "the first); nothing was written");
  counted.Write("ONE\nTWO\n");
  const Error some = cli::InputChanged("a.enc", 0, standard_output, counted);
  EXPECT_EQ(some.kind, ErrorKind::kInput);
  EXPECT_EQ(some.message,
            "a.enc changed while the attack read it (its second reading differs from the "
            "first); 2 lines of the reading had gone to standard output by then");
  Expected<cli::CommandOutput> file = cli::OpenCommandOutput(PathToUtf8(work / "out.txt"));
  ASSERT_TRUE(file.has_value()) << file.error().message;
  EXPECT_NE(cli::InputChanged("a.enc", 0, *file, counted).message.find("out.txt is left as it was"),
            std::string::npos);
}

}  // namespace
}  // namespace homofon::testing
