// The natives of com.tavoware.odbc.DSODBCModuleELC: the ODBC driver module's event log holder (IGXEventLogClient).
#include "com_tavoware_odbc_DSODBCModuleELC.h"
#include "jbodbc.h"

GX_HOLDER_NATIVES(DSODBCModuleELC, IGXEventLogClient)
