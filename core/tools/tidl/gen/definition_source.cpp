#include "gen/definition_source.h"

#include <string_view>

#include "driver/session.h"
#include "elements/coclass.h"
#include "elements/interface.h"
#include "gen/corba_idl.h"
#include "gen/midl.h"

namespace tidl {
namespace {

// Ends a line: the line end, flushed.
void EndLine(std::ostream& out) { out << '\n' << std::flush; }

// A struct or exception: the keyword and name, then its members in braces,
// each "<type> <name>;" one tab in. Without members `empty` follows the
// name: ";" (a struct's declaration) or " {};" (an exception has no
// declaration form).
template <class T>
void GenMembersBlock(T& type, const char* keyword, std::ostream& out, const char* empty) {
  type.TIDL_ASSERT(type.GetName(), 0);
  const std::string& tabs = indent().Text();
  out << tabs << keyword << ' ' << *type.GetName();
  if (type.m_members.empty()) {
    out << empty;
    EndLine(out);
    return;
  }
  out << '\n' << tabs << "{\n";
  GenQuoteLines(type, out);
  for (C_Symbol* member : type.m_members) {
    type.TIDL_ASSERT(member, 0);
    out << tabs << '\t';
    member->GenSymbol(out);
    out << ";\n";
  }
  out << tabs << "};";
  EndLine(out);
}

// A constant of the interface, with the modifier the grammar asks for
// there ("final", "static" or "static final").
void GenConstant(C_Symbol& constant, std::ostream& out) {
  static const char* const kModifiers[] = {"", "final ", "static ", "static final "};
  int modifier = constant.GetModifier();
  out << indent().Text() << kModifiers[modifier >= MOD_final && modifier <= MOD_static_final ? modifier : MOD_final];
  constant.GenSymbol(out);
  out << ';';
  EndLine(out);
}

void GenException(C_Exception& type, std::ostream& out) { GenMembersBlock(type, "exception", out, " {};"); }

// Inside an enum body a quote line takes no semicolon.
void QuoteLines(C_YaccToken& element, std::ostream& out) { GenQuoteLines(element, out, "", ""); }

// An enum with its document as cpp_quote lines, which the enum body reads
// back (a bare document line would not parse); one without enumerators
// with empty braces ("enum E;" declares nothing the grammar knows).
void GenEnum(C_Enum& type, std::ostream& out) {
  if (type.m_members.empty()) {
    type.TIDL_ASSERT(type.GetName(), 0);
    out << indent().Text() << "enum " << *type.GetName() << " {};";
    EndLine(out);
    return;
  }
  GenEnumText(type, out, QuoteLines);
  out << std::flush;
}

// An attribute as it was read, its qualifier first: read again it is the
// same attribute (accessor methods would come back as methods, and the
// coclasses would then list them).
void GenAttribute(C_Attribute& attribute, std::ostream& out) {
  static const char* const kQualifiers[] = {"", "readonly ", "writeonly ", "readwrite "};
  attribute.TIDL_ASSERT(attribute.m_symbol.get(), 0);
  AttributeQualifier q = attribute.m_qualifier;
  out << indent().Text() << kQualifiers[q >= AQ_none && q <= AQ_readwrite ? q : AQ_none] << "attribute ";
  attribute.m_symbol->GenSymbol(out);
  out << ';';
  EndLine(out);
}

// Each parameter on a line of its own one level in, its decorations on
// the line before it.
void GenParameters(C_ParameterList& list, std::ostream& out) {
  bool first = true;
  for (C_Parameter* parameter : list.m_parameters) {
    list.TIDL_ASSERT(parameter, 0);
    out << (first ? "\n" : ",\n");
    first = false;
    indent().Raise();
    out << indent().Text();
    if (C_Decorations* decorations = parameter->GetTypeDecl()->GetDecorations()) {
      decorations->Generate(out, DB_OwnLine);
      out << indent().Text();
    }
    parameter->GenSymbol(out);
    indent().Lower();
  }
}

// The raised exceptions after the parameters, by the names declared.
void GenRaises(C_Method& method, std::ostream& out) {
  if (!method.m_raises || method.m_raises->empty()) return;
  const char* separator = " raises(";
  for (C_TypeDecl* raised : *method.m_raises) {
    method.TIDL_ASSERT(raised, 0);
    method.TIDL_ASSERT(raised->GetName(), 0);
    out << separator << *raised->GetName();
    separator = ", ";
  }
  out << ')';
}

void GenMethod(C_Method& method, std::ostream& out) {
  method.TIDL_ASSERT(method.m_returnType, 0);
  method.TIDL_ASSERT(method.m_parameters.get(), 0);
  method.TIDL_ASSERT(method.GetName(), 0);
  GenQuoteLines(method, out);
  // Its decorations too (no_corba_idl_gen, synch_level ...): a method
  // without them would not be the method that was read.
  if (method.m_decorations) {
    out << indent().Text();
    method.m_decorations->Generate(out, DB_OwnLine);
  }
  out << indent().Text();
  method.m_returnType->GenTypeDecl(out);
  out << ' ' << *method.GetName() << '(';
  GenParameters(*method.m_parameters, out);
  out << ')';
  GenRaises(method, out);
  out << ';';
  EndLine(out);
}

// The interface entries, an empty line between two; an entry's method
// entries in braces (with those of its bases' entries), else ";".
void GenInterfaceSpecs(C_Class& type, std::ostream& out) {
  if (!type.m_interfaceSpecs) return;
  indent().Raise();
  const std::string tabs = indent().Text();
  bool first = true;
  type.GenInterfaceSpecs(out, [&](C_InterfaceSpec& spec, std::ostream& o) {
    if (!first) EndLine(o);
    first = false;
    GenQuoteLines(spec, o);
    if (C_Decorations* decorations = spec.GetDecorations()) {
      o << tabs;
      decorations->Generate(o, DB_OwnLine);
      EndLine(o);
    }
    spec.TIDL_ASSERT(spec.GetName(), 0);
    o << tabs << "interface " << *spec.GetName();
    if (spec.GetMethods() && !spec.GetMethods()->empty()) {
      EndLine(o);
      o << tabs << '{';
      EndLine(o);
      indent().Raise();
      spec.GenMethodSpecs(o, &C_MethodSpec::GenTIDL);
      indent().Lower();
      o << tabs << '}';
      EndLine(o);
    } else {
      o << ';';
      EndLine(o);
    }
  });
  indent().Lower();
}

// An interface's or coclass's first lines: its document, its decorations
// (an element without them: a line of indentation only), the keyword and
// its name.
void GenHead(C_TypeSpec& type, std::ostream& out, DecorationBinding binding, const char* keyword) {
  type.TIDL_ASSERT(type.GetName(), 0);
  GenQuoteLines(type, out);
  const std::string& tabs = indent().Text();
  out << tabs;
  GenDecorationsOrLineEnd(type, out, binding);
  out << tabs << keyword << ' ' << *type.GetName();
}

}  // namespace

void GenQuoteLines(C_YaccToken& element, std::ostream& out, const char* before, const char* after) {
  GXString* document = element.GetDocument();
  if (!document) return;
  std::string_view rest = document->str();
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    out << indent().Text() << before << "cpp_quote(\"" << rest.substr(0, end) << "\")" << after << '\n';
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
}

void C_MethodSpec::GenTIDL(std::ostream& out) {
  const std::string& tabs = indent().Text();
  GenQuoteLines(*this, out);
  if (m_decorations) {
    out << tabs;
    m_decorations->Generate(out, DB_OwnLine);
  }
  TIDL_ASSERT(m_name.get(), 0);
  out << tabs << *m_name << '(';
  if (m_parameterSpecs) {
    bool first = true;
    for (C_ParameterSpec* spec : *m_parameterSpecs) {
      TIDL_ASSERT(spec, 0);
      if (!first) {
        out << ',';
        EndLine(out);
        out << tabs;
      }
      first = false;
      if (spec->GetDecorations()) {
        spec->GetDecorations()->Generate(out, DB_InLine);
        out << ' ';
      }
      TIDL_ASSERT(spec->GetName(), 0);
      out << *spec->GetName();
    }
  }
  out << ");";
  EndLine(out);
}

void GenTIDL(C_Interface& type, std::ostream& out) {
  const std::string tabs = indent().Text();
  GenHead(type, out, DB_Interface, "interface");
  if (type.m_superNames) {
    const char* separator = " : ";
    for (GXString* base : *type.m_superNames) {
      type.TIDL_ASSERT(base, 0);
      out << separator << *base;
      separator = ", ";
    }
  }
  out << '\n' << tabs << "{\n";
  indent().Raise();
  type.GenEnums(out, GenEnum);
  type.GenExceptions(out, GenException);
  type.GenVariables(out, GenConstant);
  type.GenAttributes(out, GenAttribute);
  type.GenMethods(out, GenMethod);
  indent().Lower();
  out << tabs << "};";
  EndLine(out);
}

void GenTIDL(C_Class& type, std::ostream& out) {
  const std::string tabs = indent().Text();
  GenHead(type, out, DB_Class, "coclass");
  if (type.m_superName) out << ": " << *type.m_superName;
  EndLine(out);
  out << tabs << "{\n";
  GenInterfaceSpecs(type, out);
  out << tabs << "};\n";
  EndLine(out);
}

void GenTIDL(C_Struct& type, std::ostream& out) { GenMembersBlock(type, "struct", out, ";"); }

}  // namespace tidl
