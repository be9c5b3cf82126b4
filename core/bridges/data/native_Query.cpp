// The natives of com.tavoware.data.Query: a query (IGXQuery).
#include "com_tavoware_data_Query.h"
#include "jbdata.h"
#include "rows/Query.h"

GX_JBDATA_ROWS_Query(Query)
