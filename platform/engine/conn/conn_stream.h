// GXConnStream: the output stream CreateStream(16, key) gives. Each write
// reaches the sender of request `key` as answers with first word 0xF00D
// (split into pieces of at most CONN\MaxMessageBytes). It keeps nothing
// itself; with GX_STREAM_ATTR_WITH_NEXT_FRAME on, its writes wait in the
// connection's send queue for the connection's next write (Flush, or the
// stream's release, writes them). After Close writes fail.
#pragma once

#include <atomic>
#include <cstdint>

#include "gx/basic.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "gx/stream.h"

namespace gx::conn {

class GXTcpConn;

class GXConnStream final : public IGXStream {
 public:
  GXConnStream(GXTcpConn* conn, uint32_t key);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT Send(unsigned long flags, const char* data, unsigned long length) override;
  HRESULT SendBuffer(unsigned long flags, IGXBuffer* buffer) override;
  HRESULT Flush() override;
  HRESULT Close() override;
  HRESULT GetBuffer(unsigned long* length, IGXBuffer** buffer) override;
  HRESULT GetAttributes(unsigned long attribute, unsigned long* value) override;
  HRESULT SetAttributes(unsigned long attribute, unsigned long* value) override;

 private:
  ~GXConnStream();

  GXBasic m_ref;
  GXDllLock m_lock;
  GXTcpConn* m_conn;  // counted
  uint32_t m_key;
  std::atomic<bool> m_closed{false};
  std::atomic<bool> m_withNextFrame{false};  // GX_STREAM_ATTR_WITH_NEXT_FRAME
  std::atomic<bool> m_queued{false};         // a write waits in the send queue
};

}  // namespace gx::conn
