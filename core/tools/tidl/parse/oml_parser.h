// OMLParser: the parser object. The syntax phase runs the grammar over the
// current input file; the grammar's actions call the builders below, in the
// order the grammar fixes. The builders of this build keep only the names
// the grammar's error messages show (the model arrives later): the file is
// checked against the grammar, with its recovery and messages, and nothing
// is built. Semantics and generation are empty.
#pragma once

#include <cstdint>
#include <string>

#include "parse/builders.h"
#include "parse/tparser.h"

namespace tidl {

class OMLParser : public TParser {
 public:
  OMLParser();
  ~OMLParser() override;

  // Runs the grammar over the current file; true when the parse succeeded
  // (errors it recovered from stay counted). A parse that gave up throws the
  // error token.
  virtual bool SyntaxPhase();
  virtual void SemanticPhase();
  virtual bool GenerationPhase();

  // The builders the grammar calls. Names handed in belong to the builder.
  void PushUnit();
  void PushNameSpaceUnit();
  void PushNameSpaceModule();
  void PopNameSpace();
  void PushModule(GXString* name);
  void SetDocument(GXString* quote);
  void ResetDocument();
  void TakeDocument(DocumentTaker taker);
  void SetUnitDecorations();
  void PushDecorations();
  void PopDecorations();
  void PushAccessSpec(int access);
  void PopAccessSpec();

  C_TypeDecl* PopInterfaceDecl(GXString* name);
  void PushInterface(GXString* name, GXStringList* bases);
  C_Interface* PopInterface();
  void PushStringList();
  GXStringList* PopStringList(GXString* name);
  void AppendMethod(C_Method* method, int skipMark);
  void AppendAttribute(C_Attribute* attribute);
  void AppendInterfaceException(C_Exception* exception);
  void AppendInterfaceEnum(C_Enum* type);
  void AppendInterfaceVariable(C_Symbol* variable);
  void AppendInterfaceTypedef(C_TypeDef* typeDef);
  void AppendScopeVariable(C_Symbol* variable);
  void SetModifierAndValue(C_Symbol* symbol, int modifier, GXString* value);
  void SetValue(C_Symbol* symbol, GXString* value);

  void PushCoclass(GXString* name, GXString* base);
  C_Class* PopCoclass();
  void AppendInterfaceSpec(C_InterfaceSpec* spec);
  void PushInterfaceSpec(GXString* name);
  C_InterfaceSpec* PopInterfaceSpec();
  C_InterfaceSpec* CurrentInterfaceSpec();
  void PushMethodSpec(GXString* name);
  C_MethodSpec* PopMethodSpec();
  void AppendMethodSpec(C_MethodSpec* spec);
  void PushParamSpecList();
  void PopParamSpecList();
  C_ParameterSpec* PopParameterSpec(GXString* name);
  void AppendParameterSpec(C_ParameterSpec* spec);

  C_TypeDef* PopTypedef(C_TypeSpec* type, unsigned indirection, GXString* name);
  C_TypeDecl* NewScalarTypeDecl(int scalarIndex);
  C_TypeDecl* NewTypeDecl(GXString* name, bool isConst);
  C_TypeDecl* NewPackageTypeDecl();
  C_TypeSpec* TypeOf(C_TypeDecl* decl);
  C_TypeSpec* TypeOf(C_Struct* type);
  C_TypeSpec* TypeOf(C_Union* type);
  C_TypeSpec* TypeOf(C_Enum* type);
  C_TypeSpec* TypeOf(C_Sequence* type);

  C_TypeDecl* PopStructDecl(GXString* name);
  void PushStruct(GXString* name);
  C_Struct* PopStruct();
  void SetStructDocument(GXString* quote);
  void AppendStructMember(C_Symbol* member);
  void AddUnionToStruct(C_Union* type, GXString* name);
  void PushUnion();
  C_Union* PopUnion(GXString* name);
  void SetUnionDocument(GXString* quote);
  void AppendUnionMember(C_Symbol* member);
  void PushEnum();
  C_Enum* PopEnum(GXString* name);
  void SetEnumDocument(GXString* quote);
  void PushEnumMember(GXString* name);
  C_Symbol* CurrentEnumMember();
  void PopEnumMember();
  void PopEnumMember(int32_t value);
  void PopEnumMember(GXString* text);
  void AppendEnumMember(C_Symbol* member);
  void PushException();
  C_Exception* PopException(GXString* name);
  void SetExceptionDocument(GXString* quote);
  void AppendExceptionMember(C_Symbol* member);
  C_Sequence* PopSequence(C_TypeDecl* element, int bound);
  void MemberTakesDecorations(C_Symbol* member);

  void PushMethod(C_TypeDecl* returnType, GXString* name);
  C_Method* PopMethod(C_ParameterList* parameters, TypeDeclList* raises);
  void PushParamList();
  C_ParameterList* PopParamList();
  C_ParameterList* CurrentParamList();
  C_Parameter* PopParameter(C_Symbol* symbol);
  void AppendParameter(C_Parameter* parameter);
  void PopExceptionList();
  TypeDeclList* CurrentExceptionList();
  void AppendRaised(C_TypeDecl* type);
  void PushAttribute();
  C_Attribute* PopAttribute(int qualifier, C_Symbol* symbol);
  C_Symbol* PopSymbol(C_TypeDecl* decl, GXString* name, unsigned indirection);
  C_TypeDecl* PopTypeDecl(C_TypeDecl* decl, unsigned indirection);

  GXString* PopGUID(GXString* text);
  void PopPackage(GXString* name);
  void PopPackage(char separator, GXString* name);
  void AppendToPackageName(const char* text);
  void AppendImport();
  void SetScopePackage();

  void Decorate(int flag, GXString* value = nullptr);
  void DecorateWithNumber(int flag, int value);
  void DecorateWithPackageName(int flag);
  void DecorateWithJavaImpl();
  void DecorateWithDirectory(GXString* directory);
  void DecorateWithProjectFile(GXString* directory);

  // The messages of the grammar's error forms, with the names they show.
  void ReportInterfaceSpecError();
  void ReportParameterSpecError();
  void ReportExceptionListError();
  void ReportDecorationError();
  void ReportAttributeListError();
  void ReportInterfaceModifierError();
  void ReportMethodError();
  void ReportParameterListError();

 private:
  // Names of the elements opened last, for the error messages.
  std::string m_coclassName;
  std::string m_interfaceName;
  std::string m_interfaceSpecName;
  std::string m_methodSpecName;
  std::string m_methodName;
  GXString m_packageName;  // the package-name accumulator
};

// Runs the grammar over the parser's input: 0 when it was accepted.
int RunGrammar(OMLParser* parser);

}  // namespace tidl
