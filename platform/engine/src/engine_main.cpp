// gxengine, also installed as txs, tjs and tcs: the process of one engine.
// Exit status: 0 after a stop signal (also one that comes while it starts), 1
// when the engine cannot start, 2 for a bad command line.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "engine_host.h"
#include "gx/core_files.h"
#include "gx/eventlog.h"
#include "malloc_arenas.h"
#include "stop_signals.h"

namespace {

std::string ProgramName(const char* argv0) {
  std::string name = argv0 ? argv0 : "gxengine";
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Ends the process without running static destructors: module threads that
// are never joined may still use what those destructors would free.
[[noreturn]] void EndProcess(int status) {
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace

int main(int argc, char** argv) {
  GXKeepSecretsOutOfCoreFiles();  // before the key is read
  gx::engine::CapMallocArenas();
  gx::engine::BlockStopSignals();

  std::string program = ProgramName(argc > 0 ? argv[0] : nullptr);
  gx::engine::EngineCommandLine commandLine;
  std::string error;
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (!gx::engine::ParseEngineCommandLine(args, &commandLine, &error)) {
    std::fprintf(stderr, "%s: %s\n%s\n", program.c_str(), error.c_str(),
                 gx::engine::EngineUsage(program).c_str());
    return 2;
  }

  gx::engine::InstallStopRequestHandler();
  gx::engine::EngineHost host(commandLine);
  if (!host.Start()) {
    GXFlushEventLog();
    EndProcess(host.StopSignalWhileStarting() ? gx::engine::RequestedExitStatus() : 1);
  }
  host.Stop(gx::engine::WaitForStopSignal([&host] { host.ReopenLog(); }));
  EndProcess(gx::engine::RequestedExitStatus());
}
