// The natives of com.tavoware.trans.TransModule: the one-resource
// transaction coordinator (IGXModuleTrans).
#include "com_tavoware_trans_TransModule.h"
#include "jbtrans.h"

GX_NATIVE(TransModule, createTransnative, &IGXModuleTrans::CreateTrans, (Out), Wrap<"com/tavoware/trans/Trans">)
