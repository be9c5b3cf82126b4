// The natives of the fifteen list classes of com.tavoware.ejbc: append,
// remove, elementAt and getSize over each list interface of the model, the
// elements as objects of their classes (the list of names: as texts).
#include "com_tavoware_ejbc_ClassList.h"
#include "com_tavoware_ejbc_IDLAttributeList.h"
#include "com_tavoware_ejbc_IDLInterfaceList.h"
#include "com_tavoware_ejbc_IDLInterfaceSpecList.h"
#include "com_tavoware_ejbc_MethodList.h"
#include "com_tavoware_ejbc_MethodSpecList.h"
#include "com_tavoware_ejbc_ModList.h"
#include "com_tavoware_ejbc_ParamList.h"
#include "com_tavoware_ejbc_ParamSpecList.h"
#include "com_tavoware_ejbc_StringList.h"
#include "com_tavoware_ejbc_SymbolList.h"
#include "com_tavoware_ejbc_TypeDeclList.h"
#include "com_tavoware_ejbc_TypeList.h"
#include "com_tavoware_ejbc_TypeSpecList.h"
#include "com_tavoware_ejbc_UnitList.h"
#include "jbtidl.h"

GX_EJBC_LIST_NATIVES(ClassList, IGXClassList, Class)
GX_EJBC_LIST_NATIVES(IDLAttributeList, IGXIDLAttributeList, IDLAttribute)
GX_EJBC_LIST_NATIVES(IDLInterfaceList, IGXIDLInterfaceList, IDLInterface)
GX_EJBC_LIST_NATIVES(IDLInterfaceSpecList, IGXIDLInterfaceSpecList, IDLInterfaceSpec)
GX_EJBC_LIST_NATIVES(MethodList, IGXMethodList, Method)
GX_EJBC_LIST_NATIVES(MethodSpecList, IGXMethodSpecList, MethodSpec)
GX_EJBC_LIST_NATIVES(ModList, IGXModList, Mod)
GX_EJBC_LIST_NATIVES(ParamList, IGXParamList, Parameter)
GX_EJBC_LIST_NATIVES(ParamSpecList, IGXParamSpecList, ParameterSpec)
GX_EJBC_LIST_NATIVES(SymbolList, IGXSymbolList, Symbol)
GX_EJBC_LIST_NATIVES(TypeDeclList, IGXTypeDeclList, TypeDecl)
GX_EJBC_LIST_NATIVES(TypeList, IGXTypeList, Type)
GX_EJBC_LIST_NATIVES(TypeSpecList, IGXTypeSpecList, TypeSpec)
GX_EJBC_LIST_NATIVES(UnitList, IGXUnitList, TranslationUnit)

GX_NATIVE(StringList, appendnative, &IGXStringList::Append, (Str), Code)
GX_NATIVE(StringList, removenative, &IGXStringList::Remove, (Str, Out), Flag)
GX_NATIVE(StringList, elementAtnative, &IGXStringList::ElementAt, (Int, Buf, Size), Text)
GX_NATIVE(StringList, getSizenative, &IGXStringList::GetSize, (Out), Value)
