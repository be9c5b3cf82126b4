// GXConnStream: the output stream CreateStream(16, key) gives. Each write
// reaches the sender of request `key` as answers with first word 0xF00D
// (split into pieces of at most CONN\MaxMessageBytes). It keeps nothing, so
// Flush has nothing to pass on; after Close writes fail.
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
  HRESULT Flush() override { return GX_OK; }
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
};

}  // namespace gx::conn
