// The natives of com.tavoware.data.Column: a column (IGXColumn).
#include "com_tavoware_data_Column.h"
#include "jbdata.h"

GX_NATIVE(Column, getTablenative, &IGXColumn::GetTable, (Out), Wrap<"com/tavoware/data/Table">)
GX_NATIVE(Column, getNamenative, &IGXColumn::GetName, (Buf, Size), String<256>)
GX_NATIVE(Column, getTypenative, &IGXColumn::GetType, (Out), Value)
GX_NATIVE(Column, getSizenative, &IGXColumn::GetSize, (Out), Value)
GX_NATIVE(Column, getScalenative, &IGXColumn::GetScale, (Out), Value)
GX_NATIVE(Column, getPrecisionnative, &IGXColumn::GetPrecision, (Out), Value)
GX_NATIVE(Column, getNullsAllowednative, &IGXColumn::GetNullsAllowed, (Out), Flag)
