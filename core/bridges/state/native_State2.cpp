// The natives of com.tavoware.state.State2: a state node, its lock (IGXLock)
// and its contents and children (IGXState2; the name in 256 bytes).
#include "com_tavoware_state_State2.h"
#include "jbstate.h"

// The lock natives come from the macro that also serves Session2wrap, so a change to it reaches
// both classes. The rows below that find or create a child wrap it as State2 again, so a child
// answers to this same set of natives, lock included. Each shape list keeps the parameter order of
// its method: the two WithCB rows differ only by the Com that the service form takes before its
// second Str, and mixing them up would shift every later argument.
GX_JB_LOCK_ROWS(State2)
GX_NATIVE(State2, getStateContentsnative, &IGXState2::GetStateContents, (Out), Wrap<"com/tavoware/util/ValList">)
GX_NATIVE(State2, setStateContentsnative, &IGXState2::SetStateContents, (Com), Code)
GX_NATIVE(State2, saveStatenative, &IGXState2::SaveState, (Int), Code)
GX_NATIVE(State2, getStateChildnative, &IGXState2::GetStateChild, (Str, Out), Wrap<"com/tavoware/state/State2">)
GX_NATIVE(State2, createStateChildnative, &IGXState2::CreateStateChild, (Str, Int, Int, Out),
          Wrap<"com/tavoware/state/State2">)
GX_NATIVE(State2, deleteStateChildnative, &IGXState2::DeleteStateChild, (Str), Code)
GX_NATIVE(State2, enumStateChildrennative, &IGXState2::EnumStateChildren, (Out), Wrap<"com/tavoware/util/EnumObject">)
GX_NATIVE(State2, getStateTimeoutnative, &IGXState2::GetStateTimeout, (Out), Value)
GX_NATIVE(State2, getStateFlagsnative, &IGXState2::GetStateFlags, (Out), Value)
GX_NATIVE(State2, getStateNamenative, &IGXState2::GetStateName, (Buf, Size), String<256>)
GX_NATIVE(State2, getStateChildCountnative, &IGXState2::GetStateChildCount, (Int, Out), Value)
GX_NATIVE(State2, createStateChildWithCBnative, &IGXState2::CreateStateChildWithCB, (Str, Int, Int, Str, Int, Out),
          Wrap<"com/tavoware/state/State2">)
GX_NATIVE(State2, createStateChildWithCBServicenative, &IGXState2::CreateStateChildWithCBService,
          (Str, Int, Int, Com, Str, Int, Out), Wrap<"com/tavoware/state/State2">)
