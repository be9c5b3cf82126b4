// The EJB skeleton: the bean's server-side class, implementing the remote
// interface; each method takes a bean instance from the runtime, reports
// the upcall before and after, calls the bean's method of the same name,
// turns failures into the exceptions the remote interface may throw and
// gives the instance back.
#include <vector>

#include "base/names.h"
#include "diag/pretty_print.h"
#include "driver/session.h"
#include "elements/coclass.h"
#include "gen/ejb_frame.h"
#include "parse/oml_parser.h"

namespace tidl {

std::string EJBBeanClass(C_Interface& type) {
  GXString* name = type.GetQualifiedEJBName();
  return name ? name->str() : std::string();
}

void CheckEJBBase(const GXString& name) {
  C_TypeSpec* found = nullptr;
  if (theParser()->GetSymbolTable()->Lookup(name.c_str(), &found, nullptr)) return;
  prettyPrint(1, "Error: ");
  prettyPrint(0, name.c_str());
  prettyPrint(0, " not defined\n");
  throw "semantic error";
}

void GenEJBRefMembers(std::ostream& out, C_Interface& type) {
  const std::string& I = indent().Text();
  const std::string Q = EJBBeanClass(type);
  C_Class* bean = type.m_ejb;
  type.TIDL_ASSERT(bean, 0);
  out << I << "protected static java.lang.String m_stubClassName = \"" << EjbClassOf(type, EjbKind::Stub).Qualified()
      << "\";\n"
      << I << "protected static java.lang.String m_implClassName = \"" << Q << "\";\n"
      << I << "protected java.lang.String[] m_xInfo;\n"
      << I << "protected " << Q << " m_Impl;\n"
      << I << "protected " << TAVO_Package << ".IEBHome m_Home;\n\n"
      << I << "public " << EjbClassOf(type, EjbKind::Skeleton).name << "()\n"
      << I << "{\n"
      << I << "\tm_xInfo = new java.lang.String[1];\n"
      << I << "\tm_xInfo[0] = \"" << EjbClassOf(type, EjbKind::QcpSkeleton).Qualified() << "\";\n"
      << I << "\tm_Home = null;\n"
      << I << "}\n";
  for (const char* line : {"public void finalize()\n", "{\n", "\tsuper.finalize();\n", "}\n\n", "//\tEBSkelBase\n",
                           "public java.lang.String getStubClassName()\n", "{\n", "\treturn m_stubClassName;\n", "}\n",
                           "public java.lang.String getImplClassName()\n", "{\n", "\treturn m_implClassName;\n", "}\n",
                           "public java.lang.String[] getTransportInfo()\n", "{\n", "\treturn m_xInfo;\n", "}\n",
                           "public void setImplDelegate(java.lang.Object delegate)\n", "{\n"})
    out << I << line;
  out << I << "\tm_Impl = (" << Q << ")delegate;\n"
      << I << "}\n"
      << I << "public void ejbCreate(java.lang.Object untypedDelegate) throws " << RemoteException_Name << "\n"
      << I << "{\n";
  if (bean->IsSet(DEC_ejb_stateful_session)) {
    out << I << "\tthrow new " << RemoteException_Name << "(\"System called ejbCreate on a stateful session bean.\");\n";
  } else if (bean->IsSet(DEC_ejb_stateless_session)) {
    out << I << "\ttry\n"
        << I << "\t{\n"
        << I << "\t\t" << Q << " delegate = (" << Q << ")untypedDelegate;\n\n"
        << I << "\t\tdelegate.ejbCreate();\n"
        << I << "\t}\n"
        << I << "\tcatch (" << LangException_Name << " ex)\n"
        << I << "\t{\n"
        << I << "\t\tthrow new " << RemoteException_Name
        << "(\"Stateless session bean's ejbCreate method threw an exception.\");\n"
        << I << "\t}\n";
  } else {
    out << I << "\tthrow new " << RemoteException_Name << "(\"System called ejbCreate on an entity bean.\");\n";
  }
  out << I << "}\n\n";
}

void GenEJBRefMethod(std::ostream& out, C_Method& method, C_Interface& type) {
  if (EJBHidden(method.m_decorations.get())) return;
  method.TIDL_ASSERT(method.m_returnType && method.m_parameters && method.GetJavaName(), 0);
  C_TypeDecl& R = method.m_mappedReturnType ? *method.m_mappedReturnType : *method.m_returnType;
  const std::string& I = indent().Text();
  const std::string& N = method.GetJavaName()->str();
  const std::string Q = EJBBeanClass(type);
  const bool isVoid = R.IsScalar(Scalar_void);
  std::vector<std::string> raised;
  GenEJBSignature(out, method, &raised);
  out << I << "{\n";
  if (!isVoid) GenEJBResultDeclaration(out, R);
  out << I << "\t" << Q << " delegate = (" << Q << ")super.getDelegateForUpCall();\n\n"
      << I << "\ttry\n"
      << I << "\t{\n"
      << I << "\t\tbeforeUpcall(\"" << N << "\", delegate);\n\n"
      << I << "\t\ttry\n"
      << I << "\t\t{\n"
      << I << "\t\t\t" << (isVoid ? "" : "retVal = ") << "delegate." << N << "(";
  GenEJBArguments(out, method);
  out << ");\n" << I << "\t\t}\n";
  bool throwable = false;
  for (const std::string& E : raised) {
    if (E == ThrowableException_Name.str()) {
      throwable = true;
      out << I << "\t\tcatch (" << E << " ex)\n"
          << I << "\t\t{\n"
          << I << "\t\t\tafterUpcall(\"" << N << "\", delegate, ex);\n"
          << I << "\t\t\tinvalidateDelegate(delegate, ex);\n"
          << I << "\t\t\tdelegate = null;\n"
          << I << "\t\t\tthrow new com.brevanta.server.eb.UncheckedException(\"unchecked exception in " << N
          << "\", ex);\n"
          << I << "\t\t}\n";
      continue;
    }
    // A remote exception only the interface declares has no clause: the
    // bean's method cannot throw it.
    if (E == RemoteException_Name.str() && method.FlagIsSet(MF_ThrowsRemoteException)) continue;
    out << I << "\t\tcatch (" << E << " ex)\n"
        << I << "\t\t{\n"
        << I << "\t\t\tafterUpcall(\"" << N << "\", delegate, ex);\n"
        << I << "\t\t\tthrow ex;\n"
        << I << "\t\t}\n";
  }
  if (!throwable)
    out << I << "\t\tcatch (" << ThrowableException_Name << " ex)\n"
        << I << "\t\t{\n"
        << I << "\t\t\tafterUpcall(\"" << N << "\", delegate, ex);\n"
        << I << "\t\t\tjava.rmi.RemoteException subex = invalidateDelegate(delegate, ex);\n"
        << I << "\t\t\tdelegate = null;\n"
        << I << "\t\t\tthrow subex;\n"
        << I << "\t\t}\n";
  out << I << "\t}\n"
      << I << "\tfinally\n"
      << I << "\t{\n"
      << I << "\t\tif(delegate != null)\n"
      << I << "\t\t\treleaseDelegateForUpCall(delegate);\n"
      << I << "\t}\n\n"
      << I << "\tafterUpcall(\"" << N << "\", delegate, null);\n";
  if (!isVoid) out << "\t\treturn retVal;\n";
  out << I << "}\n";
}

}  // namespace tidl
