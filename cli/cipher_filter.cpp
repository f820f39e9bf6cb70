#include "cli/cipher_filter.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/key_trust.h"
#include "cli/line_chunks.h"
#include "core/commands.h"
#include "core/key_check.h"
#include "core/text.h"

namespace homofon::cli {

namespace {

// Nothing may reach standard output for an input that turns out invalid
// further on, so the whole input is checked before any of it is enciphered.
bool IsValidUtf8(const std::vector<std::string_view>& chunks, std::size_t offset) {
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
  if (const ExitStatus usable = CheckKeyDirectoryForReading(directory); usable != ExitStatus::kOk) {
    return usable;
  }
  // The window reads a library that does not open as an empty key and says
  // nothing; here that would turn a message into empty lines, so it is
  // refused, from the one reading of the key that the command then uses.
  CipherState state;
  const KeyFindings findings = state.LoadTables(directory);
  if (JudgeKeyForUse(directory, {state.Tables(), findings}) != ExitStatus::kOk) {
    return ExitStatus::kKeyProblem;
  }

  const std::optional<std::string> bytes = ReadStandardInput();
  if (!bytes) return ExitStatus::kBadInput;
  // A byte-order mark that an editor put first is not text.
  std::string_view text = *bytes;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::vector<std::string_view> chunks = SplitIntoLineChunks(text, kLineChunkSize);
  if (!IsValidUtf8(chunks, bytes->size() - text.size())) return ExitStatus::kBadInput;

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
  return FinishStandardOutput(ExitStatus::kOk);
}

}  // namespace homofon::cli
