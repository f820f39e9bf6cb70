#include "cli/cipher_pipe.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/byte_input.h"
#include "cli/key_option.h"
#include "cli/library_guard.h"
#include "cli/line_chunks.h"
#include "cli/messages.h"
#include "core/commands.h"
#include "core/encoder.h"
#include "core/text.h"

namespace homofon::cli {

namespace {

enum class Direction { kEncode, kDecode };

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

// The text goes through one command, as the window would take it, but a
// chunk of lines at a time, so a big input is never held whole as code
// points. That changes nothing: lines are enciphered each on its own, and the
// generator runs on from one chunk to the next.
void RunChunk(Direction direction, CipherState& state, const std::filesystem::path& directory,
              const LineList& source, LineList& target) {
  if (direction == Direction::kDecode) {
    DecodeCommand(state, directory, source, target);
  } else if (!state.tables_loaded) {
    EncodeCommand(state, directory, source, target);
  } else {
    EncodeLines(state.alphabet, state.code_table, state.draw, source, target);
  }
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

ExitStatus RunCipherPipe(Direction direction, const std::string& key_option) {
  const std::filesystem::path directory = KeyDirectory(key_option);
  if (!LibrariesOpen(directory)) return ExitStatus::kKeyProblem;

  const std::optional<std::string> bytes = ReadStandardInput();
  if (!bytes) return ExitStatus::kBadInput;
  const std::vector<std::string_view> chunks = SplitIntoLineChunks(*bytes, kLineChunkSize);
  if (!IsValidUtf8(chunks)) return ExitStatus::kBadInput;

  CipherState state;
  for (const std::string_view chunk : chunks) {
    const MemoryLineList source(DecodeUtf8(chunk).text);
    MemoryLineList target;
    RunChunk(direction, state, directory, source, target);
    if (!WriteLines(target)) break;
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    ReportError("cannot write standard output");
    return ExitStatus::kKeyProblem;
  }
  return ExitStatus::kOk;
}

void Register(CLI::App& app, ExitStatus& status, Direction direction, const char* name,
              const char* description) {
  auto key_option = std::make_shared<std::string>();
  CLI::App* command = app.add_subcommand(name, description);
  command->footer(kExitStatusFooter);
  AddKeyOption(*command, *key_option);
  command->callback(
      [&status, direction, key_option] { status = RunCipherPipe(direction, *key_option); });
}

}  // namespace

void RegisterEncodeCommand(CLI::App& app, ExitStatus& status) {
  Register(app, status, Direction::kEncode, "encode",
           "Encode UTF-8 text from standard input to standard output. Lines may end with CR LF, "
           "LF or CR; every output line ends with LF. Characters outside the alphabet are "
           "dropped.");
}

void RegisterDecodeCommand(CLI::App& app, ExitStatus& status) {
  Register(app, status, Direction::kDecode, "decode",
           "Decode UTF-8 text from standard input to standard output, each line on its own. "
           "Lines may end with CR LF, LF or CR; every output line ends with LF.");
}

}  // namespace homofon::cli
