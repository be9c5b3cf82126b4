// The natives of com.tavoware.data2.JDBCStream: a reader of one long column in pieces (IGXDBStream).
#include "com_tavoware_data2_JDBCStream.h"
#include "jbdata2.h"
#include "rows/Stream.h"
#include "rows/Error.h"

GX_JBDATA2_ROWS_Stream(JDBCStream)
GX_JBDATA2_ROWS_Error(JDBCStream)
