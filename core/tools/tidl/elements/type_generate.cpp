// The C++ texts of structs, unions, enums, exceptions and typedefs; what
// each writes where is gen/element_generation.cpp's table.
#include <string>
#include <unordered_set>
#include <vector>

#include "driver/session.h"
#include "elements/types.h"
#include "gen/element_generation.h"

namespace tidl {

namespace {

const std::string& Tabs() { return indent().Text(); }

// A member as a C++ declaration. A fixed array of a named type is written
// "T a[N]": the type's own text ends in "[]" there, which C++ does not take
// before a declarator that has its dimension already.
void GenMember(C_Symbol& member, std::ostream& out) {
  C_TypeDecl* type = member.GetTypeDecl();
  std::string text = type->GetTypeDeclString()->str();
  if ((type->GetIndirection() & IND_FixedArray) && member.GetIdentifier() && text.ends_with("[]")) {
    text.resize(text.size() - 2);
    out << text << ' ' << *member.GetIdentifier() << type->GetArrayDimensionString();
    if (member.GetValue()) out << " = " << *member.GetValue();
    return;
  }
  member.GenSymbol(out);
}

void GenMembers(C_TypeSpec& owner, C_List<C_Symbol>& members, std::ostream& out) {
  for (C_Symbol* member : members) {
    owner.TIDL_ASSERT(member, 0);
    out << Tabs() << '\t';
    GenMember(*member, out);
    out << ";\n";
  }
}

}  // namespace

void C_Struct::GenBaseDefinition(std::ostream& out) {
  TIDL_ASSERT(GetName(), 0);
  out << "struct " << *GetName() << '\n' << Tabs() << "{\n";
  GenDocument(out);
  if (!m_unions.empty()) {
    indent().Raise();
    for (C_Union* inner : m_unions) {
      TIDL_ASSERT(inner, 0);
      inner->GenDefinition(out);
    }
    indent().Lower();
  }
  GenMembers(*this, m_members, out);
  out << Tabs() << '}';
}

void C_Union::GenBaseDefinition(std::ostream& out) {
  TIDL_ASSERT(GetName(), 0);
  out << "union " << *GetName();
  if (m_members.empty()) return;
  out << '\n' << Tabs() << "{\n";
  GenDocument(out);
  GenMembers(*this, m_members, out);
  out << Tabs() << '}';
}

void C_Enum::GenBaseDefinition(std::ostream& out) {
  TIDL_ASSERT(GetName(), 0);
  out << "enum " << *GetName();
  if (m_members.empty()) return;
  out << '\n' << Tabs() << "{\n";
  GenDocument(out);
  bool first = true;
  for (C_Symbol* member : m_members) {
    TIDL_ASSERT(member, 0);
    if (!first) out << ",\n";
    first = false;
    out << Tabs() << '\t';
    member->GenIdentifier(out);
    if (member->GetValue()) {
      out << " = ";
      member->GenValue(out);
    }
  }
  out << '\n' << Tabs() << '}';
}

void C_Exception::GenBaseDefinition(std::ostream& out) {
  TIDL_ASSERT(GetName(), 0);
  out << "exception " << *GetName() << '\n' << Tabs() << "{\n";
  GenDocument(out);
  GenMembers(*this, m_members, out);
  out << Tabs() << '}';
}

void C_Enum::GenDefinition(std::ostream& out) {
  TIDL_ASSERT(GetName(), 0);
  out << "#ifndef _" << *GetName() << "_ENUM\n#define _" << *GetName() << "_ENUM\n";
  C_Type::GenDefinition(out);
  out << "#endif" << std::endl;
}

// A typedef written with a sequence declares the sequence itself; one the
// parameter mapping makes for an array holds it as its target.
C_Sequence* C_TypeDef::GetSequence() {
  if (auto* sequence = dynamic_cast<C_Sequence*>(m_declaration)) return sequence;
  return dynamic_cast<C_Sequence*>(m_targetType);
}

C_TypeSpec* NamedType(C_TypeSpec* use) {
  auto* decl = dynamic_cast<C_TypeDecl*>(use);
  if (!decl) return use;
  if (dynamic_cast<C_ScalarTypeDecl*>(decl)) return nullptr;
  decl->ResolveType();
  return decl->UnresolvedGetRealType();
}

namespace {

// What a typedef's C++ line needs declared before it: the type it names
// (for a sequence, its element's type).
C_TypeSpec* CppDependency(C_TypeDef& typeDef) {
  if (C_Sequence* sequence = typeDef.GetSequence()) return NamedType(sequence->GetElementType());
  return NamedType(typeDef.GetDeclaration());
}

// "typedef sequence<element[, bound]> name;", the element in C++ form: a
// scalar's C++ spelling, another type's name with the pointers written.
void GenCppSequence(std::ostream& out, C_TypeDef& typeDef, C_Sequence& sequence) {
  C_TypeDecl* element = sequence.GetElementType();
  typeDef.TIDL_ASSERT(element, 0);
  typeDef.TIDL_ASSERT(element->GetName(), 0);
  out << Tabs() << "typedef sequence<";
  if (dynamic_cast<C_ScalarTypeDecl*>(element)) {
    out << *element->GetTypeDeclString();
  } else {
    out << *element->GetName() << DeclaratorOf(element).pointer;
  }
  if (sequence.GetBound() != 0) out << ", " << sequence.GetBound();
  out << "> " << *typeDef.GetName() << ';' << std::endl;
}

}  // namespace

void C_TypeDef::GenCppForward(std::ostream& out) {
  std::unordered_set<C_TypeDef*> declared;
  GenCppForward(out, declared);
}

void C_TypeDef::GenCppForward(std::ostream& out, std::unordered_set<C_TypeDef*>& declared) {
  TIDL_ASSERT(m_declaration, 0);
  TIDL_ASSERT(GetName(), 0);
  // The chain of typedefs this one names, walked without recursion (an
  // input decides its length), up to the first type that is no typedef or
  // to a typedef the file has declared already. The typedef itself is
  // written each time it is listed, what it names once.
  std::vector<C_TypeDef*> chain{this};
  std::unordered_set<C_TypeSpec*> seen{this};
  C_TypeSpec* last = declared.count(this) ? nullptr : CppDependency(*this);
  while (auto* next = dynamic_cast<C_TypeDef*>(last)) {
    if (declared.count(next) || !seen.insert(next).second) {
      last = nullptr;
      break;
    }
    chain.push_back(next);
    last = CppDependency(*next);
  }
  if (last) {
    switch (last->GetTypeTag()) {
      case TT_Struct:
      case TT_Union:
      case TT_Enum:
      case TT_Interface:
      case TT_Class:
        if (!last->IsSet(DEC_java_gen_only) && !last->IsSet(DEC_no_gen) && !last->IsSet(DEC_no_cpp_gen))
          last->GenCppForward(out);
        break;
      default:
        break;
    }
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    C_TypeDef& typeDef = **it;
    declared.insert(&typeDef);
    if (C_Sequence* sequence = typeDef.GetSequence()) {
      GenCppSequence(out, typeDef, *sequence);
    } else {
      typeDef.GenForward(out);
    }
  }
}

void C_Struct::Generate() { GenerateElement(*this); }
void C_Union::Generate() { GenerateElement(*this); }
void C_Enum::Generate() { GenerateElement(*this); }
void C_TypeDef::Generate() { GenerateElement(*this); }

}  // namespace tidl
