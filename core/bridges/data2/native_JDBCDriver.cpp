// The natives of com.tavoware.data2.JDBCDriver: a driver object (IGXDBDriver).
#include "com_tavoware_data2_JDBCDriver.h"
#include "jbdata2.h"
#include "rows/Driver.h"
#include "rows/Error.h"

GX_JBDATA2_ROWS_Driver(JDBCDriver)
GX_JBDATA2_ROWS_Error(JDBCDriver)
