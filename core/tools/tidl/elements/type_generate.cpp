// The C++ texts of structs, unions, enums and exceptions, and what structs,
// enums and typedefs write into the open module, MIDL and interface-language
// files.
#include <string>
#include <string_view>

#include "driver/session.h"
#include "elements/types.h"

namespace tidl {

namespace {

OutputStreams& Streams() { return Session::Current().streams; }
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

// The C++ definition into the module source and header files that are open
// under their switches. Whether the type has C++ text at all is decided by
// the caller, once, before any line is written.
void GenModuleDefinitions(C_Type& type) {
  GlobalSwitches& sw = *theSwitches();
  if (sw.genModuleSource && Streams().dcModuleSource) type.GenDefinition(Streams().dcModuleSource->stream());
  if (sw.genModuleHeader && Streams().dcModuleHeader) type.GenDefinition(Streams().dcModuleHeader->stream());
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

void C_Struct::Generate() {
  if (!IsSet(DEC_java_gen_only) && !IsSet(DEC_no_cpp_gen)) GenModuleDefinitions(*this);
}

void C_Enum::Generate() {
  if (!IsSet(DEC_java_gen_only) && !IsSet(DEC_no_cpp_gen)) GenModuleDefinitions(*this);
}

void C_TypeDef::Generate() {
  GlobalSwitches& sw = *theSwitches();
  if (sw.genMIDL) {
    TIDL_ASSERT(Streams().dcMIDL.get(), 0);
    GenForward(Streams().dcMIDL->stream());
  }
  if (sw.genTIDL) {
    TIDL_ASSERT(Streams().dcTIDL.get(), 0);
    GenForward(Streams().dcTIDL->stream());
  }
  // A sequence has no C++ form: its typedef line ("typedef sequence ...")
  // would not compile in the module files.
  const char* keyword = m_declaration ? m_declaration->GetDS() : nullptr;
  bool cpp = !(keyword && std::string_view(keyword) == "sequence");
  bool javaOnly = IsSet(DEC_java_gen_only) || IsSet(DEC_no_gen);
  if (cpp && sw.genModuleSource && Streams().dcModuleSource && !javaOnly && !IsSet(DEC_no_cpp_gen))
    GenForward(Streams().dcModuleSource->stream());
  if (cpp && sw.genModuleHeader && Streams().dcModuleHeader && !javaOnly)
    GenForward(Streams().dcModuleHeader->stream());
}

}  // namespace tidl
