// SPDX-License-Identifier: GPL-3.0-or-later
// homofon-cli model build and attack --model: a model built from text of the
// tree reads a cipher of other text, and what cannot be a model is refused
// with what to do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/text/utf8_path.h"
#include "tests/cli/cli_run.h"
#include "tests/support/temporary_directory.h"

namespace homofon::testing {
namespace {

// Drives the model commands through RunCli and judges them by exit status, standard output and
// standard error. One test builds a model from two documents of the tree, then uses it to read a
// cipher made from a separate prose fixture, so the model is not scored on its own source. The
// other builds one good model, derives damaged copies from its bytes, and runs a table of refusals
// over them. Files are read and written as raw bytes inside a temporary directory, and a model
// must be built before anything can be derived from it.
std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Binary mode keeps the bytes as given, and the stream closes on return, so a command run next
// sees the whole file.
void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

// English of the tree's own, not the fixture the cipher is made of.
const std::filesystem::path kLicence = HOMOFON_FIXTURES_DIR "/../../LICENSE";
const std::filesystem::path kReadme = HOMOFON_FIXTURES_DIR "/../../README.md";

TEST(CliModelTest, AModelBuiltFromTextReadsACipherOfOtherText) {
  TemporaryDirectory directory;
  const std::filesystem::path model = directory / "mine.model";
  const CliRun built = RunCli({"model", "build", "--language", "en-mine", "--name", "English, ours",
                               "-o", PathToUtf8(model), PathToUtf8(kLicence), PathToUtf8(kReadme)});
  ASSERT_EQ(built.exit_status, 0) << built.err;
  EXPECT_NE(built.err.find("26 letters ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos)
      << built.err;
  const CliRun shown = RunCli({"model", "show", PathToUtf8(model)});
  EXPECT_NE(shown.out.find("language: en-mine (English, ours)"), std::string::npos) << shown.out;

  // 400 letters of the fixture, each letter two symbols in turn.
  const std::string symbols = "0123456789abcdefghijklmnopqrstuvwxyz!#$%&()*+,-./:;<=>?@[]^_{|}~";
  // Only ASCII letters are kept, folded to capitals by subtracting 32 ('a' is 97, 'A' is 65), so
  // position i here is also position i of the cipher.
  std::string plain;
  for (const char c : ReadAll(HOMOFON_FIXTURES_DIR "/prose/en.txt")) {
    if (c >= 'a' && c <= 'z') plain += static_cast<char>(c - 32);
    if (c >= 'A' && c <= 'Z') plain += c;
    if (plain.size() == 400) break;
  }
  // A missing or short fixture ends the test here; otherwise the score below would be out of fewer
  // than 400.
  ASSERT_EQ(plain.size(), 400u);
  std::string cipher;
  std::vector<int> seen(26, 0);
  for (const char c : plain) {
    const int letter = c - 'A';
    // Letter n owns symbols 2n and 2n+1, and its count picks between them: 'C' is 2, so it is
    // written '4', then '5', then '4' again. 'Z' reaches index 51, within the 64 symbols.
    cipher += symbols[static_cast<std::size_t>(2 * letter + seen[letter]++ % 2)];
  }
  const CliRun read =
      RunCli({"attack", "-q", "--seed", "1", "--symbols", "chars", "--model", PathToUtf8(model)},
             cipher + "\n");
  ASSERT_EQ(read.exit_status, 0) << read.err;
  std::size_t right = 0;
  // Letters are compared by position, so a missing tail counts as wrong and a trailing line break
  // is not scored.
  for (std::size_t i = 0; i < plain.size() && i < read.out.size(); ++i)
    right += read.out[i] == plain[i];
  // The attack need not be perfect: 340 of 400 is 85 percent, with the seed fixed above.
  EXPECT_GE(right, 340u) << read.out;
}

TEST(CliModelTest, BadTextAndBadModelsAreRefusedSayingWhat) {
  TemporaryDirectory directory;
  // "Some text " is ten bytes long, so the bad byte stands at offset 10, the number the message
  // must give.
  WriteFile(directory / "invalid.txt", "Some text \xff and more\n");
  // Long enough to pass the 20000 minimum, yet without one letter, so the refusal has to be about
  // letters and not length.
  WriteFile(directory / "digits.txt", std::string(50000, '7'));
  WriteFile(directory / "short.txt", "A few words of text, far too few to model.\n");
  WriteFile(directory / "garbage.model", "MZ not a model");
  const std::filesystem::path good = directory / "good.model";
  // The damaged copies are cut from this model, so a failed build must stop the test.
  ASSERT_EQ(RunCli({"model", "build", "--language", "en-g", "--name", "G", "-o", PathToUtf8(good),
                    PathToUtf8(kLicence)})
                .exit_status,
            0);
  const std::string bytes = ReadAll(good);
  WriteFile(directory / "cut.model", bytes.substr(0, bytes.size() / 2));
  std::string later = bytes;
  // Only this byte changes and the rest stays as built, yet the case expects the version message
  // with 9 in it.
  later[14] = 9;  // the version
  WriteFile(directory / "later.model", later);
  const auto file = [&](const char* name) { return PathToUtf8(directory / name); };
  const std::vector<std::string> build = {"model",  "build", "--language", "xx",
                                          "--name", "X",     "-o",         file("out.model")};
  // The first list is taken by value, so each case extends its own copy and the shared build
  // arguments stay as they are.
  const auto with = [](std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  const struct {
    std::vector<std::string> args;
    // Goes to standard input. The option cases send only "text", far below the minimum length, and
    // still expect the option to be named.
    std::string input;
    std::string message;
  } cases[] = {
      {with(build, {file("invalid.txt")}), "", "invalid.txt: not valid UTF-8 at byte offset 10"},
      {with(build, {file("digits.txt")}), "",
       "letters that are common in it, and a model needs two"},
      {with(build, {file("short.txt")}), "", "and a model needs 20000 at least"},
      {with(build, {"--letters", "A B"}), "text\n", "--letters: the letters alone"},
      {with(build, {"--letters", "aA"}), "text\n", "'A' is given twice"},
      {with(build, {"--plain", "letters", "--alphabet", "ascii"}), "text\n",
       "--plain is for letter"},
      {{"model", "build", "--language", "X y", "--name", "X"},
       "text\n",
       "--language: a language's"},
      {{"attack", "--symbols", "chars", "--model", file("garbage.model")},
       "ab\n",
       "is not a model of Homofon's (homofon-cli model show"},
      {{"attack", "--symbols", "chars", "--model", file("cut.model")}, "ab\n", "checksum"},
      {{"attack", "--symbols", "chars", "--model", file("later.model")},
       "ab\n",
       "was made by another version of Homofon (version 9"},
      {{"attack", "--symbols", "chars", "--model", file("none.model")}, "ab\n", "does not exist"},
      {{"attack", "--model", PathToUtf8(good)}, "123\n", "is a model of letters"},
      {{"attack", "--symbols", "chars", "--model", PathToUtf8(good), "--language", "en"},
       "ab\n",
       "excludes"},
      {{"model", "show", file("garbage.model")}, "", "is not a model of Homofon's"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli(c.args, c.input);
    EXPECT_EQ(run.exit_status, 2) << c.message << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  // The shared build arguments all name this output, so one check after the loop covers every
  // refused build that used them.
  EXPECT_FALSE(std::filesystem::exists(directory / "out.model"));
}

}  // namespace
}  // namespace homofon::testing
