#include "driver_services.h"

#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "gx/context_functions.h"
#include "gx/reqmgr.h"
#include "gx/value.h"

GXPtr<IGXRequestMgr> GXDriverRequestMgr::Create(IGXContext* context) {
  GXPtr<IGXModuleReq> req;
  if (!context ||
      GXContextGetObject(context, GX_MODULEREQ_NAME, IID_IGXModuleReq, reinterpret_cast<void**>(req.put())) != GX_OK ||
      !req)
    return {};
  GXPtr<IGXObject> manager;
  if (req->CreateReqMgr(manager.put()) != GX_OK || !manager) return {};
  GXUseContext(manager.get(), context, "IID_IGXEventLog", &IID_IGXEventLogClient);
  GXUseContext(manager.get(), context, "IID_IGXModuleThread", &IID_IGXModuleThreadClient);
  void* rm = nullptr;
  if (manager->QueryInterface(IID_IGXRequestMgr, &rm) != GX_OK || !rm) return {};
  return GXPtr<IGXRequestMgr>::Adopt(static_cast<IGXRequestMgr*>(rm));
}

void GXDriverRequestMgr::Drop() {
  GXPtr<IGXRequestMgr> manager;
  {
    std::lock_guard hold(m_mutex);
    std::swap(manager, m_manager);
  }
  if (manager) manager->Shutdown();
}

HRESULT GXDriverRequestMgr::SendThreadLimit(IGXContext* context, uint16_t id, uint32_t value) const {
  GXPtr<IGXRequestMgr> manager = Get();
  void* a = nullptr;
  if (!manager) return GXE_CF_FAIL;
  if (HRESULT hr = manager->QueryInterface(IID_IGXAdmin, &a); hr != GX_OK || !a) return hr != GX_OK ? hr : GXE_CF_FAIL;
  GXPtr<IGXAdmin> admin = GXPtr<IGXAdmin>::Adopt(static_cast<IGXAdmin*>(a));
  GXPtr<IGXValList> in = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXPtr<IGXValList> out = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXPtr<IGXBuffer> buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!in || !out || !buffer) return GXE_OUTOFMEMORY;
  const GXAdminValue values[] = {{id, static_cast<int32_t>(value)}};
  if (HRESULT hr = GXAdminWriteSetRequest(buffer.get(), 1, values); hr != GX_OK) return hr;
  GXSetValListInt(in.get(), GXADMIN_GENCMD, GXADMIN_CMD_SET);
  GXAdminSetBuffer(in.get(), GXADMIN_INBUF, buffer.get());
  return admin->Execute(0, in.get(), out.get(), nullptr, 0, 0, 0, context, nullptr);
}
