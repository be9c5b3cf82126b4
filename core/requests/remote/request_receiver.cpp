#include "request_receiver.h"

#include <cstring>
#include <new>

#include "gx/object.h"
#include "gx/reqremote.h"
#include "reqp_module.h"

namespace gx::reqp {

namespace {

// The receiver whose Start runs on this thread now. A request that ends
// within it (run on the receiving thread) has its final reply sent once
// Start has returned: the request's end and its release come before the
// reply, so the receiving thread goes straight back to reading after it,
// and the peer's thread, woken by the reply, need not wait for them.
thread_local GXRequestPNotify* t_starting = nullptr;

}  // namespace

GXRequestPNotify::GXRequestPNotify(GXReqPModule* module)
    : m_module(GXPtr<GXReqPModule>::Share(module)),
      m_input(GXPtr<IGXValList>::Adopt(GXCreateValList())),
      m_output(GXPtr<IGXValList>::Adopt(GXCreateValList())) {}

HRESULT GXRequestPNotify::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXNotify, this}},
                      GX_CFDLL_CODES);
}

HRESULT GXRequestPNotify::MsgRecv(IGXConn* conn, unsigned long, unsigned long, unsigned long requestKey,
                                  IGXBuffer* buffer) {
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_conn = GXPtr<IGXConn>::Share(conn);
    m_requestKey = requestKey;
  }
  if (m_module && !m_inFlight.exchange(true)) m_alone = m_module->ReceivedBegins(conn) == 1;
  GXRequestPNotify* outer = t_starting;
  t_starting = this;
  HRESULT hr = Start(buffer);
  t_starting = outer;
  if (GXPtr<IGXBuffer> reply = std::move(m_lateReply)) conn->SendBuffer(GXCONN_LAST_REPLY, 0, requestKey, reply.get(), 0);
  if (hr == GX_OK) return GX_OK;
  MsgSend(kStatusFailed, m_output.get());
  return GXE_CF_FAIL;
}

HRESULT GXRequestPNotify::Start(IGXBuffer* buffer) {
  if (!m_conn || !m_module || !m_input || !m_output) return GXE_CF_FAIL;
  // Until AddNotify below no other thread knows this object: the header and
  // the stream are set without the mutex, and the notification list's lock
  // publishes them to the thread that ends the request.
  GUID classId;
  if (HRESULT hr = ReadRequest(buffer, m_header, &classId, m_input.get()); hr != GX_OK) return hr;
  GXVALUE yes{};
  yes.boolVal = 1;
  if (HRESULT hr = GXSetValList(m_input.get(), GX_FROMPEER, GXVT_BOOL, yes); hr != GX_OK) return hr;
  char bean = 0;
  GXReqPIsBean(m_input.get(), &bean);

  GXPtr<IGXStream> connStream;
  if (m_conn->CreateStream(16, m_requestKey, connStream.put()) == GX_OK && connStream) {
    auto buffered = GXPtr<IGXStream>::Adopt(new (std::nothrow) GXStream_BufferAuto(connStream.get()));
    if (buffered) {
      GXVALUE stream{};
      stream.punkVal = buffered.get();
      GXSetValList(m_input.get(), "GX_stream", GXVT_UNKNOWN, stream);
      m_stream = buffered;
    }
  }

  const GXReqPModule::Started live = m_module->Live();
  GXPtr<IGXObject> steps;
  if (HRESULT hr = StepList(live.context.get(), bean != 0, steps.put()); hr != GX_OK) return hr;
  GXPtr<IGXRequestMgr> manager;
  if (HRESULT hr = Route(live.context.get(), classId, m_input.get(), manager.put()); hr != GX_OK) return hr;
  GXPtr<IGXRequestAdmin> request;
  if (HRESULT hr = manager->NewRequest(classId, 0, 0, steps.get(), m_input.get(), m_output.get(), nullptr, 0, 0,
                                       request.put());
      hr != GX_OK || !request)
    return GXE_CF_FAIL;
  GXPtr<IGXNotifySource> source;
  GXPtr<IGXRequest> face = request.as<IGXRequest>(IID_IGXRequest);
  if (face) face->QueryInterface(IID_IGXNotifySource, source.put_void());
  unsigned long cookie = 0;
  if (!source || source->AddNotify(this, 0, 0, 0, &cookie) != GX_OK) {
    request->Kill(0);
    return GXE_CF_FAIL;
  }
  if (RunHere(live.handOff.get(), manager.get(), request.get())) return GX_OK;
  if (request->SetState(GXREQ_STATE_QUEUED) != GX_OK) {
    request->Kill(0);
    return GXE_CF_FAIL;
  }
  return GX_OK;
}

bool GXRequestPNotify::RunHere(IGXProtHandOff* handOff, IGXRequestMgr* manager, IGXRequestAdmin* request) {
  // On the receive thread that got the message, once another thread receives
  // on the connection: no hand-over to a handler thread, nor a later message
  // held up. Otherwise the request is queued (from running too). Only a lone
  // request of its connection runs here: while others received on it run,
  // or more messages wait on it (a burst), handing receiving to the next
  // thread would put its wake between each message and the next, so the
  // request goes to the handler threads, as without a hand-off. Requests of
  // other connections do not count: each connection has its own receive
  // thread.
  if (!m_alone || !handOff) return false;
  unsigned long waiting = 0;
  if (m_conn && m_conn->WaitingMessages(&waiting) == GX_OK && waiting > 0) return false;
  GXPtr<IGXRequestRunHere> here;
  if (manager->QueryInterface(IID_IGXRequestRunHere, here.put_void()) != GX_OK || !here) return false;
  if (here->Take(request) != GX_OK) return false;
  if (handOff->HandOff(m_conn.get()) != GX_OK) return false;
  here->Run(request);
  return true;
}

void GXRequestPNotify::Answered() {
  if (m_module && m_inFlight.exchange(false)) m_module->ReceivedEnds(m_conn.get());
}

HRESULT GXRequestPNotify::MsgSend(unsigned long status, IGXObject* output) {
  Answered();  // its request has ended
  GXPtr<IGXConn> conn;
  GXPtr<IGXStream> stream;
  uint8_t header[kHeaderBytes];
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    conn = m_conn;
    stream = std::move(m_stream);
    std::memcpy(header, m_header, sizeof header);
  }
  if (!output || !conn) return GXE_CF_FAIL;
  if (m_replied.exchange(true)) return GX_OK;
  if (stream) {
    // Its last bytes go before the reply, in the reply's write.
    unsigned long withReply = 1;
    stream->SetAttributes(GX_STREAM_ATTR_WITH_NEXT_FRAME, &withReply);
    stream->Close();
  }
  GXPtr<IGXValList> list;
  output->QueryInterface(IID_IGXValList, list.put_void());
  GXPtr<IGXBuffer> reply;
  if (HRESULT hr = WriteReply(header, static_cast<uint32_t>(status), list.get(), reply.put()); hr != GX_OK) return hr;
  if (t_starting == this)
    m_lateReply = std::move(reply);
  else
    conn->SendBuffer(GXCONN_LAST_REPLY, 0, m_requestKey, reply.get(), 0);
  return GX_OK;
}

HRESULT GXRequestPNotify::OnNotify(IGXObject* source, unsigned long kind, unsigned long, unsigned long,
                                   unsigned long) {
  if (!source || (kind & GXREQ_NOTIFY_MASK) != GXREQ_NOTIFY) return GX_OK;
  unsigned long how = kind & 0xFFFF;
  if (how != GXREQ_END_FAILED && how != GXREQ_END_DONE) return GX_OK;
  GXPtr<IGXRequest> request;
  if (source->QueryInterface(IID_IGXRequest, request.put_void()) != GX_OK || !request) return GX_OK;
  GXPtr<IGXObject> output;
  request->GetDataOut(output.put());
  MsgSend(how, output ? output.get() : static_cast<IGXObject*>(m_output.get()));
  GXPtr<IGXRequestAdmin> admin;
  if (source->QueryInterface(IID_IGXRequestAdmin, admin.put_void()) == GX_OK && admin) admin->Kill(0);
  return GX_OK;
}

}  // namespace gx::reqp
