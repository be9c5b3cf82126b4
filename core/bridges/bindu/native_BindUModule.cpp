// The natives of com.tavoware.bindu.BindUModule: the unit binder's module (IGXModule).
#include "com_tavoware_bindu_BindUModule.h"
#include "jbbindu.h"

GX_NATIVE(BindUModule, initnative, &IGXModule::Init, (Com), Code)
GX_NATIVE(BindUModule, uninitnative, &IGXModule::Uninit, (Com), Code)
