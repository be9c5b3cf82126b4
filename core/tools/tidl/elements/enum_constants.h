// The conversion between enums and Java constants that namespaces and
// interfaces both make: an enum member as a static final constant, and runs
// of static final int constants with one prefix before their first '_' as an
// enum. The owner's token reports a broken invariant; the owner decides where
// a new enum goes.
#pragma once

#include <memory>

#include "elements/types.h"

namespace tidl {

// A copy of `constant` as an enum member (modifier final).
inline std::unique_ptr<C_Symbol> EnumMemberOf(C_YaccToken& owner, C_Symbol* constant) {
  owner.TIDL_ASSERT(constant, 0);
  auto member = std::make_unique<C_Symbol>(*constant);
  member->SetModifier(MOD_final);
  return member;
}

// A new enum `name` whose only member is such a copy of `constant`.
inline std::unique_ptr<C_Enum> EnumOfOne(C_YaccToken& owner, C_Symbol* constant, const GXString& name) {
  auto type = std::make_unique<C_Enum>(std::make_unique<GXString>(name));
  type->m_members.Append(EnumMemberOf(owner, constant));
  return type;
}

// Every member of `enums` appended to `variables` as a static final
// constant; 1 when there was an enum.
template <class Enums, class Variables>
char EnumsToConstants(C_YaccToken& owner, Enums& enums, Variables& variables) {
  int count = enums.Count();
  for (C_Enum* type : enums) {
    owner.TIDL_ASSERT(type, 0);
    for (C_Symbol* member : type->m_members) {
      owner.TIDL_ASSERT(member, 0);
      auto constant = std::make_unique<C_Symbol>(*member);
      constant->SetModifier(MOD_static_final);
      variables.Append(std::move(constant));
    }
  }
  return count != 0 ? 1 : 0;
}

// The constants of `variables` grouped into enums by their prefix
// (consecutive runs of one prefix share an enum), each handed to `place`.
template <class Variables, class Place>
void ConstantsToEnums(C_YaccToken& owner, Variables& variables, Place place) {
  GXString prefix;
  std::unique_ptr<C_Enum> current;
  for (C_Symbol* constant : variables) {
    owner.TIDL_ASSERT(constant, 0);
    owner.TIDL_ASSERT(constant->GetModifier() == MOD_static_final, 0);
    owner.TIDL_ASSERT(constant->IsScalar(Scalar_int) != 0, 0);
    GXString* identifier = constant->GetIdentifier();
    owner.TIDL_ASSERT(identifier, 0);
    int underscore = identifier->indexOf('_');
    owner.TIDL_ASSERT(underscore >= 0, 0);
    GXString group(identifier->substring(0, static_cast<unsigned>(underscore)));
    if (!prefix.empty() && group.equals(prefix, 1)) {
      current->m_members.Append(EnumMemberOf(owner, constant));
      continue;
    }
    if (current) place(std::move(current));  // also after an empty prefix: nothing is dropped
    current = EnumOfOne(owner, constant, group);
    prefix = group;
  }
  if (current) place(std::move(current));
}

}  // namespace tidl
