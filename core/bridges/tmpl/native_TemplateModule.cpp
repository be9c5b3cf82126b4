// The natives of com.tavoware.tmpl.TemplateModule: the template module (IGXModuleTemplate).
#include "com_tavoware_tmpl_TemplateModule.h"
#include "jbtmpl.h"

GX_NATIVE(TemplateModule, loadnative, &IGXModuleTemplate::Load, (Str, Str, Out), Wrap<"com/tavoware/tmpl/Template">)
GX_NATIVE_CHECKED(TemplateModule, loadFromBuffernative, &IGXModuleTemplate::LoadFromBuffer, (Int, Given, Int, Out),
                  (LengthWithin<1, 2>), Wrap<"com/tavoware/tmpl/Template">)
GX_NATIVE(TemplateModule, createTemplatenative, &IGXModuleTemplate::CreateTemplate, (Int, Out),
          Wrap<"com/tavoware/tmpl/Template">)
