// Filling a scope's forward list, and turning enums into Java constants and
// groups of constants back into enums.
#include "elements/coclass.h"
#include "elements/name_space.h"
#include "elements/types.h"
#include "parse/oml_parser.h"
#include "driver/session.h"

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
    if (element->IsSet(DEC_no_gen)) continue;
    forwards.Append(element);
    after(*element);
  }
}

}  // namespace

void C_Struct::PopulateForwards(C_List<C_TypeSpec>& forwards) {
  MemberForwards(m_members, forwards);
  for (C_Union* inner : m_unions) {
    TIDL_ASSERT(inner, 0);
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

char C_NameSpace::IDLToJava() {
  int enums = m_enums.Count();
  for (C_Enum* type : m_enums) {
    TIDL_ASSERT(type, 0);
    for (C_Symbol* member : type->m_members) {
      TIDL_ASSERT(member, 0);
      auto constant = std::make_unique<C_Symbol>(*member);
      constant->SetModifier(MOD_static_final);
      m_variables.Append(std::move(constant));
    }
  }
  return enums != 0 ? 1 : 0;
}

std::unique_ptr<C_Symbol> C_NameSpace::MakeEnumMember(C_Symbol* constant) {
  TIDL_ASSERT(constant, 0);
  auto member = std::make_unique<C_Symbol>(*constant);
  member->SetModifier(MOD_final);
  return member;
}

std::unique_ptr<C_Enum> C_NameSpace::AddNewMemberToNewEnum(C_Symbol* constant, const GXString& name) {
  auto type = std::make_unique<C_Enum>(std::make_unique<GXString>(name));
  type->m_members.Append(MakeEnumMember(constant));
  return type;
}

void C_NameSpace::JavaToIDL() {
  GXString prefix;
  std::unique_ptr<C_Enum> current;
  auto place = [this](std::unique_ptr<C_Enum> type) {
    C_Enum* raw = type.get();
    m_enums.Append(std::move(type));
    theParser()->GetSymbolTable()->Add(raw);
  };
  for (C_Symbol* constant : m_variables) {
    TIDL_ASSERT(constant, 0);
    TIDL_ASSERT(constant->GetModifier() == MOD_static_final, 0);
    TIDL_ASSERT(constant->IsScalar(Scalar_int) != 0, 0);
    GXString* identifier = constant->GetIdentifier();
    TIDL_ASSERT(identifier, 0);
    int underscore = identifier->indexOf('_');
    TIDL_ASSERT(underscore >= 0, 0);
    GXString group(identifier->substring(0, static_cast<unsigned>(underscore)));
    if (!prefix.empty() && group.equals(prefix, 1)) {
      current->m_members.Append(MakeEnumMember(constant));
      continue;
    }
    if (current) place(std::move(current));  // also after an empty prefix: nothing is dropped
    current = AddNewMemberToNewEnum(constant, group);
    prefix = group;
  }
  if (current) place(std::move(current));
}

}  // namespace tidl
