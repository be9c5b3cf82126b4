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
  tagGXRequestID id;
  {
    std::lock_guard<std::mutex> hold(m_idMutex);
    id = m_nextId;
    if (++m_nextId.low == 0) ++m_nextId.high;
  }
  auto proxy = GXPtr<GXRequestPAdmin>::Adopt(
      new (std::nothrow) GXRequestPAdmin(this, classId, id, step, dataIn, dataOut, extra));
  if (!proxy) return GXE_CF_FAIL;
  try {
    std::lock_guard<std::mutex> hold(m_tableMutex);
    m_requests[KeyOf(id)] = proxy;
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
  std::lock_guard<std::mutex> hold(m_tableMutex);
  auto found = m_requests.find(KeyOf(*id));
  if (found == m_requests.end()) return GXE_CF_FAIL;
  *out = GXPtr<GXRequestPAdmin>(found->second).detach();
  return GX_OK;
}

void GXReqPMgr::Forget(const tagGXRequestID& id) {
  GXPtr<GXRequestPAdmin> gone;  // released after the mutex
  std::lock_guard<std::mutex> hold(m_tableMutex);
  auto found = m_requests.find(KeyOf(id));
  if (found == m_requests.end()) return;
  gone = std::move(found->second);
  m_requests.erase(found);
}

size_t GXReqPMgr::RequestCount() const {
  std::lock_guard<std::mutex> hold(m_tableMutex);
  return m_requests.size();
}

}  // namespace gx::reqp
