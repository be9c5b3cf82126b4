// What the benchmarks that measure each figure in a process of their own
// share: the run in a child process, its figure handed back through a
// pipe, and the machine's load average for the printout.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <type_traits>

// Runs `measure` in a child process and gives back what it returned; a
// child that fails or dies ends the benchmark.
template <class Figure, class Measure>
Figure RunInChild(Measure measure) {
  static_assert(std::is_trivially_copyable_v<Figure>);
  int fds[2];
  if (pipe(fds) != 0) {
    std::perror("pipe");
    std::_Exit(2);
  }
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    const Figure f = measure();
    if (write(fds[1], &f, sizeof f) != sizeof f) std::_Exit(3);
    std::_Exit(0);
  }
  close(fds[1]);
  Figure f{};
  const ssize_t n = read(fds[0], &f, sizeof f);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (n != sizeof f || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "a measurement failed\n");
    std::_Exit(2);
  }
  return f;
}

inline std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}
