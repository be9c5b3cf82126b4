// The parser's builders: what each grammar action makes, where it goes and
// who owns it afterwards. An element is held by the parser from the moment
// it is made until the element or scope that keeps it takes it (Place); the
// syntax phase deletes whatever is still held when the grammar ends.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <memory>
#include <string>

#include "base/names.h"
#include "parse/oml_parser.h"

namespace tidl {
namespace {

// Null gives null, so an element without a name stays without one when its name is copied.
std::unique_ptr<GXString> CopyOf(const GXString* text) {
  return text ? std::make_unique<GXString>(*text) : nullptr;
}

// The text of a quote: between its first character and its last double
// quote, with a line end. A quote may also hold a name (cpp_quote(name)):
// its text is the name.
std::unique_ptr<GXString> QuoteText(std::unique_ptr<GXString> owned) {
  // The quote is required. A null pointer stops here rather than giving an empty text.
  TIDL_ASSERT(owned != nullptr);
  std::string text = owned->str();
  TIDL_ASSERT(!text.empty());
  // With no double quote anywhere the text is a name, and nothing is cut from it: foo becomes foo
  // plus a line end.
  if (text[0] != '"' && text.find('"') == std::string::npos) return std::make_unique<GXString>(text + '\n');
  // The first character goes before the search for the closing quote, so the opening quote cannot
  // be taken for it. For "abc" the rest is abc", the last quote is at 3, and resize leaves abc.
  text.erase(0, 1);
  // A string the scanner reported unterminated keeps all it has.
  size_t close = text.rfind('"');
  // Searching from the end keeps the quotes inside the text: "a"b" gives a"b.
  if (close != std::string::npos) text.resize(close);
  text += '\n';
  return std::make_unique<GXString>(text);
}

// The character a literal as written ('x', L'x', '\n', '\101', '\x41')
// stands for.
char CharacterOf(const std::string& literal) {
  // Starting from the first single quote skips a prefix: in L'x' the quote is at 1 and the body
  // starts at x. A text with no quote, or with nothing after it, gives its own first character, or
  // NUL when it is empty.
  size_t at = literal.find('\'');
  if (at == std::string::npos || at + 1 >= literal.size()) return literal.empty() ? '\0' : literal[0];
  std::string_view body(literal);
  body.remove_prefix(at + 1);
  // The body still ends in the closing quote, which the digit loops below rely on to stop. A
  // backslash with nothing after it stands for itself.
  if (body[0] != '\\' || body.size() < 2) return body[0];
  char e = body[1];
  switch (e) {
    case 'n': return '\n';
    case 't': return '\t';
    case 'r': return '\r';
    case 'a': return '\a';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'v': return '\v';
    case 'x': {
      int value = 0;
      // For '\x41' the digits give 4, then 4 * 16 + 1 = 65, which is A. The mask is applied at
      // each digit, so a long run of digits keeps only its low eight bits and cannot overflow the
      // int: \x141 also gives 65.
      for (size_t i = 2; i < body.size() && std::isxdigit(static_cast<unsigned char>(body[i])); ++i)
        value = (value * 16 + (std::isdigit(static_cast<unsigned char>(body[i])) ? body[i] - '0' : std::tolower(body[i]) - 'a' + 10)) & 0xFF;
      return static_cast<char>(value);
    }
    default:
      if (e >= '0' && e <= '7') {
        int value = 0;
        // At most three octal digits are read, at positions 1 to 3. '\101' runs through 1, 8 and
        // 65. Three digits can exceed a byte, so the result is masked afterwards: \777 is 511 and
        // becomes 255.
        for (size_t i = 1; i < body.size() && i < 4 && body[i] >= '0' && body[i] <= '7'; ++i) value = value * 8 + (body[i] - '0');
        return static_cast<char>(value & 0xFF);
      }
      // An escape with no case of its own stands for the escaped character, which covers the
      // backslash and both kinds of quote.
      return e;
  }
}

// Where a valued decoration keeps its text.
C_Decorations::Text* TextOf(C_Decorations& d, int flag) {
  // The result is the slot itself, so the caller can replace the text in place. A flag without a
  // text slot gives null, and Decorate then sets only the flag. A new decoration that carries text
  // needs a case here, or its value is dropped.
  switch (flag) {
    case DEC_java_type: return &d.javaType;
    case DEC_cpp_class: return &d.coClassImpl;
    case DEC_package: return &d.package;
    case DEC_call_as: return &d.callAs;
    case DEC_iid_is: return &d.iidIs;
    case DEC_size_is: return &d.sizeIs;
    case DEC_length_is: return &d.lengthIs;
    case DEC_endpoint: return &d.endpoint;
    case DEC_helpstring: return &d.helpString;
    case DEC_version: return &d.version;
    case DEC_uuid: return &d.uuid;
    case DEC_smart_proxy_data: return &d.smartProxyData;
    case DEC_default_value: return &d.defaultValue;
    case DEC_wrapper_uuid: return &d.wrapperUuid;
    case DEC_cpp_wrapper_class: return &d.wrapperClassImpl;
    case DEC_throws_exceptions: return &d.throwsExceptions;
    case DEC_gen_dir: return &d.generationDir;
    case DEC_project_file: return &d.projectFile;
    case DEC_extension_name: return &d.nameAttr;
    case DEC_import_file: return &d.importFile;
    case DEC_pooled_object_name: return &d.pooledObjectName;
    case DEC_object_pool_name: return &d.objectPoolName;
    case DEC_object_pool_config: return &d.objectPoolConfig;
    case DEC_uses_pooled_object: return &d.usesPooledObject;
    case DEC_pooled_inparam: return &d.pooledInparam;
    default: return nullptr;
  }
}

int32_t* NumberOf(C_Decorations& d, int flag) {
  // Works as TextOf does, for decorations whose value is a number. A flag not listed gives null,
  // and DecorateWithNumber then records only that the flag is set.
  switch (flag) {
    case DEC_pointer_default: return &d.pointerDefault;
    case DEC_pointer_type: return &d.pointerType;
    case DEC_helpcontext: return &d.helpContext;
    case DEC_extension_language: return &d.language;
    case DEC_synch_level: return &d.synchLevel;
    default: return nullptr;
  }
}

}  // namespace

// The name goes on the list before the unique_ptr lets go of it, so a push_back that throws does
// not leak it. From then on m_names is the owner, until Own takes the name or DropNames deletes
// it.
GXString* OMLParser::NewName(std::string text) {
  auto name = std::make_unique<GXString>(std::move(text));
  m_names.push_back(name.get());
  return name.release();
}

// Makes the caller the only owner of a name. It must be called once for each pointer: a second
// call would make a second owner of the same string. The search runs from the newest name
// backwards.
std::unique_ptr<GXString> OMLParser::Own(GXString* name) {
  if (!name) return nullptr;
  for (auto it = m_names.rbegin(); it != m_names.rend(); ++it) {
    if (*it != name) continue;
    // A reverse iterator's base() is one past the element it refers to, so the iterator is stepped
    // on first to make base() point at the element to erase.
    m_names.erase(std::next(it).base());
    break;
  }
  // A name that is not on the list is taken over as well. Decorate depends on this when it is
  // given a string released straight from m_name or from a local owner.
  return std::unique_ptr<GXString>(name);
}

// Deletes the names no builder has taken. Pointers from NewName that were not passed to Own,
// m_guid among them, are no longer valid afterwards.
void OMLParser::DropNames() {
  for (GXString* name : m_names) delete name;
  m_names.clear();
}

template <class T>
T* OMLParser::Hold(std::unique_ptr<T> element) {
  // The held entry stores the element as an untyped pointer with a deleter that knows its type, so
  // elements of unrelated classes share one list. Ownership passes only after push_back succeeds,
  // so a throw there still frees the element.
  T* raw = element.get();
  if (!raw) return nullptr;
  m_held.push_back(Held{raw, [](void* p) { delete static_cast<T*>(p); }});
  element.release();
  return raw;
}

template <class T>
T* OMLParser::Place(T* element) {
  // Drops the parser's claim and hands back the same pointer, which the caller must give to an
  // owner at once, since nothing else will delete it. Null passes through, and so does an element
  // that was not held.
  if (element) Unhold(element);
  return element;
}

// Gives each taker decorations of its own. m_decorations is not cleared here, so it remains the
// current set after the first call; a builder that wants later elements to start without it must
// reset the pointer itself.
std::unique_ptr<C_Decorations> OMLParser::TakeDecorations() {
  if (!m_decorations) return nullptr;
  // The first taker gets the object itself, because the parser still holds it. Later takers find
  // it no longer held and get a deep clone, so no two elements own the same object.
  if (Unhold(m_decorations)) return std::unique_ptr<C_Decorations>(m_decorations);
  DeepContext none;
  return m_decorations->DeepClone(none);
}

template <class T>
void OMLParser::Register(C_List<T>& list, T* type) {
  // The scope's list becomes the owner, and the symbol table is given the same pointer. Place must
  // come first, or the held list would delete an element the scope also owns.
  list.Append(Place(type));
  GetSymbolTable()->Add(type);
}

void OMLParser::RegisterQualified(C_TypeSpec* type) {
  GXString* qualified = type->GetQualifiedName();
  // Only a name with a dot in it is entered a second time, under its full text. For one without a
  // dot the entry made by Register is enough.
  if (qualified && qualified->indexOf('.') >= 0) GetSymbolTable()->AddUnder(qualified->str(), type);
}

bool OMLParser::MarkImported() {
  if (!IsInsideImportFile()) return false;
  // Noted before PushDecorations changes the pointer. The result tells the caller that the
  // decorations exist only because of the import, so that it can drop them after taking them. It
  // is true even when no file name is known.
  bool made = m_decorations == nullptr;
  if (made) PushDecorations();
  const GXString* file = GetImportFileName();
  if (!file) return made;
  m_decorations->SetFlag(DEC_import_file, 1);
  m_decorations->importFile = std::make_unique<GXString>(*file);
  return made;
}

void OMLParser::ApplyPackageDefault(C_Decorations& decorations) {
  decorations.SetFlag(DEC_package, 1);
  decorations.package = std::make_unique<GXString>(TAVO_TypesPackage);
}

// Units, scopes and documents.

void OMLParser::PushUnit() {
  // There is one unit for the whole parse; a repeated call leaves the existing one as it is.
  if (m_unit) return;
  m_unit = std::make_unique<C_TranslationUnit>();
  if (IsInsideImportFile() && GetImportFileName())
    m_unit->m_imports.Append(std::make_unique<GXString>(*GetImportFileName()));
}

void OMLParser::PushNameSpaceUnit() { PushNameSpace(m_unit.get()); }
void OMLParser::PushNameSpaceModule() { PushNameSpace(m_module); }

namespace {

// The result is borrowed from the decorations. Null means that no import file is marked.
const GXString* ImportFileOf(C_Decorations* decorations) {
  return decorations && decorations->IsSet(DEC_import_file) ? decorations->importFile.get() : nullptr;
}

// Two nulls count as the same, so two modules that both carry no import mark match, while a null
// never matches a file name.
bool SameText(const GXString* a, const GXString* b) { return a == b || (a && b && a->equals(*b, 1)); }

}  // namespace

C_Module* OMLParser::PushModule(GXString* name) {
  std::unique_ptr<GXString> owned = Own(name);
  TIDL_ASSERT(owned != nullptr);
  // Decorations made only to carry the import mark are the module's alone:
  // nothing after it takes them.
  bool made = MarkImported();
  // This has to come before m_decorations is reset, because TakeDecorations reads that pointer.
  // The import mark is in the set by now, and the comparison below uses it.
  std::unique_ptr<C_Decorations> decorations = TakeDecorations();
  if (made) m_decorations = nullptr;
  // A module opened again in the same file adds to the first one.
  auto [first, last] = m_openedModules.equal_range(owned->str());
  // One name can have several entries, since modules of the same name from different files are
  // kept apart. If A was opened in the main file and again in an imported one, a further A in the
  // main file joins only the first.
  for (auto it = first; it != last; ++it) {
    C_Module* open = it->second;
    if (!SameText(ImportFileOf(open->GetDecorations()), ImportFileOf(decorations.get()))) continue;
    if (!open->GetDecorations()) {
      open->SetDecorations(std::move(decorations));
    } else {
      open->GetDecorations()->Merge(decorations.get());
    }
    // The reopened module becomes the current one, so what follows is added to it. No second
    // module is made, and the name just read is freed on return.
    m_module = open;
    return m_module;
  }
  auto module = std::make_unique<C_Module>();
  module->SetDecorations(std::move(decorations));
  module->SetName(std::move(owned));
  module->m_outerScope = m_unit.get();
  // The plain pointer is taken before the unique_ptr is moved into the unit's list. The move does
  // not relocate the module, so m_module and the m_openedModules entry stay valid as long as the
  // unit keeps it.
  m_module = module.get();
  m_openedModules.emplace(m_module->GetName()->str(), m_module);
  m_unit->m_modules.Append(std::move(module));
  return m_module;
}

// Successive quotes add up until an element takes them: "a" and then "b" leave the lines a and b
// pending, each with its own line end.
void OMLParser::SetDocument(GXString* quote) {
  std::unique_ptr<GXString> text = QuoteText(Own(quote));
  if (!m_pendingDocument) {
    m_pendingDocument = std::move(text);
  } else {
    m_pendingDocument->concat(*text);
  }
}

void OMLParser::ResetDocument() { m_pendingDocument.reset(); }

void OMLParser::TakeDocument(DocumentTaker taker) {
  C_YaccToken* element = nullptr;
  switch (taker) {
    case DocumentTaker::Unit: element = m_unit.get(); break;
    case DocumentTaker::Module: element = m_module; break;
    case DocumentTaker::Interface: element = m_interface; break;
    case DocumentTaker::Coclass: element = m_coclass; break;
    case DocumentTaker::InterfaceSpec: element = m_interfaceSpec; break;
    case DocumentTaker::MethodSpec: element = m_methodSpec; break;
    case DocumentTaker::Method: element = m_method; break;
  }
  // If there is no current element of the requested kind, the text stays pending for a later call.
  if (!element || !m_pendingDocument) return;
  // A module opened again keeps the document of each opening.
  if (taker == DocumentTaker::Module && element->GetDocument()) {
    element->GetDocument()->concat(*m_pendingDocument);
    m_pendingDocument.reset();
    return;
  }
  // The move leaves m_pendingDocument null, so the next quote starts a new document.
  element->SetDocument(std::move(m_pendingDocument));
}

void OMLParser::SetUnitDecorations() { m_unit->SetDecorations(TakeDecorations()); }

// Replaces the current set without deleting the earlier one. An earlier set that nobody took stays
// on the held list until the syntax phase ends.
C_Decorations* OMLParser::PushDecorations() {
  m_decorations = Hold(std::make_unique<C_Decorations>());
  return m_decorations;
}

// Only the current pointer is cleared; ownership does not change. Decorations not yet taken are
// still held, and the returned pointer does not own them.
C_Decorations* OMLParser::PopDecorations() { return std::exchange(m_decorations, nullptr); }

void OMLParser::PushAccessSpec(int access) { m_access = access; }
void OMLParser::PopAccessSpec() { m_access = 0; }

// Interfaces and coclasses.

C_TypeDecl* OMLParser::PopInterfaceDecl(GXString* name) {
  std::unique_ptr<GXString> owned = Own(name);
  TIDL_ASSERT(owned != nullptr && m_currentNameSpace != nullptr);
  auto decl = std::make_unique<C_TypeDecl>();
  decl->SetName(std::move(owned));
  decl->SetTypeTag(TT_Interface);
  decl->SetNameSpace(m_currentNameSpace);
  // The scope owns the declaration once it is appended, and the caller gets a borrowed pointer.
  // PopStructDecl uses that pointer to change the tag afterwards.
  C_TypeDecl* raw = decl.get();
  m_currentNameSpace->m_typeDecls.Append(std::move(decl));
  return raw;
}

void OMLParser::PushInterface(GXString* name, GXStringList* bases) {
  std::unique_ptr<GXString> owned = Own(name);
  // A null list means no bases were written. The list is the one PopStringList filled, and the
  // interface becomes its owner.
  std::unique_ptr<GXStringList> supers(Place(bases));
  TIDL_ASSERT(owned != nullptr);
  m_interface = Hold(std::make_unique<C_Interface>());
  bool made = MarkImported();
  m_interface->SetName(std::move(owned));
  m_interface->m_superNames = std::move(supers);
  m_interface->SetDecorations(TakeDecorations());
  // Decorations made only for the import mark are dropped after they are taken; otherwise the
  // interface's first decorated element would receive a clone of them.
  if (made) m_decorations = nullptr;
}

C_Interface* OMLParser::PopInterface() {
  TIDL_ASSERT(m_currentNameSpace != nullptr && m_interface != nullptr);
  m_interface->m_access = static_cast<Access>(m_access);
  m_interface->SetNameSpace(m_currentNameSpace);
  // The interface passes from the held list to the scope here. m_interface keeps pointing at it,
  // so TakeDocument and the error messages can still reach it.
  Register(m_currentNameSpace->m_interfaces, m_interface);
  RegisterQualified(m_interface);
  return m_interface;
}

void OMLParser::PushStringList() { m_stringList = Hold(std::make_unique<GXStringList>(1)); }

GXStringList* OMLParser::PopStringList(GXString* name) {
  std::unique_ptr<GXString> owned = Own(name);
  TIDL_ASSERT(m_stringList != nullptr);
  // Each call adds one name to the list PushStringList made and returns that same list. It stays
  // held until PushInterface takes it.
  m_stringList->Append(std::move(owned));
  return m_stringList;
}

void OMLParser::AppendMethod(C_Method* method, int skipMark) {
  // Null is an expected argument: PopMethod returns it for a call_as method, which is left out of
  // the interface.
  if (!method) return;
  TIDL_ASSERT(m_interface != nullptr);
  if (skipMark) {
    method->SetFlag(MF_Skipped);
  } else {
    // Clears just the one bit and leaves the other flags alone. The cast brings the inverted mask,
    // computed as an unsigned int, back to the width of the flags.
    method->m_flags &= static_cast<uint8_t>(~(1u << MF_Skipped));
  }
  m_interface->m_methods.Append(Place(method));
}

void OMLParser::AppendAttribute(C_Attribute* attribute) {
  TIDL_ASSERT(attribute != nullptr && m_interface != nullptr);
  m_interface->m_attributes.Append(Place(attribute));
}

void OMLParser::AppendInterfaceException(C_Exception* exception) {
  TIDL_ASSERT(exception != nullptr && m_interface != nullptr);
  m_interface->m_exceptions.Append(Place(exception));
}

void OMLParser::AppendInterfaceEnum(C_Enum* type) {
  TIDL_ASSERT(type != nullptr && m_interface != nullptr);
  m_interface->m_enums.Append(type);  // the scope holds it
}

void OMLParser::AppendInterfaceVariable(C_Symbol* variable) {
  TIDL_ASSERT(variable != nullptr && m_interface != nullptr);
  m_interface->m_variables.Append(Place(variable));
}

void OMLParser::AppendInterfaceTypedef(C_TypeDef* typeDef) {
  TIDL_ASSERT(typeDef != nullptr && m_interface != nullptr);
  m_interface->m_typeDefs.Append(typeDef);  // the scope holds it
}

// A variable skipped for this reason is not placed, so it stays on the held list and is deleted
// when the grammar ends.
void OMLParser::AppendScopeVariable(C_Symbol* variable) {
  // A variable read from an imported file stays out of the model.
  if (IsInsideImportFile()) return;
  TIDL_ASSERT(variable != nullptr && m_currentNameSpace != nullptr);
  m_currentNameSpace->m_variables.Append(Place(variable));
}

void OMLParser::SetModifierAndValue(C_Symbol* symbol, int modifier, GXString* value) {
  std::unique_ptr<GXString> owned = Own(value);
  TIDL_ASSERT(symbol != nullptr);
  symbol->SetModifier(static_cast<Modifier>(modifier));
  symbol->SetValue(std::move(owned));
}

void OMLParser::SetValue(C_Symbol* symbol, GXString* value) {
  std::unique_ptr<GXString> owned = Own(value);
  TIDL_ASSERT(symbol != nullptr);
  symbol->SetValue(std::move(owned));
}

void OMLParser::PushCoclass(GXString* name, GXString* base) {
  std::unique_ptr<GXString> owned = Own(name);
  std::unique_ptr<GXString> baseName = Own(base);
  TIDL_ASSERT(owned != nullptr);
  m_coclass = Hold(std::make_unique<C_Class>());
  m_coclass->SetName(std::move(owned));
  // Null when no base was written.
  m_coclass->m_superName = std::move(baseName);
  m_coclass->SetDecorations(TakeDecorations());
  m_coclass->SetNameSpace(m_currentNameSpace);
}

C_Class* OMLParser::PopCoclass() {
  TIDL_ASSERT(m_currentNameSpace != nullptr && m_coclass != nullptr);
  Register(m_currentNameSpace->m_classes, m_coclass);
  RegisterQualified(m_coclass);
  return m_coclass;
}

void OMLParser::AppendInterfaceSpec(C_InterfaceSpec* spec) {
  TIDL_ASSERT(spec != nullptr && m_coclass != nullptr);
  // This link points back and does not own. It is set only when the finished spec is appended,
  // which is why AppendMethodSpec cannot count on it.
  spec->m_class = m_coclass;
  m_coclass->AppendInterfaceSpec(Place(spec));
}

void OMLParser::PushInterfaceSpec(GXString* name) {
  m_interfaceSpec = Hold(std::make_unique<C_InterfaceSpec>(Own(name), TakeDecorations()));
}

// Nothing changes hands here: the spec stays held until AppendInterfaceSpec gives it to the
// coclass.
C_InterfaceSpec* OMLParser::PopInterfaceSpec() { return m_interfaceSpec; }
C_InterfaceSpec* OMLParser::CurrentInterfaceSpec() { return m_interfaceSpec; }

void OMLParser::PushMethodSpec(GXString* name) {
  std::unique_ptr<GXString> owned = Own(name);
  TIDL_ASSERT(owned != nullptr);
  m_methodSpec = Hold(std::make_unique<C_MethodSpec>(std::move(owned), TakeDecorations()));
  m_methodSpec->m_interfaceSpec = m_interfaceSpec;
}

C_MethodSpec* OMLParser::PopMethodSpec() {
  TIDL_ASSERT(m_methodSpec != nullptr);
  // A method spec written without a parameter list has a null list here, and Place passes that
  // through.
  m_methodSpec->m_parameterSpecs = Place(m_paramSpecList);
  m_decorations = nullptr;
  // Without this reset, a following method spec that has no list of its own would be given this
  // one again, and two specs would share it.
  m_paramSpecList = nullptr;
  return m_methodSpec;
}

void OMLParser::AppendMethodSpec(C_MethodSpec* spec) {
  TIDL_ASSERT(spec != nullptr && m_interfaceSpec != nullptr);
  spec->m_interfaceSpec = m_interfaceSpec;
  // The interface spec is normally still open and has no class yet, so the current coclass is used
  // in its place.
  spec->m_class = m_interfaceSpec->m_class ? m_interfaceSpec->m_class : m_coclass;
  m_interfaceSpec->AppendMethodSpec(Place(spec));
}

void OMLParser::PushParamSpecList() { m_paramSpecList = Hold(std::make_unique<C_ParameterSpecs>()); }

void OMLParser::PopParamSpecList() {
  if (m_paramSpecList) m_paramSpecList->m_methodSpec = m_methodSpec;
}

C_ParameterSpec* OMLParser::PopParameterSpec(GXString* name) {
  std::unique_ptr<GXString> owned = Own(name);
  TIDL_ASSERT(owned != nullptr);
  m_paramSpec = Hold(std::make_unique<C_ParameterSpec>(std::move(owned), TakeDecorations()));
  m_paramSpec->m_parameterSpecList = m_paramSpecList;
  m_paramSpec->m_methodSpec = m_methodSpec;
  return m_paramSpec;
}

void OMLParser::AppendParameterSpec(C_ParameterSpec* spec) {
  TIDL_ASSERT(spec != nullptr && m_paramSpecList != nullptr);
  m_paramSpecList->Append(Place(spec));
}

// Types.

bool OMLParser::IsPlainScalarOrNamed(C_TypeSpec* type) {
  TypeTag tag = type->GetTypeTag();
  // PopTypedef casts a type that passes this test, and that it owns, to C_TypeDecl. A tag may be
  // added here only if the types carrying it are of that class.
  return tag == TT_Scalar || tag == TT_Unresolved;
}

C_TypeDef* OMLParser::PopTypedef(C_TypeSpec* type, unsigned indirection, GXString* name) {
  std::unique_ptr<GXString> owned = Own(name);
  TIDL_ASSERT(type != nullptr && owned != nullptr);
  TIDL_ASSERT(m_currentNameSpace != nullptr);
  if (!type->GetName()) {
    // An unnamed type takes its name from the typedef: one called S gives tag_S. A struct then
    // names the unions inside it, which has to wait until it has a name itself.
    type->SetName(std::make_unique<GXString>("tag_" + owned->str()));
    if (auto* named = dynamic_cast<C_Struct*>(type)) named->NameInnerUnions();
  }

  // A use made for this typedef alone (a scalar, a named type, an anonymous
  // union no scope holds) belongs to the typedef; the others to their scope.
  bool typedefOwnsType = FindHeld(type) != m_held.end();
  Place(type);
  C_TypeSpec* declaration = nullptr;
  bool ownsDeclaration = false;
  TypeTag tag = type->GetTypeTag();
  if (tag == TT_Sequence) {
    // A sequence is named as it is: its typedef takes no pointer.
    if (indirection != 0) yyerror2(MSG_ERROR, "A typedef of a sequence takes no pointer", 0);
    declaration = type;
  } else if (IsPlainScalarOrNamed(type)) {
    // The use made for this typedef takes the indirection written with it.
    declaration = type;
    ownsDeclaration = typedefOwnsType;
    if (typedefOwnsType) static_cast<C_TypeDecl*>(type)->SetIndirection(indirection);
  } else {
    // Other types get a separate declaration, so the pointer written in the typedef does not
    // change the type itself. For a typedef of struct S with one star, the copy is named S with
    // indirection 1 while the struct stays as it was.
    auto copy = std::make_unique<C_TypeDecl>();
    copy->SetName(CopyOf(type->GetName()));
    copy->SetTypeTag(tag);
    copy->SetNameSpace(type->GetNameSpace());
    copy->SetIndirection(indirection);
    copy->SetConst(type->IsConst());
    declaration = copy.release();
    ownsDeclaration = true;
  }
  // The flags tell the typedef which of the two pointers it owns. When the declaration is the type
  // itself, the second flag is false, so the same object is not owned twice. An anonymous union
  // that was still held has its copy and the union owned separately.
  auto typeDef = std::make_unique<C_TypeDef>(std::move(owned), declaration, ownsDeclaration, type,
                                             typedefOwnsType && declaration != type);
  if (m_decorations) {
    std::unique_ptr<C_Decorations> decorations = TakeDecorations();
    // The pointer is read before the move. The declaration becomes the owner, and the typedef is
    // given the same object rather than a clone.
    C_Decorations* shared = decorations.get();
    declaration->SetDecorations(std::move(decorations));
    typeDef->SetDecorations(shared, 0);
  }
  typeDef->SetNameSpace(m_currentNameSpace);
  type->SetTypeDef(typeDef.get());
  C_TypeDef* raw = typeDef.release();
  Register(m_currentNameSpace->m_typeDefs, raw);
  return raw;
}

C_ScalarTypeDecl* OMLParser::NewScalarTypeDecl(int scalarIndex) {
  return Hold(std::make_unique<C_ScalarTypeDecl>(static_cast<ScalarIndex>(scalarIndex)));
}

C_TypeDecl* OMLParser::NewTypeDecl(GXString* name, bool isConst) {
  auto decl = std::make_unique<C_TypeDecl>();
  decl->SetName(Own(name));
  decl->SetConst(isConst);
  return Hold(std::move(decl));
}

C_TypeDecl* OMLParser::NewPackageTypeDecl() {
  TIDL_ASSERT(m_name != nullptr);
  auto decl = std::make_unique<C_TypeDecl>();
  // Moving the name out leaves m_name null, so the next PopPackage starts a new name.
  decl->SetName(std::move(m_name));
  return Hold(std::move(decl));
}

// These overloads convert each class to the common base while its exact type is known to the
// compiler. Null stays null.
C_TypeSpec* OMLParser::TypeOf(C_TypeDecl* decl) { return decl; }
C_TypeSpec* OMLParser::TypeOf(C_Struct* type) { return type; }
C_TypeSpec* OMLParser::TypeOf(C_Union* type) { return type; }
C_TypeSpec* OMLParser::TypeOf(C_Enum* type) { return type; }
C_TypeSpec* OMLParser::TypeOf(C_Sequence* type) { return type; }

C_TypeDecl* OMLParser::PopStructDecl(GXString* name) {
  C_TypeDecl* decl = PopInterfaceDecl(name);
  decl->SetTypeTag(TT_Struct);
  return decl;
}

void OMLParser::PushStruct(GXString* name) {
  m_struct = Hold(std::make_unique<C_Struct>(Own(name)));
  m_struct->SetNameSpace(m_currentNameSpace);
}

C_Struct* OMLParser::PopStruct() {
  TIDL_ASSERT(m_currentNameSpace != nullptr && m_struct != nullptr);
  std::unique_ptr<C_Decorations> decorations = TakeDecorations();
  // Each struct ends up with decorations, even when none were written, so the package default has
  // an object to go into.
  if (!decorations) decorations = std::make_unique<C_Decorations>();
  GXString* package = m_currentNameSpace->GetPackage();
  if (package && package->equals(TAVO_Package, 1)) ApplyPackageDefault(*decorations);
  m_struct->SetDecorations(std::move(decorations));
  m_currentNameSpace->m_structs.Append(Place(m_struct));
  // An unnamed struct also goes to the scope's list, but there is nothing to enter it under in the
  // symbol table.
  if (m_struct->GetName()) GetSymbolTable()->Add(m_struct);
  return m_struct;
}

void OMLParser::SetStructDocument(GXString* quote) {
  // The quote is taken even if there is no current struct, so it is freed either way. This text
  // goes straight to the struct and does not pass through m_pendingDocument.
  std::unique_ptr<GXString> text = QuoteText(Own(quote));
  if (m_struct) m_struct->SetDocument(std::move(text));
}

void OMLParser::AppendStructMember(C_Symbol* member) {
  TIDL_ASSERT(member != nullptr && m_struct != nullptr);
  m_struct->m_members.Append(Place(member));
}

void OMLParser::AddUnionToStruct(C_Union* type, GXString* name) {
  std::unique_ptr<GXString> owned = Own(name);
  TIDL_ASSERT(type != nullptr && m_struct != nullptr);
  if (!type->GetName()) Place(type);  // the unit's union list takes it
  m_struct->Add(type, std::move(owned));
}

void OMLParser::PushUnion() { m_union = Hold(std::make_unique<C_Union>()); }

C_Union* OMLParser::PopUnion(GXString* name) {
  std::unique_ptr<GXString> owned = Own(name);
  TIDL_ASSERT(m_union != nullptr && m_currentNameSpace != nullptr);
  std::unique_ptr<C_Decorations> decorations = TakeDecorations();
  if (!decorations) decorations = std::make_unique<C_Decorations>();
  GXString* package = m_currentNameSpace->GetPackage();
  if (package && package->equals(TAVO_Package, 1)) ApplyPackageDefault(*decorations);
  m_union->SetDecorations(std::move(decorations));
  m_union->SetName(std::move(owned));
  m_union->SetNameSpace(m_currentNameSpace);
  // An unnamed union is not registered and stays held. AddUnionToStruct takes it if it is a struct
  // member, and PopTypedef if it is the type of a typedef.
  if (m_union->GetName()) Register(m_currentNameSpace->m_unions, m_union);
  return m_union;
}

void OMLParser::SetUnionDocument(GXString* quote) {
  std::unique_ptr<GXString> text = QuoteText(Own(quote));
  if (m_union) m_union->SetDocument(std::move(text));
}

void OMLParser::AppendUnionMember(C_Symbol* member) {
  TIDL_ASSERT(member != nullptr && m_union != nullptr);
  m_union->m_members.Append(Place(member));
}

void OMLParser::PushEnum() { m_enum = Hold(std::make_unique<C_Enum>()); }

C_Enum* OMLParser::PopEnum(GXString* name) {
  std::unique_ptr<GXString> owned = Own(name);
  TIDL_ASSERT(m_enum != nullptr && m_currentNameSpace != nullptr);
  // The enum's own decorations carry the scope's package; decorations still
  // pending belong to what encloses it (a typedef), not to the enum.
  if (m_currentNameSpace->GetPackage()) {
    // A new set is made rather than calling TakeDecorations, so the pending one is left whole for
    // the typedef.
    auto decorations = std::make_unique<C_Decorations>();
    ApplyPackageDefault(*decorations);
    m_enum->SetDecorations(std::move(decorations));
  }
  m_enum->SetName(std::move(owned));
  m_enum->SetNameSpace(m_currentNameSpace);
  m_currentNameSpace->m_enums.Append(Place(m_enum));
  if (m_enum->GetName()) GetSymbolTable()->Add(m_enum);
  return m_enum;
}

void OMLParser::SetEnumDocument(GXString* quote) {
  std::unique_ptr<GXString> text = QuoteText(Own(quote));
  if (m_enum) m_enum->SetDocument(std::move(text));
}

void OMLParser::PushEnumMember(GXString* name) {
  // A member is a symbol of type int. Its value is set by one of the PopEnumMember overloads
  // before it is appended.
  m_enumMember = Hold(std::make_unique<C_Symbol>(std::make_unique<C_ScalarTypeDecl>(Scalar_int), Own(name)));
}

C_Symbol* OMLParser::CurrentEnumMember() { return m_enumMember; }

void OMLParser::PopEnumMember() {
  TIDL_ASSERT(m_enum != nullptr && m_enumMember != nullptr);
  // The first member without a value gets 0, whatever the previous enum left in m_enumValue. Later
  // ones get the last value plus one: A, B = 5, C gives 0, 5, 6. The test works because a member
  // is appended only after its value is set.
  if (m_enum->m_members.empty()) {
    m_enumValue = 0;
  } else if (m_enumValue == INT32_MAX) {
    // The next value would not fit the 32 bits enum values have.
    yyerror2(MSG_ERROR, "Enumeration value out of range", 0);
    // Counting goes on from 0 after the error, so the signed value never overflows.
    m_enumValue = 0;
  } else {
    ++m_enumValue;
  }
  m_enumMember->SetValue(std::make_unique<GXString>(std::to_string(m_enumValue)));
}

int32_t OMLParser::LiteralIn(int64_t value, int64_t low, int64_t high) {
  // The bounds must lie within 32 bits for the cast to keep the value. Anything outside them is
  // reported and replaced by 0, and parsing continues.
  if (value >= low && value <= high) return static_cast<int32_t>(value);
  yyerror2(MSG_ERROR, "Integer constant out of range", 0);
  return 0;
}

void OMLParser::PopEnumMember(int32_t value) {
  TIDL_ASSERT(m_enumMember != nullptr);
  // The value is remembered so that a following member without one counts on from it.
  m_enumValue = value;
  m_enumMember->SetValue(std::make_unique<GXString>(std::to_string(value)));
}

void OMLParser::PopEnumMember(GXString* text) {
  std::unique_ptr<GXString> owned = Own(text);
  TIDL_ASSERT(m_enumMember != nullptr && owned != nullptr);
  char c = CharacterOf(owned->str());
  // The cast to signed char gives the same number whether or not plain char is signed on the
  // platform: '\xff' is -1, and the next member without a value gets 0.
  m_enumValue = static_cast<signed char>(c);
  // The value as every language the member is written in reads it: a
  // character literal for a plain printable character, else its code.
  bool plain = c >= 0x20 && c < 0x7f && c != '\'' && c != '\\';
  // 'A' is kept as a quoted character while m_enumValue holds 65, so the next member gets 66. A
  // line feed is written as 10 and a single quote as 39.
  m_enumMember->SetValue(std::make_unique<GXString>(plain ? std::string{'\'', c, '\''} : std::to_string(m_enumValue)));
}

void OMLParser::AppendEnumMember(C_Symbol* member) {
  TIDL_ASSERT(member != nullptr && m_enum != nullptr);
  m_enum->m_members.Append(Place(member));
}

void OMLParser::PushException() { m_exception = Hold(std::make_unique<C_Exception>()); }

C_Exception* OMLParser::PopException(GXString* name) {
  std::unique_ptr<GXString> owned = Own(name);
  TIDL_ASSERT(m_exception != nullptr);
  m_exception->SetName(std::move(owned));  // an exception may be written without a name
  m_exception->SetNameSpace(m_currentNameSpace);
  return m_exception;
}

void OMLParser::SetExceptionDocument(GXString* quote) {
  std::unique_ptr<GXString> text = QuoteText(Own(quote));
  if (m_exception) m_exception->SetDocument(std::move(text));
}

void OMLParser::AppendExceptionMember(C_Symbol* member) {
  TIDL_ASSERT(member != nullptr && m_exception != nullptr);
  m_exception->m_members.Append(Place(member));
}

C_Sequence* OMLParser::PopSequence(C_TypeDecl* element, int bound) {
  TIDL_ASSERT(element != nullptr && m_currentNameSpace != nullptr);
  auto sequence = std::make_unique<C_Sequence>(element, bound);
  sequence->SetNameSpace(m_currentNameSpace);
  C_Sequence* raw = sequence.release();
  // The sequence goes straight to the scope and is never on the held list. PopTypedef therefore
  // treats it as the scope's and does not take it over.
  m_currentNameSpace->m_sequences.Append(raw);
  GetSymbolTable()->Add(raw);
  return raw;
}

void OMLParser::MemberTakesDecorations(C_Symbol* member) {
  TIDL_ASSERT(member != nullptr);
  // The decorations go on the member's type declaration, not on the symbol. With none pending,
  // those the declaration already has are kept.
  if (m_decorations) member->GetTypeDecl()->SetDecorations(TakeDecorations());
}

// Methods, parameters, attributes.

void OMLParser::PushMethod(C_TypeDecl* returnType, GXString* name) {
  std::unique_ptr<GXString> owned = Own(name);
  TIDL_ASSERT(returnType != nullptr && owned != nullptr);
  m_method = Hold(std::make_unique<C_Method>());
  m_method->m_decorations = TakeDecorations();
  // A return type without decorations is marked as an output. One that already has some is left as
  // written.
  if (!returnType->GetDecorations()) {
    auto decorations = std::make_unique<C_Decorations>();
    decorations->SetFlag(DEC_out, 1);
    returnType->SetDecorations(std::move(decorations));
  }
  m_method->m_returnType = returnType;
  m_method->m_name = std::move(owned);
  // The parameters are read next and would otherwise take clones of the method's decorations.
  m_decorations = nullptr;
}

C_Method* OMLParser::PopMethod(C_ParameterList* parameters, TypeDeclList* raises) {
  TIDL_ASSERT(parameters != nullptr && m_method != nullptr);
  // Both lists leave the held list before the call_as test, so they are freed along with the
  // method when it is dropped.
  std::unique_ptr<C_ParameterList> list = Release(parameters);
  std::unique_ptr<TypeDeclList> raised = Release(raises);
  if (m_method->m_decorations && m_method->m_decorations->IsSet(DEC_call_as)) {
    // A remote-call stand-in: not part of the interface.
    std::unique_ptr<C_Method> dropped = Release(m_method);
    // The local owner deletes the method on return, so the member must not go on pointing at it.
    // The null result is what AppendMethod skips.
    m_method = nullptr;
    return nullptr;
  }
  list->m_method = m_method;
  m_method->m_parameters = std::move(list);
  m_method->m_raises = std::move(raised);
  if (m_interface) m_method->m_interface = m_interface;
  return m_method;
}

void OMLParser::PushParamList() { m_paramList = Hold(std::make_unique<C_ParameterList>(1)); }

C_ParameterList* OMLParser::PopParamList() {
  TIDL_ASSERT(m_paramList != nullptr);
  m_paramList->m_method = m_method;
  return m_paramList;
}

C_ParameterList* OMLParser::CurrentParamList() { return m_paramList; }

C_Parameter* OMLParser::PopParameter(C_Symbol* symbol) {
  TIDL_ASSERT(symbol != nullptr);
  // The plain symbol is turned into a parameter: its contents are moved into a new C_Parameter and
  // the emptied original is deleted. m_symbol pointed at that original, so it is cleared too.
  std::unique_ptr<C_Symbol> original = Release(symbol);
  m_parameter = Hold(std::make_unique<C_Parameter>(std::move(*original)));
  original.reset();
  m_symbol = nullptr;
  // Read from the parameter, since the symbol's contents have already moved there.
  C_TypeDecl* type = m_parameter->GetTypeDecl();
  if (m_decorations) {
    type->SetDecorations(TakeDecorations());
  } else {
    // A parameter without decorations counts as an input. The flag is added to any the type
    // already has, whereas decorations written on the parameter are used as they are.
    if (!type->GetDecorations()) type->SetDecorations(std::make_unique<C_Decorations>());
    type->GetDecorations()->SetFlag(DEC_in, 1);
  }
  return m_parameter;
}

void OMLParser::AppendParameter(C_Parameter* parameter) {
  TIDL_ASSERT(parameter != nullptr && m_paramList != nullptr);
  m_paramList->m_parameters.Append(Place(parameter));
}

// Makes a new empty list. AppendRaised fills it, and PopMethod takes it when it is passed as the
// raised types.
void OMLParser::PopExceptionList() { m_exceptionList = Hold(std::make_unique<TypeDeclList>(0)); }

TypeDeclList* OMLParser::CurrentExceptionList() { return m_exceptionList; }

void OMLParser::AppendRaised(C_TypeDecl* type) {
  TIDL_ASSERT(type != nullptr && m_exceptionList != nullptr);
  m_exceptionList->Append(type);  // the scope's type-decl list holds it
}

void OMLParser::PushAttribute() { m_attribute = Hold(std::make_unique<C_Attribute>()); }

C_Attribute* OMLParser::PopAttribute(int qualifier, C_Symbol* symbol) {
  TIDL_ASSERT(symbol != nullptr && m_attribute != nullptr);
  m_attribute->m_qualifier = static_cast<AttributeQualifier>(qualifier);
  // The attribute becomes the symbol's owner, and is itself held until AppendAttribute gives it to
  // the interface.
  m_attribute->m_symbol = Release(symbol);
  return m_attribute;
}

C_Symbol* OMLParser::PopSymbol(C_TypeDecl* decl, GXString* name, unsigned indirection) {
  std::unique_ptr<GXString> owned = Own(name);
  TIDL_ASSERT(decl != nullptr);
  // The symbol owns its type declaration, so the declaration comes off the held list here.
  // PopTypeDecl differs in giving it to the scope.
  std::unique_ptr<C_TypeDecl> type = Release(decl);
  type->SetNameSpace(m_currentNameSpace);
  type->SetIndirection(indirection);
  m_symbol = Hold(std::make_unique<C_Symbol>(std::move(type), std::move(owned)));
  return m_symbol;
}

C_TypeDecl* OMLParser::PopTypeDecl(C_TypeDecl* decl, unsigned indirection) {
  TIDL_ASSERT(decl != nullptr && m_currentNameSpace != nullptr);
  decl->SetIndirection(indirection);
  m_currentNameSpace->m_typeDecls.Append(Place(decl));
  return decl;
}

// Names, packages, GUIDs.

GXString* OMLParser::PopGUID(GXString* text) {
  std::unique_ptr<GXString> owned = Own(text);
  TIDL_ASSERT(owned != nullptr);
  std::string guid;
  for (char c : owned->str()) {
    // Blanks inside the text are dropped before the length is counted. 36 is the usual written
    // form of a GUID: 8 + 4 + 4 + 4 + 12 = 32 digits and four hyphens.
    if (c == ' ' || c == '\t' || c == '\f') continue;
    guid += c;
    TIDL_ASSERT(guid.size() <= 36);
  }
  TIDL_ASSERT(guid.size() == 36);
  // The cleaned text is a new name held in m_names, and m_guid only borrows it. The text passed in
  // is freed on return.
  m_guid = NewName(guid);
  return m_guid;
}

void OMLParser::PopPackage(GXString* name) {
  std::unique_ptr<GXString> owned = Own(name);
  TIDL_ASSERT(owned != nullptr);
  // A null m_name means no name is under way, so the first part starts one. The overload with a
  // separator adds the rest: a, then '.' and b, gives a.b.
  if (!m_name) m_name = std::make_unique<GXString>();
  m_name->concat(*owned);
}

void OMLParser::PopPackage(char separator, GXString* name) {
  std::unique_ptr<GXString> owned = Own(name);
  TIDL_ASSERT(owned != nullptr && m_name != nullptr && separator == '.');
  m_name->concat(separator).concat(*owned);
}

void OMLParser::AppendToPackageName(const char* text) {
  TIDL_ASSERT(m_name != nullptr);
  m_name->concat(text);
}

void OMLParser::AppendImport() {
  TIDL_ASSERT(m_name != nullptr && m_currentNameSpace != nullptr);
  m_currentNameSpace->m_imports.Append(std::move(m_name));
}

void OMLParser::SetScopePackage() {
  TIDL_ASSERT(m_name != nullptr && m_currentNameSpace != nullptr);
  if (m_currentNameSpace->m_package) {
    // One package per scope: a second statement is an error and changes
    // nothing.
    yyerror2(MSG_ERROR, "A package is given twice", 0);
    // The rejected name is dropped, or the next PopPackage would add to it.
    m_name.reset();
    return;
  }
  m_currentNameSpace->SetPackage(std::move(m_name));
}

// Decorations.

void OMLParser::Decorate(int flag, GXString* value) {
  std::unique_ptr<GXString> owned = Own(value);
  TIDL_ASSERT(m_decorations != nullptr);
  // The text is replaced only if the flag has a slot and a value was given. Otherwise only the
  // flag is set, and a value without a slot is freed on return.
  if (C_Decorations::Text* slot = TextOf(*m_decorations, flag); slot && owned) *slot = std::move(owned);
  m_decorations->SetFlag(flag, 1);
}

void OMLParser::DecorateWithQuoted(int flag, GXString* literal) {
  std::unique_ptr<GXString> owned = Own(literal);
  TIDL_ASSERT(owned != nullptr);
  std::string text = owned->str();
  size_t open = text.find('"');
  // Takes what lies between the first quote and the last character: L"abc" has its quote at 1 and
  // a size of 6, so 3 characters from position 2 remain. The size test keeps a lone quote from
  // serving as both ends. Text without quotes is used as it is.
  if (open != std::string::npos && text.size() > open + 1 && text.back() == '"') text = text.substr(open + 1, text.size() - open - 2);
  Decorate(flag, NewName(text));
}

void OMLParser::DecorateWithNumber(int flag, int value) {
  TIDL_ASSERT(m_decorations != nullptr);
  if (int32_t* slot = NumberOf(*m_decorations, flag)) *slot = value;
  // The flag is set to 1 whatever the number is, so a value given as 0 can be told from one not
  // given.
  m_decorations->SetFlag(flag, 1);
}

void OMLParser::DecorateWithPackageName(int flag) {
  TIDL_ASSERT(m_name != nullptr);
  // The released string is not in m_names, but Own inside Decorate takes it over all the same.
  // m_name is left null for the next name.
  Decorate(flag, m_name.release());
}

void OMLParser::DecorateWithJavaImpl() {
  TIDL_ASSERT(m_decorations != nullptr && m_name != nullptr);
  m_decorations->SetJavaImpl(std::move(m_name));
  m_decorations->SetFlag(DEC_java_class, 1);
}

void OMLParser::DecorateWithDirectory(GXString* directory) {
  std::unique_ptr<GXString> owned = Own(directory);
  TIDL_ASSERT(owned != nullptr);
  // The stored directory ends in a slash: out becomes out/, and out/ stays as it is.
  if (!owned->str().ends_with('/')) owned->concat('/');
  Decorate(DEC_gen_dir, owned.release());
}

void OMLParser::DecorateWithProjectFile(GXString* directory) {
  std::unique_ptr<GXString> owned = Own(directory);
  TIDL_ASSERT(owned != nullptr && m_name != nullptr);
  // The name is joined directly to the directory text without adding a separator: src/ and a.b
  // give src/a.b.
  owned->concat(*m_name);
  m_name.reset();
  Decorate(DEC_project_file, owned.release());
}

// The messages of the grammar's error forms, with the names they show.

namespace {
std::string NameOf(C_YaccToken* element) {
  return element && element->GetName() ? element->GetName()->str() : std::string();
}
}  // namespace

void OMLParser::ReportInterfaceSpecError() {
  // The text is a temporary that lives until the call returns, so the pointer from c_str() is
  // valid only during the call.
  yyerror2(MSG_ERROR, ("Error in " + NameOf(m_coclass) + "::" + NameOf(m_interfaceSpec) + " interface specification").c_str(),
           0);
}
void OMLParser::ReportParameterSpecError() {
  yyerror2(MSG_ERROR,
           ("Error: " + NameOf(m_coclass) + "::" + NameOf(m_interfaceSpec) + "::" + NameOf(m_methodSpec) +
            " parameter specification")
               .c_str(),
           0);
}
void OMLParser::ReportExceptionListError() {
  // The method part is empty after PopMethod has dropped a call_as method, since m_method is null
  // then.
  yyerror2(MSG_ERROR, ("Error: " + NameOf(m_interface) + "::" + NameOf(m_method) + " exception list").c_str(), 0);
}
void OMLParser::ReportDecorationError() { yyerror2(MSG_ERROR, "Error in decoration", 0); }
void OMLParser::ReportAttributeListError() { yyerror2(MSG_ERROR, "Error in attribute list", 0); }
void OMLParser::ReportInterfaceModifierError() { yyerror2(MSG_ERROR, "Error in interface modifier", 0); }
void OMLParser::ReportMethodError() {
  yyerror2(MSG_ERROR, ("Error in " + NameOf(m_interface) + " method definition").c_str(), 0);
}
void OMLParser::ReportParameterListError() {
  yyerror2(MSG_ERROR, ("Error: " + NameOf(m_interface) + "::" + NameOf(m_method) + " parameter list").c_str(), 0);
}

}  // namespace tidl
