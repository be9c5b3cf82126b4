// The natives of com.tavoware.datap.HierResultSetTD: the template-data face of a hierarchical result set (IGXTemplateData).
#include "com_tavoware_datap_HierResultSetTD.h"
#include "jbdatap.h"

GX_NATIVE(HierResultSetTD, isEmptynative, &IGXTemplateData::IsEmpty, (Str, Out), Flag)
GX_NATIVE(HierResultSetTD, moveNextnative, &IGXTemplateData::MoveNext, (Str), Code)
GX_NATIVE(HierResultSetTD, getValuenative, &IGXTemplateData::GetValue, (Str, Out), Wrap<"com/tavoware/util/Buffer">)
GX_NATIVE(HierResultSetTD, setHintnative, &IGXTemplateData::SetHint, (Str, Int, Int, Com), Code)
