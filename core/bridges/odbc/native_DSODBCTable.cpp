// The natives of com.tavoware.odbc.DSODBCTable: a table of the ODBC driver (IGXTable).
#include "com_tavoware_odbc_DSODBCTable.h"
#include "jbodbc.h"
#include "rows/Table.h"

GX_JBDATA_ROWS_Table(DSODBCTable)
GX_JBDATA_ERROR_NATIVES(DSODBCTable, 512)
