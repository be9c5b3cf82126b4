// The natives of com.tavoware.datap.HierResultSet: the result of a hierarchical query (IGXHierResultSet, IGXTemplateData).
#include "com_tavoware_datap_HierResultSet.h"
#include "jbdatap.h"

// Gives Java the rows, values and columns of a hierarchical result, one level at a time. The row
// calls take the level's name first, because each level keeps its own position. The natives go
// through two interfaces of the same object: isEmpty and setHint use IGXTemplateData, the rest
// IGXHierResultSet. The last macro argument fixes the Java answer, and with String<N> also the
// longest text: N counts the terminator, so getValue at 1024 carries 1023 characters, while
// getValueString at 256 carries 255.
GX_NATIVE(HierResultSet, getRowNumbernative, &IGXHierResultSet::GetRowNumber, (Str, Out), Value)
GX_NATIVE(HierResultSet, moveNextnative, &IGXHierResultSet::MoveNext, (Str), Code)
GX_NATIVE(HierResultSet, moveTonative, &IGXHierResultSet::MoveTo, (Str, Int), Code)
GX_NATIVE(HierResultSet, countnative, &IGXHierResultSet::Count, (Str, Out), Value)
GX_NATIVE(HierResultSet, getValuenative, &IGXHierResultSet::GetValue, (Str, Str, Buf, Size), String<1024>)
GX_NATIVE(HierResultSet, getValueBuffnative, &IGXHierResultSet::GetValueBuff, (Str, Str, Out), Wrap<"com/tavoware/util/Buffer">)
GX_NATIVE(HierResultSet, getValueIntnative, &IGXHierResultSet::GetValueInt, (Str, Str, Out), Value)
GX_NATIVE(HierResultSet, getValueDoublenative, &IGXHierResultSet::GetValueDouble, (Str, Str, Out), Double)
GX_NATIVE(HierResultSet, getValueStringnative, &IGXHierResultSet::GetValueString, (Str, Str, Buf, Size), String<256>)
GX_NATIVE(HierResultSet, getValueDateStringnative, &IGXHierResultSet::GetValueDateString, (Str, Str, Buf, Size), String<256>)
GX_NATIVE(HierResultSet, getColumnnative, &IGXHierResultSet::GetColumn, (Str, Str, Out), Wrap<"com/tavoware/data/Column">)
GX_NATIVE(HierResultSet, getColumnByOrdnative, &IGXHierResultSet::GetColumnByOrd, (Str, Int, Out), Wrap<"com/tavoware/data/Column">)
GX_NATIVE(HierResultSet, getResultSetnative, &IGXHierResultSet::GetResultSet, (Str, Out), Wrap<"com/tavoware/data/ResultSet">)
GX_NATIVE(HierResultSet, isEmptynative, &IGXTemplateData::IsEmpty, (Str, Out), Flag)
GX_NATIVE(HierResultSet, setHintnative, &IGXTemplateData::SetHint, (Str, Int, Int, Com), Code)
