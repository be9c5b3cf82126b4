/*
 * Starts engine programs as direct children through posix_spawnp and later ends them by pid.
 * LaunchEngine fills in the file actions and attributes, with SpawnWithDefaultSignals for the
 * signal part, and returns the pid that the other functions take. KillEngineGroup has to come
 * before the child is reaped, as it refuses a pid that waitid no longer knows. A child still
 * running when ReapLater sees it waits in a mutex-guarded list until a ReapEnded call collects it.
 */
#include "engine_launch.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <mutex>
#include <vector>

extern char** environ;

namespace gx::tas {

const char* EngineExeName(uint32_t type) {
  switch (type) {
    case 0:
      return "txs";
    case 1000:
      return "tjs";
    case 3000:
      return "tcs";
    default:
      return nullptr;
  }
}

std::string EngineLogPath(const std::string& logDir, const std::string& exe, unsigned engine,
                          const std::string& instance) {
  return logDir + "/" + exe + "_" + std::to_string(engine) + "_" + instance;
}

void SpawnWithDefaultSignals(posix_spawnattr_t* attributes, short flags) {
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int signal : {SIGINT, SIGPIPE, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigmask(attributes, &none);
  posix_spawnattr_setsigdefault(attributes, &defaults);
  // setflags replaces the whole flag set, so a caller's own flags have to come in through `flags`;
  // set beforehand they would be lost.
  posix_spawnattr_setflags(attributes, static_cast<short>(flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
}

pid_t LaunchEngine(const EngineLaunch& launch, std::string* problem) {
  problem->clear();
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    *problem = "no room for the launch";
    return -1;
  }
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    *problem = "no room for the launch";
    return -1;
  }
  struct stat st {};
  // A chdir action that fails would fail the whole launch, hence the check first. Actions run in
  // the order added, so a relative log path is opened from the new directory.
  if (!launch.workDir.empty() && ::stat(launch.workDir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    posix_spawn_file_actions_addchdir_np(&actions, launch.workDir.c_str());
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, launch.logFile.c_str(),
                                   O_WRONLY | O_APPEND | O_CREAT, 0640);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_setpgroup(&attributes, 0);  // a group of its own, named by its pid
  SpawnWithDefaultSignals(&attributes, POSIX_SPAWN_SETPGROUP);

  const std::string engine = std::to_string(launch.engine);
  // With exe txs, instance A00 and engine 3 this is: txs -cset A00 -eng 3. The pointers lead into
  // `launch` and the local `engine`, which must outlive the spawn call.
  std::vector<char*> argv = {const_cast<char*>(launch.exe.c_str()), const_cast<char*>("-cset"),
                             const_cast<char*>(launch.instance.c_str()), const_cast<char*>("-eng"),
                             const_cast<char*>(engine.c_str()), nullptr};
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, launch.exe.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    *problem = launch.exe + " -cset " + launch.instance + " -eng " + engine + ": " + strerror(error) +
               " (the program, its directory or the log file " + launch.logFile + ")";
    return -1;
  }
  return pid;
}

bool KillEngineGroup(pid_t pid) {
  if (pid <= 0) return false;
  // WNOWAIT: looks without reaping, so the id stays this child's meanwhile.
  siginfo_t info{};
  // A child that still runs gives 0 here too, because of WNOHANG; a pid that is no child, or is
  // already reaped, fails.
  if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
  return ::kill(-pid, SIGKILL) == 0;
}

bool ReapEngine(pid_t pid, int* status) {
  if (pid <= 0) return false;
  int got = 0;
  if (::waitpid(pid, &got, WNOHANG) != pid) return false;
  if (status) *status = got;
  return true;
}

namespace {
std::mutex g_reapLock;
std::vector<pid_t> g_toReap;
}  // namespace

void ReapLater(pid_t pid) {
  if (pid <= 0 || ReapEngine(pid)) return;
  std::lock_guard<std::mutex> hold(g_reapLock);
  g_toReap.push_back(pid);
}

void ReapEnded() {
  std::lock_guard<std::mutex> hold(g_reapLock);
  // A running child fails the reap but answers signal 0, so it stays; an id reaped elsewhere and
  // gone fails both and leaves the list.
  std::erase_if(g_toReap, [](pid_t pid) { return ReapEngine(pid) || ::kill(pid, 0) != 0; });
}

}  // namespace gx::tas
