// Filling a scope's forward list, and turning enums into Java constants and
// groups of constants back into enums.
#include "driver/session.h"
#include "elements/coclass.h"
#include "elements/enum_constants.h"
#include "elements/name_space.h"
#include "elements/types.h"
#include "parse/oml_parser.h"

namespace tidl {

namespace {

// Appends to `forwards` the real type of every member that needs declaring
// before the type that holds the members.
void MemberForwards(C_List<C_Symbol>& members, C_List<C_TypeSpec>& forwards) {
  for (C_Symbol* member : members) {
    TIDL_ASSERT(member != nullptr);
    C_TypeDecl* type = member->GetTypeDeclOrNull();
    if (!type || type->IsScalar()) continue;
    type->ResolveType();
    C_TypeSpec* real = type->UnresolvedGetRealType();
    if (!real || real->IsSet(DEC_no_gen)) continue;
    forwards.Append(real);
  }
}

// Appends every element of `list` not marked no_gen to `forwards`, then
// what `after` adds for it.
template <class T, class After>
void PopulateFrom(C_List<T>& list, C_List<C_TypeSpec>& forwards, After after) {
  for (T* element : list) {
    TIDL_ASSERT(element != nullptr);
    // An element without a name has nothing to declare ahead.
    if (element->IsSet(DEC_no_gen) || !element->GetName()) continue;
    forwards.Append(element);
    after(*element);
  }
}

}  // namespace

void C_Struct::PopulateForwards(C_List<C_TypeSpec>& forwards) {
  MemberForwards(m_members, forwards);
  for (C_Union* inner : m_unions) {
    TIDL_ASSERT(inner, 0);
    if (!inner->GetName()) continue;
    forwards.Append(inner);
    inner->PopulateForwards(forwards);
  }
}

void C_Union::PopulateForwards(C_List<C_TypeSpec>& forwards) { MemberForwards(m_members, forwards); }

void C_NameSpace::PopulateClasses() {
  PopulateFrom(m_classes, m_forwards, [](C_Class&) {});
}
void C_NameSpace::PopulateEnums() {
  PopulateFrom(m_enums, m_forwards, [](C_Enum&) {});
}
void C_NameSpace::PopulateStructs() {
  PopulateFrom(m_structs, m_forwards, [this](C_Struct& s) { s.PopulateForwards(m_forwards); });
}
void C_NameSpace::PopulateUnions() {
  PopulateFrom(m_unions, m_forwards, [this](C_Union& u) { u.PopulateForwards(m_forwards); });
}

char C_NameSpace::IDLToJava() { return EnumsToConstants(*this, m_enums, m_variables); }

std::unique_ptr<C_Symbol> C_NameSpace::MakeEnumMember(C_Symbol* constant) { return EnumMemberOf(*this, constant); }

std::unique_ptr<C_Enum> C_NameSpace::AddNewMemberToNewEnum(C_Symbol* constant, const GXString& name) {
  return EnumOfOne(*this, constant, name);
}

void C_NameSpace::JavaToIDL() {
  ConstantsToEnums(*this, m_variables, [this](std::unique_ptr<C_Enum> type) {
    C_Enum* raw = type.get();
    m_enums.Append(std::move(type));
    theParser()->GetSymbolTable()->Add(raw);
  });
}

}  // namespace tidl
