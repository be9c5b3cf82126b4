// The natives of com.tavoware.odbc.DSODBCTableOps: the ODBC driver's row writes on a given connection (IGXTableOps).
#include "com_tavoware_odbc_DSODBCTableOps.h"
#include "jbodbc.h"

GX_NATIVE(DSODBCTableOps, addRownative, &IGXTableOps::AddRow, (Int, Com, Com), Code)
GX_NATIVE(DSODBCTableOps, updateRownative, &IGXTableOps::UpdateRow, (Int, Str, Com, Com), Code)
GX_NATIVE(DSODBCTableOps, deleteRownative, &IGXTableOps::DeleteRow, (Int, Str, Com, Com), Code)
GX_JBDATA_ERROR_NATIVES(DSODBCTableOps, 512)
