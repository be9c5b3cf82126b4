// The natives of com.tavoware.data.QueryCopy: the copy face of a query (IGXCopy).
#include "com_tavoware_data_QueryCopy.h"
#include "jbdata.h"

GX_NATIVE(QueryCopy, copynative, &IGXCopy::Copy, (Int, Out), Wrap<"com/tavoware/types/COM">)
GX_NATIVE(QueryCopy, copyDeepnative, &IGXCopy::CopyDeep, (Int, Out), Wrap<"com/tavoware/types/COM">)
