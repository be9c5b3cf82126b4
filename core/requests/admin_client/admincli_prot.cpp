#include "admincli_prot.h"

#include <new>

#include "admin_cli.h"
#include "admincli_module.h"
#include "gx/iids.h"
#include "gx/object.h"

GXAdminCliProt::GXAdminCliProt(GXAdminCliModule* module) : m_module(GXPtr<GXAdminCliModule>::Share(module)) {}

GXAdminCliProt::~GXAdminCliProt() { m_holder.Detach(); }

HRESULT GXAdminCliProt::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this},
                       {&IID_IGXObject, this},
                       {&IID_IGXProt, this},
                       {&IID_IGXRequestMgrClient, &m_holder}});
}

// 0 whatever happened: a kind-4 message is never offered to another protocol.
HRESULT GXAdminCliProt::OnRecvBuffer(IGXConn* conn, unsigned long first, unsigned long type,
                                     unsigned long requestKey, IGXBuffer* buffer, unsigned long) {
  auto message = GXPtr<gx::admincli::GXAdminCli>::Adopt(new (std::nothrow)
                                                            gx::admincli::GXAdminCli(this, m_module.get()));
  if (message) message->Execute(conn, first, type, requestKey, buffer);
  return GX_OK;
}
