// The natives of com.tavoware.odbc.DSODBCTransRes: the ODBC driver's transaction resource (IGXTransResource).
#include "com_tavoware_odbc_DSODBCTransRes.h"
#include "jbodbc.h"

GX_NATIVE(DSODBCTransRes, preparenative, &IGXTransResource::Prepare, (Out), Value)
GX_NATIVE(DSODBCTransRes, commitnative, &IGXTransResource::Commit, (), Code)
GX_NATIVE(DSODBCTransRes, rollbacknative, &IGXTransResource::Rollback, (), Code)
