// The natives of com.tavoware.data.Sequence: a sequence (IGXSequence).
#include "com_tavoware_data_Sequence.h"
#include "jbdata.h"
#include "rows/Sequence.h"

GX_JBDATA_ROWS_Sequence(Sequence)
GX_JBDATA_ERROR_NATIVES(Sequence, 512)
