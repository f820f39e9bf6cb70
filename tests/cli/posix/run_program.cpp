// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "core/text/utf8_path.h"
#include "tests/cli/cli_run.h"

// Starts child processes with posix_spawn, in two ways. Run gives the child files or a pipe as its
// standard streams, waits for its end and gathers the results in a CliRun. RunningCli returns
// while the child may still be running, with its standard input on a pipe the test holds open, so
// that its open files can be looked up under /proc before it is killed.
extern char** environ;

namespace homofon::testing {

namespace fs = std::filesystem;

namespace {

// Where the child's standard output goes: `output` when set, else a pipe
// without a reader when `reader_gone`, else a file that becomes `out`.
CliRun Run(const fs::path& program, const std::vector<std::string>& args, std::string_view input,
           const fs::path* output, bool reader_gone = false) {
  const TemporaryDirectory streams;
  const fs::path in = streams / "in";
  const fs::path out = output != nullptr ? *output : streams / "out";
  const fs::path err = streams / "err";
  // With files as streams neither side can block on a full pipe, so Run can wait for the child
  // first and read its output afterwards.
  WriteBytes(in, input);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  int pipe_ends[2] = {-1, -1};
  if (reader_gone) {
    if (::pipe(pipe_ends) != 0) throw std::runtime_error("cannot make a pipe");
    ::close(pipe_ends[0]);
    // The reading end is closed before the child starts, so its writes to descriptor 1 meet a
    // broken pipe: SIGPIPE, or EPIPE if it ignores that signal.
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  // A signal that the test runner ignores would stay ignored in the child.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal_number : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) {
    sigaddset(&defaults, signal_number);
  }
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // The set of signals has no effect without this flag.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

  std::vector<std::string> argv_strings{program.native()};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into argv_strings, which must not grow after this loop and must outlive
  // the spawn.
  for (std::string& arg : argv_strings) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (reader_gone) ::close(pipe_ends[1]);
  if (spawned != 0) throw std::runtime_error("cannot start " + PathToUtf8(program));
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0) {
  }

  CliRun run;
  // An exit with 3 gives 3; a child ended by a signal has no exit status and gives -1.
  run.exit_status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  run.out = output != nullptr || reader_gone ? std::string() : ReadBytes(out);
  run.err = ReadBytes(err);
  return run;
}

}  // namespace

CliRun RunProgram(const fs::path& program, const std::vector<std::string>& args,
                  std::string_view input) {
  return Run(program, args, input, nullptr);
}

CliRun RunCliWithOutput(const fs::path& output, const std::vector<std::string>& args,
                        std::string_view input) {
  return Run(CliPath(), args, input, &output);
}

CliRun RunCliReaderGone(const std::vector<std::string>& args, std::string_view input) {
  return Run(CliPath(), args, input, nullptr, true);
}

RunningCli::RunningCli(const std::vector<std::string>& args) {
  int pipe_ends[2] = {-1, -1};
  if (::pipe(pipe_ends) != 0) throw std::runtime_error("cannot make a pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], 0);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  // If the child kept a writing end, it would hold its own input open and never see the end of it.
  posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> argv_strings{CliPath().native()};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_strings) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, CliPath().c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[0]);
  // A destructor does not run for an object whose constructor throws, so the writing end is closed
  // here.
  if (spawned != 0) {
    ::close(pipe_ends[1]);
    throw std::runtime_error("cannot start " + PathToUtf8(CliPath()));
  }
  process_ = pid;
  input_ = pipe_ends[1];
}

RunningCli::~RunningCli() {
  if (process_ >= 0) KillOutright();
  if (input_ >= 0) ::close(static_cast<int>(input_));
}

// Looks only at files directly in the directory, not in its subfolders. If the descriptors cannot
// be listed, the loop has nothing to visit and the answer is false.
bool HoldsFileIn(long pid, const fs::path& directory, const std::vector<std::string>& apart_from) {
  // The links of its descriptors name the files they are open on; a file
  // without a name reads "DIRECTORY/#NUMBER (deleted)".
  const fs::path real = fs::canonical(directory);
  std::error_code error;
  for (const fs::directory_entry& entry :
       fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    const fs::path file = fs::read_symlink(entry.path(), error);
    // A descriptor may be closed between the listing and this read, so a failed read is passed
    // over. A link such as "pipe:[12]" has an empty parent path and does not match.
    if (error || file.parent_path() != real) continue;
    if (std::find(apart_from.begin(), apart_from.end(), PathToUtf8(file.filename())) ==
        apart_from.end()) {
      return true;
    }
  }
  return false;
}

bool RunningCli::MadeNewFileIn(const fs::path& directory) const {
  return HoldsFileIn(static_cast<long>(process_), directory);
}

void RunningCli::KillOutright() {
  const auto pid = static_cast<pid_t>(process_);
  ::kill(pid, SIGKILL);
  int wait_status = 0;
  // Waiting reaps the child, so no zombie stays behind; a wait interrupted by a signal starts
  // again.
  while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  // Marks the child as gone, so the destructor does not signal a pid that the system may have
  // given to another process.
  process_ = -1;
}

}  // namespace homofon::testing
