// The natives of com.tavoware.datap.RSFilter: a result set filter, or any result set (IGXResultSet).
#include "com_tavoware_datap_RSFilter.h"
#include "jbdatap.h"
#include "rows/ResultSet.h"

// Binds a classic result set to RSFilter. The shared row natives come from the macro in
// rows/ResultSet.h, and the nine after it are spelled out here with their own buffer sizes. A size
// is the limit of one answer, from 64 for a date string to 65536 for text and binary; the piece
// natives take one more integer than the whole-value ones.
GX_JBDATA_ROWS_ResultSet(RSFilter)
GX_NATIVE(RSFilter, moveTonative, &IGXResultSet::MoveTo, (Int), Code)
GX_NATIVE(RSFilter, getValuenative, &IGXResultSet::GetValue, (Str, Buf, Size), String<256>)
GX_NATIVE(RSFilter, getValueByOrdnative, &IGXResultSet::GetValueByOrd, (Int, Buf, Size), String<256>)
GX_NATIVE(RSFilter, getValueStringnative, &IGXResultSet::GetValueString, (Int, Buf, Size), String<2000>)
GX_NATIVE(RSFilter, getValueDateStringnative, &IGXResultSet::GetValueDateString, (Int, Buf, Size), String<64>)
GX_NATIVE(RSFilter, getValueTextnative, &IGXResultSet::GetValueText, (Int, Buf, Size), String<65536>)
GX_NATIVE(RSFilter, getValueTextPiecenative, &IGXResultSet::GetValueTextPiece, (Int, Int, Buf, Size), String<65536>)
GX_NATIVE(RSFilter, getValueBinarynative, &IGXResultSet::GetValueBinary, (Int, Buf, Size), ByteBlock<65536>)
GX_NATIVE(RSFilter, getValueBinaryPiecenative, &IGXResultSet::GetValueBinaryPiece, (Int, Int, Buf, Size), ByteBlock<65536>)
