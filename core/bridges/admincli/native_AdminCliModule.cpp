// The natives of com.tavoware.admincli.AdminCliModule: the administration
// client's module (IGXModuleProt) and its event log holder (IGXEventLogClient).
#include "com_tavoware_admincli_AdminCliModule.h"
#include "jbadmincli.h"

GX_NATIVE(AdminCliModule, createProtnative, &IGXModuleProt::CreateProt, (Out), Wrap<"com/tavoware/types/COM">)
GX_HOLDER_NATIVES(AdminCliModule, IGXEventLogClient)
