// The natives of com.tavoware.ejbc.Error: the error of a model object's last
// failed operation (IGXError).
#include "com_tavoware_ejbc_Error.h"
#include "jbtidl.h"

GX_EJBC_ERROR_NATIVES(Error)
