// DeepContext: what a deep copy of a model tree passes from an element to
// its parts. Each slot holds the new copy of the enclosing element of its
// kind while that element's parts are copied (a copied parameter finds its
// new parameter list here, a copied type its new scope); the symbol table is
// shared by the whole copy and receives every copied type. Whoever starts a
// copy begins with an empty context and a table of its own.
#pragma once

namespace tidl {

class C_NameSpace;
class C_TranslationUnit;
class C_Module;
class C_Interface;
class C_Class;
class C_InterfaceSpec;
class C_MethodSpec;
class C_ParameterSpecs;
class C_ParameterSpec;
class C_Method;
class C_ParameterList;
class C_Parameter;
class C_TypeDef;
class C_SymbolTable;
class DeepLinks;

struct DeepContext {
  C_NameSpace* nameSpace = nullptr;
  C_TranslationUnit* translationUnit = nullptr;
  C_Module* module = nullptr;
  C_Interface* interface = nullptr;
  C_Class* coclass = nullptr;
  C_InterfaceSpec* interfaceSpec = nullptr;
  C_MethodSpec* methodSpec = nullptr;
  C_ParameterSpecs* parameterSpecs = nullptr;
  C_ParameterSpec* parameterSpec = nullptr;
  C_Method* method = nullptr;
  C_ParameterList* parameterList = nullptr;
  C_Parameter* parameter = nullptr;
  C_TypeDef* typeDef = nullptr;  // the typedef whose named type is being copied
  C_SymbolTable* symbolTable = nullptr;
  // The copy of a whole unit also maps every original to its copy, so the
  // copy's links name copies only (model/deep_links.h); null otherwise.
  DeepLinks* links = nullptr;
};

// The empty class that the copyable specification elements, methods and
// scopes take as a second base.
class DeepDummy {};

}  // namespace tidl
