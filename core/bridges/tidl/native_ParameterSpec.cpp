// The natives of com.tavoware.ejbc.ParameterSpec: a parameter spec of a
// method entry (IGXParameterSpec).
#include "com_tavoware_ejbc_ParameterSpec.h"
#include "jbtidl.h"

GX_NATIVE(ParameterSpec, getParametersnative, &IGXParameterSpec::GetParameters, (Out), GX_EJBC(ParameterSpecList))
GX_NATIVE(ParameterSpec, setParametersnative, &IGXParameterSpec::SetParameters, (Com), Code)
GX_NATIVE(ParameterSpec, getDecorationsnative, &IGXParameterSpec::GetDecorations, (Out), GX_EJBC(Decorations))
GX_NATIVE(ParameterSpec, setDecorationsnative, &IGXParameterSpec::SetDecorations, (Com), Code)
GX_NATIVE(ParameterSpec, getMethodnative, &IGXParameterSpec::GetMethod, (Out), GX_EJBC(MethodSpec))
GX_NATIVE(ParameterSpec, setMethodnative, &IGXParameterSpec::SetMethod, (Com), Code)
GX_NATIVE(ParameterSpec, getIdentifiernative, &IGXParameterSpec::GetIdentifier, (Buf, Size), Text)
GX_NATIVE(ParameterSpec, setIdentifiernative, &IGXParameterSpec::SetIdentifier, (Str), Code)
GX_NATIVE(ParameterSpec, getParameternative, &IGXParameterSpec::GetParameter, (Out), GX_EJBC(Parameter))
GX_NATIVE(ParameterSpec, setParameternative, &IGXParameterSpec::SetParameter, (Com), Code)
