// The natives of com.tavoware.data.Column: a column (IGXColumn).
#include "com_tavoware_data_Column.h"
#include "jbdata.h"
#include "rows/Column.h"

GX_JBDATA_ROWS_Column(Column)
