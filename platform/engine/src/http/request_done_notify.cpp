/*
 * Turns a request's end notification into a finished reply and one signal to the event loop. The
 * signal is either a queued completion or, when the loop's own thread ran the steps inside an
 * EndHereScope, a thread-local mark that Ended() reads.
 */
#include "http/request_done_notify.h"

#include "gx/iids.h"
#include "gx/object.h"
#include "gx/request.h"

namespace gx::engine {
namespace {

// The end whose steps this thread runs, and whether it was reached.
thread_local const RequestEnd* t_endHere = nullptr;
thread_local bool t_endedHere = false;

}  // namespace

EndHereScope::EndHereScope(const RequestEnd* end) {
  t_endHere = end;
  t_endedHere = false;
}

EndHereScope::~EndHereScope() { t_endHere = nullptr; }

bool EndHereScope::Ended() const { return t_endedHere; }

HRESULT GXHttpRequestNotify::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXNotify, this}});
}

HRESULT GXHttpRequestNotify::OnNotify(IGXObject*, unsigned long kind, unsigned long, unsigned long,
                                      unsigned long) {
  if ((kind & GXREQ_NOTIFY_MASK) != GXREQ_NOTIFY) return GX_OK;
  // The atomic exchange lets one caller through even if two threads notify at once.
  if (m_handedOn.exchange(true)) return GX_OK;
  m_end->Finish(kind & ~GXREQ_NOTIFY_MASK);
  // Tested after Finish, so by either route the loop finds the reply already made.
  if (t_endHere == m_end.get()) {
    t_endedHere = true;
    return GX_OK;
  }
  m_queue->Push({m_connection, m_ticket, kind & ~GXREQ_NOTIFY_MASK});
  return GX_OK;
}

}  // namespace gx::engine
