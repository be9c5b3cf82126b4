// SIGTERM and SIGINT stop the engine; SIGHUP asks it to reopen its log file
// (after log rotation moved it away). They are blocked in every thread (the
// mask is set before the first thread starts, and threads inherit it) and
// taken synchronously by the main thread, so what they start runs as
// ordinary code, never inside a signal handler.
#pragma once

#include <functional>

struct IGXContext;

namespace gx::engine {

// Call first in main, before any thread exists. Also ignores SIGPIPE: a
// peer that closes its connection must not end the engine.
void BlockStopSignals();

// Blocks until SIGTERM or SIGINT arrives and returns its number; runs
// `onHangup` for every SIGHUP in the meantime.
int WaitForStopSignal(const std::function<void()>& onHangup);
// A SIGTERM or SIGINT that came and was not yet taken (taking it), else 0;
// it does not wait.
int PendingStopSignal();

// Lets modules ask for the stop (GXRequestEngineStop, gx/engine_stop.h): the
// request is logged and turned into SIGTERM to this process, so the main
// thread stops the engine as on a signal; the process then ends with the
// status asked for (RequestedExitStatus).
void InstallStopRequestHandler();
// 0 unless a module asked for the stop with another status.
int RequestedExitStatus();

// Lets the administration client re-initialise a module (GXReinitModule,
// gx/admin_wire.h): the object registered in `context` under the name is
// sent its reload command (10, specific) through its IGXAdmin; an object
// without one is left alone (most names of the administration module table
// are not modules, and a second Init would register protocols twice). Null
// removes the handler; the engine does so before it lets the context go.
void InstallReinitModuleHandler(IGXContext* context);

}  // namespace gx::engine
