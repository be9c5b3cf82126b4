/*
 * Starts a child with posix_spawnp and collects its wait status, either leaving its output alone
 * or reading it through a pipe and passing it on line by line. The return value tells only whether
 * the child could be started; how it ended is in *status, which is written only when the result is
 * 0.
 */
#include "run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "engine_launch.h"

extern char** environ;

namespace gx::tas::deploy {
namespace {

// Starts argv in `dir` with its standard output and error on `out` (-1:
// this process's); the pid, or -1 with the error number in *error.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& dir, int out, int* error) {
  *error = 0;
  if (argv.empty() || argv[0].empty()) {
    *error = ENOENT;
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if ((*error = posix_spawn_file_actions_init(&actions)) != 0) return -1;
  if ((*error = posix_spawnattr_init(&attributes)) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return -1;
  }
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Takes effect in the child only; this process keeps its directory.
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  if (out >= 0) {
    // The copies made by dup2 stay open across exec, while the pipe's own descriptors close there
    // because of O_CLOEXEC.
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out, STDERR_FILENO);
  }
  SpawnWithDefaultSignals(&attributes);
  std::vector<char*> args;
  // These pointers lead into the strings of `argv`, which must stay unchanged until the spawn call
  // returns.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  *error = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return *error == 0 ? pid : -1;
}

void Wait(pid_t pid, int* status) {
  // A signal can interrupt waitpid before the child has ended; only that case is tried again.
  while (::waitpid(pid, status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

int RunProgram(const std::vector<std::string>& argv, const std::string& dir, int* status) {
  int error = 0;
  const pid_t pid = Spawn(argv, dir, -1, &error);
  if (pid < 0) return error;
  Wait(pid, status);
  return 0;
}

int RunProgramLines(const std::vector<std::string>& argv, const std::string& dir, size_t lineMax,
                    const std::function<void(std::string_view)>& line, int* status) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
  int error = 0;
  // The parent's copy of the write end is closed right after this: while it stayed open, the read
  // loop would never see the end of the output.
  const pid_t pid = Spawn(argv, dir, fds[1], &error);
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return error;
  }
  std::string pending;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      if (buffer[i] == '\n') {
        line(pending);
        pending.clear();
      } else if (pending.size() == lineMax) {
        // With lineMax 4, "abcdef" and a line end arrive as "abcd" and "ef". "abcd" with its line
        // end gives one line and no empty one after it, since the line end is tested first.
        line(pending);
        pending.assign(1, buffer[i]);
      } else {
        pending.push_back(buffer[i]);
      }
    }
  }
  // Passes on a last line that had no line end.
  if (!pending.empty()) line(pending);
  ::close(fds[0]);
  // Comes after the reading: a child that fills the pipe blocks until someone reads, so waiting
  // first could hang both.
  Wait(pid, status);
  return 0;
}

}  // namespace gx::tas::deploy
