/*
 * Makes temporary files in a private directory and runs a child program whose output goes into
 * files. RunProgram opens its output files without creating them, so they must exist beforehand,
 * as those from NewFile do. SplitWords yields words in the form that RunProgram takes as its
 * argument vector.
 */
#include "parse/preprocessor.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/file_helpers.h"

extern char** environ;

namespace tidl {

PrivateTempDir::PrivateTempDir() {
  std::string pattern = (std::filesystem::path(getTempDir()) / "tidl-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data())) {
    m_path = pattern;
  } else {
    m_failure = std::strerror(errno);
  }
}

PrivateTempDir::~PrivateTempDir() {
  if (m_path.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(m_path, ec);
}

std::string PrivateTempDir::NewFile(const char* stem) {
  if (m_path.empty()) return {};
  std::string pattern = m_path + "/" + stem + "-XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) {
    m_failure = std::strerror(errno);
    return {};
  }
  // mkstemp has already created the file, so the name stays taken after the descriptor is closed.
  close(fd);
  return pattern;
}

int RunProgram(const std::vector<std::string>& argv, const std::string& output, const std::string& errors,
               std::string& failure) {
  if (argv.empty()) {
    failure = "no command";
    return -1;
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_TRUNC, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number instead of setting errno.
  if (rc != 0) {
    failure = std::strerror(rc);
    return -1;
  }
  int status = 0;
  // A signal can interrupt the wait, so EINTR means waiting again for the same child.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      failure = std::strerror(errno);
      return -1;
    }
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child killed by signal 9 gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string has an unspecified value, so it is cleared before reuse.
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

}  // namespace tidl
