// The natives of com.tavoware.odbc.DSODBCModEMC: the ODBC driver module's event manager holder (IGXEventMgrClient).
#include "com_tavoware_odbc_DSODBCModEMC.h"
#include "jbodbc.h"

GX_NATIVE_ON(DSODBCModEMC, setObjectnative, IGXEventMgrClient, &IGXObjectClient::SetObject, (Com), Code)
GX_NATIVE_ON(DSODBCModEMC, getObjectnative, IGXEventMgrClient, &IGXObjectClient::GetObject, (Out), Wrap<"com/tavoware/types/COM">)
