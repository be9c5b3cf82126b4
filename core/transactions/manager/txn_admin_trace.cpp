// The kit's trace as the administration steers it: commands 525, 593, 597,
// 697 and 765 (txn_admin.h). Destinations are "stderr", "stdout",
// "ringbuffer" (trace commands only) or a plain file name (no '/', no "..",
// at most 255 bytes) made below the engine directory without following a
// link, mode 0640; anything else is refused under "outerr".
#include <fcntl.h>
#include <unistd.h>

#include "kit_calls.h"
#include "txn_admin.h"
#include "txnmgr_module.h"

namespace {

// Steers the kit's trace from commands that read their arguments from a GXTxnCmd, put refusals and
// kit failures under cmd.out and still return GX_OK. The stream registered with the kit lives in
// GXTxnTraceState, whose mutex guards the file, its ownership and the destination's name together.
// A redirect opens the new stream first and only then swaps it in through Unregister, so a failed
// open leaves the old trace running. The two dump commands work without that state.
constexpr size_t kMaxDestination = 255;
constexpr unsigned kMaxComponents = 20;
constexpr unsigned kAllClasses = 127;
constexpr unsigned kWarnings = 16;  // always to standard error (the manager's start)

// A file for `name` below the engine directory, or null (`why` says why).
FILE* OpenBelowEngine(GXTxnCmd& cmd, const std::string& name, int flags, const char* mode, std::string* why) {
  // A name of 255 bytes passes and one of 256 does not. The search for ".." also refuses harmless
  // names such as "a..b".
  if (name.empty() || name.size() > kMaxDestination || name.find('/') != std::string::npos ||
      name.find("..") != std::string::npos) {
    *why = "A destination is stderr, stdout or a plain file name of at most 255 bytes";
    return nullptr;
  }
  const GXToolkitMgr* toolkit = cmd.module.Toolkit();
  if (!toolkit || toolkit->EngineDir().empty()) {
    *why = "No engine directory";
    return nullptr;
  }
  const std::string path = toolkit->EngineDir() + "/" + name;
  // With no '/' in the name, O_NOFOLLOW covers the one path component the caller chooses. The
  // caller passes O_TRUNC or O_APPEND here because fdopen with "w" does not truncate.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | flags, 0640);
  FILE* file = fd >= 0 ? fdopen(fd, mode) : nullptr;
  // When fdopen fails the descriptor is still ours, so it is closed here. `why` stays empty for a
  // system failure, which tells the caller to use its own message.
  if (!file && fd >= 0) close(fd);
  return file;
}

// The upcall off `state`'s file, and that file closed when this object opened it.
void Unregister(GXTxnTraceState& state) {
  // The caller holds state.mutex. A null file means no stream is registered, so a second call does
  // nothing.
  const GXKitCalls& kit = GXKit();
  if (!state.file) return;
  // The upcall comes off before the file is closed, or the kit could write to a closed stream.
  kit.trace_Unregister(kAllClasses, kit.trace_FileUpcall, state.file);
  // The call above covered the warnings too (127 includes the bit 16), so they are registered
  // again for stderr.
  if (state.file == stderr) kit.trace_Register(kWarnings, kit.trace_FileUpcall, stderr);
  if (state.ownFile) std::fclose(state.file);
  state.file = nullptr;
  state.ownFile = false;
}

}  // namespace

HRESULT GXTxnAddTrace(GXTxnCmd& cmd) {
  const GXKitCalls& kit = GXKit();
  {
    GXTxnTraceState& state = cmd.module.TraceState();
    std::lock_guard lock(state.mutex);
    // After a redirect to "ringbuffer" the file is null as well, so adding a trace then moves the
    // destination to stderr.
    if (!state.file) {
      kit.trace_Register(kAllClasses, kit.trace_FileUpcall, stderr);
      state.file = stderr;
      state.ownFile = false;
      state.destination = "stderr";
    }
  }
  // A specification the kit refuses is reported, but the registration made above stays.
  if (encina_status_t rc = kit.trace_AddTraceSpecification(cmd.T(0).c_str())) GXTxnAdminKitErr(cmd.out, rc);
  return GX_OK;
}

HRESULT GXTxnRedirectTrace(GXTxnCmd& cmd) {
  const GXKitCalls& kit = GXKit();
  const std::string& to = cmd.T(0);
  // For "ringbuffer" the file stays null: the old stream is taken off and no new one is
  // registered.
  FILE* file = nullptr;
  bool own = false;
  if (to == "stderr") {
    file = stderr;
  } else if (to == "stdout") {
    file = stdout;
  } else if (to != "ringbuffer") {
    std::string why;
    file = OpenBelowEngine(cmd, to, O_APPEND, "a", &why);
    if (!file) {
      GXTxnAdminOutErr(cmd.out, why.empty() ? "File open failed" : why);
      return GX_OK;
    }
    own = true;
  }
  GXTxnTraceState& state = cmd.module.TraceState();
  // Taken only after the file is open, so other trace commands do not wait on the file system.
  std::lock_guard lock(state.mutex);
  Unregister(state);
  state.destination = to;
  state.file = file;
  state.ownFile = own;
  if (file) kit.trace_Register(kAllClasses, kit.trace_FileUpcall, file);
  return GX_OK;
}

HRESULT GXTxnDumpComponent(GXTxnCmd& cmd) {
  const trace_moduleInfo_t* info = nullptr;
  if (GXKit().trace_QueryModule(cmd.T(0).c_str(), &info) != 0 || !info) {
    GXTxnAdminOutErr(cmd.out, "Invalid component name specified");
    return GX_OK;
  }
  // A component without a dump function is accepted and nothing is written.
  if (info->dump) info->dump();
  return GX_OK;
}

HRESULT GXTxnDumpRingbuffer(GXTxnCmd& cmd) {
  const std::string& to = cmd.T(0);
  // "ringbuffer" has no special meaning here and is treated as a file name.
  FILE* file = to == "stderr" ? stderr : to == "stdout" ? stdout : nullptr;
  const bool own = !file;
  if (own) {
    std::string why;
    // A nonzero second argument empties the file first; zero appends to it.
    file = cmd.N(1) ? OpenBelowEngine(cmd, to, O_TRUNC, "w", &why) : OpenBelowEngine(cmd, to, O_APPEND, "a", &why);
    if (!file) {
      GXTxnAdminOutErr(cmd.out, why.empty() ? "Could not open destination file" : why);
      return GX_OK;
    }
  }
  if (encina_status_t rc = GXKit().trace_DumpRingBuffer(file, 1)) GXTxnAdminKitErr(cmd.out, rc);
  // Only a stream opened here is closed; stdout and stderr belong to the process and are just
  // flushed.
  if (own) std::fclose(file);
  else std::fflush(file);
  return GX_OK;
}

HRESULT GXTxnListTrace(GXTxnCmd& cmd) {
  const GXKitCalls& kit = GXKit();
  trace_componentInfo_t* list = nullptr;
  unsigned count = 0;
  // A failed query still gives a reply, with the destination and no components.
  if (kit.trace_QueryComponents(&list, &count) != 0) count = 0;
  std::string destination;
  {
    GXTxnTraceState& state = cmd.module.TraceState();
    std::lock_guard lock(state.mutex);
    destination = state.destination;
  }
  // With 23 components, 20 are listed and the note speaks of 3 more.
  const unsigned listed = count < kMaxComponents ? count : kMaxComponents;
  GXTxnAdminItems items;
  items.Text(destination);
  items.U32(listed);
  for (unsigned i = 0; i < listed; ++i)
    items.Text(std::string(list[i].name ? list[i].name : "") + ":" + GXTxnMaskNames(list[i].classes));
  // The kit gets back the full count, not the shortened one.
  if (list) kit.trace_FreeList(list, count);
  if (count > listed) GXTxnAdminOutNote(cmd.out, std::to_string(count - listed) + " more trace components not listed");
  return GXTxnAdminListReply(cmd.out, items);
}

void GXTxnCloseTrace(GXTxnTraceState& state) {
  std::lock_guard lock(state.mutex);
  // The pointer is tested because Unregister would call through it.
  if (GXKit().trace_Unregister) Unregister(state);
}
