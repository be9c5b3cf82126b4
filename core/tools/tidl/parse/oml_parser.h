// OMLParser: the parser object. The syntax phase runs the grammar over the
// current input file; the grammar's actions call the builders below, in the
// order the grammar fixes, and they build the definition model into the
// translation unit the parser holds. Elements that are made but not yet
// placed in the model are held by the parser, so nothing leaks when error
// recovery drops them or the file is abandoned.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "elements/coclass.h"
#include "elements/name_space.h"
#include "parse/builders.h"
#include "parse/tparser.h"

namespace tidl {

class OMLParser : public TParser {
 public:
  OMLParser();
  ~OMLParser() override;

  // Runs the grammar over the current file; true when the parse succeeded
  // (errors it recovered from stay counted). The unit parsed is merged into
  // the unit saved by Reset, if there is one. A parse that gave up throws the
  // error token after dropping the unit it was building (the saved unit is
  // current again).
  virtual bool SyntaxPhase();
  virtual void SemanticPhase();
  virtual bool GenerationPhase();

  // Forgets the builder state; the current unit becomes the saved one, the
  // target of the next merge, and the next file starts a unit of its own.
  void Reset() override;
  // Merges the current unit into the saved one, which becomes current.
  bool MergeUnit();
  // Drops the current and the saved unit: the next file starts afresh.
  void DiscardUnits();
  void ResetNameSpace();
  void PushNameSpace(C_NameSpace* scope);
  C_NameSpace* PopNameSpace();
  C_SymbolTable* GetSymbolTable();
  int AddTopLevelImportFile(const GXString& name) override;

  // The model as it stands (null before the first declaration).
  C_TranslationUnit* GetUnit() { return m_unit.get(); }
  C_TranslationUnit* GetSavedUnit() { return m_savedUnit.get(); }
  // Puts `unit` (a copy, say) in place of the current unit and hands the
  // one it replaces to the caller.
  std::unique_ptr<C_TranslationUnit> ExchangeUnit(std::unique_ptr<C_TranslationUnit> unit) {
    m_unit.swap(unit);
    return unit;
  }
  C_NameSpace* CurrentNameSpace() { return m_currentNameSpace; }
  GXString* GetPendingDocument() { return m_pendingDocument.get(); }
  C_Decorations* PendingDecorations() { return m_decorations; }

  // The builders the grammar calls. Names handed in belong to the builder.
  void PushUnit();
  void PushNameSpaceUnit();
  void PushNameSpaceModule();
  C_Module* PushModule(GXString* name);
  void SetDocument(GXString* quote);
  void ResetDocument();
  void TakeDocument(DocumentTaker taker);
  void SetUnitDecorations();
  C_Decorations* PushDecorations();
  C_Decorations* PopDecorations();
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
  C_ScalarTypeDecl* NewScalarTypeDecl(int scalarIndex);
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
  // An integer literal where the model keeps 32 bits (enum values, array
  // sizes, sequence bounds, help contexts): one outside [low, high] is an
  // error at the literal and stands for 0.
  int32_t LiteralIn(int64_t value, int64_t low, int64_t high);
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
  // The same with the text between the quotes of a string literal.
  void DecorateWithQuoted(int flag, GXString* literal);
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

  // For a client that builds the model step by step (the object library):
  // the builder's current elements placed directly, each replacing what
  // was there, and the elements made and not yet placed.
  struct Current {
    C_NameSpace*& nameSpace;
    C_Module*& module;
    C_Interface*& interface;
    C_Class*& coclass;
    C_InterfaceSpec*& interfaceSpec;
    C_MethodSpec*& methodSpec;
    C_ParameterSpecs*& paramSpecList;
    C_ParameterSpec*& paramSpec;
    C_Method*& method;
    C_ParameterList*& paramList;
    C_Parameter*& parameter;
    std::unique_ptr<GXString>& name;
    C_Decorations*& decorations;
    int& access;
    GXString*& guid;
    C_Symbol*& symbol;
    GXStringList*& stringList;
  };
  Current Builder() {
    return {m_currentNameSpace, m_module,    m_interface, m_coclass,    m_interfaceSpec, m_methodSpec,
            m_paramSpecList,    m_paramSpec, m_method,    m_paramList,  m_parameter,     m_name,
            m_decorations,      m_access,    m_guid,      m_symbol,     m_stringList};
  }
  bool IsHeld(const void* element) { return FindHeld(element) != m_held.end(); }
  // Takes `element` out of the parser's keeping for an owner it goes to;
  // false when the parser does not hold it.
  bool TakeHeld(const void* element) { return element && Unhold(element); }

 public:
  // The names the scanner and the grammar make belong to the parser until a
  // builder takes one (Own) or the grammar drops it (DropName); whatever is
  // left when the parse ends, however it ends (an exception thrown through
  // the grammar too), is freed then.
  GXString* NewName(std::string text);
  std::unique_ptr<GXString> Own(GXString* name);
  void DropName(GXString* name) { Own(name).reset(); }

 private:
  // Deletes every name still owned.
  void DropNames();
  // Elements made and not yet placed, with how to delete each.
  template <class T>
  T* Hold(std::unique_ptr<T> element);
  // Takes `element` out of the parser's keeping for the owner it goes to;
  // answers it (null stays null).
  template <class T>
  T* Place(T* element);
  template <class T>
  std::unique_ptr<T> Release(T* element) { return std::unique_ptr<T>(Place(element)); }
  // Deletes every element still held, the latest made first.
  void DropHeld();
  struct Held {
    void* element;
    void (*destroy)(void*);
  };
  // The entry of `element`, or the end when it is not held.
  std::vector<Held>::iterator FindHeld(const void* element);
  // Takes `element` out of the held list; false when it was not there.
  bool Unhold(const void* element);
  // After the grammar: the held elements go; a file not accepted drops its
  // unit and the saved one is current again.
  void EndParse(bool accepted);
  // Every reference to an element being built back to null, the pending
  // decorations, access and package name forgotten (not the document).
  void ClearBuilderFields();
  // The pending decorations for an element that owns what it takes: the
  // first taker gets them, a later one its own copy.
  std::unique_ptr<C_Decorations> TakeDecorations();
  // Marks the pending decorations (made when none are pending) with the
  // import file being read; nothing outside an imported file. True when it
  // made the decorations.
  bool MarkImported();
  // The package of the types defined in the current scope.
  void ApplyPackageDefault(C_Decorations& decorations);
  // Adds the type to the current scope's list and the unit's table.
  template <class T>
  void Register(C_List<T>& list, T* type);
  // Interfaces and coclasses also answer their package-qualified name
  // when it has a dot (the entry of the same name before is replaced).
  void RegisterQualified(C_TypeSpec* type);
  bool IsPlainScalarOrNamed(C_TypeSpec* type);

  C_NameSpace* m_currentNameSpace = nullptr;
  C_NameSpace* m_previousNameSpace = nullptr;
  std::unique_ptr<C_TranslationUnit> m_unit;
  C_Module* m_module = nullptr;
  C_Interface* m_interface = nullptr;
  C_Class* m_coclass = nullptr;
  C_InterfaceSpec* m_interfaceSpec = nullptr;
  C_MethodSpec* m_methodSpec = nullptr;
  C_ParameterSpecs* m_paramSpecList = nullptr;
  C_ParameterSpec* m_paramSpec = nullptr;
  C_Struct* m_struct = nullptr;
  C_Union* m_union = nullptr;
  C_Enum* m_enum = nullptr;
  C_Symbol* m_enumMember = nullptr;
  int32_t m_enumValue = 0;
  C_Exception* m_exception = nullptr;
  TypeDeclList* m_exceptionList = nullptr;
  C_Method* m_method = nullptr;
  C_Attribute* m_attribute = nullptr;
  C_ParameterList* m_paramList = nullptr;
  C_Parameter* m_parameter = nullptr;
  std::unique_ptr<GXString> m_name;  // the package-name accumulator
  C_Decorations* m_decorations = nullptr;
  int m_access = 0;
  GXString* m_guid = nullptr;
  C_Symbol* m_symbol = nullptr;
  GXStringList* m_stringList = nullptr;
  std::unique_ptr<GXString> m_pendingDocument;
  std::unique_ptr<C_TranslationUnit> m_savedUnit;

  // The held elements in the order they were made. What is placed is
  // nearly always among the last few made (elements wait for their owner
  // only while the declarations inside them are read), so the search runs
  // from the end; the list stays as short as declarations nest.
  std::vector<Held> m_held;
  // The names not yet taken, in the order they were made; taken ones are
  // nearly always among the last few (the grammar's stack holds the rest).
  std::vector<GXString*> m_names;
  // The modules this parse opened, by name: one opened again adds to them.
  std::unordered_multimap<std::string, C_Module*> m_openedModules;
};

// Runs the grammar over the parser's input: 0 when it was accepted.
int RunGrammar(OMLParser* parser);

}  // namespace tidl
