// The natives of com.tavoware.ejbc.Switches: the compiler's switches
// (IGXSwitches).
#include "com_tavoware_ejbc_Switches.h"
#include "jbtidl.h"

GX_NATIVE(Switches, getSwitchnative, &IGXSwitches::GetSwitch, (Int, Out), Flag)
GX_NATIVE(Switches, setSwitchnative, &IGXSwitches::SetSwitch, (Int, Bool), Code)
GX_NATIVE(Switches, resetSwitchFlagsnative, &IGXSwitches::ResetSwitchFlags, (), Code)
GX_NATIVE(Switches, getPreprocessorSwitchesnative, &IGXSwitches::GetPreprocessorSwitches, (Out), Value)
GX_NATIVE(Switches, setPreprocessorSwitchesnative, &IGXSwitches::SetPreprocessorSwitches, (Str), Code)
GX_NATIVE(Switches, setClassPathnative, &IGXSwitches::SetClassPath, (Str), Code)
GX_NATIVE(Switches, setCPnative, &IGXSwitches::SetCP, (Str), Code)
GX_NATIVE(Switches, setDirnative, &IGXSwitches::SetDir, (Str), Code)
