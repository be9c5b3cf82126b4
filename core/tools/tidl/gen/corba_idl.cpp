/*
 * Writes CORBA IDL for one element at a time through the session's single dcCIDL stream. Each
 * GenCorbaIDL runs OpenCIDL, writes its text and ends with CloseCIDL; as the stream is shared, one
 * file must be closed before the next is opened. An interface gets a full body, a coclass just an
 * inheritance list over an empty body, and structs and unions share one template. GenAccessorLines
 * stands apart: it writes to whatever stream its caller passes.
 */
#include "gen/corba_idl.h"

#include <memory>
#include <string>

#include "base/names.h"
#include "diag/semantic_report.h"
#include "driver/session.h"
#include "elements/coclass.h"
#include "elements/interface.h"
#include "gen/file_names.h"
#include "gen/frame.h"

namespace tidl {
namespace {

std::unique_ptr<OutputFile>& Slot() { return Session::Current().streams.dcCIDL; }

// The element's file, started: its guard, the banner and the include of
// the platform's CORBA names. An element without a name has no file name.
std::ostream& OpenCIDL(C_TypeSpec& type, const char* kind) {
  if (!type.GetName()) ReportSemantic(type, TIDL_MSG_UNNAMED_TYPE, TIDL_SEV_ERROR, {kind, "a CORBA IDL file"});
  CheckFileName(type, *type.GetName());
  // The file name and the guard both come from the CORBA name: corba_Foo gives corba_Foo.idl and
  // the guard _corba_Foo_idl.
  const GXString& corba = *type.GetCorbaName();
  Slot() = OpenGenerated(type, corba.str() + ".idl");
  std::ostream& out = Slot()->stream();
  out << "#ifndef _" << corba << "_idl\n#define _" << corba << "_idl\n\n" << kGeneratedHeader
      << "#include \"corba_types.idl\"\n\n";
  return out;
}

// Ends the guard that OpenCIDL began, so it must be the last text written. The stream reference
// OpenCIDL returned must not be used afterwards.
void CloseCIDL(C_TypeSpec& type) {
  Slot()->stream() << "#endif" << '\n';
  CloseGenerated(type, std::move(Slot()));
}

// A method inside a comment when it or its interface is marked
// no_corba_idl_gen.
void GenMethod(C_Method& method, std::ostream& out, C_Interface* interface) {
  method.TIDL_ASSERT(method.m_returnType, 0);
  method.TIDL_ASSERT(method.m_parameters.get(), 0);
  method.TIDL_ASSERT(method.GetName(), 0);
  bool hidden = (method.m_decorations && method.m_decorations->IsSet(DEC_no_corba_idl_gen)) ||
                interface->IsSet(DEC_no_corba_idl_gen);
  // The comment opens before the indentation and closes after the line end, so the whole
  // declaration lies inside it.
  if (hidden) out << "/*";
  out << indent().Text();
  method.m_returnType->GenCorbaName(out);
  out << " " << *method.GetName() << "(";
  method.m_parameters->GenCorbaIDL(out);
  out << ");" << '\n';
  if (hidden) out << "\n*/" << '\n';
}

void GenException(C_Exception& exception, std::ostream& out) { exception.GenDefinition(out); }

void GenBody(C_Interface& type, std::ostream& out) {
  type.GenVariables(out, &C_Symbol::GenCorbaVariable);
  type.GenExceptions(out, GenException);
  // Attributes become get and set operations, not IDL attributes. The blank in "in " separates the
  // direction from the type.
  type.GenAttributes(out, [](C_Attribute& attribute, std::ostream& o) { GenAccessorLines(attribute, o, "in "); });
  type.GenMethodsInterface(out, &type, GenMethod);
}

template <class T>
void GenConstructed(T& type, const char* kind) {
  std::ostream& out = OpenCIDL(type, kind);
  type.GenCorbaForward(out);
  CloseCIDL(type);
}

}  // namespace

void GenAccessorLines(C_Attribute& attribute, std::ostream& out, const char* direction) {
  attribute.TIDL_ASSERT(attribute.m_symbol.get(), 0);
  C_Symbol& symbol = *attribute.m_symbol;
  symbol.TIDL_ASSERT(symbol.GetIdentifier(), 0);
  symbol.TIDL_ASSERT(symbol.GetName(), 0);
  const GXString& name = *symbol.GetIdentifier();
  AttributeQualifier q = attribute.m_qualifier;
  const std::string& tabs = indent().Text();
  // An attribute without a qualifier counts as readwrite. For a long named Count that gives "long
  // getCount();" and "void setCount(in long Count);" when the direction is "in "; readonly keeps
  // just the first line and writeonly just the second.
  if (q == AQ_none || q == AQ_readonly || q == AQ_readwrite) {
    out << tabs << '\t';
    symbol.GenName(out);
    out << " get" << name << "();" << '\n';
  }
  if (q == AQ_none || q == AQ_writeonly || q == AQ_readwrite)
    out << tabs << "\tvoid set" << name << "(" << direction << *symbol.GetName() << " " << name << ");" << '\n';
}

void GenCorbaIDL(C_Interface& type) {
  // Tested before OpenCIDL, so a marked interface creates no file.
  if (type.IsSet(DEC_no_corba_gen)) return;
  std::ostream& out = OpenCIDL(type, "interface");
  type.GenCorbaIncludes(out);
  type.GenCorbaForwards(out);
  out << '\n' << indent().Text() << "interface " << *type.GetCorbaName();
  if (type.m_superNames) {
    bool first = true;
    for (GXString* base : *type.m_superNames) {
      // Bases are written from their declared names with the prefix put before them; the base
      // interface itself is not looked up.
      out << (first ? " : " : ", ") << CorbaPrefix << *base;
      first = false;
    }
  }
  out << "\n" << indent().Text() << "{\n";
  // GenBody indents by the current level, so it needs this Raise, and the Lower must come before
  // the closing brace is written.
  indent().Raise();
  GenBody(type, out);
  indent().Lower();
  out << indent().Text() << "};" << '\n';
  CloseCIDL(type);
}

// The coclass's IDL interface inherits its base coclass's and its entries'
// interfaces; a smart proxy also the proxy data's, " : " before it when it
// comes first.
void GenCorbaIDL(C_Class& type) {
  if (type.IsSet(DEC_no_corba_gen)) return;
  std::ostream& out = OpenCIDL(type, "coclass");
  type.GenCorbaIncludes(out);
  bool smart = type.IsSet(DEC_smart_proxy);
  // The include has to precede the interface line, which names the proxy data's interface as a
  // base.
  if (smart) out << "#include \"" << CorbaPrefix << IGXOCLProxyData_Name << ".idl\"\n\n";
  out << '\n' << indent().Text() << "interface " << *type.GetCorbaName();
  // One flag runs through all three sources of bases, so whichever comes first gets the colon. A
  // base coclass B and an entry IFoo give " : corba_B, corba_IFoo".
  bool first = true;
  if (type.m_super) {
    out << " : " << *type.m_super->GetCorbaName();
    first = false;
  }
  type.EachSpec([&](C_InterfaceSpec& spec) {
    spec.TIDL_ASSERT(spec.GetInterface(), 0);
    out << (first ? " : " : ", ") << *spec.GetInterface()->GetCorbaName();
    first = false;
  });
  if (smart) out << (first ? " : " : ", ") << CorbaPrefix << IGXOCLProxyData_Name;
  out << "\n" << indent().Text() << "{\n" << indent().Text() << "};" << '\n';
  CloseCIDL(type);
}

// The word passed here appears only in the error for an unnamed element, not in the generated
// file.
void GenCorbaIDL(C_Struct& type) { GenConstructed(type, "struct"); }
void GenCorbaIDL(C_Union& type) { GenConstructed(type, "union"); }

}  // namespace tidl
