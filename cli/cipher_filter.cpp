#include "cli/cipher_filter.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/line_chunks.h"
#include "core/commands.h"
#include "core/key_check.h"
#include "core/text.h"

namespace homofon::cli {

namespace {

// Nothing may reach standard output for an input that turns out invalid
// further on, so the whole input is checked before any of it is enciphered.
bool IsValidUtf8(const std::vector<std::string_view>& chunks) {
  std::size_t offset = 0;
  for (const std::string_view chunk : chunks) {
    const Utf8DecodeResult decoded = DecodeUtf8(chunk);
    if (!decoded.ok) {
      ReportError("standard input is not valid UTF-8 at byte offset " +
                  std::to_string(offset + decoded.error_offset));
      return false;
    }
    offset += chunk.size();
  }
  return true;
}

bool WriteLines(const MemoryLineList& lines) {
  std::string out;
  Text scratch;
  for (std::size_t i = 0; i < lines.Count(); ++i) {
    out += EncodeUtf8(lines.LineView(i, scratch));
    out += '\n';
  }
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size();
}

}  // namespace

ExitStatus RunCipherFilter(Direction direction, const std::string& key_option) {
  const std::filesystem::path directory = KeyDirectory(key_option);
  // The window reads a library that does not open as an empty key and says
  // nothing; here that would turn a message into empty lines, so it is
  // refused, from the one reading of the key that the command then uses.
  CipherState state;
  const std::vector<KeyProblem> problems = CheckKeyFindings(directory, state.LoadTables(directory));
  for (const KeyProblem& problem : problems) ReportError(problem.description);
  if (!problems.empty()) return ExitStatus::kKeyProblem;

  const std::optional<std::string> bytes = ReadStandardInput();
  if (!bytes) return ExitStatus::kBadInput;
  const std::vector<std::string_view> chunks = SplitIntoLineChunks(*bytes, kLineChunkSize);
  if (!IsValidUtf8(chunks)) return ExitStatus::kBadInput;

  // The text goes through as one command would take it, but a chunk of lines
  // at a time, so a big input is never held whole as code points. That
  // changes nothing: lines are enciphered each on its own, and the generator
  // runs on from one chunk to the next.
  for (const std::string_view chunk : chunks) {
    const MemoryLineList source(DecodeUtf8(chunk).text);
    MemoryLineList target;
    if (direction == Direction::kEncode) {
      state.Encode(source, target);
    } else {
      state.Decode(source, target);
    }
    if (!WriteLines(target)) break;
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    ReportError("cannot write standard output");
    return ExitStatus::kKeyProblem;
  }
  return ExitStatus::kOk;
}

}  // namespace homofon::cli
