#include "http/http_client_conn.h"

#include "gx/iids.h"
#include "gx/object.h"

namespace gx::engine {
namespace {

template <class T>
HRESULT NothingOut(T** out) {
  if (out) *out = nullptr;
  return GXE_NOTAVAILABLE;
}

}  // namespace

HRESULT GXHttpConn::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXConn, this}});
}

HRESULT GXHttpConn::Close() {
  m_closeRequested = true;
  return GX_OK;
}

HRESULT GXHttpConn::Send(unsigned long, unsigned long, unsigned long, const uint8_t*, unsigned long,
                         unsigned long) {
  return GXE_NOTAVAILABLE;
}

HRESULT GXHttpConn::SendBuffer(unsigned long, unsigned long, unsigned long, IGXBuffer*,
                               unsigned long) {
  return GXE_NOTAVAILABLE;
}

HRESULT GXHttpConn::SendBufferRequest(unsigned long, IGXBuffer*, IGXEvent** event) {
  return NothingOut(event);
}

HRESULT GXHttpConn::SendBufferRequestCallback(unsigned long, IGXBuffer*, IGXConnCallback*,
                                              unsigned long) {
  return GXE_NOTAVAILABLE;
}

HRESULT GXHttpConn::GetNextBuffer(IGXEvent*, unsigned long, IGXBuffer** out, unsigned long* value) {
  if (value) *value = 0;
  return NothingOut(out);
}

HRESULT GXHttpConn::RecvBuffer(unsigned long* first, unsigned long* type, unsigned long* requestKey,
                               IGXBuffer** out) {
  for (unsigned long* word : {first, type, requestKey})
    if (word) *word = 0;
  return NothingOut(out);
}

HRESULT GXHttpConn::CreateStream(unsigned long, unsigned long, IGXStream** out) {
  return NothingOut(out);
}

HRESULT GXHttpConn::SendBufferWithEvent(unsigned long, unsigned long, unsigned long, unsigned long,
                                        IGXBuffer*, IGXEvent** event) {
  return NothingOut(event);
}

HRESULT GXHttpConn::ConnBreakDetection(unsigned long) { return GXE_NOTAVAILABLE; }

}  // namespace gx::engine
