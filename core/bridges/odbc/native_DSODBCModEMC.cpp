// The natives of com.tavoware.odbc.DSODBCModEMC: the ODBC driver module's event manager holder (IGXEventMgrClient).
#include "com_tavoware_odbc_DSODBCModEMC.h"
#include "jbodbc.h"

GX_HOLDER_NATIVES(DSODBCModEMC, IGXEventMgrClient)
