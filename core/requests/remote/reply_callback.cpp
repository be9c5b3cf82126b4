/*
 * Feeds what the connection delivers for one sent request to the local stream and the proxy.
 * Execute handles the data, Cancel the loss of the connection, and either can end the proxy.
 */
#include "reply_callback.h"

#include "gx/object.h"
#include "remote_messages.h"

namespace gx::reqp {

GXRequestPCC::GXRequestPCC(GXRequestPAdmin* proxy, IGXStream* stream)
    : m_proxy(GXPtr<GXRequestPAdmin>::Share(proxy)), m_stream(GXPtr<IGXStream>::Share(stream)) {}

HRESULT GXRequestPCC::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXConnCallback, this}},
                      GX_CFDLL_CODES);
}

long GXRequestPCC::AddReq() {
  AddRef();
  return ++m_requests;
}

long GXRequestPCC::RemoveReq() {
  // The count is kept in a local because Release may free this object.
  long n = --m_requests;
  Release();
  return n;
}

HRESULT GXRequestPCC::Execute(IGXBuffer* buffer, unsigned long first, unsigned long type, unsigned long,
                              unsigned long) {
  if (!buffer || !buffer->GetAddress()) return GXE_POINTER;
  switch (type & 0xFFFF) {
    case GXCONN_MORE_REPLY:
      // Chunks that arrive after the proxy ended are dropped, still with GX_OK.
      if (m_stream && !m_proxy->Ended()) m_stream->SendBuffer(first, buffer);
      return GX_OK;
    case GXCONN_LAST_REPLY: {
      if (m_stream) m_stream->Flush();
      uint32_t status = kStatusFailed;
      bool valid = ReadReply(buffer, &status, nullptr);
      // Any status but 3 counts as failed, and an invalid reply hands on no buffer.
      m_proxy->End(status == kStatusDone ? kStatusDone : kStatusFailed, valid ? buffer : nullptr);
      return GX_OK;
    }
    default:
      return GX_OK;
  }
}

HRESULT GXRequestPCC::Cancel(unsigned long) {
  m_proxy->EndBroken();
  return GX_OK;
}

}  // namespace gx::reqp
