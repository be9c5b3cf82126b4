// The library's entry glue (the inline form) and its C creator.
#include "appevent2_module.h"
#include "gx/module_glue.h"

using GXCFGXAppEvent2Module = GXInlineFactory<GXAppEvent2Module>;
GX_MODULE_ENTRY_INLINE(CLSID_GXModuleAppEvent2_Basic, GXCFGXAppEvent2Module)

// A new module object with one reference: null out GXE_POINTER, no memory GXE_OUTOFMEMORY.
extern "C" GX_EXPORT HRESULT GXModuleAppEvent2Basic(IGXObject** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GXAppEvent2Module* module = new (std::nothrow) GXAppEvent2Module();
  if (!module) return GXE_OUTOFMEMORY;
  *out = module;
  return GX_OK;
}
