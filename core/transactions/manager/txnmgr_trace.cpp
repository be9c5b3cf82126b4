// Tracing of the transaction manager through the kit.
#include "txnmgr_trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>

#include "kit_calls.h"

// Starts at zero, so GXTxnTrace skips its lines until the kit, given this address in
// GXTxnInitTrace, sets bits.
unsigned txnmgr_traceMask = 0;

namespace {

constexpr char kModule[] = "txnmgr";
const trace_component_t kComponents[] = {
    {"init", GX_TXN_TRACE_INIT},   {"msgs", GX_TXN_TRACE_MSGS}, {"inter", GX_TXN_TRACE_INTER},
    {"assoc", GX_TXN_TRACE_ASSOC}, {"rec", GX_TXN_TRACE_REC},   {"log", GX_TXN_TRACE_LOG},
    {"verbs", GX_TXN_TRACE_VERBS}, {"all", GX_TXN_TRACE_ALL},
};

// One filled entry stands for the whole call table: callers use the other kit functions without
// testing each pointer.
bool KitOpen() { return GXKit().trace_Warning != nullptr; }

// The trace file's upcall: each record formatted (at most 256 bytes) and written.
void TxnMgrTraceUpcall(void* file, const trace_buffer_t* buffer) {
  char line[256];
  const unsigned n = GXKit().trace_FormatBuffer(buffer, line, sizeof line);
  // The descriptor itself is carried in the pointer, the reverse of the cast in GXTxnInitTrace; it
  // is never dereferenced.
  const int fd = static_cast<int>(reinterpret_cast<intptr_t>(file));
  if (n && write(fd, line, n) < 0) return;
}

}  // namespace

extern "C" void txnmgr_DumpState(void) {
  if (KitOpen()) GXKit().trace_Event(kModule, "Starting state dump for txn service\n");
}

void GXTxnTraceLine(const char* format, ...) {
  if (!KitOpen()) return;
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // Passed through "%s" so that a percent sign in the finished text is not taken as a format
  // again.
  GXKit().trace_Event(kModule, "%s", text);
}

void GXTxnWarn(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (KitOpen())
    GXKit().trace_Warning(kModule, "%s", text);
  else
    std::fprintf(stderr, "txnmgr: %s", text);
}

void GXTxnInitTrace(const std::string& spec, const std::string& dest, const std::string& backTraceDest) {
  const GXKitCalls& kit = GXKit();
  // Comes before the specification is added below, so that one can refer to "txnmgr" and its
  // components.
  kit.trace_RegisterModuleWithNamesAndVersion("Brevanta Application Server", kModule, &txnmgr_traceMask,
                                              txnmgr_DumpState, kComponents,
                                              sizeof kComponents / sizeof kComponents[0], "UNKNOWN");
  if (!backTraceDest.empty()) kit.trace_SetBackTraceFile(backTraceDest.c_str());
  if (dest == "stderr") {
    kit.trace_Register(127, kit.trace_FileUpcall, stderr);
  } else if (!dest.empty()) {
    // Removing the name first gives a new file instead of truncating the old one, which a process
    // still holding it open keeps.
    unlink(dest.c_str());
    const int fd = open(dest.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    // The descriptor must stay open while the upcall is registered; if the open failed, only the
    // class 16 destination remains.
    if (fd >= 0) kit.trace_Register(127, TxnMgrTraceUpcall, reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
  }
  kit.trace_Register(16, kit.trace_FileUpcall, stderr);
  if (!spec.empty()) {
    // A nonzero status only causes a warning, and tracing stays registered. The destinations are
    // set up by now, so the warning can reach them.
    if (encina_status_t rc = kit.trace_AddTraceSpecification(spec.c_str()))
      GXTxnWarn("Trace specification %s not applied: %s\n", spec.c_str(), kit.encina_StatusToString(rc));
  }
}
