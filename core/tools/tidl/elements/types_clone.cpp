// Deep copies of structs, unions, enums, exceptions, sequences and
// typedefs. Each copy records itself under its original (within a unit's
// copy) and refers to what the original only refers to; those references
// are mended to the copies once the whole unit is copied.
#include "elements/types.h"
#include "model/deep_links.h"

namespace tidl {

C_Struct::C_Struct(const C_Struct& other, DeepContext& context)
    : C_Type(other, context), m_members(other.m_members, context) {
  DeepRecord(context, &other, this);
  DeepCopyList(context, m_unions, other.m_unions);
}

std::unique_ptr<C_TypeSpec> C_Struct::DeepClone(DeepContext& context) {
  return std::make_unique<C_Struct>(*this, context);
}

C_Union::C_Union(const C_Union& other, DeepContext& context)
    : C_Type(other, context), m_members(other.m_members, context) {
  DeepRecord(context, &other, this);
}

std::unique_ptr<C_TypeSpec> C_Union::DeepClone(DeepContext& context) {
  return std::make_unique<C_Union>(*this, context);
}

C_Enum::C_Enum(const C_Enum& other, DeepContext& context) : C_Type(other, context), m_members(other.m_members, context) {
  DeepRecord(context, &other, this);
}

std::unique_ptr<C_TypeSpec> C_Enum::DeepClone(DeepContext& context) { return std::make_unique<C_Enum>(*this, context); }

C_Exception::C_Exception(const C_Exception& other, DeepContext& context)
    : C_Type(other, context), m_members(other.m_members, context) {
  DeepRecord(context, &other, this);
}

std::unique_ptr<C_TypeSpec> C_Exception::DeepClone(DeepContext& context) {
  return std::make_unique<C_Exception>(*this, context);
}

C_Sequence::C_Sequence(const C_Sequence& other, DeepContext& context)
    : C_Type(other, context), m_elementType(other.m_elementType), m_bound(other.m_bound) {
  DeepRecord(context, &other, this);
  DeepLink(context, m_elementType);
}

std::unique_ptr<C_TypeSpec> C_Sequence::DeepClone(DeepContext& context) {
  return std::make_unique<C_Sequence>(*this, context);
}

C_TypeDef::C_TypeDef(const C_TypeDef& other, DeepContext& context)
    : C_TypeSpec(other, context),
      m_declaration(nullptr),
      m_ownsDeclaration(false),
      m_targetType(nullptr),
      m_ownsTarget(false) {
  DeepRecord(context, &other, this);
  // What the typedef owns is held here until both copies are made.
  std::unique_ptr<C_TypeSpec> declaration;
  std::unique_ptr<C_TypeSpec> target;
  if (other.m_declaration && other.m_ownsDeclaration) {
    DeepContext named = context;
    named.typeDef = this;
    declaration = other.m_declaration->DeepClone(named);
  }
  if (other.m_targetType && other.m_ownsTarget) target = other.m_targetType->DeepClone(context);
  // References first: asking for a link may fail, and the typedef's
  // destructor does not run for a copy that fails.
  if (!declaration) {
    m_declaration = other.m_declaration;
    DeepLink(context, m_declaration);
  }
  bool sameAsDeclaration = other.m_targetType && other.m_targetType == other.m_declaration;
  if (!target && !(declaration && sameAsDeclaration)) {
    m_targetType = other.m_targetType;
    DeepLink(context, m_targetType);
  }
  if (declaration) {
    m_declaration = declaration.release();
    m_ownsDeclaration = true;
    if (sameAsDeclaration) m_targetType = m_declaration;
  }
  if (target) {
    m_targetType = target.release();
    m_ownsTarget = true;
  }
}

std::unique_ptr<C_TypeSpec> C_TypeDef::DeepClone(DeepContext& context) {
  return std::make_unique<C_TypeDef>(*this, context);
}

}  // namespace tidl
