// The natives of com.tavoware.tmpl.TemplateModuleELC: the template module's event log holder (IGXEventLogClient).
#include "com_tavoware_tmpl_TemplateModuleELC.h"
#include "jbtmpl.h"

GX_HOLDER_NATIVES(TemplateModuleELC, IGXEventLogClient)
