// The natives of com.tavoware.ejbc.Mod: a module (IGXMod).
#include "com_tavoware_ejbc_Mod.h"
#include "jbtidl.h"

GX_NATIVE(Mod, getNamenative, &IGXMod::GetName, (Buf, Size), Text)
GX_NATIVE(Mod, setNamenative, &IGXMod::SetName, (Str), Code)
GX_NATIVE(Mod, getDecorationsnative, &IGXMod::GetDecorations, (Out), GX_EJBC(Decorations))
GX_NATIVE(Mod, setDecorationsnative, &IGXMod::SetDecorations, (Com), Code)
GX_NATIVE(Mod, getOuterScopenative, &IGXMod::GetOuterScope, (Out), GX_EJBC(NameSpace))
GX_NATIVE(Mod, setOuterScopenative, &IGXMod::SetOuterScope, (Com), Code)
GX_NATIVE(Mod, getPackagenative, &IGXMod::GetPackage, (Buf, Size), Text)
GX_NATIVE(Mod, setPackagenative, &IGXMod::SetPackage, (Str), Code)
GX_NATIVE(Mod, setModuleAbstractnative, &IGXMod::SetModuleAbstract, (Bool), Code)
GX_NATIVE(Mod, isModuleAbstractnative, &IGXMod::IsModuleAbstract, (Out), Flag)
