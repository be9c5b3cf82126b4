// The natives of com.tavoware.ejbc.IDLInterface: an interface (IGXIDLInterface).
#include "com_tavoware_ejbc_IDLInterface.h"
#include "jbtidl.h"

GX_NATIVE(IDLInterface, getAccessnative, &IGXIDLInterface::GetAccess, (Out), Value)
GX_NATIVE(IDLInterface, setAccessnative, &IGXIDLInterface::SetAccess, (Int), Code)
GX_NATIVE(IDLInterface, getSuperNamesnative, &IGXIDLInterface::GetSuperNames, (Out), GX_EJBC(StringList))
GX_NATIVE(IDLInterface, setSuperNamesnative, &IGXIDLInterface::SetSuperNames, (Com), Code)
GX_NATIVE(IDLInterface, setEJBnative, &IGXIDLInterface::SetEJB, (Com), Code)
GX_NATIVE(IDLInterface, getNumberOfInheritedMethodsnative, &IGXIDLInterface::GetNumberOfInheritedMethods, (Out), Value)
GX_NATIVE(IDLInterface, setSiblingEJBnative, &IGXIDLInterface::SetSiblingEJB, (Com), Code)
GX_NATIVE(IDLInterface, getSupersnative, &IGXIDLInterface::GetSupers, (Out), GX_EJBC(IDLInterfaceList))
GX_NATIVE(IDLInterface, addSupernative, &IGXIDLInterface::AddSuper, (Com), Code)
GX_NATIVE(IDLInterface, getMethodsnative, &IGXIDLInterface::GetMethods, (Out), GX_EJBC(MethodList))
GX_NATIVE(IDLInterface, addMethodnative, &IGXIDLInterface::AddMethod, (Com), Code)
GX_NATIVE(IDLInterface, addFlatMethodnative, &IGXIDLInterface::AddFlatMethod, (Com), Code)
GX_NATIVE(IDLInterface, getDecorationsnative, &IGXIDLInterface::GetDecorations, (Out), GX_EJBC(Decorations))
GX_NATIVE(IDLInterface, resolveSupersnative, &IGXIDLInterface::ResolveSupers, (), Code)
