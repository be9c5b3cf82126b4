// What the two modules of the library register in the context: the single
// steps, the step lists built from copies of them, and where the security
// step goes into the lists. The tables are in step_lists.cpp.
#pragma once

#include "gx/context.h"

class GXReqStepModule;

// The step module's registrations. The lists that need the result cache are
// made only when "IID_IGXReposit" is registered. A step that cannot be made
// leaves out every list it belongs to.
void GXRegisterSteps(GXReqStepModule* module, IGXContext* context);

// The security module's registrations: the single security step, and a copy
// of it in each list registered so far. A missing list stays missing.
void GXInsertSecuritySteps(GXReqStepModule* module, IGXContext* context);
