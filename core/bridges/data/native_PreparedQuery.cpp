// The natives of com.tavoware.data.PreparedQuery: a prepared query (IGXPreparedQuery).
#include "com_tavoware_data_PreparedQuery.h"
#include "jbdata.h"

GX_NATIVE(PreparedQuery, setParamsnative, &IGXPreparedQuery::SetParams, (Int, Com), Code)
GX_NATIVE(PreparedQuery, executenative, &IGXPreparedQuery::Execute, (Int, Com, Com, Com, Out), Wrap<"com/tavoware/data/ResultSet">)
GX_JBDATA_ERROR_NATIVES(PreparedQuery, 512)
