#include "proxy_mgr.h"

#include <new>

#include "gx/object.h"
#include "reqp_module.h"
#include "request_proxy.h"

namespace gx::reqp {

GXReqPMgr::GXReqPMgr(GXReqPModule* module, uint32_t address, uint16_t port, uint32_t token)
    : m_module(GXPtr<GXReqPModule>::Share(module)), m_address(address), m_port(port), m_token(token) {}

GXReqPMgr::~GXReqPMgr() = default;

HRESULT GXReqPMgr::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXRequestMgr, this}},
                      GX_CFDLL_CODES);
}

HRESULT GXReqPMgr::NewRequest(const GUID& classId, unsigned long a, unsigned long b, IGXObject* step,
                              IGXObject* dataIn, IGXObject* dataOut, IGXObject* extra, unsigned long,
                              unsigned long, IGXRequestAdmin** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  if (a != 0 || b != 0) return GXE_CF_FAIL;
  const uint64_t next = m_nextId.fetch_add(1, std::memory_order_relaxed);
  tagGXRequestID id;
  id.high = static_cast<uint32_t>(next >> 32);
  id.low = static_cast<uint32_t>(next);
  auto proxy = GXPtr<GXRequestPAdmin>::Adopt(
      new (std::nothrow) GXRequestPAdmin(this, classId, id, step, dataIn, dataOut, extra));
  if (!proxy) return GXE_CF_FAIL;
  try {
    m_requests.With(KeyOf(id), [&](auto& map) { map[KeyOf(id)] = proxy; });
  } catch (const std::bad_alloc&) {
    return GXE_CF_FAIL;
  }
  *out = proxy.detach();
  return GX_OK;
}

HRESULT GXReqPMgr::GetRequest(IGXObject*, tagGXRequestID* id, IGXRequestAdmin** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  if (!id) return GXE_CF_FAIL;
  return m_requests.With(KeyOf(*id), [&](auto& map) {
    auto found = map.find(KeyOf(*id));
    if (found == map.end()) return GXE_CF_FAIL;
    *out = GXPtr<GXRequestPAdmin>(found->second).detach();
    return HRESULT{GX_OK};
  });
}

void GXReqPMgr::Forget(const tagGXRequestID& id) {
  GXPtr<GXRequestPAdmin> gone;  // released after the mutex
  m_requests.With(KeyOf(id), [&](auto& map) {
    auto found = map.find(KeyOf(id));
    if (found == map.end()) return;
    gone = std::move(found->second);
    map.erase(found);
  });
}

size_t GXReqPMgr::RequestCount() const { return m_requests.Size(); }

}  // namespace gx::reqp
