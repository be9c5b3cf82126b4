// The natives of com.tavoware.bindu.BinderUBC: the unit binder's holder of the binder it chains to (IGXBinderClient).
#include "com_tavoware_bindu_BinderUBC.h"
#include "jbbindu.h"

GX_HOLDER_NATIVES(BinderUBC, IGXBinderClient)
