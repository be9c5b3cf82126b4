// The library's entry glue (the inline form) and its C creator.
#include "gx/module_glue.h"
#include "mailbox_module.h"

using GXCFGXMailboxModule = GXInlineFactory<GXMailboxModule>;
GX_MODULE_ENTRY_INLINE(CLSID_GXModuleMailbox_Basic, GXCFGXMailboxModule)

// A new module object with one reference: null out GXE_POINTER, no memory GXE_OUTOFMEMORY.
extern "C" GX_EXPORT HRESULT GXModuleMailboxBasic(IGXObject** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GXMailboxModule* module = new (std::nothrow) GXMailboxModule();
  if (!module) return GXE_OUTOFMEMORY;
  *out = module;
  return GX_OK;
}
