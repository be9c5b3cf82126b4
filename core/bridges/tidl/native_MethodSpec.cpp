// The natives of com.tavoware.ejbc.MethodSpec: a method entry of a coclass's
// interface entry (IGXMethodSpec).
#include "com_tavoware_ejbc_MethodSpec.h"
#include "jbtidl.h"

GX_NATIVE(MethodSpec, getParametersnative, &IGXMethodSpec::GetParameters, (Out), GX_EJBC(ParameterSpecList))
GX_NATIVE(MethodSpec, setParametersnative, &IGXMethodSpec::SetParameters, (Com), Code)
GX_NATIVE(MethodSpec, getNamenative, &IGXMethodSpec::GetName, (Buf, Size), Text)
GX_NATIVE(MethodSpec, setNamenative, &IGXMethodSpec::SetName, (Str), Code)
GX_NATIVE(MethodSpec, getDecorationsnative, &IGXMethodSpec::GetDecorations, (Out), GX_EJBC(Decorations))
GX_NATIVE(MethodSpec, setDecorationsnative, &IGXMethodSpec::SetDecorations, (Com), Code)
GX_NATIVE(MethodSpec, getCoClassnative, &IGXMethodSpec::GetCoClass, (Out), GX_EJBC(Class))
GX_NATIVE(MethodSpec, setCoClassnative, &IGXMethodSpec::SetCoClass, (Com), Code)
GX_NATIVE(MethodSpec, getInterfacenative, &IGXMethodSpec::GetInterface, (Out), GX_EJBC(IDLInterfaceSpec))
GX_NATIVE(MethodSpec, setInterfacenative, &IGXMethodSpec::SetInterface, (Com), Code)
GX_NATIVE(MethodSpec, getMethodnative, &IGXMethodSpec::GetMethod, (Out), GX_EJBC(Method))
GX_NATIVE(MethodSpec, setMethodnative, &IGXMethodSpec::SetMethod, (Com), Code)
GX_NATIVE(MethodSpec, getDocumentnative, &IGXMethodSpec::GetDocument, (Buf, Size), Document)
GX_NATIVE(MethodSpec, setDocumentnative, &IGXMethodSpec::SetDocument, (Str), Code)
