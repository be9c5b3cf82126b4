// The natives of com.tavoware.tmpl.Template: a template (IGXTemplate). A
// buffer to load is copied for the template, which takes it over; a length
// beyond the array calls nothing.
#include "com_tavoware_tmpl_Template.h"
#include "jbtmpl.h"

GX_NATIVE(Template, generatenative, &IGXTemplate::Generate, (Int, Com, Com, Com, Out), Wrap<"com/tavoware/util/Order">)
GX_NATIVE(Template, loadnative, &IGXTemplate::Load, (Str, Str, Com), Code)
GX_NATIVE_CHECKED(Template, loadFromBuffernative, &IGXTemplate::LoadFromBuffer, (Int, Given, Int),
                  (LengthWithin<1, 2>), Code)
GX_NATIVE(Template, setTagPrefixnative, &IGXTemplate::SetTagPrefix, (Str), Code)
GX_NATIVE(Template, getTagPrefixnative, &IGXTemplate::GetTagPrefix, (Buf, Size), String<256>)
GX_NATIVE(Template, getTemplateSourcenative, &IGXTemplate::GetTemplateSource, (Int, Buf, Size), String<4096>)
GX_NATIVE(Template, getTemplateSourceLengthnative, &IGXTemplate::GetTemplateSourceLength, (Int, Out), Value)
GX_NATIVE(Template, getTemplateTagnative, &IGXTemplate::GetTemplateTag, (Int, Out), Wrap<"com/tavoware/tmpl/TemplateTag">)
GX_NATIVE(Template, getTemplateTagCountnative, &IGXTemplate::GetTemplateTagCount, (Out), Value)
