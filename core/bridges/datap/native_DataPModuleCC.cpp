// The natives of com.tavoware.datap.DataPModuleCC: the hierarchical data module's evaluator holder (IGXEvalMgrClient).
#include "com_tavoware_datap_DataPModuleCC.h"
#include "jbdatap.h"

GX_NATIVE_ON(DataPModuleCC, setObjectnative, IGXEvalMgrClient, &IGXObjectClient::SetObject, (Com), Code)
GX_NATIVE_ON(DataPModuleCC, getObjectnative, IGXEvalMgrClient, &IGXObjectClient::GetObject, (Out), Wrap<"com/tavoware/types/COM">)
