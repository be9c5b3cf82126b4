/*
 * Formats a line on the stack and passes it to the sink that is set at that moment, or to stderr
 * when there is none.
 */
#include "log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "smux_kit.h"

namespace gxsmux {
namespace {
std::atomic<void (*)(const char*)> g_sink{nullptr};
}

void Log(const char* format, ...) {
  char line[512] = "smux: ";
  va_list args;
  va_start(args, format);
  // A message too long for the rest of the buffer is cut, and the line still ends in a zero byte.
  std::vsnprintf(line + 6, sizeof line - 6, format, args);
  va_end(args);
  // Loaded once, so that the pointer tested is the one called even if another thread changes the
  // sink.
  if (void (*sink)(const char*) = g_sink.load()) {
    sink(line);
  } else {
    std::fprintf(stderr, "%s\n", line);
  }
}

}  // namespace gxsmux

void mgmt_set_log(void (*sink)(const char* line)) { gxsmux::g_sink.store(sink); }
