// The servers a test starts end when the test process ends, however it ends
// (a failed assertion that aborts, a crash, SIGKILL from a ctest timeout):
// - a server the test forks and execs itself calls EndWithParent in the
//   child, before exec: the kernel sends it SIGKILL when the test dies;
// - a server that detaches from the test (pg_ctl start, a daemon that forks
//   into the background) is ended by an OnTestExit guard: a shell outside
//   the test's process tree that waits for the test to end, then runs its
//   command.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace gx::test_support {

// In the child between fork and exec; `parent` is getpid() taken before the
// fork. The child is killed when the thread that forked it ends, and ends at
// once when that process is gone already (the signal would never come).
// Async-signal-safe, as a child of a threaded process needs.
inline void EndWithParent(pid_t parent, int signal = SIGKILL) {
  ::prctl(PR_SET_PDEATHSIG, signal);
  if (::getppid() != parent) ::_exit(125);
}

// Runs `command` (sh -c) once the calling process has ended, in a process of
// its own that is neither the test's child nor in its process group, so
// whatever kills the test's tree spares it. The guard learns of the end
// through a pipe whose writing end only this process holds (close-on-exec,
// so the programs it starts do not keep the guard waiting); forked children
// that do not exec hold it too, and the guard waits for them as well. Its
// output goes nowhere: ctest waits on the test's output until its last
// holder ends. The command runs on a normal end too, after the test's own
// teardown, so it must do nothing where nothing is left. false when the
// guard could not be started.
inline bool OnTestExit(const std::string& command) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  // Everything the children use is made before the fork.
  const std::string script = "read -r _; " + command;
  const long maxFd = ::sysconf(_SC_OPEN_MAX);
  const pid_t middle = ::fork();
  if (middle < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (middle == 0) {
    // The guard is the grandchild: its parent ends at once, so it belongs
    // to no tree the test heads.
    if (::fork() != 0) ::_exit(0);
    ::setsid();
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(fds[0], 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    for (long fd = 3; fd < maxFd && fd < 65536; ++fd) ::close(static_cast<int>(fd));
    ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  // fds[1] stays open for the process's lifetime: its closing is the signal.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace gx::test_support
