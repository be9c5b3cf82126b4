/*
 * Writes interfaces, coclasses and enums as MIDL text to a stream the caller supplies. An
 * interface goes out as document, decorations, head and body, with the shared indentation raised
 * only around the body. The method and enum writers take the varying part as a function argument,
 * so other outputs can reuse the same layout.
 */
#include "gen/midl.h"

#include "driver/session.h"
#include "elements/coclass.h"
#include "elements/interface.h"
#include "gen/corba_idl.h"

namespace tidl {
namespace {

void GenMethod(C_Method& method, std::ostream& out) { GenMethodLine(method, out, &C_ParameterList::GenMIDL); }
void GenAttribute(C_Attribute& attribute, std::ostream& out) { GenAccessorLines(attribute, out, "in "); }

}  // namespace

void GenMethodLine(C_Method& method, std::ostream& out, void (C_ParameterList::*parameters)(std::ostream&)) {
  method.TIDL_ASSERT(method.m_returnType, 0);
  method.TIDL_ASSERT(method.m_parameters.get(), 0);
  method.TIDL_ASSERT(method.GetName(), 0);
  out << indent().Text();
  method.m_returnType->GenTypeDecl(out);
  out << " " << *method.GetName() << "(";
  (method.m_parameters.get()->*parameters)(out);
  out << ");" << '\n';
}

void GenDecorationsOrLineEnd(C_TypeSpec& type, std::ostream& out, DecorationBinding binding) {
  if (type.GetDecorations()) {
    type.GenDecorations(out, binding);
  } else {
    out << '\n';
  }
}

void GenPlainEnum(C_Enum& type, std::ostream& out) {
  GenEnumText(type, out, [](C_YaccToken& element, std::ostream& o) { element.GenDocument(o); });
}

void GenEnumText(C_Enum& type, std::ostream& out, void (*document)(C_YaccToken&, std::ostream&)) {
  type.TIDL_ASSERT(type.GetName(), 0);
  const std::string& tabs = indent().Text();
  out << tabs << "enum " << *type.GetName();
  // An enum without members becomes a single "enum Name;" line, and its document is not written.
  if (type.m_members.empty()) {
    out << ";" << '\n';
    return;
  }
  out << "\n" << tabs << "{\n";
  document(type, out);
  bool first = true;
  for (C_Symbol* member : type.m_members) {
    type.TIDL_ASSERT(member, 0);
    // The comma goes before each member but the first, so none trails: A and B with the value 5
    // give "A," and then "B = 5".
    if (!first) out << ",\n";
    first = false;
    member->GenIdentifier(out);
    if (member->GetValue()) {
      out << " = ";
      member->GenValue(out);
    }
  }
  out << "\n" << tabs << "}" << ";" << '\n';
}

void GenMIDL(C_Interface& type, std::ostream& out) {
  type.TIDL_ASSERT(type.GetName(), 0);
  type.GenDocument(out);
  GenDecorationsOrLineEnd(type, out, DB_Interface);
  out << indent().Text() << "interface " << *type.GetName();
  if (type.m_superNames) {
    bool first = true;
    for (GXString* base : *type.m_superNames) {
      out << (first ? " : " : ", ") << *base;
      first = false;
    }
  }
  out << "\n" << indent().Text() << "{\n";
  indent().Raise();
  type.GenEnums(out, GenPlainEnum);
  type.GenAttributes(out, GenAttribute);
  type.GenMethods(out, GenMethod);
  // Has to undo the Raise above before the closing brace, or the brace and all later text would
  // shift.
  indent().Lower();
  out << indent().Text() << "};" << '\n';
}

void GenMIDLInterfaces(C_Class& type, std::ostream& out) {
  type.GenInterfaceSpecs(out, [](C_InterfaceSpec& spec, std::ostream& o) {
    spec.TIDL_ASSERT(spec.GetName(), 0);
    o << "\tinterface " << *spec.GetName() << ";" << '\n';
  });
}

void GenMIDL(C_Class& type, std::ostream& out) {
  type.TIDL_ASSERT(type.GetName(), 0);
  type.GenDocument(out);
  GenDecorationsOrLineEnd(type, out, DB_Class);
  out << "class " << *type.GetName() << "\n{\n";
  GenMIDLInterfaces(type, out);
  out << "};\n" << '\n';
}

}  // namespace tidl
