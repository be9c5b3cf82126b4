// The rows of com.tavoware.data.Error (IGXError), over the Java class C.
#pragma once

#define GX_JBDATA_ROWS_Error(C) \

