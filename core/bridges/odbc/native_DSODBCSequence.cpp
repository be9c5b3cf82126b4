// The natives of com.tavoware.odbc.DSODBCSequence: a sequence of the ODBC driver (IGXSequence).
#include "com_tavoware_odbc_DSODBCSequence.h"
#include "jbodbc.h"
#include "rows/Sequence.h"

GX_JBDATA_ROWS_Sequence(DSODBCSequence)
GX_JBDATA_ERROR_NATIVES(DSODBCSequence, 512)
