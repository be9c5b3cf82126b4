// Deep copies of scopes: units, modules, and a whole unit's independent
// copy, whose symbol table, scopes, typedef links and entries name copies
// only. Every part of a copy is owned by its holder from the moment it is
// made, so a copy that fails part of the way is taken down whole.
#include "elements/coclass.h"
#include "elements/name_space.h"
#include "model/deep_links.h"

namespace tidl {

namespace {

void CopyTexts(GXStringList& copy, const GXStringList& original) {
  for (const GXString* text : original) copy.Append(CopyText(text));
}

}  // namespace

C_NameSpace::C_NameSpace(const C_NameSpace& other, DeepContext& context)
    : C_YaccToken(other), m_package(CopyText(other.m_package)), m_scope(other.m_scope) {
  DeepRecord(context, &other, this);
  context.nameSpace = this;
  DeepCopyList(context, m_classes, other.m_classes);
  DeepCopyList(context, m_interfaces, other.m_interfaces);
  DeepCopyList(context, m_unions, other.m_unions);
  DeepCopyList(context, m_enums, other.m_enums);
  DeepCopyList(context, m_structs, other.m_structs);
  DeepCopyList(context, m_sequences, other.m_sequences);
  DeepCopyList(context, m_typeDecls, other.m_typeDecls);
  DeepCopyList(context, m_typeDefs, other.m_typeDefs);
  DeepCopyList(context, m_variables, other.m_variables);
  CopyTexts(m_imports, other.m_imports);
  DeepCopyList(context, m_importedUnits, other.m_importedUnits);
  DeepCopyList(context, m_forwards, other.m_forwards);
  if (other.m_decorations) m_decorations = other.m_decorations->DeepClone(context);
  CopyTexts(m_topLevelImports, other.m_topLevelImports);
}

std::unique_ptr<C_NameSpace> C_NameSpace::DeepClone(DeepContext&) {
  TIDL_ASSERT(false, 0);
  return nullptr;
}

C_Module::C_Module(const C_Module& other, DeepContext& context)
    : C_NameSpace(other, DeepEnter(context, &DeepContext::module, this)),
      m_name(CopyText(other.m_name)),
      m_outerScope(context.links ? other.m_outerScope : context.translationUnit),
      m_noGenerate(other.m_noGenerate) {
  DeepRecord(context, &other, this);
  DeepLink(context, m_outerScope);
}

std::unique_ptr<C_NameSpace> C_Module::DeepClone(DeepContext& context) {
  return std::make_unique<C_Module>(*this, context);
}

C_TranslationUnit::C_TranslationUnit(const C_TranslationUnit& other, DeepContext& context)
    : C_NameSpace(other, DeepEnter(context, &DeepContext::translationUnit, this)) {
  TIDL_ASSERT(context.links != nullptr, 0);
  DeepCopyList(context, m_modules, other.m_modules);
  // The entries in the other's order and under its keys, each naming the
  // copy of its type (a type the copy does not hold stays named).
  for (const C_SymbolTable::Entry& entry : other.m_symbolTable) {
    C_TypeSpec* copy = context.links->Find<C_TypeSpec>(entry.type);
    m_symbolTable.AddUnder(entry.key, copy ? copy : entry.type);
  }
}

std::unique_ptr<C_NameSpace> C_TranslationUnit::DeepClone(DeepContext& context) {
  if (context.links) return std::make_unique<C_TranslationUnit>(*this, context);
  DeepLinks links;
  return CopyOf(*this, links);
}

std::unique_ptr<C_TranslationUnit> C_TranslationUnit::CopyOf(C_TranslationUnit& unit, DeepLinks& links) {
  DeepContext context;
  context.links = &links;
  auto copy = std::make_unique<C_TranslationUnit>(unit, context);
  links.Resolve();
  return copy;
}

}  // namespace tidl
