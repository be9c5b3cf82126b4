// The natives of com.tavoware.datap.HierQuery: a hierarchical query (IGXHierQuery).
#include "com_tavoware_datap_HierQuery.h"
#include "jbdatap.h"

// Binds four calls on a hierarchical query: addQuery and delQuery answer the result code itself,
// execute and prepare answer the object from the out parameter in its Java class.
GX_NATIVE(HierQuery, addQuerynative, &IGXHierQuery::AddQuery, (Com, Com, Str, Str, Str), Code)
GX_NATIVE(HierQuery, delQuerynative, &IGXHierQuery::DelQuery, (Str), Code)
GX_NATIVE(HierQuery, executenative, &IGXHierQuery::Execute, (Int, Int, Com, Out), Wrap<"com/tavoware/datap/HierResultSet">)
GX_NATIVE(HierQuery, preparenative, &IGXHierQuery::Prepare, (Int, Com, Out), Wrap<"com/tavoware/datap/HierPreparedQuery">)
