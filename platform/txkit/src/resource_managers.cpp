// Registration of resource managers (tmxa_RegisterRMI, tmxa_Init,
// tmxa_OpenRMIs) and the XA calls the kit makes on them.
#include "resource_managers.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "kit.h"
#include "test_control.h"

namespace txkit {
namespace {

// Keeps a fixed array of resource managers that grows until registration closes, and routes the XA
// calls on them through one path. Registration fills a slot under the mutex and then publishes it
// by raising the count, so readers that go through the count need no lock. Each XA wrapper goes
// through Call, which opens the resource manager on the calling thread if that thread has not done
// so and then invokes the switch entry. Which ones are open is kept per thread, as bits in
// ThreadState, and CloseThreadRms undoes it.
struct Registry {
  std::mutex mutex;
  ResourceManager rms[TMXA_MAX_RMS];
  std::atomic<unsigned> count{0};
  std::atomic<bool> closed{false};
};

Registry& Rms() {
  static Registry* registry = new Registry;  // never destroyed: threads close their RMs at exit
  return *registry;
}

// Checked once at registration, so the calls below use the entries without a null test.
// xa_complete is required only of a switch that sets TMUSEASYNC.
bool CompleteSwitch(const xa_switch_t* sw) {
  return sw && sw->xa_open_entry && sw->xa_close_entry && sw->xa_start_entry && sw->xa_end_entry &&
         sw->xa_rollback_entry && sw->xa_prepare_entry && sw->xa_commit_entry && sw->xa_recover_entry &&
         sw->xa_forget_entry && (!(sw->flags & TMUSEASYNC) || sw->xa_complete_entry);
}

int EnsureOpen(unsigned index) {
  ThreadState& self = Self();
  const uint32_t bit = 1u << index;
  if (self.opened & bit) return XA_OK;
  const ResourceManager& rm = Rm(index);
  int rc = rm.sw->xa_open_entry(const_cast<char*>(rm.openInfo.c_str()), rm.rmid, TMNOFLAGS);
  TXKIT_TRACE(kTraceXa, "xa_open rm %d: %d", rm.rmid, rc);
  // Whatever xa_open answered, callers see XAER_RMFAIL, which phase 2 treats as transient and
  // retries. The bit stays clear, so the next call on this thread tries xa_open again.
  if (rc != XA_OK) return XAER_RMFAIL;
  self.opened |= bit;
  return XA_OK;
}

template <typename Entry>
int Call(unsigned index, Entry entry, const char* name, XID* xid, long flags) {
  int rc = EnsureOpen(index);
  if (rc != XA_OK) return rc;
  const ResourceManager& rm = Rm(index);
  rc = (rm.sw->*entry)(xid, rm.rmid, flags);
  TXKIT_TRACE(kTraceXa, "%s rm %d flags 0x%lx: %d", name, rm.rmid, flags, rc);
  return rc;
}

}  // namespace

unsigned RmCount() { return Rms().count.load(std::memory_order_acquire); }
const ResourceManager& Rm(unsigned index) { return Rms().rms[index]; }

void CloseRegistration() {
  Registry& r = Rms();
  std::lock_guard lock(r.mutex);
  r.closed.store(true, std::memory_order_release);
}

// Ids start at 1 and indexes at 0: with three registered, id 3 gives 2, while 0 and 4 give -1.
int RmIndex(int rmid) {
  unsigned n = RmCount();
  return rmid >= 1 && static_cast<unsigned>(rmid) <= n ? rmid - 1 : -1;
}

int XaStart(unsigned i, XID* xid, long flags) { return Call(i, &xa_switch_t::xa_start_entry, "xa_start", xid, flags); }
int XaEnd(unsigned i, XID* xid, long flags) { return Call(i, &xa_switch_t::xa_end_entry, "xa_end", xid, flags); }
int XaPrepare(unsigned i, XID* xid) { return Call(i, &xa_switch_t::xa_prepare_entry, "xa_prepare", xid, TMNOFLAGS); }
int XaCommit(unsigned i, XID* xid, long flags) {
  return Call(i, &xa_switch_t::xa_commit_entry, "xa_commit", xid, flags);
}
int XaRollback(unsigned i, XID* xid) {
  return Call(i, &xa_switch_t::xa_rollback_entry, "xa_rollback", xid, TMNOFLAGS);
}
int XaForget(unsigned i, XID* xid) { return Call(i, &xa_switch_t::xa_forget_entry, "xa_forget", xid, TMNOFLAGS); }

bool XaRecoverAll(unsigned index, std::vector<XID>* xids, size_t max) {
  if (EnsureOpen(index) != XA_OK) return false;
  const ResourceManager& rm = Rm(index);
  constexpr long kBatch = 64;
  XID batch[kBatch];
  long flags = TMSTARTRSCAN;
  for (;;) {
    int n = rm.sw->xa_recover_entry(batch, kBatch, rm.rmid, flags);
    TXKIT_TRACE(kTraceXa, "xa_recover rm %d: %d", rm.rmid, n);
    if (n < 0) return false;
    xids->insert(xids->end(), batch, batch + n);
    // A short batch ends the scan: 130 branches arrive as 64, 64 and 2, and exactly 128 take a
    // third call that returns 0. Only the first call carries TMSTARTRSCAN; repeating it would
    // restart the scan from the beginning.
    if (n < kBatch || xids->size() >= max) break;
    flags = TMNOFLAGS;
  }
  rm.sw->xa_recover_entry(batch, 0, rm.rmid, TMENDRSCAN);
  return true;
}

void CloseThreadRms(ThreadState& self) {
  // Runs until no bit is left: with bits 0 and 2 set it closes 0, skips 1, closes 2 and stops. A
  // failed xa_close is only traced, and its bit is cleared all the same.
  for (unsigned i = 0; self.opened; ++i) {
    const uint32_t bit = 1u << i;
    if (!(self.opened & bit)) continue;
    self.opened &= ~bit;
    const ResourceManager& rm = Rm(i);
    int rc = rm.sw->xa_close_entry(const_cast<char*>(rm.closeInfo.c_str()), rm.rmid, TMNOFLAGS);
    TXKIT_TRACE(kTraceXa, "xa_close rm %d: %d", rm.rmid, rc);
  }
}

}  // namespace txkit

using namespace txkit;

extern "C" encina_status_t tmxa_RegisterRMI(const char* openInfo, const char* closeInfo, struct xa_switch_t* sw,
                                            unsigned long flags, unsigned long* rmid) {
  if (encina_status_t s = TakeInjected("tmxa_RegisterRMI")) return s;
  if (!rmid) return TMXA_BAD_ARGUMENT;
  if (!CompleteSwitch(sw)) return TMXA_BAD_SWITCH;
  if ((openInfo && std::strlen(openInfo) > TMXA_MAX_INFO) || (closeInfo && std::strlen(closeInfo) > TMXA_MAX_INFO))
    return TMXA_INFO_TOO_LONG;
  Registry& r = Rms();
  std::lock_guard lock(r.mutex);
  if (r.closed.load()) return TMXA_REGISTRATION_CLOSED;
  unsigned n = r.count.load();
  if (n >= TMXA_MAX_RMS) return TMXA_TOO_MANY_RMS;
  ResourceManager& rm = r.rms[n];
  rm.rmid = static_cast<int>(n + 1);
  rm.openInfo = openInfo ? openInfo : "";
  rm.closeInfo = closeInfo ? closeInfo : "";
  // The switch is kept by pointer, so it must outlive every later XA call; the info strings are
  // copied.
  rm.sw = sw;
  rm.threadMode = flags;
  // Released last, so a thread that reads the new count also sees the filled slot.
  r.count.store(n + 1, std::memory_order_release);
  *rmid = static_cast<unsigned long>(rm.rmid);
  TXKIT_TRACE(kTraceXa, "registered rm %d (%.*s)", rm.rmid, RMNAMESZ, sw->name);
  return 0;
}

extern "C" encina_status_t tmxa_Init(void) {
  if (encina_status_t s = TakeInjected("tmxa_Init")) return s;
  Registry& r = Rms();
  std::lock_guard lock(r.mutex);
  // Also the answer when CloseRegistration closed it first.
  if (r.closed.load()) return TMXA_ALREADY_INITIALIZED;
  r.closed.store(true, std::memory_order_release);
  return 0;
}

extern "C" encina_status_t tmxa_OpenRMIs(void) {
  if (encina_status_t s = TakeInjected("tmxa_OpenRMIs")) return s;
  if (!Rms().closed.load(std::memory_order_acquire)) return TMXA_NOT_INITIALIZED;
  encina_status_t result = 0;
  // Opens for the calling thread only; other threads open at their first XA call. One failure does
  // not stop the rest from being tried.
  for (unsigned i = 0; i < RmCount(); ++i)
    if (EnsureOpen(i) != XA_OK) result = TMXA_OPEN_FAILED;
  return result;
}
