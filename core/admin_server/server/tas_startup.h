// The administration server's life as a process: start-up (the context and
// its modules, the settings, the server instances, the listener), the wait
// for SIGINT or SIGTERM, and the orderly shutdown.
#pragma once

namespace gx::tas {

// The whole life: returns once the server has stopped (status 0).
void ServiceStart(int argc, char** argv);

bool InitCommonCore();
bool InitCommon(int argc, char** argv);
bool InitLocal(int argc, char** argv);
void ShutLocal();
void ShutCommon();

}  // namespace gx::tas
