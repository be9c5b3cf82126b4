#include "req_prot.h"

#include <new>

#include "gx/object.h"
#include "reqp_module.h"
#include "request_receiver.h"

namespace gx::reqp {

GXRequestPProt::GXRequestPProt(GXReqPModule* module) : m_module(GXPtr<GXReqPModule>::Share(module)) {}

HRESULT GXRequestPProt::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXProt, this}},
                      GX_CFDLL_CODES);
}

HRESULT GXRequestPProt::OnRecvBuffer(IGXConn* conn, unsigned long first, unsigned long type,
                                     unsigned long requestKey, IGXBuffer* buffer, unsigned long) {
  if (!conn || !buffer || !buffer->GetAddress()) return GXE_CF_FAIL;
  if (GXProtKindOf(type) != GXPROT_KIND_REQ) return GX_OK;
  if (!m_module) return GXE_CF_FAIL;
  if ((type & 0xFFFF) != 1) return GX_OK;
  auto receiver = GXPtr<GXRequestPNotify>::Adopt(new (std::nothrow) GXRequestPNotify(m_module.get()));
  if (receiver) receiver->MsgRecv(conn, first, type, requestKey, buffer);
  return GX_OK;
}

}  // namespace gx::reqp
