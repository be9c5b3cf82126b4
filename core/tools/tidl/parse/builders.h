// What the grammar hands between its actions and the parser's builders: the
// model classes by name only, and which element takes a pending document.
#pragma once

namespace tidl {

class GXString;
class GXStringList;
class C_TypeSpec;
class C_TypeDecl;
class C_ScalarTypeDecl;
class C_Symbol;
class C_Method;
class C_ParameterList;
class C_Parameter;
class C_Interface;
class C_Class;
class C_InterfaceSpec;
class C_MethodSpec;
class C_ParameterSpec;
class C_TypeDef;
class C_Struct;
class C_Union;
class C_Enum;
class C_Exception;
class C_Sequence;
class C_Attribute;
template <class T>
class C_List;
using TypeDeclList = C_List<C_TypeDecl>;

// The element, opened last of its kind, that takes the pending document.
enum class DocumentTaker { Unit, Module, Interface, Coclass, InterfaceSpec, MethodSpec, Method };

class OMLParser;

}  // namespace tidl
