// The natives of com.tavoware.tmpl.TemplateData: template data (IGXTemplateData).
#include "com_tavoware_tmpl_TemplateData.h"
#include "jbtmpl.h"

GX_NATIVE(TemplateData, isEmptynative, &IGXTemplateData::IsEmpty, (Str, Out), Value)
GX_NATIVE(TemplateData, moveNextnative, &IGXTemplateData::MoveNext, (Str), Code)
GX_NATIVE(TemplateData, getValuenative, &IGXTemplateData::GetValue, (Str, Out), Wrap<"com/tavoware/util/Buffer">)
GX_NATIVE(TemplateData, setHintnative, &IGXTemplateData::SetHint, (Str, Int, Int, Com), Code)
