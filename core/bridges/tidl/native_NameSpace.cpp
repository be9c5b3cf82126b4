// The natives of com.tavoware.ejbc.NameSpace: a scope, a unit's or a
// module's (IGXNameSpace).
#include "com_tavoware_ejbc_NameSpace.h"
#include "jbtidl.h"

GX_NATIVE(NameSpace, getNamenative, &IGXNameSpace::GetName, (Buf, Size), Text)
GX_NATIVE(NameSpace, getDocumentnative, &IGXNameSpace::GetDocument, (Buf, Size), Document)
GX_NATIVE(NameSpace, setDocumentnative, &IGXNameSpace::SetDocument, (Str), Code)
GX_NATIVE(NameSpace, getCoClassesnative, &IGXNameSpace::GetCoClasses, (Out), GX_EJBC(ClassList))
GX_NATIVE(NameSpace, getInterfacesnative, &IGXNameSpace::GetInterfaces, (Out), GX_EJBC(IDLInterfaceList))
GX_NATIVE(NameSpace, getTypeDeclsnative, &IGXNameSpace::GetTypeDecls, (Out), GX_EJBC(TypeDeclList))
GX_NATIVE(NameSpace, getImportsnative, &IGXNameSpace::GetImports, (Out), GX_EJBC(StringList))
GX_NATIVE(NameSpace, getImportedUnitsnative, &IGXNameSpace::GetImportedUnits, (Out), GX_EJBC(UnitList))
GX_NATIVE(NameSpace, getVariablesnative, &IGXNameSpace::GetVariables, (Out), GX_EJBC(SymbolList))
GX_NATIVE(NameSpace, getTranslationUnitnative, &IGXNameSpace::GetTranslationUnit, (Out), GX_EJBC(NameSpace))
GX_NATIVE(NameSpace, getPackagenative, &IGXNameSpace::GetPackage, (Buf, Size), Text)
GX_NATIVE(NameSpace, setPackagenative, &IGXNameSpace::SetPackage, (Str), Code)
GX_NATIVE(NameSpace, addClassnative, &IGXNameSpace::AddClass, (Com), Code)
GX_NATIVE(NameSpace, addInterfacenative, &IGXNameSpace::AddInterface, (Com), Code)
GX_NATIVE(NameSpace, addTypeDeclnative, &IGXNameSpace::AddTypeDecl, (Com), Code)
GX_NATIVE(NameSpace, addUnitnative, &IGXNameSpace::AddUnit, (Com), Code)
GX_NATIVE(NameSpace, addSymbolnative, &IGXNameSpace::AddSymbol, (Com), Code)
GX_NATIVE(NameSpace, addnative, &IGXNameSpace::Add, (Str), Code)
