// GXParser's builder: the positioning operations (SetTheCurrent...) and one
// operation per builder step of the parser, each calling the parser's step
// of the same name. Where the grammar follows a Pop with an Append that no
// operation offers, the Pop does that Append too. What a step hands to its
// new owner must be an element the parser still holds: a placed one is
// refused, so no element gets two owners.
#include <memory>
#include <string>

#include "com/model.h"
#include "com/parser.h"
#include "model/scalar_type_decl.h"
#include "parse/oml_parser.h"

namespace tidlobj {
namespace {

// A name for a builder step: a string the parser keeps until the step
// takes it; none for null or "".
tidl::GXString* StepName(tidl::OMLParser& parser, const char* text) {
  return text && *text ? parser.NewName(text) : nullptr;
}

}  // namespace

tidl::OMLParser& GXParser::Parser() { return *m_state->session.parser; }

// Whether `element` is null or one the parser still holds; a step refuses
// any other, which has an owner already.
template <class T>
bool GXParser::HeldOrNull(T* element) {
  return !element || Parser().IsHeld(element);
}

#define GX_TIDLOBJ_PLACE(Operation, Face, Iid, Model, field)         \
  HRESULT GXParser::Operation(Face* item) {                        \
    return Run([&]() -> HRESULT {                                   \
      Parser().Builder().field = ModelOf<tidl::Model>(item, Iid);   \
      return GX_OK;                                                 \
    });                                                             \
  }
GX_TIDLOBJ_PLACE(SetTheCurrentNameSpace, IGXNameSpace, IID_IGXNameSpace, C_NameSpace, nameSpace)
GX_TIDLOBJ_PLACE(SetTheCurrentModule, IGXMod, IID_IGXMod, C_Module, module)
GX_TIDLOBJ_PLACE(SetTheCurrentInterface, IGXIDLInterface, IID_IGXIDLInterface, C_Interface, interface)
GX_TIDLOBJ_PLACE(SetTheCurrentCoclass, IGXClass, IID_IGXClass, C_Class, coclass)
GX_TIDLOBJ_PLACE(SetTheCurrentInterfaceSpec, IGXIDLInterfaceSpec, IID_IGXIDLInterfaceSpec, C_InterfaceSpec,
                 interfaceSpec)
GX_TIDLOBJ_PLACE(SetTheCurrentMethodSpec, IGXMethodSpec, IID_IGXMethodSpec, C_MethodSpec, methodSpec)
GX_TIDLOBJ_PLACE(SetTheCurrentParameterSpecList, IGXParameterSpecList, IID_IGXParameterSpecList, C_ParameterSpecs,
                 paramSpecList)
GX_TIDLOBJ_PLACE(SetTheCurrentParameterSpec, IGXParameterSpec, IID_IGXParameterSpec, C_ParameterSpec, paramSpec)
GX_TIDLOBJ_PLACE(SetTheCurrentMethod, IGXMethod, IID_IGXMethod, C_Method, method)
GX_TIDLOBJ_PLACE(SetTheCurrentParameterList, IGXParameterList, IID_IGXParameterList, C_ParameterList, paramList)
GX_TIDLOBJ_PLACE(SetTheCurrentParameter, IGXParameter, IID_IGXParameter, C_Parameter, parameter)
GX_TIDLOBJ_PLACE(SetTheCurrentDecorations, IGXDecorations, IID_IGXDecorations, C_Decorations, decorations)
GX_TIDLOBJ_PLACE(SetTheCurrentSymbol, IGXSymbol, IID_IGXSymbol, C_Symbol, symbol)
GX_TIDLOBJ_PLACE(SetTheCurrentStringList, IGXStringList, IID_IGXStringList, GXStringList, stringList)
#undef GX_TIDLOBJ_PLACE

// The current unit is the parser's own: a free unit (a copy) takes its
// place, and the one it replaces stays alive in the state; the current
// unit itself changes nothing; any other is refused.
HRESULT GXParser::SetTheCurrentUnit(IGXTranslationUnit* item) {
  return Run([&]() -> HRESULT {
    auto* unit = ModelOf<tidl::C_TranslationUnit>(item, IID_IGXTranslationUnit);
    if (unit && unit == Parser().GetUnit()) return GX_OK;
    if (!unit || !m_state->Take(static_cast<const tidl::C_YaccToken*>(unit))) return m_error.Refuse();
    std::unique_ptr<tidl::C_TranslationUnit> old = Parser().ExchangeUnit(std::unique_ptr<tidl::C_TranslationUnit>(unit));
    if (old) m_state->Keep(std::move(old));
    return GX_OK;
  });
}

// The parser owns the name and GUID strings: the one replaced is dropped
// (the model never names the pending name) or kept until the parse ends.
HRESULT GXParser::SetTheCurrentName(char* name) {
  return Run([&]() -> HRESULT {
    Parser().Builder().name = name ? std::make_unique<tidl::GXString>(name) : nullptr;
    return GX_OK;
  });
}
HRESULT GXParser::SetTheCurrentGUID(char* guid) {
  return Run([&]() -> HRESULT {
    Parser().Builder().guid = guid ? Parser().NewName(guid) : nullptr;
    return GX_OK;
  });
}
HRESULT GXParser::SetTheCurrentAccessSpec(unsigned long access) {
  return Run([&]() -> HRESULT {
    if (access > tidl::ACC_private_protected) return m_error.Refuse();
    Parser().Builder().access = static_cast<int>(access);
    return GX_OK;
  });
}

// --- the builder steps ------------------------------------------------------

HRESULT GXParser::PushNameSpace(IGXNameSpace* nameSpace) {
  return Run([&]() -> HRESULT {
    Parser().PushNameSpace(ModelOf<tidl::C_NameSpace>(nameSpace, IID_IGXNameSpace));
    return GX_OK;
  });
}

// One previous name space, not a stack: a second Pop answers the same.
HRESULT GXParser::PopNameSpace(IGXNameSpace** out) {
  return Hand(out, [&] { return Get_IGXNameSpace(Parser().PopNameSpace(), m_state, this); });
}

// Makes a unit when none is current; it does not become the current name
// space (ResetNameSpace does that).
HRESULT GXParser::PushUnit() {
  return Run([&]() -> HRESULT {
    Parser().PushUnit();
    return GX_OK;
  });
}

HRESULT GXParser::PushModule(char* name, IGXMod** out) {
  return Hand(out, [&] { return Get_IGXMod(Parser().PushModule(StepName(Parser(), name)), m_state, this); });
}

// The super names must be a list the parser holds (PushStringList).
HRESULT GXParser::PushInterface(char* name, IGXStringList* supers) {
  return Run([&]() -> HRESULT {
    auto* list = ModelOf<tidl::GXStringList>(supers, IID_IGXStringList);
    if (!HeldOrNull(list)) return m_error.Refuse();
    Parser().PushInterface(StepName(Parser(), name), list);
    return GX_OK;
  });
}

HRESULT GXParser::PopInterface(IGXIDLInterface** out) {
  return Hand(out, [&] { return Get_IGXIDLInterface(Parser().PopInterface(), m_state, this); });
}

HRESULT GXParser::PopInterfaceDecl(char* name, IGXTypeDecl** out) {
  return Hand(out,
              [&] { return Get_IGXTypeDecl(Parser().PopInterfaceDecl(StepName(Parser(), name)), m_state, this); });
}

HRESULT GXParser::PushCoclass(char* name, char* baseName) {
  return Run([&]() -> HRESULT {
    Parser().PushCoclass(StepName(Parser(), name), StepName(Parser(), baseName));
    return GX_OK;
  });
}

HRESULT GXParser::PopCoclass(IGXClass** out) {
  return Hand(out, [&] { return Get_IGXClass(Parser().PopCoclass(), m_state, this); });
}

HRESULT GXParser::PushInterfaceSpec(char* name) {
  return Run([&]() -> HRESULT {
    Parser().PushInterfaceSpec(StepName(Parser(), name));
    return GX_OK;
  });
}

// The entry joins the current coclass, as the grammar appends it.
HRESULT GXParser::PopInterfaceSpec(IGXIDLInterfaceSpec** out) {
  return Hand(out, [&] {
    tidl::C_InterfaceSpec* spec = Parser().PopInterfaceSpec();
    if (spec && Parser().IsHeld(spec)) Parser().AppendInterfaceSpec(spec);
    return Get_IGXIDLInterfaceSpec(spec, m_state, this);
  });
}

HRESULT GXParser::PushMethodSpec(char* name) {
  return Run([&]() -> HRESULT {
    Parser().PushMethodSpec(StepName(Parser(), name));
    return GX_OK;
  });
}

// The current parameter specs pass to the entry only when the parser holds
// them; the entry joins the current interface entry.
HRESULT GXParser::PopMethodSpec(IGXMethodSpec** out) {
  return Run([&]() -> HRESULT {
    if (!out) return m_error.Refuse();
    *out = nullptr;
    if (!HeldOrNull(Parser().Builder().paramSpecList)) return m_error.Refuse();
    tidl::C_MethodSpec* spec = Parser().PopMethodSpec();
    if (spec && Parser().IsHeld(spec)) Parser().AppendMethodSpec(spec);
    *out = Get_IGXMethodSpec(spec, m_state, this);
    return GX_OK;
  });
}

HRESULT GXParser::PushParamSpecList() {
  return Run([&]() -> HRESULT {
    Parser().PushParamSpecList();
    return GX_OK;
  });
}

// The list, linked to the current entry (which it ends with).
HRESULT GXParser::PopParamSpecList(IGXParameterSpecList** out) {
  return Hand(out, [&] {
    Parser().PopParamSpecList();
    return Get_IGXParameterSpecList(Parser().Builder().paramSpecList, nullptr, m_state, this);
  });
}

// The spec is not added to the list: the client adds it through the
// list's wrapper.
HRESULT GXParser::PopParameterSpec(char* name, IGXParameterSpec** out) {
  return Hand(out,
              [&] { return Get_IGXParameterSpec(Parser().PopParameterSpec(StepName(Parser(), name)), m_state, this); });
}

HRESULT GXParser::PushAttribute() {
  return Run([&]() -> HRESULT {
    Parser().PushAttribute();
    return GX_OK;
  });
}

// The symbol must be one the parser holds; the attribute joins the current
// interface, as the grammar appends it.
HRESULT GXParser::PopAttribute(unsigned long qualifier, IGXSymbol* symbol, IGXIDLAttribute** out) {
  return Run([&]() -> HRESULT {
    if (!out) return m_error.Refuse();
    *out = nullptr;
    auto* item = ModelOf<tidl::C_Symbol>(symbol, IID_IGXSymbol);
    if (qualifier > tidl::AQ_readwrite || !HeldOrNull(item)) return m_error.Refuse();
    tidl::C_Attribute* attribute = Parser().PopAttribute(static_cast<int>(qualifier), item);
    if (attribute && Parser().IsHeld(attribute) && Parser().Builder().interface) Parser().AppendAttribute(attribute);
    *out = Get_IGXIDLAttribute(attribute, m_state, this);
    return GX_OK;
  });
}

// The return type must be placed already (PopTypeDecl): a method only
// refers to it.
HRESULT GXParser::PushMethod(IGXTypeDecl* returnType, char* name) {
  return Run([&]() -> HRESULT {
    auto* type = ModelOf<tidl::C_TypeDecl>(returnType, IID_IGXTypeDecl);
    if (type && Parser().IsHeld(type)) return m_error.Refuse();
    Parser().PushMethod(type, StepName(Parser(), name));
    return GX_OK;
  });
}

// The parameters and raised types pass to the method only when the parser
// holds them; the method joins the current interface, as the grammar
// appends it (skip mark 0).
HRESULT GXParser::PopMethod(IGXParameterList* parameters, IGXTypeDeclList* raises, IGXMethod** out) {
  return Run([&]() -> HRESULT {
    if (!out) return m_error.Refuse();
    *out = nullptr;
    auto* list = ModelOf<tidl::C_ParameterList>(parameters, IID_IGXParameterList);
    auto* raised = ModelOf<tidl::C_List<tidl::C_TypeDecl>>(raises, IID_IGXTypeDeclList);
    if (!HeldOrNull(list) || !HeldOrNull(raised)) return m_error.Refuse();
    tidl::C_Method* method = Parser().PopMethod(list, raised);
    if (method && Parser().IsHeld(method) && Parser().Builder().interface) Parser().AppendMethod(method, 0);
    *out = Get_IGXMethod(method, m_state, this);
    return GX_OK;
  });
}

HRESULT GXParser::PushParamList() {
  return Run([&]() -> HRESULT {
    Parser().PushParamList();
    return GX_OK;
  });
}

HRESULT GXParser::PopParamList(IGXParameterList** out) {
  return Hand(out, [&] { return Get_IGXParameterList(Parser().PopParamList(), m_state, this); });
}

// The symbol must be one the parser holds; the parameter joins the current
// parameter list, as the grammar appends it.
HRESULT GXParser::PopParameter(IGXSymbol* symbol, IGXParameter** out) {
  return Run([&]() -> HRESULT {
    if (!out) return m_error.Refuse();
    *out = nullptr;
    auto* item = ModelOf<tidl::C_Symbol>(symbol, IID_IGXSymbol);
    if (!HeldOrNull(item)) return m_error.Refuse();
    tidl::C_Parameter* parameter = Parser().PopParameter(item);
    if (parameter && Parser().Builder().paramList) Parser().AppendParameter(parameter);
    *out = Get_IGXParameter(parameter, m_state, this);
    return GX_OK;
  });
}

// The parser's step answers nothing: the new list is handed out.
HRESULT GXParser::PopExceptionList(IGXTypeDeclList** out) {
  return Hand(out, [&] {
    Parser().PopExceptionList();
    return Get_IGXTypeDeclList(Parser().CurrentExceptionList(), nullptr, m_state, this);
  });
}

HRESULT GXParser::PushName(char* name) {
  return Run([&]() -> HRESULT {
    tidl::TIDL_ASSERT(name && *name);
    Parser().Builder().name = std::make_unique<tidl::GXString>(name);
    return GX_OK;
  });
}

HRESULT GXParser::PopName() {
  return Run([&]() -> HRESULT {
    Parser().Builder().name.reset();
    return GX_OK;
  });
}

// The name so far goes to the buffer; a null buffer is refused, a size of
// 0 gets nothing.
HRESULT GXParser::PopPackage(unsigned char* separator, char* name, char* buffer, unsigned long size) {
  return Run([&]() -> HRESULT {
    if (!separator || !buffer) return m_error.Refuse();
    Parser().PopPackage(static_cast<char>(*separator), StepName(Parser(), name));
    tidl::GXString* whole = Parser().Builder().name.get();
    GXStr2Lpstr(whole ? whole->c_str() : "", buffer, size);
    return GX_OK;
  });
}

HRESULT GXParser::PopPackage2(char* name, char* buffer, unsigned long size) {
  return Run([&]() -> HRESULT {
    if (!buffer) return m_error.Refuse();
    Parser().PopPackage(StepName(Parser(), name));
    tidl::GXString* whole = Parser().Builder().name.get();
    GXStr2Lpstr(whole ? whole->c_str() : "", buffer, size);
    return GX_OK;
  });
}

HRESULT GXParser::PushDecorations(IGXDecorations** out) {
  return Hand(out, [&] { return Get_IGXDecorations(Parser().PushDecorations(), m_state, this); });
}

HRESULT GXParser::PopDecorations(IGXDecorations** out) {
  return Hand(out, [&]() -> IGXDecorations* {
    tidl::C_Decorations* decorations = Parser().PopDecorations();
    return decorations ? Get_IGXDecorations(decorations, m_state, this) : nullptr;
  });
}

HRESULT GXParser::PushAccessSpec(unsigned long access) { return SetTheCurrentAccessSpec(access); }

HRESULT GXParser::PopAccessSpec() {
  return Run([&]() -> HRESULT {
    Parser().PopAccessSpec();
    return GX_OK;
  });
}

HRESULT GXParser::PopGUID(char* text, char* buffer, unsigned long size) {
  return Run([&]() -> HRESULT {
    if (!buffer) return m_error.Refuse();
    tidl::GXString* guid = Parser().PopGUID(StepName(Parser(), text));
    GXStr2Lpstr(guid ? guid->c_str() : "", buffer, size);
    return GX_OK;
  });
}

// The declaration must be one the parser holds: the current name space
// takes it.
HRESULT GXParser::PopTypeDecl(IGXTypeDecl* base, unsigned long indirection, IGXTypeDecl** out) {
  return Run([&]() -> HRESULT {
    if (!out) return m_error.Refuse();
    *out = nullptr;
    auto* decl = ModelOf<tidl::C_TypeDecl>(base, IID_IGXTypeDecl);
    if (!HeldOrNull(decl) || indirection > 0xFFFFFFFFul) return m_error.Refuse();
    *out = Get_IGXTypeDecl(Parser().PopTypeDecl(decl, static_cast<unsigned>(indirection)), m_state, this);
    return GX_OK;
  });
}

HRESULT GXParser::PopSymbol(IGXTypeDecl* type, char* name, unsigned long indirection, IGXSymbol** out) {
  return Run([&]() -> HRESULT {
    if (!out) return m_error.Refuse();
    *out = nullptr;
    auto* decl = ModelOf<tidl::C_TypeDecl>(type, IID_IGXTypeDecl);
    if (!HeldOrNull(decl) || indirection > 0xFFFFFFFFul) return m_error.Refuse();
    *out = Get_IGXSymbol(Parser().PopSymbol(decl, StepName(Parser(), name), static_cast<unsigned>(indirection)),
                         m_state, this);
    return GX_OK;
  });
}

HRESULT GXParser::PushStringList(IGXStringList** out) {
  return Hand(out, [&] {
    Parser().PushStringList();
    return Get_IGXStringList(Parser().Builder().stringList, nullptr, m_state, this);
  });
}

HRESULT GXParser::PopStringList(char* name, IGXStringList** out) {
  return Hand(out, [&] {
    return Get_IGXStringList(Parser().PopStringList(StepName(Parser(), name)), nullptr, m_state, this);
  });
}

// Rows 0 to 38 only: a later step would read past the table.
HRESULT GXParser::NewScalarTypeDecl(unsigned long scalarIndex, unsigned long indirection, IGXTypeDecl** out) {
  return Run([&]() -> HRESULT {
    if (!out) return m_error.Refuse();
    *out = nullptr;
    if (scalarIndex >= static_cast<unsigned long>(tidl::TD_scalarRows) || indirection > 0xFFFFFFFFul)
      return m_error.Refuse();
    tidl::C_ScalarTypeDecl* decl = Parser().NewScalarTypeDecl(static_cast<int>(scalarIndex));
    decl->SetIndirection(static_cast<uint32_t>(indirection));
    *out = Get_IGXTypeDecl(decl, m_state, this);
    return GX_OK;
  });
}

// The parser's step takes the name and the const mark; the indirection is
// set afterwards.
HRESULT GXParser::NewTypeDecl(char* name, unsigned long indirection, IGXTypeDecl** out) {
  return Run([&]() -> HRESULT {
    if (!out) return m_error.Refuse();
    *out = nullptr;
    if (indirection > 0xFFFFFFFFul) return m_error.Refuse();
    tidl::C_TypeDecl* decl = Parser().NewTypeDecl(StepName(Parser(), name), false);
    decl->SetIndirection(static_cast<uint32_t>(indirection));
    *out = Get_IGXTypeDecl(decl, m_state, this);
    return GX_OK;
  });
}

}  // namespace tidlobj
