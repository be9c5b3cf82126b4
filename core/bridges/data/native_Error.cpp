// The natives of com.tavoware.data.Error: the error of an object's last failed operation (IGXError).
#include "com_tavoware_data_Error.h"
#include "jbdata.h"

GX_JBDATA_ERROR_NATIVES(Error, 512)
