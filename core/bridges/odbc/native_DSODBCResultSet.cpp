// The natives of com.tavoware.odbc.DSODBCResultSet: a result set of the ODBC driver (IGXResultSet).
#include "com_tavoware_odbc_DSODBCResultSet.h"
#include "jbodbc.h"
#include "rows/ResultSet.h"

// Joins the result set rows shared with the data classes to those whose answer needs a buffer of a
// fixed size, and to moveTo, which hands row 0 on to the driver. The number in String or ByteBlock
// is that size. A ByteBlock comes back at full length whatever the value holds: 10 bytes give an
// array of 65536, the other 65526 zero.
GX_JBDATA_ROWS_ResultSet(DSODBCResultSet)
GX_NATIVE(DSODBCResultSet, moveTonative, &IGXResultSet::MoveTo, (Int), Code)
GX_NATIVE(DSODBCResultSet, getValuenative, &IGXResultSet::GetValue, (Str, Buf, Size), String<256>)
GX_NATIVE(DSODBCResultSet, getValueByOrdnative, &IGXResultSet::GetValueByOrd, (Int, Buf, Size), String<256>)
GX_NATIVE(DSODBCResultSet, getValueStringnative, &IGXResultSet::GetValueString, (Int, Buf, Size), String<2000>)
GX_NATIVE(DSODBCResultSet, getValueDateStringnative, &IGXResultSet::GetValueDateString, (Int, Buf, Size), String<64>)
GX_NATIVE(DSODBCResultSet, getValueTextnative, &IGXResultSet::GetValueText, (Int, Buf, Size), String<65536>)
GX_NATIVE(DSODBCResultSet, getValueTextPiecenative, &IGXResultSet::GetValueTextPiece, (Int, Int, Buf, Size), String<65536>)
GX_NATIVE(DSODBCResultSet, getValueBinarynative, &IGXResultSet::GetValueBinary, (Int, Buf, Size), ByteBlock<65536>)
GX_NATIVE(DSODBCResultSet, getValueBinaryPiecenative, &IGXResultSet::GetValueBinaryPiece, (Int, Int, Buf, Size), ByteBlock<65536>)
GX_JBDATA_ERROR_NATIVES(DSODBCResultSet, 512)
