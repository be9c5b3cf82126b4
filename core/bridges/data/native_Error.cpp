// The natives of com.tavoware.data.Error: the error of an object's last failed operation (IGXError).
#include "com_tavoware_data_Error.h"
#include "jbdata.h"
#include "rows/Error.h"

GX_JBDATA_ROWS_Error(Error)
GX_JBDATA_ERROR_NATIVES(Error, 512)
