// The library's entry glue (the factory-constructor form) and its C creator.
#include "gms_module.h"
#include "gx/module_glue.h"

using GXGMSCF = GXCfdllFactory<GXGMSModule>;
GX_MODULE_ENTRY_CFDLL(CLSID_GXModuleGMS_Basic, GXGMSCF)

// A new module object with one reference: null out GXE_CF_POINTER, no memory 0x80240011.
extern "C" GX_EXPORT HRESULT GXModuleGMSBasic(IGXObject** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  GXGMSModule* module = new (std::nothrow) GXGMSModule();
  if (!module) return GXE_CF_FAIL;
  *out = module;
  return GX_OK;
}
