// libgxauth's class id and factory.
#include "auth_module.h"

using GXAuthCF = GXCfdllFactory<gx::auth::GXAuthModule>;
GX_MODULE_ENTRY_CFDLL(CLSID_AuthenticatorModule, GXAuthCF)
