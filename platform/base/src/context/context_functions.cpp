// GXGetContext, GXContextGetObject and GXUseContext.
#include "gx/context_functions.h"

#include "gx/iids.h"
#include "gx/module.h"
#include "gx/ptr.h"

IGXContext* GXGetContext(IGXObject* initArgument) {
  if (!initArgument) return nullptr;
  void* context = nullptr;
  if (initArgument->QueryInterface(IID_IGXContext, &context) != GX_OK) return nullptr;
  return static_cast<IGXContext*>(context);
}

HRESULT GXContextGetObject(IGXContext* context, const char* name, const GUID& iid, void** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!context || !name) return GXE_POINTER;
  GXPtr<IGXObject> object;
  HRESULT hr = context->GetObject(name, 0, 0, 0, object.put(), 0);
  if (hr != GX_OK) return hr;
  if (!object) return GXE_NOTAVAILABLE;
  hr = object->QueryInterface(iid, out);
  if (hr == GX_OK && !*out) return GXE_NOINTERFACE;
  return hr;
}

HRESULT GXUseContext(IGXObject* user, IGXContext* context, const char* serviceName,
                     const GUID* clientIid) {
  if (!user || !context || !serviceName || !clientIid) return GXE_POINTER;
  // Every client interface derives from IGXObjectClient and adds nothing.
  GXPtr<IGXObjectClient> holder;
  HRESULT hr = user->QueryInterface(*clientIid, holder.put_void());
  if (hr != GX_OK) return hr;
  if (!holder) return GXE_NOINTERFACE;
  GXPtr<IGXObject> service;
  hr = context->GetObject(serviceName, 0, 0, 0, service.put(), 0);
  if (hr == GX_OK && !service) hr = GXE_NOTAVAILABLE;
  if (hr == GX_OK) hr = holder->SetObject(service.get());
  return hr;
}
