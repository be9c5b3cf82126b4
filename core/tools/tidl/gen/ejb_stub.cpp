// The EJB stub: a class of the remote or home interface that forwards every
// call to the transport delegate the runtime hands it, whose class is the
// interface's QCP stub.
#include <vector>

#include "base/names.h"
#include "driver/session.h"
#include "elements/coclass.h"
#include "gen/ejb_frame.h"

namespace tidl {

bool EJBHidden(C_Decorations* decorations) { return decorations && decorations->IsSet(DEC_hide); }

void GenEJBSignature(std::ostream& out, C_Method& method, std::vector<std::string>* raised, const char* head) {
  C_TypeDecl& R = method.m_mappedReturnType ? *method.m_mappedReturnType : *method.m_returnType;
  C_ParameterList& P = method.m_mappedParameters ? *method.m_mappedParameters : *method.m_parameters;
  const std::string& I = indent().Text();
  out << I << head;
  R.GenJavaTypeDecl(out);
  out << " " << *method.GetJavaName() << "(";
  P.GenJavaList(out, &C_Symbol::GenJavaTypeDecl);
  out << ")\n";
  if (!method.m_raises || method.m_raises->Count() == 0) return;
  out << I << "\tthrows";
  bool first = true;
  for (C_TypeDecl* exception : *method.m_raises) {
    method.TIDL_ASSERT(exception, 0);
    if (!first) out << ",\n" << I << "\t\t\t";
    first = false;
    GXString* name = exception->GetQualifiedName();
    out << "\t" << (name ? name->str() : std::string());
    if (raised) raised->push_back(name ? name->str() : std::string());
  }
  out << "\n";
}

void GenEJBArguments(std::ostream& out, C_Method& method) {
  C_ParameterList& P = method.m_mappedParameters ? *method.m_mappedParameters : *method.m_parameters;
  bool first = true;
  for (C_Parameter* parameter : P.m_parameters) {
    method.TIDL_ASSERT(parameter, 0);
    if (EJBHidden(parameter->GetTypeDecl()->GetDecorations())) continue;
    if (!first) out << ", ";
    first = false;
    parameter->GenIdentifier(out);
  }
}

void GenEJBResultDeclaration(std::ostream& out, C_TypeDecl& result) {
  out << indent().Text() << "\t";
  result.GenJavaTypeDecl(out);
  out << " retVal = ";
  result.GenJavaNull(out);
  out << ";\n";
}

void GenEJBFinalize(std::ostream& out) {
  const std::string& I = indent().Text();
  for (const char* line : {"public void finalize()\n", "{\n", "\ttry\n", "\t{\n", "\t\tsuper.finalize();\n", "\t}\n",
                           "\tcatch (java.lang.Throwable ex)\n", "\t{\n",
                           "\t\tcom.tavoware.util.Debug.out(\"Exception: \" + ex.toString());\n", "\t}\n", "}\n\n"})
    out << I << line;
}

void GenEJBStubMembers(std::ostream& out, C_Interface& type) {
  const std::string& I = indent().Text();
  const std::string J = type.GetJavaName()->str();
  const std::string B = type.GetJavaNameBase()->str();
  out << I << "protected " << J << " m_transportDelegate;\n\n"
      << I << "public ejb_stub_" << B << "()\n"
      << I << "{\n"
      << I << "\tsuper();\n"
      << I << "\tm_transportDelegate = null;\n"
      << I << "}\n";
  GenEJBFinalize(out);
  out << I << "//\tEBStubBase\n";
  out << I << "public void setTransportStub(" << EJB_Package << ".IEBTransportStub stub)\n"
      << I << "{\n"
      << I << "\tm_transportDelegate = (" << J << ")stub;\n"
      << I << "}\n"
      << I << "public java.lang.String[] getTransportStubNames()\n"
      << I << "{\n"
      << I << "\tjava.lang.String[] names = new java.lang.String[1];\n"
      << I << "\tnames[0] = \"" << EjbClassOf(type, EjbKind::QcpStub).Qualified() << "\";\n"
      << I << "\treturn names;\n"
      << I << "}\n\n";
}

void GenEJBStubMethod(std::ostream& out, C_Method& method, C_Interface&) {
  if (EJBHidden(method.m_decorations.get())) return;
  method.TIDL_ASSERT(method.m_returnType && method.m_parameters && method.GetJavaName(), 0);
  C_TypeDecl& R = method.m_mappedReturnType ? *method.m_mappedReturnType : *method.m_returnType;
  const std::string& I = indent().Text();
  const std::string& N = method.GetJavaName()->str();
  GenEJBSignature(out, method, nullptr);
  out << I << "{\n" << I << (R.IsScalar(Scalar_void) ? "\t" : "\treturn ") << "m_transportDelegate." << N << "(";
  GenEJBArguments(out, method);
  out << ");\n" << I << "}\n";
}

}  // namespace tidl
