// The library's entry glue (the inline form) and its C creator.
#include "appevent_module.h"
#include "gx/module_glue.h"

using GXCFGXAppEventModule = GXInlineFactory<GXAppEventModule>;
GX_MODULE_ENTRY_INLINE(CLSID_GXModuleAppEvent_Basic, GXCFGXAppEventModule)

// A new module object with one reference: null out GXE_POINTER, no memory GXE_OUTOFMEMORY.
extern "C" GX_EXPORT HRESULT GXModuleAppEventBasic(IGXObject** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GXAppEventModule* module = new (std::nothrow) GXAppEventModule();
  if (!module) return GXE_OUTOFMEMORY;
  *out = module;
  return GX_OK;
}
