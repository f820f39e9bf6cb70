// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <system_error>

#include "core/text/text.h"
#include "core/text/utf8_path.h"
#include "tests/cli/cli_run.h"

namespace homofon::testing {

namespace fs = std::filesystem;

namespace {

// One argument as the C runtime's parser reads it back: quoted when it holds
// a space, a tab or a quote, or is empty; a quote escaped, and so are the
// backslashes before a quote or before the closing quote.
void AppendQuoted(std::u16string& line, const std::u16string& argument) {
  if (!argument.empty() && argument.find_first_of(u" \t\"") == std::u16string::npos) {
    line += argument;
    return;
  }
  line += u'"';
  std::size_t backslashes = 0;
  for (const char16_t unit : argument) {
    if (unit == u'\\') {
      ++backslashes;
      continue;
    }
    if (unit == u'"') backslashes = backslashes * 2 + 1;
    line.append(backslashes, u'\\');
    backslashes = 0;
    line += unit;
  }
  line.append(backslashes * 2, u'\\');
  line += u'"';
}

std::u16string Utf16(std::string_view utf8) { return EncodeUtf16(DecodeUtf8(utf8).value()); }

// A handle the child inherits as one of its standard streams.
HANDLE OpenInherited(const fs::path& file, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE handle = ::CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + PathToUtf8(file));
  return handle;
}

// The writing end of a pipe whose reading end is already closed, for the
// child to inherit.
HANDLE PipeWithoutReader() {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  if (!::CreatePipe(&reader, &writer, &inherit, 0)) throw std::runtime_error("cannot make a pipe");
  ::CloseHandle(reader);
  return writer;
}

// Standard output goes to a pipe without a reader when `reader_gone`, else
// to a file that becomes `out`.
CliRun Run(const fs::path& program, const std::vector<std::string>& args, std::string_view input,
           bool reader_gone) {
  const TemporaryDirectory streams;
  const fs::path in = streams / "in";
  const fs::path out = streams / "out";
  const fs::path err = streams / "err";
  WriteBytes(in, input);

  std::u16string line;
  AppendQuoted(line, program.u16string());
  for (const std::string& arg : args) {
    line += u' ';
    AppendQuoted(line, Utf16(arg));
  }
  std::wstring command(line.begin(), line.end());

  PROCESS_INFORMATION process{};
  // Under wine a new process now and then dies before its first instruction,
  // and CreateProcess says ERROR_INTERNAL_ERROR, which Windows itself does
  // not give for a program that exists: that start is tried again.
  constexpr int kStartAttempts = 3;
  for (int attempt = 1;; ++attempt) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = OpenInherited(in, GENERIC_READ, OPEN_EXISTING);
    startup.hStdOutput =
        reader_gone ? PipeWithoutReader() : OpenInherited(out, GENERIC_WRITE, CREATE_ALWAYS);
    startup.hStdError = OpenInherited(err, GENERIC_WRITE, CREATE_ALWAYS);
    const BOOL started = ::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE,
                                          0, nullptr, nullptr, &startup, &process);
    const DWORD error = started ? 0 : ::GetLastError();
    ::CloseHandle(startup.hStdInput);
    ::CloseHandle(startup.hStdOutput);
    ::CloseHandle(startup.hStdError);
    if (started) break;
    if (error != ERROR_INTERNAL_ERROR || attempt == kStartAttempts) {
      throw std::runtime_error("cannot start " + PathToUtf8(program) + ": Windows error " +
                               std::to_string(error));
    }
    std::fprintf(stderr, "starting %s again after Windows error %lu\n", PathToUtf8(program).c_str(),
                 error);
    ::Sleep(100);
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 0;
  ::GetExitCodeProcess(process.hProcess, &exit_code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);

  CliRun run;
  // An exception code (an access violation, say) is a crash, not an exit.
  run.exit_status = exit_code >= 0xC0000000u ? -1 : static_cast<int>(exit_code);
  run.out = reader_gone ? std::string() : ReadBytes(out);
  run.err = ReadBytes(err);
  return run;
}

}  // namespace

CliRun RunProgram(const fs::path& program, const std::vector<std::string>& args,
                  std::string_view input) {
  return Run(program, args, input, false);
}

CliRun RunCliReaderGone(const std::vector<std::string>& args, std::string_view input) {
  return Run(CliPath(), args, input, true);
}

RunningCli::RunningCli(const std::vector<std::string>& args) {
  std::u16string line;
  AppendQuoted(line, CliPath().u16string());
  for (const std::string& arg : args) {
    line += u' ';
    AppendQuoted(line, Utf16(arg));
  }
  std::wstring command(line.begin(), line.end());
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  if (!::CreatePipe(&reader, &writer, &inherit, 0)) throw std::runtime_error("cannot make a pipe");
  // The test's end stays with the test.
  ::SetHandleInformation(writer, HANDLE_FLAG_INHERIT, 0);
  PROCESS_INFORMATION process{};
  // As in Run: wine now and then loses a start with ERROR_INTERNAL_ERROR.
  for (int attempt = 1;; ++attempt) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = reader;
    startup.hStdOutput = OpenInherited("NUL", GENERIC_WRITE, OPEN_EXISTING);
    startup.hStdError = OpenInherited("NUL", GENERIC_WRITE, OPEN_EXISTING);
    const BOOL started = ::CreateProcessW(CliPath().c_str(), command.data(), nullptr, nullptr, TRUE,
                                          0, nullptr, nullptr, &startup, &process);
    const DWORD error = started ? 0 : ::GetLastError();
    ::CloseHandle(startup.hStdOutput);
    ::CloseHandle(startup.hStdError);
    if (started) break;
    if (error != ERROR_INTERNAL_ERROR || attempt == 3) {
      ::CloseHandle(reader);
      ::CloseHandle(writer);
      throw std::runtime_error("cannot start " + PathToUtf8(CliPath()) + ": Windows error " +
                               std::to_string(error));
    }
    ::Sleep(100);
  }
  ::CloseHandle(reader);
  ::CloseHandle(process.hThread);
  process_ = reinterpret_cast<std::intptr_t>(process.hProcess);
  input_ = reinterpret_cast<std::intptr_t>(writer);
}

RunningCli::~RunningCli() {
  if (process_ != -1) KillOutright();
  if (input_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(input_));
}

bool RunningCli::MadeNewFileIn(const fs::path& directory) const {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
    if (entry.path().filename().native().starts_with(L".")) return true;
  }
  return false;
}

void RunningCli::KillOutright() {
  const auto process = reinterpret_cast<HANDLE>(process_);
  ::TerminateProcess(process, 137);
  ::WaitForSingleObject(process, INFINITE);
  ::CloseHandle(process);
  process_ = -1;
}

}  // namespace homofon::testing
