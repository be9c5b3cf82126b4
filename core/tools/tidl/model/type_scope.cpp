// Where a type reference belongs: its package and unit, and the kind its
// name resolves to in the current unit's symbol table.
#include "diag/semantic_report.h"
#include "driver/session.h"
#include "elements/name_space.h"
#include "model/type_decl.h"
#include "parse/oml_parser.h"

namespace tidl {

namespace {

// The unit the parser is building, null without a parser or a unit.
C_TranslationUnit* CurrentUnit() {
  Session* session = Session::Active();
  return session && session->parser ? session->parser->GetUnit() : nullptr;
}

}  // namespace

GXString* C_TypeSpec::GetPackage() {
  if (IsSet(DEC_package)) return m_decorations->package.get();
  if (m_nameSpace) return m_nameSpace->GetPackage();
  C_TranslationUnit* unit = CurrentUnit();
  TIDL_ASSERT(unit, 0);
  return unit->GetPackage();
}

C_NameSpace* C_TypeSpec::GetTranslationUnit() {
  if (m_nameSpace) return m_nameSpace->GetTranslationUnit();
  return CurrentUnit();
}

void C_TypeSpec::ResolveType() {
  if (GetTypeTag() != TT_Unresolved) return;
  GXString key;
  if (GXString* package = DecorationText(DEC_package, &C_Decorations::package)) key.concat(*package).concat('.');
  if (GXString* name = GetName()) key.concat(*name);
  C_TypeSpec* found = nullptr;
  C_TranslationUnit* unit = CurrentUnit();
  TIDL_ASSERT(unit, 0);
  unit->m_symbolTable.Lookup(key.c_str(), &found, nullptr);
  if (!found || found == this) ReportSemantic(*this, TIDL_MSG_UNRESOLVED_TYPE, TIDL_SEV_ERROR, {key});
  m_typeTag = found->GetTypeTag();
  TIDL_ASSERT(m_typeTag != TT_Unresolved, 0);
}

// A use that finds itself (a forward declaration looked up by its own name)
// stays unresolved rather than answering through itself.
void C_TypeDecl::ResolveType() {
  if (m_realType || GetTypeTag() == TT_Scalar) return;
  GXString key;
  if (GXString* package = DecorationText(DEC_package, &C_Decorations::package)) key.concat(*package).concat('.');
  if (GXString* name = GetName()) key.concat(*name);
  C_TranslationUnit* unit = CurrentUnit();
  TIDL_ASSERT(unit, 0);
  C_TypeSpec* found = nullptr;
  if (!unit->m_symbolTable.Lookup(key.c_str(), &found, nullptr) || found == this) return;
  m_realType = found;
  m_typeTag = found->GetTypeTag();
  TIDL_ASSERT(m_typeTag != TT_Unresolved, 0);
}

char C_TypeSpec::IsType(TypeTag tag) {
  ResolveType();
  return GetTypeTag() == tag ? 1 : 0;
}

}  // namespace tidl
