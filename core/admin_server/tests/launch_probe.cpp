// A stand-in engine for the launch tests: writes what it was started with
// (arguments, directory, process group, signal mask and actions) to its
// standard output, with PROBE_GRANDCHILD set leaves a child of its own, and
// then waits to be killed.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  std::printf("argv:");
  for (int i = 0; i < argc; ++i) std::printf(" %s", argv[i]);
  char cwd[4096] = {};
  std::printf("\ncwd: %s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
  std::printf("own group: %d\n", getpgrp() == getpid() ? 1 : 0);
  sigset_t mask;
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  std::printf("SIGINT blocked: %d\n", sigismember(&mask, SIGINT));
  struct sigaction pipe {};
  sigaction(SIGPIPE, nullptr, &pipe);
  std::printf("SIGPIPE default: %d\n", pipe.sa_handler == SIG_DFL ? 1 : 0);
  if (std::getenv("PROBE_GRANDCHILD")) {
    const pid_t child = fork();
    if (child == 0) {
      for (;;) pause();
    }
    std::printf("grandchild: %d\n", static_cast<int>(child));
  }
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) pause();
}
