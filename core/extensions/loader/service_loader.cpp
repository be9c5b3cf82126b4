#include "service_loader.h"

#include "gx/binder.h"
#include "gx/context.h"
#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx/ptr.h"

HRESULT GXServiceLoader::CheckIfLoaded(char* contextName, char* loaded) {
  if (!loaded) return GXE_POINTER;
  *loaded = 0;
  GXPtr<IGXContext> context = Context();
  if (!context || !contextName) return GX_OK;
  GXPtr<IGXObject> found;
  if (context->GetObject(contextName, 0, 0, 0, found.put(), 0) == GX_OK && found) *loaded = 1;
  return GX_OK;
}

HRESULT GXServiceLoader::LoadService(const GUID& classId) {
  GXPtr<IGXContext> context = Context();
  if (!context) return GXE_NOTAVAILABLE;
  GXPtr<IGXBinder> binder;
  if (HRESULT r = GXContextGetObject(context.get(), "IID_IGXBinder", IID_IGXBinder, binder.put_void())) return r;
  if (!binder) return GXE_NOTAVAILABLE;
  GXPtr<IGXObject> object;
  if (HRESULT r = binder->Bind(classId, kServiceBindFlags, 0, nullptr, object.put())) return r;
  if (!object) return GXE_NOTAVAILABLE;
  GXPtr<IGXModule> module;
  if (HRESULT r = object->QueryInterface(IID_IGXModule, module.put_void())) return r;
  if (!module) return GXE_NOTAVAILABLE;
  // The service keeps itself alive through what its Init registers.
  return module->Init(context.get());
}
