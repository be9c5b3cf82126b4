// The mailbox module as the application events find it.
#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx/mailbox.h"

HRESULT GXContextGetMailboxModule(IGXContext* context, IGXModuleMailbox** out) {
  return GXContextGetObject(context, GX_MODULEMAILBOX_NAME, IID_IGXModuleMailbox, reinterpret_cast<void**>(out));
}
