/*
 * Stands in for an engine connection when the peer is an HTTP client: it records what a request
 * asks of the connection and sends nothing itself. Close sets a flag and an accepted Send stores
 * the redirect text, to be read back through CloseRequested and Redirect. The other message and
 * stream calls fail, clearing the out parameters they are given.
 */
#include "http/http_client_conn.h"

#include "gx/iids.h"
#include "gx/object.h"

namespace gx::engine {
namespace {

// Clearing the pointer keeps a caller that looks at it after the failure from using an old value;
// a null out is accepted.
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
  // Only marks the wish; the flag is atomic, so it can be read on another thread without m_mutex.
  m_closeRequested = true;
  return GX_OK;
}

// The type word of the load balancer's redirect (kind 5, subtype 3).
constexpr unsigned long kRedirectType = 0x05010003;
constexpr unsigned long kMaxRedirectBytes = 64;

HRESULT GXHttpConn::Send(unsigned long, unsigned long type, unsigned long, const uint8_t* data,
                         unsigned long length, unsigned long) {
  // A text over 64 bytes is refused whole, not cut, and an earlier redirect stays as it was.
  if (type != kRedirectType || !data || length == 0 || length > kMaxRedirectBytes) return GXE_NOTAVAILABLE;
  std::lock_guard<std::mutex> hold(m_mutex);
  m_redirect.assign(reinterpret_cast<const char*>(data), length);
  return GX_OK;
}

std::string GXHttpConn::Redirect() const {
  // The copy is made under the lock because a Send on another thread may replace the string
  // meanwhile.
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_redirect;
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
