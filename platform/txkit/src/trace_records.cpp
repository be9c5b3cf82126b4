// Trace records: formatted once, kept in the ring buffer of the last 64 KiB
// and handed to the upcalls registered for their class. One lock orders the
// records, so lines never interleave; an upcall that writes a record itself
// has that record dropped rather than deadlock.
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "txkit/trace.h"

namespace txkit {
namespace {

// Formats trace records, keeps the lines in a ring buffer and hands the records to registered
// upcalls. The variadic trace functions go through Emit, which builds text and line before it
// takes the lock, then appends and dispatches under it. trace_Fatal and trace_Terminate go on to
// write the ring to the back-trace file and leave the process. One mutex guards the ring, the
// upcalls and the file's path; trace_FormatBuffer takes no lock, so an upcall can use it.
constexpr size_t kMaxUpcalls = 64;
constexpr unsigned kMaxText = 1024;   // bytes of one record's text
constexpr unsigned kMaxLine = 1200;   // a formatted record

struct Upcall {
  trace_upcall_t upcall;
  void* arg;
  unsigned classes;
};

struct Records {
  std::mutex mutex;
  std::vector<Upcall> upcalls;
  // Holds plain bytes without record boundaries, so a line may start at the end of the array and
  // continue at its beginning.
  char ring[TRACE_RING_BYTES];
  size_t head = 0;       // where the next byte goes
  bool wrapped = false;  // the ring has been filled once
  std::string backTrace;
};

Records& State() {
  static Records* records = new Records;  // never destroyed: trace calls may run at exit
  return *records;
}

// Set while this thread runs upcalls with the mutex held. The mutex is not recursive, so Emit
// would block on itself if it did not return early on this flag.
thread_local bool t_inDispatch = false;

// The caller holds the mutex. With 100 bytes left and a line of 250, the first round copies 100
// and wraps, and the second copies 150 to the front.
void AppendToRing(Records& r, const char* line, size_t n) {
  while (n > 0) {
    size_t room = TRACE_RING_BYTES - r.head;
    size_t take = n < room ? n : room;
    std::memcpy(r.ring + r.head, line, take);
    r.head += take;
    line += take;
    n -= take;
    // Wrapping at once keeps head below the ring's size between calls, so there is always room for
    // at least one byte.
    if (r.head == TRACE_RING_BYTES) {
      r.head = 0;
      r.wrapped = true;
    }
  }
}

// The ring's bytes, oldest first; after a wrap the first (cut) line is left out.
void WriteRing(const Records& r, FILE* file) {
  if (r.wrapped) {
    const char* start = r.ring + r.head;
    size_t n = TRACE_RING_BYTES - r.head;
    const void* newline = std::memchr(start, '\n', n);
    if (newline) {
      size_t skip = static_cast<const char*>(newline) - start + 1;
      std::fwrite(start + skip, 1, n - skip, file);
    }
  }
  // Before the first wrap this is the whole content; afterwards it is the newer part, which
  // follows the tail written above.
  std::fwrite(r.ring, 1, r.head, file);
}

const char* ClassName(unsigned recordClass) {
  switch (recordClass) {
    case TRACE_CLASS_EVENT: return "event";
    case TRACE_CLASS_ENTRY: return "entry";
    case TRACE_CLASS_PARAM: return "param";
    case TRACE_CLASS_INTERNAL_ENTRY: return "internal_entry";
    case TRACE_CLASS_WARNING: return "warning";
    case TRACE_CLASS_INTERNAL_PARAM: return "internal_param";
    case TRACE_CLASS_DUMP: return "dump";
    default: return "unknown";
  }
}

void Emit(unsigned recordClass, const char* module, const char* prefix, const char* format, va_list args) {
  if (t_inDispatch) return;
  char text[kMaxText];
  // The prefixes used here have at most 11 characters, so p stays far below the buffer's size and
  // the subtraction in the next line cannot underflow.
  int p = std::snprintf(text, sizeof text, "%s", prefix);
  int n = std::vsnprintf(text + p, sizeof text - p, format, args);
  unsigned length = n < 0 ? p : static_cast<unsigned>(p + n);
  // vsnprintf returns the length the full text would have had. A text of 3000 characters is cut,
  // and its length becomes 1023.
  if (length >= sizeof text) length = sizeof text - 1;
  timeval now{};
  gettimeofday(&now, nullptr);
  trace_buffer_t record{recordClass,
                        module ? module : "",
                        static_cast<unsigned long>(syscall(SYS_gettid)),
                        static_cast<long long>(now.tv_sec) * 1000000 + now.tv_usec,
                        text,
                        length};
  // Leaves 176 bytes beyond the largest text for the time, thread, module and class; what does not
  // fit is cut by trace_FormatBuffer.
  char line[kMaxLine];
  unsigned lineLength = trace_FormatBuffer(&record, line, sizeof line);
  Records& r = State();
  std::lock_guard lock(r.mutex);
  AppendToRing(r, line, lineLength);
  t_inDispatch = true;
  // The record and its text live in this stack frame, so an upcall must copy what it wants to
  // keep. The mutex is held throughout, so a slow upcall delays the records of other threads.
  for (const Upcall& u : r.upcalls)
    if (u.classes & recordClass) u.upcall(u.arg, &record);
  t_inDispatch = false;
}

// Writes the ring to the back-trace file and flushes every stream; the end
// of the process follows.
void LeaveTrace() {
  Records& r = State();
  {
    std::lock_guard lock(r.mutex);
    if (!r.backTrace.empty()) {
      if (FILE* f = std::fopen(r.backTrace.c_str(), "w")) {
        WriteRing(r, f);
        std::fclose(f);
      }
    }
  }
  // Callers go on to _exit, which does not flush stdio, so buffered output would otherwise be
  // lost.
  std::fflush(nullptr);
}

}  // namespace
}  // namespace txkit

using namespace txkit;

extern "C" encina_status_t trace_Register(unsigned classes, trace_upcall_t upcall, void* arg) {
  if (!upcall || (classes & ~TRACE_CLASS_ALL)) return TRACE_BAD_ARGUMENT;
  Records& r = State();
  std::lock_guard lock(r.mutex);
  for (Upcall& u : r.upcalls)
    if (u.upcall == upcall && u.arg == arg) {
      // The same function and argument are kept as one entry with merged classes, so a record does
      // not reach the pair twice.
      u.classes |= classes;
      return 0;
    }
  if (r.upcalls.size() >= kMaxUpcalls) return TRACE_TOO_MANY;
  r.upcalls.push_back({upcall, arg, classes});
  return 0;
}

extern "C" encina_status_t trace_Unregister(unsigned classes, trace_upcall_t upcall, void* arg) {
  Records& r = State();
  std::lock_guard lock(r.mutex);
  for (auto it = r.upcalls.begin(); it != r.upcalls.end(); ++it)
    if (it->upcall == upcall && it->arg == arg) {
      it->classes &= ~classes;
      // Erasing invalidates the iterator, which is harmless only because the function returns at
      // once.
      if (it->classes == 0) r.upcalls.erase(it);
      return 0;
    }
  return TRACE_NOT_REGISTERED;
}

extern "C" unsigned trace_FormatBuffer(const trace_buffer_t* b, char* out, unsigned size) {
  if (!out || size == 0) return 0;
  out[0] = 0;
  if (!b) return 0;
  time_t seconds = static_cast<time_t>(b->microseconds / 1000000);
  tm parts{};
  localtime_r(&seconds, &parts);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &parts);
  unsigned textLength = b->text ? b->length : 0;
  // A text "a\n" and a text "a" thus give the same line, with a single newline at its end.
  if (textLength && b->text[textLength - 1] == '\n') --textLength;  // the record's own newline
  int n = std::snprintf(out, size, "%s.%06lld %lu %s %s: %.*s\n", stamp,
                        static_cast<long long>(b->microseconds % 1000000), b->thread, b->module ? b->module : "",
                        ClassName(b->recordClass), static_cast<int>(textLength), b->text ? b->text : "");
  if (n < 0) return 0;
  if (static_cast<unsigned>(n) >= size) {
    // Cut: the line still ends in a newline.
    if (size >= 2) out[size - 2] = '\n';
    return size - 1;
  }
  return static_cast<unsigned>(n);
}

extern "C" void trace_FileUpcall(void* file, const trace_buffer_t* buffer) {
  if (!file) return;
  char line[kMaxLine];
  unsigned n = trace_FormatBuffer(buffer, line, sizeof line);
  std::fwrite(line, 1, n, static_cast<FILE*>(file));
  std::fflush(static_cast<FILE*>(file));
}

extern "C" encina_status_t trace_SetBackTraceFile(const char* path) {
  if (!path || std::strlen(path) > 4096) return TRACE_BAD_ARGUMENT;
  Records& r = State();
  std::lock_guard lock(r.mutex);
  // Only the path is stored. The file is opened when the process leaves through LeaveTrace, and an
  // empty path means that none is written.
  r.backTrace = path;
  return 0;
}

extern "C" encina_status_t trace_DumpRingBuffer(FILE* file, int header) {
  if (!file) return TRACE_BAD_ARGUMENT;
  Records& r = State();
  std::lock_guard lock(r.mutex);
  if (header) std::fputs("---- trace ring buffer, oldest first ----\n", file);
  WriteRing(r, file);
  if (header) std::fputs("---- end of trace ring buffer ----\n", file);
  return std::fflush(file) == 0 ? 0 : TRACE_FILE_FAILED;
}

// A macro because va_start must run in the variadic function itself. It relies on that function's
// parameters being called module and format.
#define TXKIT_EMIT(recordClass, prefix)            \
  va_list args;                                    \
  va_start(args, format);                          \
  Emit(recordClass, module, prefix, format, args); \
  va_end(args)

extern "C" void trace_Event(const char* module, const char* format, ...) { TXKIT_EMIT(TRACE_CLASS_EVENT, ""); }
extern "C" void trace_Warning(const char* module, const char* format, ...) {
  TXKIT_EMIT(TRACE_CLASS_WARNING, "");
}
// Audit, fatal and terminate records share the warning class, so an upcall registered for warnings
// receives them too and can tell them apart only by the prefix.
extern "C" void trace_Audit(const char* module, const char* format, ...) {
  TXKIT_EMIT(TRACE_CLASS_WARNING, "AUDIT: ");
}
extern "C" void trace_Fatal(const char* module, const char* format, ...) {
  TXKIT_EMIT(TRACE_CLASS_WARNING, "FATAL: ");
  LeaveTrace();
  // Skips exit handlers and static destructors; what had to be written was written by LeaveTrace.
  _exit(1);
}
extern "C" void trace_Terminate(const char* module, const char* format, ...) {
  TXKIT_EMIT(TRACE_CLASS_WARNING, "TERMINATE: ");
  LeaveTrace();
  _exit(1);
}
