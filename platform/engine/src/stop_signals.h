// SIGTERM and SIGINT stop the engine. They are blocked in every thread (the
// mask is set before the first thread starts, and threads inherit it) and
// taken synchronously by the main thread, so the stop sequence runs as
// ordinary code, never inside a signal handler.
#pragma once

namespace gx::engine {

// Call first in main, before any thread exists. Also ignores SIGPIPE: a
// peer that closes its connection must not end the engine.
void BlockStopSignals();

// Blocks until SIGTERM or SIGINT arrives; returns its number.
int WaitForStopSignal();

}  // namespace gx::engine
