// The natives of com.tavoware.data2.JDBCDatabaseMetaData: database metadata (IGXDBDatabaseMetaData).
#include "com_tavoware_data2_JDBCDatabaseMetaData.h"
#include "jbdata2.h"
#include "rows/DatabaseMetaData.h"
#include "rows/Error.h"

GX_JBDATA2_ROWS_DatabaseMetaData(JDBCDatabaseMetaData)
GX_JBDATA2_ROWS_Error(JDBCDatabaseMetaData)
