// The natives of com.tavoware.data.QueryCopy: the copy face of a query (IGXCopy).
#include "com_tavoware_data_QueryCopy.h"
#include "jbdata.h"
#include "rows/QueryCopy.h"

GX_JBDATA_ROWS_QueryCopy(QueryCopy)
