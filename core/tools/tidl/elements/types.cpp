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
  TIDL_ASSERT(GetName(), 0);
  if (!type->GetName()) {
    type->SetName(std::make_unique<GXString>("tag_" + GetName()->str()));
    C_NameSpace* scope = GetNameSpace();
    TIDL_ASSERT(scope, 0);
    scope->GetTranslationUnit()->m_unions.Append(type);
    theParser()->GetSymbolTable()->Add(type);
  }
  auto use = std::make_unique<C_TypeDecl>();
  use->SetName(std::make_unique<GXString>(*type->GetName()));
  use->SetTypeTag(TT_Union);
  use->SetNameSpace(type->GetNameSpace());
  m_members.Append(std::make_unique<C_Symbol>(std::move(use), std::move(memberName)));
  m_unions.Append(type);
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
