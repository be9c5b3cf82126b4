/*
 * Turns writes for one request key into reply frames on a connection that the stream keeps
 * referenced for its whole life. Send passes each piece on at once or, in with-next-frame mode,
 * leaves it in the connection's queue and sets m_queued. Flush, switching the mode off and the
 * destructor use that flag to decide whether to call WriteQueued.
 */
#include "conn_stream.h"

#include <algorithm>

#include "conn_environment.h"
#include "gx/conn.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "tcp_conn.h"

namespace gx::conn {

GXConnStream::GXConnStream(GXTcpConn* conn, uint32_t key) : m_conn(conn), m_key(key) { m_conn->AddRef(); }

GXConnStream::~GXConnStream() {
  // Has to come before Release, which may drop the last reference to the connection.
  if (m_queued.load()) m_conn->WriteQueued();
  m_conn->Release();
}

HRESULT GXConnStream::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXStream, this}});
}

unsigned long GXConnStream::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXConnStream::Send(unsigned long, const char* data, unsigned long length) {
  if (m_closed.load()) return GXE_STREAM_CLOSED;
  if (length && !data) return GXE_POINTER;
  // A frame takes at most 1 MiB, or less if the connection's limit is lower: with a 16 MiB limit,
  // 2.5 MiB goes as 1, 1 and 0.5 MiB. A failure part way leaves the earlier pieces passed on.
  const unsigned long piece = std::min<unsigned long>(1ul << 20, m_conn->MaxMessageBytes());
  const uint8_t* p = reinterpret_cast<const uint8_t*>(data);
  while (length > 0) {
    unsigned long n = std::min(length, piece);
    HRESULT hr;
    if (m_withNextFrame.load(std::memory_order_relaxed)) {
      hr = m_conn->QueueFrame(GXCONN_MORE_REPLY, 0, m_key, p, n);
      m_queued.store(true, std::memory_order_relaxed);
    } else {
      hr = m_conn->WriteFrame(GXCONN_MORE_REPLY, 0, m_key, p, n);
    }
    if (hr != GX_OK) return hr;
    p += n;
    length -= n;
  }
  return GX_OK;
}

HRESULT GXConnStream::SendBuffer(unsigned long flags, IGXBuffer* buffer) {
  if (!buffer) return GXE_POINTER;
  return Send(flags, reinterpret_cast<const char*>(buffer->GetAddress()), buffer->GetSize());
}

HRESULT GXConnStream::Close() {
  m_closed.store(true);
  return GX_OK;
}

HRESULT GXConnStream::GetBuffer(unsigned long* length, IGXBuffer** buffer) {
  if (length) *length = 0;
  if (buffer) *buffer = nullptr;
  return GX_OK;
}

HRESULT GXConnStream::Flush() {
  if (m_queued.exchange(false)) m_conn->WriteQueued();
  return GX_OK;
}

HRESULT GXConnStream::GetAttributes(unsigned long attribute, unsigned long* value) {
  if (attribute != GX_STREAM_ATTR_WITH_NEXT_FRAME) return GXE_STREAM_NOTARGET;
  if (!value) return GXE_POINTER;
  *value = m_withNextFrame.load() ? 1 : 0;
  return GX_OK;
}

HRESULT GXConnStream::SetAttributes(unsigned long attribute, unsigned long* value) {
  if (attribute != GX_STREAM_ATTR_WITH_NEXT_FRAME) return GXE_STREAM_NOTARGET;
  if (!value) return GXE_POINTER;
  // value works both ways: nonzero turns the mode on, and the old setting is handed back, so
  // passing 1 on a fresh stream returns 0.
  const bool was = m_withNextFrame.exchange(*value != 0);
  // Turned off: what waits goes now, before the writes that follow.
  if (was && *value == 0 && m_queued.exchange(false)) m_conn->WriteQueued();
  *value = was ? 1 : 0;
  return GX_OK;
}

}  // namespace gx::conn
