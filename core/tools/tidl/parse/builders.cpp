// The parser's builders as this build has them: the grammar runs with its
// recovery and messages, the builders take the names they are handed and
// keep those the error messages show; no model element is made yet, so the
// element values the grammar passes along are null.
#include <memory>

#include "parse/oml_parser.h"

namespace tidl {
namespace {

// Takes a name the grammar handed over: its text, and the string is freed.
std::string Take(GXString* name) {
  std::unique_ptr<GXString> owned(name);
  return owned ? owned->str() : std::string();
}

}  // namespace

void OMLParser::PushUnit() {}
void OMLParser::PushNameSpaceUnit() {}
void OMLParser::PushNameSpaceModule() {}
void OMLParser::PopNameSpace() {}
void OMLParser::PushModule(GXString* name) { Take(name); }
void OMLParser::SetDocument(GXString* quote) { Take(quote); }
void OMLParser::ResetDocument() {}
void OMLParser::TakeDocument(DocumentTaker) {}
void OMLParser::SetUnitDecorations() {}
void OMLParser::PushDecorations() {}
void OMLParser::PopDecorations() {}
void OMLParser::PushAccessSpec(int) {}
void OMLParser::PopAccessSpec() {}

C_TypeDecl* OMLParser::PopInterfaceDecl(GXString* name) {
  Take(name);
  return nullptr;
}
void OMLParser::PushInterface(GXString* name, GXStringList*) { m_interfaceName = Take(name); }
C_Interface* OMLParser::PopInterface() { return nullptr; }
void OMLParser::PushStringList() {}
GXStringList* OMLParser::PopStringList(GXString* name) {
  Take(name);
  return nullptr;
}
void OMLParser::AppendMethod(C_Method*, int) {}
void OMLParser::AppendAttribute(C_Attribute*) {}
void OMLParser::AppendInterfaceException(C_Exception*) {}
void OMLParser::AppendInterfaceEnum(C_Enum*) {}
void OMLParser::AppendInterfaceVariable(C_Symbol*) {}
void OMLParser::AppendInterfaceTypedef(C_TypeDef*) {}
void OMLParser::AppendScopeVariable(C_Symbol*) {}
void OMLParser::SetModifierAndValue(C_Symbol*, int, GXString* value) { Take(value); }
void OMLParser::SetValue(C_Symbol*, GXString* value) { Take(value); }

void OMLParser::PushCoclass(GXString* name, GXString* base) {
  m_coclassName = Take(name);
  Take(base);
}
C_Class* OMLParser::PopCoclass() { return nullptr; }
void OMLParser::AppendInterfaceSpec(C_InterfaceSpec*) {}
void OMLParser::PushInterfaceSpec(GXString* name) { m_interfaceSpecName = Take(name); }
C_InterfaceSpec* OMLParser::PopInterfaceSpec() { return nullptr; }
C_InterfaceSpec* OMLParser::CurrentInterfaceSpec() { return nullptr; }
void OMLParser::PushMethodSpec(GXString* name) { m_methodSpecName = Take(name); }
C_MethodSpec* OMLParser::PopMethodSpec() { return nullptr; }
void OMLParser::AppendMethodSpec(C_MethodSpec*) {}
void OMLParser::PushParamSpecList() {}
void OMLParser::PopParamSpecList() {}
C_ParameterSpec* OMLParser::PopParameterSpec(GXString* name) {
  Take(name);
  return nullptr;
}
void OMLParser::AppendParameterSpec(C_ParameterSpec*) {}

C_TypeDef* OMLParser::PopTypedef(C_TypeSpec*, unsigned, GXString* name) {
  Take(name);
  return nullptr;
}
C_TypeDecl* OMLParser::NewScalarTypeDecl(int) { return nullptr; }
C_TypeDecl* OMLParser::NewTypeDecl(GXString* name, bool) {
  Take(name);
  return nullptr;
}
C_TypeDecl* OMLParser::NewPackageTypeDecl() {
  m_packageName = "";
  return nullptr;
}
C_TypeSpec* OMLParser::TypeOf(C_TypeDecl*) { return nullptr; }
C_TypeSpec* OMLParser::TypeOf(C_Struct*) { return nullptr; }
C_TypeSpec* OMLParser::TypeOf(C_Union*) { return nullptr; }
C_TypeSpec* OMLParser::TypeOf(C_Enum*) { return nullptr; }
C_TypeSpec* OMLParser::TypeOf(C_Sequence*) { return nullptr; }

C_TypeDecl* OMLParser::PopStructDecl(GXString* name) {
  Take(name);
  return nullptr;
}
void OMLParser::PushStruct(GXString* name) { Take(name); }
C_Struct* OMLParser::PopStruct() { return nullptr; }
void OMLParser::SetStructDocument(GXString* quote) { Take(quote); }
void OMLParser::AppendStructMember(C_Symbol*) {}
void OMLParser::AddUnionToStruct(C_Union*, GXString* name) { Take(name); }
void OMLParser::PushUnion() {}
C_Union* OMLParser::PopUnion(GXString* name) {
  Take(name);
  return nullptr;
}
void OMLParser::SetUnionDocument(GXString* quote) { Take(quote); }
void OMLParser::AppendUnionMember(C_Symbol*) {}
void OMLParser::PushEnum() {}
C_Enum* OMLParser::PopEnum(GXString* name) {
  Take(name);
  return nullptr;
}
void OMLParser::SetEnumDocument(GXString* quote) { Take(quote); }
void OMLParser::PushEnumMember(GXString* name) { Take(name); }
C_Symbol* OMLParser::CurrentEnumMember() { return nullptr; }
void OMLParser::PopEnumMember() {}
void OMLParser::PopEnumMember(int32_t) {}
void OMLParser::PopEnumMember(GXString* text) { Take(text); }
void OMLParser::AppendEnumMember(C_Symbol*) {}
void OMLParser::PushException() {}
C_Exception* OMLParser::PopException(GXString* name) {
  Take(name);
  return nullptr;
}
void OMLParser::SetExceptionDocument(GXString* quote) { Take(quote); }
void OMLParser::AppendExceptionMember(C_Symbol*) {}
C_Sequence* OMLParser::PopSequence(C_TypeDecl*, int) { return nullptr; }
void OMLParser::MemberTakesDecorations(C_Symbol*) {}

void OMLParser::PushMethod(C_TypeDecl*, GXString* name) { m_methodName = Take(name); }
C_Method* OMLParser::PopMethod(C_ParameterList*, TypeDeclList*) { return nullptr; }
void OMLParser::PushParamList() {}
C_ParameterList* OMLParser::PopParamList() { return nullptr; }
C_ParameterList* OMLParser::CurrentParamList() { return nullptr; }
C_Parameter* OMLParser::PopParameter(C_Symbol*) { return nullptr; }
void OMLParser::AppendParameter(C_Parameter*) {}
void OMLParser::PopExceptionList() {}
TypeDeclList* OMLParser::CurrentExceptionList() { return nullptr; }
void OMLParser::AppendRaised(C_TypeDecl*) {}
void OMLParser::PushAttribute() {}
C_Attribute* OMLParser::PopAttribute(int, C_Symbol*) { return nullptr; }
C_Symbol* OMLParser::PopSymbol(C_TypeDecl*, GXString* name, unsigned) {
  Take(name);
  return nullptr;
}
C_TypeDecl* OMLParser::PopTypeDecl(C_TypeDecl* decl, unsigned) { return decl; }

GXString* OMLParser::PopGUID(GXString* text) { return text; }
void OMLParser::PopPackage(GXString* name) { m_packageName = Take(name); }
void OMLParser::PopPackage(char separator, GXString* name) { m_packageName.concat(separator).concat(GXString(Take(name))); }
void OMLParser::AppendToPackageName(const char* text) { m_packageName.concat(text); }
void OMLParser::AppendImport() { m_packageName = ""; }
void OMLParser::SetScopePackage() { m_packageName = ""; }

void OMLParser::Decorate(int, GXString* value) { Take(value); }
void OMLParser::DecorateWithNumber(int, int) {}
void OMLParser::DecorateWithPackageName(int) { m_packageName = ""; }
void OMLParser::DecorateWithJavaImpl() { m_packageName = ""; }
void OMLParser::DecorateWithDirectory(GXString* directory) { Take(directory); }
void OMLParser::DecorateWithProjectFile(GXString* directory) {
  Take(directory);
  m_packageName = "";
}

void OMLParser::ReportInterfaceSpecError() {
  yyerror2(MSG_ERROR, ("Error in " + m_coclassName + "::" + m_interfaceSpecName + " interface specification").c_str(), 0);
}
void OMLParser::ReportParameterSpecError() {
  yyerror2(MSG_ERROR,
           ("Error: " + m_coclassName + "::" + m_interfaceSpecName + "::" + m_methodSpecName + " parameter specification")
               .c_str(),
           0);
}
void OMLParser::ReportExceptionListError() {
  yyerror2(MSG_ERROR, ("Error: " + m_interfaceName + "::" + m_methodName + " exception list").c_str(), 0);
}
void OMLParser::ReportDecorationError() { yyerror2(MSG_ERROR, "Error in decoration", 0); }
void OMLParser::ReportAttributeListError() { yyerror2(MSG_ERROR, "Error in attribute list", 0); }
void OMLParser::ReportInterfaceModifierError() { yyerror2(MSG_ERROR, "Error in interface modifier", 0); }
void OMLParser::ReportMethodError() {
  yyerror2(MSG_ERROR, ("Error in " + m_interfaceName + " method definition").c_str(), 0);
}
void OMLParser::ReportParameterListError() {
  yyerror2(MSG_ERROR, ("Error: " + m_interfaceName + "::" + m_methodName + " parameter list").c_str(), 0);
}

}  // namespace tidl
