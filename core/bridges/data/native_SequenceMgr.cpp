// The natives of com.tavoware.data.SequenceMgr: the sequences of a connection (IGXSequenceMgr).
#include "com_tavoware_data_SequenceMgr.h"
#include "jbdata.h"
#include "rows/SequenceMgr.h"

GX_JBDATA_ROWS_SequenceMgr(SequenceMgr)
