// The natives of com.tavoware.data.DataModule: the data module (IGXModuleData).
#include "com_tavoware_data_DataModule.h"
#include "jbdata.h"
#include "rows/DataModule.h"

GX_JBDATA_ROWS_DataModule(DataModule)
GX_JBDATA_ERROR_NATIVES(DataModule, 512)
