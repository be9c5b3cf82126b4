// The natives of com.tavoware.ejbc.Class: a coclass (IGXClass).
#include "com_tavoware_ejbc_Class.h"
#include "jbtidl.h"

GX_NATIVE(Class, getSuperNamenative, &IGXClass::GetSuperName, (Buf, Size), Text)
GX_NATIVE(Class, getSupernative, &IGXClass::GetSuper, (Out), GX_EJBC(Class))
GX_NATIVE(Class, setSuperNamenative, &IGXClass::SetSuperName, (Str), Code)
GX_NATIVE(Class, getInterfacesnative, &IGXClass::GetInterfaces, (Out), GX_EJBC(IDLInterfaceSpecList))
GX_NATIVE(Class, addnative, &IGXClass::Add, (Com), Code)
GX_NATIVE(Class, getMethodsnative, &IGXClass::GetMethods, (Out), GX_EJBC(MethodList))
GX_NATIVE(Class, addMethodnative, &IGXClass::AddMethod, (Com), Code)
GX_NATIVE(Class, addFlatMethodnative, &IGXClass::AddFlatMethod, (Com), Code)
GX_NATIVE(Class, getDecorationsnative, &IGXClass::GetDecorations, (Out), GX_EJBC(Decorations))
GX_NATIVE(Class, setEJBInterfacesnative, &IGXClass::SetEJBInterfaces, (Com, Com), Code)
