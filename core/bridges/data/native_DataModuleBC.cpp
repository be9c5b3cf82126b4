// The natives of com.tavoware.data.DataModuleBC: the data module's binder client holder (IGXBinderClient).
#include "com_tavoware_data_DataModuleBC.h"
#include "jbdata.h"
#include "rows/DataModuleBC.h"

GX_JBDATA_ROWS_DataModuleBC(DataModuleBC)
