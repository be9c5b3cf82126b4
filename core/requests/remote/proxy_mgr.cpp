/*
 * Makes and tables the proxies that stand for requests on one peer engine. NewRequest draws an id,
 * builds the proxy and keeps one reference in the table while the caller gets another; GetRequest
 * finds it again by id, and Forget drops the table's reference. The id counter is atomic and needs
 * no lock.
 */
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
  // The 64-bit count is split over the two halves, and KeyOf joins them again: 0x100000002 gives
  // high 1 and low 2.
  id.high = static_cast<uint32_t>(next >> 32);
  id.low = static_cast<uint32_t>(next);
  auto proxy = GXPtr<GXRequestPAdmin>::Adopt(
      new (std::nothrow) GXRequestPAdmin(this, classId, id, step, dataIn, dataOut, extra));
  if (!proxy) return GXE_CF_FAIL;
  // The table gets this second reference, so detach below can give the first to the caller. If Add
  // fails or throws, both go and the proxy with them.
  GXPtr<GXRequestPAdmin> tabled = proxy;
  try {
    if (!m_requests.Add(KeyOf(id), tabled)) return GXE_CF_FAIL;  // ids are never handed out twice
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
  // The caller's reference is taken inside the callback, before Find returns.
  bool found = m_requests.Find(KeyOf(*id), [&](const GXPtr<GXRequestPAdmin>& proxy) {
    *out = GXPtr<GXRequestPAdmin>(proxy).detach();
  });
  return found ? GX_OK : GXE_CF_FAIL;
}

void GXReqPMgr::Forget(const tagGXRequestID& id) {
  GXPtr<GXRequestPAdmin> gone;  // released after the entry's lock
  m_requests.Take(KeyOf(id), &gone);
}

size_t GXReqPMgr::RequestCount() const { return m_requests.Size(); }

}  // namespace gx::reqp
