// GXReqPMgr: the request manager of one peer engine. Its requests are
// proxies (GXRequestPAdmin) that run on the peer when they are queued; it
// keeps each proxy by its whole request id until the proxy is killed.
#pragma once

#include <atomic>
#include <cstdint>

#include "gx/basic.h"
#include "gx/id_table.h"
#include "gx/object.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "gx/request.h"

class GXReqPModule;

namespace gx::reqp {

class GXRequestPAdmin;

class GXReqPMgr final : public IGXRequestMgr {
 public:
  GXReqPMgr(GXReqPModule* module, uint32_t address, uint16_t port, uint32_t token);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT NewRequest(const GUID& classId, unsigned long a, unsigned long b, IGXObject* step, IGXObject* dataIn,
                     IGXObject* dataOut, IGXObject* extra, unsigned long c, unsigned long d,
                     IGXRequestAdmin** out) override;
  HRESULT GetRequest(IGXObject* reserved, tagGXRequestID* id, IGXRequestAdmin** out) override;
  HRESULT Startup() override { return GX_OK; }
  HRESULT Shutdown() override { return GX_OK; }

  uint32_t Address() const { return m_address; }
  uint16_t Port() const { return m_port; }
  uint32_t Token() const { return m_token; }
  GXReqPModule* Module() const { return m_module.get(); }
  // Drops the proxy of that id from the table (Kill).
  void Forget(const tagGXRequestID& id);
  size_t RequestCount() const;

 private:
  ~GXReqPMgr();
  static uint64_t KeyOf(const tagGXRequestID& id) { return (uint64_t{id.high} << 32) | id.low; }

  // Read by every proxy; apart from the counts below, which every caller
  // writes, so that reading them does not wait for those lines.
  GXPtr<GXReqPModule> m_module;
  const uint32_t m_address;
  const uint16_t m_port;
  const uint32_t m_token;
  GXDllLock m_lock;
  alignas(64) GXBasic m_ref;
  alignas(64) std::atomic<uint64_t> m_nextId{0};  // high << 32 | low of the next proxy's id
  GXIdTable<GXPtr<GXRequestPAdmin>> m_requests;
};

}  // namespace gx::reqp
