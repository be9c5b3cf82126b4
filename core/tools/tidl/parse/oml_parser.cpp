#include "parse/oml_parser.h"

#include "driver/session.h"
#include "elements/ancestry.h"
#include "gen/frame.h"

#include <unordered_set>
#include <vector>

namespace tidl {

OMLParser::OMLParser() = default;

OMLParser::~OMLParser() {
  DropHeld();
  // Names made outside a parse (by a client's builder steps) go too.
  DropNames();
  m_unit.reset();
  m_savedUnit.reset();
}

void OMLParser::DropHeld() {
  std::vector<Held> held = std::move(m_held);
  m_held.clear();
  for (auto entry = held.rbegin(); entry != held.rend(); ++entry) entry->destroy(entry->element);
}

std::vector<OMLParser::Held>::iterator OMLParser::FindHeld(const void* element) {
  for (auto entry = m_held.end(); entry != m_held.begin();) {
    --entry;
    if (entry->element == element) return entry;
  }
  return m_held.end();
}

bool OMLParser::Unhold(const void* element) {
  auto entry = FindHeld(element);
  if (entry == m_held.end()) return false;
  m_held.erase(entry);
  return true;
}

void OMLParser::Reset() {
  DropHeld();
  TParser::Reset();
  // Files expanded for an earlier unit stay commented out in the imports of
  // the next one, which merges into it.
  if (!m_unit) ForgetImportedFiles();
  if (m_unit) m_savedUnit = std::move(m_unit);
  ClearBuilderFields();
}

void OMLParser::ClearBuilderFields() {
  m_currentNameSpace = m_previousNameSpace = nullptr;
  m_module = nullptr;
  m_openedModules.clear();
  m_interface = nullptr;
  m_coclass = nullptr;
  m_interfaceSpec = nullptr;
  m_methodSpec = nullptr;
  m_paramSpecList = nullptr;
  m_paramSpec = nullptr;
  m_struct = nullptr;
  m_union = nullptr;
  m_enum = nullptr;
  m_enumMember = nullptr;
  m_enumValue = 0;
  m_exception = nullptr;
  m_exceptionList = nullptr;
  m_method = nullptr;
  m_attribute = nullptr;
  m_paramList = nullptr;
  m_parameter = nullptr;
  m_name.reset();
  m_decorations = nullptr;
  m_access = 0;
  m_guid = nullptr;
  m_symbol = nullptr;
  m_stringList = nullptr;
}

void OMLParser::DiscardUnits() {
  Reset();
  m_savedUnit.reset();
  m_pendingDocument.reset();
  ForgetImportedFiles();
}

bool OMLParser::SyntaxPhase() {
  // Without an input (none set, a failed SetFile, after Reset) there is
  // nothing to read: that is the answer, not a syntax error of another file.
  if (!HasInput()) ErrorToken().LogMessage(nullptr, g_pMsgDB(), TIDL_MSG_NO_INPUT_FILE, TIDL_SEV_ERROR, 0);
  int result = 1;
  SetInGrammar(true);
  try {
    result = RunGrammar(this);
  } catch (...) {
    // A builder's check failed: the file ends here as if the parse had.
    SetInGrammar(false);
    EndParse(false);
    throw;
  }
  SetInGrammar(false);
  bool accepted = result == 0 && !Abandoned();
  EndParse(accepted);
  if (!accepted) throw &ErrorToken();
  if (!m_savedUnit) return true;
  return MergeUnit();
}

void OMLParser::EndParse(bool accepted) {
  RemoveAllFromImportFileList();
  // What the grammar made and no element took (dropped by recovery, or
  // never placed) goes now.
  DropHeld();
  DropNames();
  ClearBuilderFields();
  if (!accepted) m_unit = std::move(m_savedUnit);
}

namespace {

// Moves every element of `from` to the end of `to` (both owning lists).
template <class T>
void MoveList(C_List<T>& from, C_List<T>& to) {
  std::vector<T*> items(from.begin(), from.end());
  for (T* element : items) to.Append(from.Detach(element));
}

template <class T>
void Rescope(C_List<T>& list, C_NameSpace* from, C_NameSpace* to) {
  for (T* element : list)
    if (element && element->GetNameSpace() == from) element->SetNameSpace(to);
}

}  // namespace

bool OMLParser::MergeUnit() {
  TIDL_ASSERT(m_unit && m_savedUnit);
  C_TranslationUnit& earlier = *m_savedUnit;
  C_TranslationUnit& later = *m_unit;

  // Modules: a new name is moved over, a known one stays behind and dies
  // with the new unit (and none of its types enters the earlier table).
  std::unordered_set<C_NameSpace*> dropped;
  std::vector<C_Module*> modules(later.m_modules.begin(), later.m_modules.end());
  for (C_Module* module : modules) {
    bool known = false;
    for (C_Module* old : earlier.m_modules)
      if (old && old->GetName() && module->GetName() && old->GetName()->equals(*module->GetName(), 1)) known = true;
    if (known) {
      dropped.insert(module);
      continue;
    }
    later.m_modules.Detach(module);
    module->m_outerScope = &earlier;
    earlier.m_modules.Append(module);
  }

  // Declarations made outside any module move to the earlier unit too, so
  // that every entry the merged table takes stays alive.
  Rescope(later.m_interfaces, &later, &earlier);
  Rescope(later.m_classes, &later, &earlier);
  Rescope(later.m_unions, &later, &earlier);
  Rescope(later.m_enums, &later, &earlier);
  Rescope(later.m_structs, &later, &earlier);
  Rescope(later.m_sequences, &later, &earlier);
  Rescope(later.m_typeDecls, &later, &earlier);
  Rescope(later.m_typeDefs, &later, &earlier);
  MoveList(later.m_interfaces, earlier.m_interfaces);
  MoveList(later.m_classes, earlier.m_classes);
  MoveList(later.m_unions, earlier.m_unions);
  MoveList(later.m_enums, earlier.m_enums);
  MoveList(later.m_structs, earlier.m_structs);
  MoveList(later.m_sequences, earlier.m_sequences);
  MoveList(later.m_typeDecls, earlier.m_typeDecls);
  MoveList(later.m_typeDefs, earlier.m_typeDefs);
  MoveList(later.m_variables, earlier.m_variables);

  // Types, in the order they were entered; an entry of the same key stays.
  for (const C_SymbolTable::Entry& entry : later.m_symbolTable) {
    C_TypeSpec* type = entry.type;
    if (dropped.count(type->GetNameSpace())) continue;
    C_TypeSpec* found = nullptr;
    if (earlier.m_symbolTable.Lookup(entry.key.c_str(), &found)) continue;
    earlier.m_symbolTable.AddUnder(entry.key, type);
  }

  // Import files, each name once.
  for (const GXString* name : later.m_imports) {
    bool listed = false;
    for (const GXString* old : earlier.m_imports)
      if (old && name && old->equals(*name, 1)) listed = true;
    if (name && !listed) earlier.m_imports.Append(std::make_unique<GXString>(*name));
  }

  m_unit = std::move(m_savedUnit);
  return true;
}

void OMLParser::SemanticPhase() {
  AncestryPhase answers;
  if (m_unit) m_unit->CheckSemantics();
}
bool OMLParser::GenerationPhase() {
  AncestryPhase answers;
  if (m_unit) GenerateTranslationUnit(*m_unit);
  return true;
}

void OMLParser::ResetNameSpace() {
  m_previousNameSpace = nullptr;
  m_currentNameSpace = m_unit.get();
}

void OMLParser::PushNameSpace(C_NameSpace* scope) {
  TIDL_ASSERT(scope != nullptr);
  m_previousNameSpace = m_currentNameSpace;
  m_currentNameSpace = scope;
}

C_NameSpace* OMLParser::PopNameSpace() {
  m_currentNameSpace = m_previousNameSpace;
  return m_currentNameSpace;
}

C_SymbolTable* OMLParser::GetSymbolTable() {
  TIDL_ASSERT(m_unit != nullptr);
  return &m_unit->m_symbolTable;
}

int OMLParser::AddTopLevelImportFile(const GXString& name) {
  if (m_currentNameSpace) m_currentNameSpace->m_topLevelImports.Append(std::make_unique<GXString>(name));
  return 0;
}

}  // namespace tidl
