// The mailbox module as the application events find it, and a new mailbox
// of it.
#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx/mailbox.h"
#include "gx/ptr.h"

HRESULT GXContextGetMailboxModule(IGXContext* context, IGXModuleMailbox** out) {
  return GXContextGetObject(context, GX_MODULEMAILBOX_NAME, IID_IGXModuleMailbox, reinterpret_cast<void**>(out));
}

HRESULT GXContextCreateMailbox(IGXContext* context, const char* host, const char* user, const char* password,
                               const char* address, IGXObject** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GXPtr<IGXModuleMailbox> module;
  if (HRESULT hr = GXContextGetMailboxModule(context, module.put()); hr != GX_OK) return hr;
  GXPtr<IGXObject> made;
  if (HRESULT hr = module->CreateMailbox(host, user, password, address, made.put()); hr != GX_OK) return hr;
  if (!made) return GXE_NOTAVAILABLE;
  *out = made.detach();
  return GX_OK;
}
