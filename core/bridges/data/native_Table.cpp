// The natives of com.tavoware.data.Table: a table and its row buffer (IGXTable).
#include "com_tavoware_data_Table.h"
#include "jbdata.h"
#include "rows/Table.h"

GX_JBDATA_ROWS_Table(Table)
GX_JBDATA_ERROR_NATIVES(Table, 512)
