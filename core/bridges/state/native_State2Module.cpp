// The natives of com.tavoware.state.State2Module: the state tree module
// (IGXModuleState2) and its event log holder.
#include "com_tavoware_state_State2Module.h"
#include "jbstate.h"

GX_HOLDER_NATIVES(State2Module, IGXEventLogClient)
GX_NATIVE(State2Module, getStateTreenative, &IGXModuleState2::GetStateTree, (Str, Int, Out),
          Wrap<"com/tavoware/state/State2">)
