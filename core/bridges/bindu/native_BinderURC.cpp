// The natives of com.tavoware.bindu.BinderURC: the unit binder's holder of the remote request module (IGXModuleReqRemoteClient).
#include "com_tavoware_bindu_BinderURC.h"
#include "jbbindu.h"

GX_HOLDER_NATIVES(BinderURC, IGXModuleReqRemoteClient)
