#include "admincli_module.h"

#include <new>

#include "admincli_prot.h"
#include "gx/log_args.h"
#include "gx/protmgr.h"
#include "gx/request.h"

HRESULT GXAdminCliModule::CreateProt(IGXObject** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  auto* protocol = new (std::nothrow) GXAdminCliProt(this);
  if (!protocol) return GXE_NOTAVAILABLE;
  *out = static_cast<IGXProt*>(protocol);
  return GX_OK;
}

void GXAdminCliModule::Log(unsigned long id) { GXLogMsg(EventLog().get(), MsgDB(), id, GX_SEV_INFO, 1); }

// Failures here are silent: without a protocol manager the engine takes no
// administration messages, without a request manager it answers module
// commands with 0x80270013.
HRESULT GXAdminCliModule::Start(IGXContext* context) {
  GXPtr<IGXObject> made;
  if (CreateProt(made.put()) != GX_OK) return GX_OK;
  GXPtr<IGXProt> protocol = made.as<IGXProt>(IID_IGXProt);
  if (!protocol || Register(GX_PROT_ADMINCLI_NAME, protocol.get()) != GX_OK) return GX_OK;
  GXUseContext(protocol.get(), context, GX_REQUESTMGR_NAME, &IID_IGXRequestMgrClient);
  GXPtr<IGXProtMgr> protocols;
  if (GXContextGetObject(context, GX_PROTMGR_NAME, IID_IGXProtMgr, protocols.put_void()) == GX_OK && protocols) {
    unsigned long cookie = 0;
    protocols->AddProt(protocol.get(), GXPROT_KIND_ADMIN, 0, 0, &cookie);
  }
  return GX_OK;
}
