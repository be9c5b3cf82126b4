// The natives of com.tavoware.odbc.DSODBCColumn: a column of the ODBC driver (IGXColumn).
#include "com_tavoware_odbc_DSODBCColumn.h"
#include "jbodbc.h"
#include "rows/Column.h"

GX_JBDATA_ROWS_Column(DSODBCColumn)
