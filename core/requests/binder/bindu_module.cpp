/*
 * Starts the library by making the unit binder, registering it and chaining it in front of the
 * binder already in the context.
 */
#include "bindu_module.h"

#include <new>

#include "gx/binder.h"
#include "unit_binder.h"

HRESULT GXBindUModule::Start(IGXContext* context) {
  gx::bindu::BinderEnvironment env;
  env.context = GXPtr<IGXContext>::Share(context);
  env.log = EventLog();
  env.msgDB = MsgDB();
  env.module = GXPtr<IGXObject>::Share(Self());
  auto binder = GXPtr<gx::bindu::GXBinderU>::Adopt(new (std::nothrow) gx::bindu::GXBinderU(std::move(env)));
  if (!binder) return GX_OK;  // the engine goes on with its own binder
  IGXObject* object = static_cast<IGXBinder*>(binder.get());
  if (HRESULT hr = Register(GX_BINDERU_NAME, object); hr != GX_OK) return hr;
  GXUseContext(object, context, GX_MODULEREQREMOTE_NAME, &IID_IGXModuleReqRemoteClient);
  GXPtr<IGXBinder> previous;
  // Looked up before the unit binder registers under the same name; afterwards the lookup could
  // return the unit binder itself as its own next.
  if (GXContextGetObject(context, GX_BINDER_NAME, IID_IGXBinder, previous.put_void()) == GX_OK && previous) {
    binder->SetBinder(previous.get());
    Register(GX_BINDER_NAME, object);
  }
  return GX_OK;
}
