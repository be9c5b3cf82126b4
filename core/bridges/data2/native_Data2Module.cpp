// The natives of com.tavoware.data2.Data2Module: the front end's module or a driver module (IGXData2Module).
#include "com_tavoware_data2_Data2Module.h"
#include "jbdata2.h"
#include "rows/Module.h"
#include "rows/Error.h"

GX_JBDATA2_ROWS_Module(Data2Module)
GX_JBDATA2_ROWS_Error(Data2Module)
