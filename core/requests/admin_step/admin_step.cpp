#include "admin_step.h"

#include <string_view>

#include "gx/admin.h"
#include "gx/admincli.h"
#include "gx/context.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/results.h"
#include "gx/value.h"

HRESULT GXAdminP::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXExec, this}},
                      GX_CFDLL_CODES);
}

HRESULT GXAdminP::Execute(unsigned long flags, IGXObject* in, IGXObject* out, IGXObject* extra, unsigned long a,
                          unsigned long b, unsigned long c, IGXObject* context, IGXObject* request) {
  if (!in || !out || !context || !request) return GXE_NOTAVAILABLE;
  GXPtr<IGXValList> list;
  if (HRESULT hr = in->QueryInterface(IID_IGXValList, list.put_void()); hr != GX_OK) return hr;
  const char* name = nullptr;
  if (!list || GXGetValListString(list.get(), GXADMIN_ADMIN, &name) != GX_OK || !name) return GXE_NOTAVAILABLE;

  GXPtr<IGXAdmin> admin;
  GXPtr<IGXContext> server;
  if (context->QueryInterface(IID_IGXContext, server.put_void()) == GX_OK && server) {
    if (std::string_view(name) == GXADMIN_CONTEXT_NAME) {
      server->QueryInterface(IID_IGXAdmin, admin.put_void());
    } else {
      GXPtr<IGXObject> found;
      if (server->GetObject(name, 0, 0, 0, found.put(), 0) == GX_OK && found)
        found->QueryInterface(IID_IGXAdmin, admin.put_void());
    }
  }
  if (!admin) return GXE_NOTAVAILABLE;
  return admin->Execute(flags, in, out, extra, a, b, c, context, request);
}
