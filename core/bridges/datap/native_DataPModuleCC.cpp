// The natives of com.tavoware.datap.DataPModuleCC: the hierarchical data module's evaluator holder (IGXEvalMgrClient).
#include "com_tavoware_datap_DataPModuleCC.h"
#include "jbdatap.h"

GX_HOLDER_NATIVES(DataPModuleCC, IGXEvalMgrClient)
