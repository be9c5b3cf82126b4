/*
 * Builds and tears down the constructed types and keeps the names that depend on one another in
 * step. A struct takes an inner union as a member use carrying the union's name; a nameless union
 * waits until the struct is named, and then union and use are named together. A sequence is named
 * after its element on construction, and a typedef deletes only what its flags say it owns.
 */
#include "elements/types.h"

#include <string>

#include "driver/session.h"
#include "elements/name_space.h"
#include "parse/oml_parser.h"

namespace tidl {

C_Type::~C_Type() = default;

C_Struct::~C_Struct() {
  m_unions.RemoveAll();
  m_members.RemoveAll();
}

void C_Struct::Add(C_Union* type, Text memberName) {
  TIDL_ASSERT(type, 0);
  auto use = std::make_unique<C_TypeDecl>();
  use->SetTypeTag(TT_Union);
  use->SetNameSpace(type->GetNameSpace());
  C_TypeDecl* member = use.get();
  m_members.Append(std::make_unique<C_Symbol>(std::move(use), std::move(memberName)));
  m_unions.Append(type);
  if (type->GetName()) {
    member->SetName(std::make_unique<GXString>(*type->GetName()));
    return;
  }
  // The unit holds an anonymous union; it is named after the struct, which
  // may itself get its name only from the typedef around it.
  C_NameSpace* scope = GetNameSpace();
  TIDL_ASSERT(scope, 0);
  scope->GetTranslationUnit()->m_unions.Append(type);
  // Recorded before the call below, which names the pair at once if the struct has a name and
  // otherwise leaves it for a later call.
  m_unnamedUnions.push_back({type, member});
  NameInnerUnions();
}

// In a struct S, union and member use both become tag_S. Clearing the list keeps a repeated call
// from entering a union in the symbol table again.
void C_Struct::NameInnerUnions() {
  if (!GetName()) return;
  for (const UnnamedUnion& inner : m_unnamedUnions) {
    inner.type->SetName(std::make_unique<GXString>("tag_" + GetName()->str()));
    inner.member->SetName(std::make_unique<GXString>(*inner.type->GetName()));
    theParser()->GetSymbolTable()->Add(inner.type);
  }
  m_unnamedUnions.clear();
}

C_Union::~C_Union() = default;
C_Enum::~C_Enum() = default;
C_Exception::~C_Exception() = default;

namespace {

// The element's name in the portable interface language: a scalar's from
// the scalar table, any other type's as written.
std::string PortableName(C_TypeDecl& element) {
  if (auto* scalar = dynamic_cast<C_ScalarTypeDecl*>(&element)) {
    if (auto name = ScalarCorbaName(scalar->GetScalarIndex(), scalar->GetIndirectionLevel())) return *name;
  }
  return element.GetName()->str();
}

}  // namespace

// The bound is not part of the name: element Foo with bound 4 is still sequence<Foo>.
C_Sequence::C_Sequence(C_TypeDecl* element, int32_t bound)
    : C_Type(TT_Sequence), m_elementType(element), m_bound(bound) {
  TIDL_ASSERT(element, 0);
  TIDL_ASSERT(element->GetName(), 0);
  SetName(std::make_unique<GXString>("sequence<" + PortableName(*element) + ">"));
}

C_Sequence::~C_Sequence() = default;

C_TypeDef::C_TypeDef(Text name, C_TypeSpec* declaration, bool ownsDeclaration, C_TypeSpec* target, bool ownsTarget)
    : C_TypeSpec(TT_TypeDef, std::move(name)),
      m_declaration(declaration),
      m_ownsDeclaration(ownsDeclaration),
      m_targetType(target),
      m_ownsTarget(ownsTarget && target != declaration) {}

C_TypeDef::~C_TypeDef() {
  if (m_ownsTarget) delete m_targetType;
  if (m_ownsDeclaration) delete m_declaration;
}

}  // namespace tidl
