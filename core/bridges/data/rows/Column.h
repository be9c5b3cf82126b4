// The rows of com.tavoware.data.Column (IGXColumn), over the Java class C.
#pragma once

// The name is the one row with a text buffer, of 256 bytes, for the operation to fill.
// GetNullsAllowed writes a char, so its row is Flag and Java sees a boolean; the numeric outs are
// Value.
#define GX_JBDATA_ROWS_Column(C) \
  GX_NATIVE(C, getTablenative, &IGXColumn::GetTable, (Out), Wrap<"com/tavoware/data/Table">) \
  GX_NATIVE(C, getNamenative, &IGXColumn::GetName, (Buf, Size), String<256>) \
  GX_NATIVE(C, getTypenative, &IGXColumn::GetType, (Out), Value) \
  GX_NATIVE(C, getSizenative, &IGXColumn::GetSize, (Out), Value) \
  GX_NATIVE(C, getScalenative, &IGXColumn::GetScale, (Out), Value) \
  GX_NATIVE(C, getPrecisionnative, &IGXColumn::GetPrecision, (Out), Value) \
  GX_NATIVE(C, getNullsAllowednative, &IGXColumn::GetNullsAllowed, (Out), Flag)
