// The natives of com.tavoware.data.PreparedQuery: a prepared query (IGXPreparedQuery).
#include "com_tavoware_data_PreparedQuery.h"
#include "jbdata.h"
#include "rows/PreparedQuery.h"

GX_JBDATA_ROWS_PreparedQuery(PreparedQuery)
GX_JBDATA_ERROR_NATIVES(PreparedQuery, 512)
