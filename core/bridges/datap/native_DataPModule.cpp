// The natives of com.tavoware.datap.DataPModule: the hierarchical data module (IGXModuleDataProcess).
#include "com_tavoware_datap_DataPModule.h"
#include "jbdatap.h"

GX_NATIVE(DataPModule, createHierQuerynative, &IGXModuleDataProcess::CreateHierQuery, (Out), Wrap<"com/tavoware/datap/HierQuery">)
