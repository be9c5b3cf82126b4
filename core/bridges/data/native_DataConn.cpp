// The natives of com.tavoware.data.DataConn: a connection (IGXDataConn, IGXSequenceMgr).
#include "com_tavoware_data_DataConn.h"
#include "jbdata.h"
#include "rows/DataConn.h"

GX_JBDATA_ROWS_DataConn(DataConn, "com/tavoware/data/PreparedQuery", "com/tavoware/data/CallableStmt")
GX_JBDATA_ERROR_NATIVES(DataConn, 512)
