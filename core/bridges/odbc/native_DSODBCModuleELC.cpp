// The natives of com.tavoware.odbc.DSODBCModuleELC: the ODBC driver module's event log holder (IGXEventLogClient).
#include "com_tavoware_odbc_DSODBCModuleELC.h"
#include "jbodbc.h"

GX_NATIVE_ON(DSODBCModuleELC, setObjectnative, IGXEventLogClient, &IGXObjectClient::SetObject, (Com), Code)
GX_NATIVE_ON(DSODBCModuleELC, getObjectnative, IGXEventLogClient, &IGXObjectClient::GetObject, (Out), Wrap<"com/tavoware/types/COM">)
