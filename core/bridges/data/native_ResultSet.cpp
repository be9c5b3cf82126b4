// The natives of com.tavoware.data.ResultSet: the rows of an executed query (IGXResultSet).
#include "com_tavoware_data_ResultSet.h"
#include "jbdata.h"
#include "rows/ResultSet.h"
#include "result_set_natives.h"

// Most getters are bound straight to the interface, each with a result buffer sized for its kind,
// from 64 bytes for date strings to 65536 for long text and binary pieces. moveTonative and
// getValueBinarynative go through functions of result_set_natives.h instead. The error natives use
// a 256-byte code buffer here, where the package's other classes pass 512, so the sizes are not
// interchangeable.
GX_JBDATA_ROWS_ResultSet(ResultSet)
GX_JB_DEFINE(ResultSet, moveTonative, jint, GX_JB_EACH(GX_JB_PARAM, Int), GX_JB_EACH(GX_JB_ARG, Int),
             gx::jb::data::MoveTonative(Object, a1))
GX_NATIVE(ResultSet, getValuenative, &IGXResultSet::GetValue, (Str, Buf, Size), String<256>)
GX_NATIVE(ResultSet, getValueByOrdnative, &IGXResultSet::GetValueByOrd, (Int, Buf, Size), String<256>)
GX_NATIVE(ResultSet, getValueStringnative, &IGXResultSet::GetValueString, (Int, Buf, Size), String<2000>)
GX_NATIVE(ResultSet, getValueDateStringnative, &IGXResultSet::GetValueDateString, (Int, Buf, Size), String<64>)
GX_NATIVE(ResultSet, getValueTextnative, &IGXResultSet::GetValueText, (Int, Buf, Size), String<65536, true>)
GX_NATIVE(ResultSet, getValueTextPiecenative, &IGXResultSet::GetValueTextPiece, (Int, Int, Buf, Size), String<65536, true>)
GX_JB_DEFINE(ResultSet, getValueBinarynative, jbyteArray, GX_JB_EACH(GX_JB_PARAM, Int), GX_JB_EACH(GX_JB_ARG, Int),
             gx::jb::data::GetValueBinarynative(Object, a1))
GX_NATIVE(ResultSet, getValueBinaryPiecenative, &IGXResultSet::GetValueBinaryPiece, (Int, Int, Buf, Size), ByteBlock<65536>)
GX_JBDATA_ERROR_NATIVES(ResultSet, 256)
