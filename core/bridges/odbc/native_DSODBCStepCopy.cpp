// The natives of com.tavoware.odbc.DSODBCStepCopy: the copy face of an ODBC request step (IGXCopy).
#include "com_tavoware_odbc_DSODBCStepCopy.h"
#include "jbodbc.h"

GX_NATIVE(DSODBCStepCopy, copynative, &IGXCopy::Copy, (Int, Out), Wrap<"com/tavoware/types/COM">)
GX_NATIVE(DSODBCStepCopy, copyDeepnative, &IGXCopy::CopyDeep, (Int, Out), Wrap<"com/tavoware/types/COM">)
