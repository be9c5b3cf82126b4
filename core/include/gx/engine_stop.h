// The engine's orderly stop, asked for from inside: a module that finds the
// engine cannot go on (its listener died) asks for the stop with the exit
// status the engine should end with. The engine host installs the handler;
// the stop then runs on the host's main thread as after SIGTERM.
#pragma once

#include "gx/types.h"

using GXEngineStopHandler = void (*)(int status);

// Installs the handler (null removes it).
void GXSetEngineStopHandler(GXEngineStopHandler handler);
// Asks for the stop: 0 when a handler took it, GXE_NOTAVAILABLE without one.
HRESULT GXRequestEngineStop(int status);
