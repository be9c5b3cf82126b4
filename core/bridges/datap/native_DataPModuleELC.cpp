// The natives of com.tavoware.datap.DataPModuleELC: the hierarchical data module's event log holder (IGXEventLogClient).
#include "com_tavoware_datap_DataPModuleELC.h"
#include "jbdatap.h"

GX_HOLDER_NATIVES(DataPModuleELC, IGXEventLogClient)
