// The CORBA IDL forms of structs, unions, enums, sequences and typedefs,
// their forward declarations, and the questions a typedef answers for the
// type it names.
#include <string>
#include <unordered_set>
#include <vector>

#include "base/names.h"
#include "driver/session.h"
#include "elements/types.h"

namespace tidl {

namespace {

const std::string& Tabs() { return indent().Text(); }

// The guard lines around a CORBA definition: "_<corba name>_<kind>".
template <class Body>
void Guarded(C_TypeSpec& type, const char* kind, std::ostream& out, Body body);

// What a member's CORBA form needs ahead of the struct or union: for a
// type with a file of its own (struct, union, interface, coclass) its
// include; for an enum its guarded definition; for a typedef, what the
// type it names needs, then the guarded typedef lines of the chain,
// innermost first. The chain is walked without recursion (an input
// decides its length) and stops at a typedef seen before.
void GenMemberNeeds(C_Symbol& member, std::ostream& out) {
  C_TypeSpec* last = NamedType(member.GetTypeDecl());
  if (!last) {
    // A name the unit does not define: its file, by the name written.
    if (!member.IsScalar()) {
      out << Tabs() << "#include \"";
      if (GXString* corba = member.GetCorbaName()) out << *corba;
      out << ".idl\"\n";
    }
    return;
  }
  std::vector<C_TypeDef*> chain;
  std::unordered_set<C_TypeSpec*> seen;
  while (auto* typeDef = dynamic_cast<C_TypeDef*>(last)) {
    if (!seen.insert(typeDef).second) {
      last = nullptr;
      break;
    }
    chain.push_back(typeDef);
    last = typeDef->GetSequence() ? NamedType(typeDef->GetSequence()->GetElementType()) : NamedType(typeDef->GetDeclaration());
  }
  if (last && !last->IsSet(DEC_java_gen_only) && !last->IsSet(DEC_no_gen)) {
    switch (last->GetTypeTag()) {
      case TT_Struct:
      case TT_Union:
      case TT_Interface:
      case TT_Class:
        if (GXString* corba = last->GetCorbaName()) out << Tabs() << "#include \"" << *corba << ".idl\"\n";
        break;
      case TT_Enum:
        last->GenCorbaForward(out);
        break;
      default:
        break;
    }
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->GenCorbaTypedef(out);
}

void GenMemberIncludes(C_List<C_Symbol>& members, std::ostream& out) {
  for (C_Symbol* member : members) {
    TIDL_ASSERT(member, 0);
    GenMemberNeeds(*member, out);
  }
}

template <class Body>
void Guarded(C_TypeSpec& type, const char* kind, std::ostream& out, Body body) {
  GXString* corba = type.GetCorbaName();
  out << "#ifndef _" << *corba << '_' << kind << '\n' << "#define _" << *corba << '_' << kind << '\n';
  body();
  out << "#endif" << std::endl;
}

}  // namespace

// Structs.

char C_Struct::IsGUID() { return GetName() && GetName()->equals(GUID_Name, 1) ? 1 : 0; }

GXString* C_Struct::GetCorbaCppName() {
  if (!m_corbaCppName) m_corbaCppName = CorbaNameRule();
  return m_corbaCppName.get();
}

void C_Struct::GenCorbaDefinition(std::ostream& out) {
  TIDL_ASSERT(GetName(), 0);
  GXString& corba = *GetCorbaName();
  GenMemberIncludes(m_members, out);
  out << Tabs() << "struct " << corba << "\n" << Tabs() << "{\n";
  for (C_Symbol* member : m_members) {
    out << Tabs() << '\t';
    if (member->GetTypeDecl()->IsSet(DEC_size_is)) {
      out << "sequence_";
      member->GenCorbaTypeDecl(out);
      out << ' ';
      member->GenIdentifier(out);
    } else {
      member->GenCorbaSymbol(out);
    }
    out << ";\n";
  }
  if (GetName()->indexOf("GXOCLPROXYDATA") >= 0) out << Tabs() << "\tany dataAny;\n";
  out << Tabs() << "};\n\n" << Tabs() << "typedef sequence<" << corba << "> sequence_" << corba << ";\n\n";
}

void C_Struct::GenCorbaForward(std::ostream& out) {
  TIDL_ASSERT(GetName(), 0);
  Guarded(*this, "STRUCT", out, [&] { GenCorbaDefinition(out); });
}

void C_Struct::GenCppForward(std::ostream& out) { GenForward(out); }
void C_Struct::GenForward(std::ostream& out) {
  TIDL_ASSERT(GetName(), 0);
  out << "struct " << *GetName() << ';' << std::endl;
}
void C_Struct::GenJavaForward(std::ostream& out) {
  TIDL_ASSERT(GetName(), 0);
  out << "class " << *GetName() << ';' << std::endl;
}

// Unions.

void C_Union::GenCorbaDefinition(std::ostream& out) {
  TIDL_ASSERT(GetName(), 0);
  GenMemberIncludes(m_members, out);
  out << Tabs() << "union " << *GetCorbaName() << " switch(long)";
  if (m_members.empty()) {
    out << ';' << std::endl;
    return;
  }
  out << "\n" << Tabs() << "{\n";
  int position = 0;
  for (C_Symbol* member : m_members) {
    TIDL_ASSERT(member, 0);
    out << Tabs() << "\tcase " << ++position << ": ";
    if (member->GetTypeDecl()->IsSet(DEC_size_is)) {
      out << "sequence<";
      member->GenCorbaTypeDecl(out);
      out << "> ";
      member->GenIdentifier(out);
    } else {
      member->GenCorbaSymbol(out);
    }
    out << ";\n";
  }
  out << Tabs() << "};" << std::endl;
}

void C_Union::GenCorbaForward(std::ostream& out) {
  TIDL_ASSERT(GetName(), 0);
  Guarded(*this, "UNION", out, [&] { GenCorbaDefinition(out); });
}

void C_Union::GenCppForward(std::ostream& out) { GenForward(out); }
void C_Union::GenForward(std::ostream& out) {
  TIDL_ASSERT(GetName(), 0);
  out << "union " << *GetName() << ';' << std::endl;
}
void C_Union::GenJavaForward(std::ostream& out) {
  TIDL_ASSERT(GetName(), 0);
  out << "class " << *GetName() << ';' << std::endl;
}

// Enums.

// The enum takes its CORBA name, as every CORBA text that uses it does:
// under its plain name the other definitions could not find it.
void C_Enum::GenCorbaDefinition(std::ostream& out) {
  TIDL_ASSERT(GetName(), 0);
  out << "enum " << *GetCorbaName();
  if (m_members.empty()) {
    out << ';' << std::endl;
    return;
  }
  out << "\n" << Tabs() << "{\n";
  GenDocument(out);
  bool first = true;
  for (C_Symbol* member : m_members) {
    TIDL_ASSERT(member, 0);
    if (!first) out << ",\n";
    first = false;
    out << Tabs() << '\t';
    member->GenIdentifier(out);
  }
  out << "\n" << Tabs() << "};" << std::endl;
}

void C_Enum::GenCorbaForward(std::ostream& out) {
  TIDL_ASSERT(GetName(), 0);
  Guarded(*this, "ENUM", out, [&] { GenCorbaDefinition(out); });
}

void C_Enum::GenForward(std::ostream& out) {
  TIDL_ASSERT(GetName(), 0);
  out << "enum " << *GetName() << ';' << std::endl;
}
void C_Enum::GenJavaForward(std::ostream& out) {
  TIDL_ASSERT(GetName(), 0);
  out << "class " << *GetName() << ';' << std::endl;
}

// Sequences.

void C_Sequence::GenTypeDecl(std::ostream& out) {
  TIDL_ASSERT(m_elementType, 0);
  out << "sequence<";
  m_elementType->GenCorbaTypeDecl(out);
  if (m_bound != 0) out << ", " << m_bound;
  out << '>';
}

// Typedefs.

template <class Answer>
auto C_TypeDef::Delegate(Answer answer) {
  TIDL_ASSERT(!m_delegating, 0);
  m_delegating = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{m_delegating};
  return answer();
}

GXString* C_TypeDef::GetJavaName() {
  return Delegate([&] { return m_targetType ? m_targetType->GetJavaName() : m_declaration->GetJavaName(); });
}
GXString* C_TypeDef::GetJavaImpl() {
  return Delegate([&] { return m_targetType ? m_targetType->GetJavaImpl() : m_declaration->GetJavaImpl(); });
}
GXString* C_TypeDef::GetJavaImplBase() {
  return Delegate([&] { return m_targetType ? m_targetType->GetJavaImplBase() : m_declaration->GetJavaImplBase(); });
}
void C_TypeDef::GenNativeCName(std::ostream& out) {
  Delegate([&] { m_targetType ? m_targetType->GenNativeCName(out) : m_declaration->GenNativeCName(out); });
}
void C_TypeDef::GenCOMNativeCName(std::ostream& out) {
  Delegate([&] { m_targetType ? m_targetType->GenCOMNativeCName(out) : m_declaration->GenCOMNativeCName(out); });
}

C_TypeSpec* C_TypeDef::Answerer() {
  if (m_answerer) return m_answerer;
  // Walked without recursion: an input decides how long a chain of
  // typedefs is. What the walk learns is kept on every typedef it passes
  // once the end is one that stays (a type that is no typedef, a scalar),
  // so that every question of every typedef walks each link once.
  std::vector<C_TypeDef*> passed;
  std::unordered_set<C_TypeDef*> seen;
  C_TypeSpec* end = nullptr;
  bool stays = false;
  for (C_TypeDef* at = this; at && seen.insert(at).second;) {
    passed.push_back(at);
    if (at->m_answerer) {
      end = at->m_answerer;
      stays = true;
      break;
    }
    C_TypeSpec* target = at->m_targetType;
    at = nullptr;
    if (auto* next = dynamic_cast<C_TypeDef*>(target)) {
      at = next;
    } else if (auto* decl = dynamic_cast<C_TypeDecl*>(target); decl && !dynamic_cast<C_ScalarTypeDecl*>(decl)) {
      C_TypeSpec* real = decl->UnresolvedGetRealType();
      if (auto* next = dynamic_cast<C_TypeDef*>(real)) {
        at = next;
      } else {
        end = decl;
        stays = real != nullptr;
      }
    } else {
      end = target;
      stays = target != nullptr;
    }
  }
  if (stays)
    for (C_TypeDef* typeDef : passed) typeDef->m_answerer = end;
  return end;
}

char C_TypeDef::IsType(TypeTag tag) {
  if (!m_targetType) return C_TypeSpec::IsType(tag);
  return Delegate([&] { return m_targetType->IsType(tag); });
}

// A question the type at the end of the typedef chain answers; false when
// the chain ends without one.
#define TIDL_TYPEDEF_QUESTION(call)     \
  C_TypeSpec* end = Answerer();         \
  return end ? end->call : static_cast<char>(0)

char C_TypeDef::IsScalar(ScalarIndex index) { TIDL_TYPEDEF_QUESTION(IsScalar(index)); }
char C_TypeDef::IsScalar() { TIDL_TYPEDEF_QUESTION(IsScalar()); }
char C_TypeDef::IsGUID() { TIDL_TYPEDEF_QUESTION(IsGUID()); }
char C_TypeDef::IsString() { TIDL_TYPEDEF_QUESTION(IsString()); }
char C_TypeDef::IsUnsigned() { TIDL_TYPEDEF_QUESTION(IsUnsigned()); }
char C_TypeDef::IsArrayOfByte() { TIDL_TYPEDEF_QUESTION(IsArrayOfByte()); }
char C_TypeDef::IsArray() { TIDL_TYPEDEF_QUESTION(IsArray()); }

#undef TIDL_TYPEDEF_QUESTION

GXString* C_TypeDef::GetJavaOutParam() {
  TIDL_ASSERT(m_targetType, 0);
  return Delegate([&] { return m_targetType->GetJavaOutParam(); });
}
void C_TypeDef::GenJavaOutParam(std::ostream& out) {
  TIDL_ASSERT(m_targetType, 0);
  Delegate([&] { m_targetType->GenJavaOutParam(out); });
}
void C_TypeDef::GenOrbixJavaTypeDecl(std::ostream& out) {
  TIDL_ASSERT(m_targetType, 0);
  Delegate([&] { m_targetType->GenOrbixJavaTypeDecl(out); });
}
void C_TypeDef::GenOrbixJavaProxyTypeDecl(std::ostream& out) {
  TIDL_ASSERT(m_targetType, 0);
  Delegate([&] { m_targetType->GenOrbixJavaProxyTypeDecl(out); });
}

Declarator DeclaratorOf(C_TypeSpec* declaration) {
  auto* decl = dynamic_cast<C_TypeDecl*>(declaration);
  uint32_t code = decl ? decl->GetIndirection() : IND_None;
  if (code & IND_FixedArray) return {"", "[" + std::to_string(code & ~IND_FixedArray) + "]"};
  switch (code) {
    case IND_Reference: return {"&", ""};
    case IND_Pointer: return {"*", ""};
    case IND_PointerPointer: return {"**", ""};
    case IND_PointerReference: return {"*&", ""};
    case IND_PointerArray: return {"*", "[]"};
    case IND_Array: return {"", "[]"};
    case IND_ArrayArray: return {"", "[][]"};
    case IND_ArrayPointer: return {"*", "[]"};
    default: return {};
  }
}

namespace {

// A sequence's element as written: its name and its pointers.
std::string ElementText(C_Sequence& sequence) {
  C_TypeDecl* element = sequence.GetElementType();
  sequence.TIDL_ASSERT(element, 0);
  sequence.TIDL_ASSERT(element->GetName(), 0);
  return element->GetName()->str() + DeclaratorOf(element).pointer;
}

}  // namespace

void C_TypeDef::GenForward(std::ostream& out) {
  TIDL_ASSERT(m_declaration, 0);
  TIDL_ASSERT(GetName(), 0);
  // A sequence is written as the definition language reads it, bound
  // included: "typedef sequence<long, 10> Ids;".
  if (auto* sequence = dynamic_cast<C_Sequence*>(m_declaration)) {
    out << Tabs() << "typedef sequence<" << ElementText(*sequence);
    if (sequence->GetBound() != 0) out << ", " << sequence->GetBound();
    out << "> " << *GetName() << ';' << std::endl;
    return;
  }
  Declarator declarator = DeclaratorOf(m_declaration);
  out << Tabs() << "typedef ";
  if (const char* keyword = m_declaration->GetDS()) out << keyword << ' ';
  out << ' ';
  if (GXString* name = m_declaration->GetName()) out << *name;
  out << declarator.pointer << ' ' << *GetName() << declarator.array << ';' << std::endl;
}

void C_TypeDef::GenMidlForward(std::ostream& out) {
  auto* sequence = dynamic_cast<C_Sequence*>(m_declaration);
  // The typedefs come before the interfaces in the file: an interface the
  // line names is declared ahead of it.
  C_TypeSpec* named = NamedType(sequence ? sequence->GetElementType() : m_declaration);
  if (named && named->GetTypeTag() == TT_Interface && named->GetName())
    out << Tabs() << "interface " << *named->GetName() << ';' << std::endl;
  if (!sequence) {
    GenForward(out);
    return;
  }
  // MIDL has no sequences: the struct the C++ side declares for one (the
  // sequence template of gxplat.h), its buffer sized by its room and
  // filled up to its length.
  TIDL_ASSERT(GetName(), 0);
  const std::string& tabs = Tabs();
  out << tabs << "typedef struct\n"
      << tabs << "{\n"
      << tabs << "\tunsigned long maximum;\n"
      << tabs << "\tunsigned long length;\n"
      << tabs << "\t[size_is(maximum), length_is(length)] " << ElementText(*sequence) << "* buffer;\n"
      << tabs << "} " << *GetName() << ';' << std::endl;
}

void C_TypeDef::GenCorbaForward(std::ostream& out) {
  TIDL_ASSERT(m_declaration, 0);
  if (m_targetType) Delegate([&] { m_targetType->GenCorbaForward(out); });
  GenCorbaTypedef(out);
}

void C_TypeDef::GenCorbaTypedef(std::ostream& out) {
  TIDL_ASSERT(m_declaration, 0);
  Guarded(*this, "TYPEDEF", out, [&] {
    out << Tabs() << "typedef ";
    if (auto* decl = dynamic_cast<C_TypeDecl*>(m_declaration)) {
      decl->GenCorbaTypeDecl(out);
    } else if (auto* sequence = dynamic_cast<C_Sequence*>(m_declaration)) {
      sequence->GenTypeDecl(out);
    } else {
      TIDL_ASSERT(false, 0);
    }
    out << ' ' << *GetCorbaName() << ';' << std::endl;
  });
}

}  // namespace tidl
