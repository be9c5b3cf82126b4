// The natives of com.tavoware.datap.DataPModuleELC: the hierarchical data module's event log holder (IGXEventLogClient).
#include "com_tavoware_datap_DataPModuleELC.h"
#include "jbdatap.h"

GX_NATIVE_ON(DataPModuleELC, setObjectnative, IGXEventLogClient, &IGXObjectClient::SetObject, (Com), Code)
GX_NATIVE_ON(DataPModuleELC, getObjectnative, IGXEventLogClient, &IGXObjectClient::GetObject, (Out), Wrap<"com/tavoware/types/COM">)
