// A proxy whose creator waits for its end: the waiting thread reads the
// answers from the connection (taking the reader's place when it is free)
// and hands them to the same handler the connection's thread would call,
// so chunks, the final reply and a break are treated alike.
#include "gx/conn.h"
#include "gx/connmgr.h"
#include "reply_callback.h"
#include "remote_messages.h"
#include "request_proxy.h"

namespace gx::reqp {

namespace {

// How long one wait for an answer lasts before the proxy is looked at again
// (the reply time-out or a Kill may have ended it meanwhile).
constexpr unsigned long kWaitSliceMs = 100;

}  // namespace

HRESULT GXRequestPAdmin::SendAndWait(unsigned long* status) {
  if (!status) return GXE_CF_POINTER;
  *status = kStatusFailed;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_state != GXREQ_STATE_NEW || !m_manager) return GXE_CF_FAIL;
  }
  Waiting waiting;
  if (HRESULT hr = Send(&waiting); hr != GX_OK) return hr;
  GXPtr<IGXRequestAdmin> self = GXPtr<IGXRequestAdmin>::Share(this);  // a client may release us
  bool answered = false;  // the last answer came or the connection broke: the connection forgot the key
  while (!Ended()) {
    GXPtr<IGXBuffer> buffer;
    unsigned long type = 0;
    HRESULT got = waiting.conn->GetNextBuffer(waiting.event.get(), kWaitSliceMs, buffer.put(), &type);
    if (got == GXE_CONN_TIMEOUT) continue;
    if (got == GX_OK || got == GXCONN_S_LAST) {
      if (buffer)
        waiting.handler->Execute(buffer.get(), 0, got == GXCONN_S_LAST ? GXCONN_LAST_REPLY : GXCONN_MORE_REPLY, 0,
                                 type);
      answered = got == GXCONN_S_LAST;
      if (answered && !Ended()) End(kStatusFailed);  // a last answer without a body
      continue;
    }
    answered = true;
    waiting.handler->Cancel(0);  // the connection broke
  }
  // Ended by the reply time-out or a Kill: the answers still to come are dropped.
  if (!answered) waiting.conn->ForgetRequest(waiting.event.get());
  std::lock_guard<std::mutex> hold(m_mutex);
  *status = m_endStatus;
  return GX_OK;
}

}  // namespace gx::reqp
