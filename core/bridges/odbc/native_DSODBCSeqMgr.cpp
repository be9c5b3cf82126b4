// The natives of com.tavoware.odbc.DSODBCSeqMgr: the sequences of an ODBC connection (IGXSequenceMgr).
#include "com_tavoware_odbc_DSODBCSeqMgr.h"
#include "jbodbc.h"
#include "rows/SequenceMgr.h"

GX_JBDATA_ROWS_SequenceMgr(DSODBCSeqMgr)
