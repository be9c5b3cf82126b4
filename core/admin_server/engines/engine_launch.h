// Launching an engine process and ending it: the program found by its name
// along PATH (never through a shell) with "-cset <instance> -eng <n>", in a
// process group of its own (its id is the engine's pid), in the
// installation directory when that exists, its output appended to its log
// file, with an empty signal mask and the default actions of the signals
// the administration server blocks. The engine is the server's child: only
// then, and only until it is reaped, may its group be killed.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace gx::tas {

// The program of an engine type ("ID"): "txs" 0, "tjs" 1000, "tcs" 3000;
// null for any other.
const char* EngineExeName(uint32_t type);

// "<logDir>/<exe>_<engine>_<instance>".
std::string EngineLogPath(const std::string& logDir, const std::string& exe, unsigned engine,
                          const std::string& instance);

// Gives a child the empty signal mask and the default actions of the
// signals the administration server blocks or ignores; `flags` are more
// POSIX_SPAWN_ flags to set with them.
void SpawnWithDefaultSignals(posix_spawnattr_t* attributes, short flags = 0);

struct EngineLaunch {
  std::string exe;       // looked up along PATH
  std::string instance;
  unsigned engine = 0;
  std::string workDir;   // BasePath; not entered when it is no directory
  std::string logFile;   // opened O_APPEND|O_CREAT, mode 0640
};

// The engine's pid (also its process group), or -1 with the reason in
// *problem: the program cannot be found or started, or the log file cannot
// be opened (then no engine starts).
pid_t LaunchEngine(const EngineLaunch& launch, std::string* problem);

// SIGKILL to the process group of `pid` when `pid` is a child of this
// process that is not yet reaped (running, or ended and waiting to be
// reaped, so no other process can have taken its id); false, and nothing
// sent, otherwise (pid 0 or below: an attached engine, never killed).
bool KillEngineGroup(pid_t pid);

// Reaps the child `pid` when it has ended: true and its wait status in
// *status (may be null) then; false while it runs or when it is no child.
bool ReapEngine(pid_t pid, int* status = nullptr);

// Reaps `pid` now when it has ended, else keeps it for ReapEnded: an engine
// that was stopped and may still be on its way out.
void ReapLater(pid_t pid);
// Reaps every kept child that has ended since.
void ReapEnded();

}  // namespace gx::tas
