// The natives of com.tavoware.odbc.DSODBCModule: the ODBC driver module (IGXModuleData).
#include "com_tavoware_odbc_DSODBCModule.h"
#include "jbodbc.h"
#include "rows/DataModule.h"

GX_JBDATA_ROWS_DataModule(DSODBCModule)
GX_JBDATA_ERROR_NATIVES(DSODBCModule, 512)
