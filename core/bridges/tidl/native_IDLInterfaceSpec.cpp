// The natives of com.tavoware.ejbc.IDLInterfaceSpec: a coclass's interface
// entry (IGXIDLInterfaceSpec).
#include "com_tavoware_ejbc_IDLInterfaceSpec.h"
#include "jbtidl.h"

GX_NATIVE(IDLInterfaceSpec, getNamenative, &IGXIDLInterfaceSpec::GetName, (Buf, Size), Text)
GX_NATIVE(IDLInterfaceSpec, setNamenative, &IGXIDLInterfaceSpec::SetName, (Str), Code)
GX_NATIVE(IDLInterfaceSpec, getDecorationsnative, &IGXIDLInterfaceSpec::GetDecorations, (Out), GX_EJBC(Decorations))
GX_NATIVE(IDLInterfaceSpec, setDecorationsnative, &IGXIDLInterfaceSpec::SetDecorations, (Com), Code)
GX_NATIVE(IDLInterfaceSpec, getMethodsnative, &IGXIDLInterfaceSpec::GetMethods, (Out), GX_EJBC(MethodSpecList))
GX_NATIVE(IDLInterfaceSpec, addMethodnative, &IGXIDLInterfaceSpec::AddMethod, (Com), Code)
GX_NATIVE(IDLInterfaceSpec, getSupersnative, &IGXIDLInterfaceSpec::GetSupers, (Out), GX_EJBC(IDLInterfaceSpecList))
GX_NATIVE(IDLInterfaceSpec, addSupernative, &IGXIDLInterfaceSpec::AddSuper, (Com), Code)
GX_NATIVE(IDLInterfaceSpec, getCoClassnative, &IGXIDLInterfaceSpec::GetCoClass, (Out), GX_EJBC(Class))
GX_NATIVE(IDLInterfaceSpec, setCoClassnative, &IGXIDLInterfaceSpec::SetCoClass, (Com), Code)
GX_NATIVE(IDLInterfaceSpec, getInterfacenative, &IGXIDLInterfaceSpec::GetInterface, (Out), GX_EJBC(IDLInterface))
GX_NATIVE(IDLInterfaceSpec, setInterfacenative, &IGXIDLInterfaceSpec::SetInterface, (Com), Code)
GX_NATIVE(IDLInterfaceSpec, getDocumentnative, &IGXIDLInterfaceSpec::GetDocument, (Buf, Size), Document)
GX_NATIVE(IDLInterfaceSpec, setDocumentnative, &IGXIDLInterfaceSpec::SetDocument, (Str), Code)
