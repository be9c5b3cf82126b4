// The EJB home implementation and the home factory. The home
// implementation is the class the runtime makes for a bean's home
// interface: it names the classes of the bean's remote and home interfaces
// and implements each create and finder method by calling the bean class
// (ejbCreate, ejbPostCreate, ejbFind...), by the bean's kind; every other
// method gets a stub body. The factory hands the home implementation's name
// to its base.
#include <sstream>
#include <vector>

#include "base/names.h"
#include "diag/semantic_report.h"
#include "driver/session.h"
#include "elements/coclass.h"
#include "gen/ejb_frame.h"

namespace tidl {

namespace {

// The body a home method gets: by its name (the whole name create, a name
// beginning with find) and the bean's kind.
enum class HomeBody { StatefulCreate, StatelessCreate, EntityCreate, SingleFinder, MultiFinder, Stub };

// The catch clauses of a body: the stateful create's leave the transaction
// before they throw; the entity create's and the finders' give the bean
// instance back (an exception passed on) or invalidate it (a failure
// wrapped).
enum class Clauses { Stateful, Instance };

C_Interface& RemoteOf(C_Interface& home) {
  if (!home.m_siblingEJB)
    ReportSemantic(home, TIDL_MSG_NO_SIBLING, TIDL_SEV_ERROR, {home.GetName() ? *home.GetName() : GXString()});
  return *home.m_siblingEJB;
}

std::string JavaName(C_TypeSpec& type) {
  GXString* name = type.GetJavaName();
  return name ? name->str() : std::string();
}

HomeBody BodyOf(C_Method& method, C_TypeDecl& result, C_Interface& home) {
  const std::string& name = method.GetJavaName()->str();
  C_Class& bean = *home.m_ejb;
  if (name == "create") {
    if (bean.IsSet(DEC_ejb_stateful_session)) return HomeBody::StatefulCreate;
    if (bean.IsSet(DEC_ejb_stateless_session)) return HomeBody::StatelessCreate;
    return HomeBody::EntityCreate;
  }
  if (name.starts_with("find"))
    return JavaName(result) == JavaName(RemoteOf(home)) ? HomeBody::SingleFinder : HomeBody::MultiFinder;
  return HomeBody::Stub;
}

// Whether an exception the home method declares gets no clause: one the
// bean's method does not declare (flags 3, 5 and 4; CreateException only
// for a create, FinderException only for a finder).
bool LeftOut(C_Method& method, const std::string& exception, bool finder) {
  if (exception == RemoteException_Name.str()) return method.FlagIsSet(MF_ThrowsRemoteException);
  if (exception == CreateException_Name.str()) return !finder && method.FlagIsSet(MF_ThrowsCreateException);
  if (exception == FinderException_Name.str()) return finder && method.FlagIsSet(MF_ThrowsFinderException);
  return false;
}

// One clause per declared exception in the order declared, then one
// wrapping any other failure unless java.lang.Throwable was declared.
void GenCatches(std::ostream& out, C_Method& method, const std::vector<std::string>& raised, Clauses kind,
                bool finder) {
  const std::string& I = indent().Text();
  const std::string subex = I + "\t\t" + RemoteException_Name.str() +
                            " subex = new com.brevanta.server.eb.UncheckedException(\"unchecked exception thrown by "
                            "the implementation\", ex);\n";
  auto wrapping = [&](const std::string& E) {
    out << I << "\tcatch (" << E << " ex)\n" << I << "\t{\n";
    if (kind == Clauses::Stateful) {
      out << I << "\t\tsuper.disassociateTxaction();\n" << subex << I << "\t\tthrow subex;\n" << I << "\t}\n\n";
    } else {
      out << subex << I << "\t\tsuper.invalidateImpl(impl);\n" << I << "\t\tthrow subex;\n" << I << "\t}\n\n";
    }
  };
  bool throwable = false;
  for (const std::string& E : raised) {
    if (E == ThrowableException_Name.str()) {
      throwable = true;
      wrapping(E);
      continue;
    }
    if (LeftOut(method, E, finder)) continue;
    out << I << "\tcatch (" << E << " ex)\n"
        << I << "\t{\n"
        << I << (kind == Clauses::Stateful ? "\t\tsuper.disassociateTxaction();\n" : "\t\tsuper.releaseImpl(impl);\n")
        << I << "\t\tthrow ex;\n"
        << I << "\t}\n";
  }
  if (!throwable) wrapping(ThrowableException_Name.str());
}

}  // namespace

void CheckEJBHomeImpl(C_Interface& type) {
  C_Interface& remote = RemoteOf(type);
  EjbClassOf(remote, EjbKind::Skeleton);
}

// The remote's classes are named where the remote's own files are written;
// the home's stub, QCP skeleton and implementation in the home's package.
void GenEJBHomeImplMembers(std::ostream& out, C_Interface& type) {
  const std::string& I = indent().Text();
  C_Interface& remote = RemoteOf(type);
  const char* stateless = type.m_ejb->IsSet(DEC_ejb_stateless_session) ? "true" : "false";
  out << I << "protected java.lang.String[] m_xInfo;\n\n"
      << I << "public " << EjbClassOf(type, EjbKind::HomeImpl).name << "()\n"
      << I << "{\n"
      << I << "\tsuper(\"" << EjbClassOf(remote, EjbKind::Skeleton).Qualified() << "\",\n"
      << I << "\t\t\"" << EjbClassOf(remote, EjbKind::Stub).Qualified() << "\",\n"
      << I << "\t\t" << stateless << ");\n"
      << I << "\tm_xInfo = new java.lang.String[1];\n"
      << I << "\tm_xInfo[0] = \"" << EjbClassOf(type, EjbKind::QcpSkeleton).Qualified() << "\";\n"
      << I << "}\n";
  for (const char* line : {"public void finalize()\n", "{\n", "\tsuper.finalize();\n", "}\n\n", "//\tEBSkelBase\n",
                           "public java.lang.String getStubClassName()\n", "{\n"})
    out << I << line;
  out << I << "\treturn \"" << EjbClassOf(type, EjbKind::Stub).Qualified() << "\";\n"
      << I << "}\n"
      << I << "public java.lang.String getImplClassName()\n"
      << I << "{\n"
      << I << "\treturn \"" << EjbClassOf(type, EjbKind::HomeImpl).Qualified() << "\";\n"
      << I << "}\n";
  for (const char* line : {"public java.lang.String[] getTransportInfo()\n", "{\n", "\treturn m_xInfo;\n", "}\n\n",
                           "//\tEBHomeBase\n", "public java.lang.String getHomeInterfacename()\n", "{\n"})
    out << I << line;
  out << I << "\treturn \"" << JavaName(type) << "\";\n"
      << I << "}\n"
      << I << "public java.lang.String getRemoteInterfacename()\n"
      << I << "{\n"
      << I << "\treturn \"" << JavaName(remote) << "\";\n"
      << I << "}\n\n";
}

void GenEJBHomeImplMethod(std::ostream& out, C_Method& method, C_Interface& type) {
  if (EJBHidden(method.m_decorations.get())) return;
  method.TIDL_ASSERT(method.m_returnType && method.m_parameters && method.GetJavaName(), 0);
  C_TypeDecl& R = method.m_mappedReturnType ? *method.m_mappedReturnType : *method.m_returnType;
  const std::string& I = indent().Text();
  const std::string remote = JavaName(RemoteOf(type));
  const std::string Q = EJBBeanClass(type);
  const bool isVoid = R.IsScalar(Scalar_void);
  std::vector<std::string> raised;
  GenEJBSignature(out, method, &raised, "public final ");
  out << I << "{\n";
  if (!isVoid) out << I << "\t" << remote << " retVal = null;\n";
  std::ostringstream listed;
  GenEJBArguments(listed, method);
  const std::string args = listed.str();
  auto stub = [&] {
    out << I << "\tretVal = (";
    R.GenJavaTypeDecl(out);
    out << ")ebObj.getStub();\n" << I << "\treturn retVal;\n";
  };
  const HomeBody body = BodyOf(method, R, type);
  switch (body) {
    case HomeBody::StatefulCreate:
    case HomeBody::StatelessCreate:
      out << I << "\t" << EJB_Package << ".EBObjectBase ebObj = (" << EJB_Package
          << ".EBObjectBase)super.getEBObjectSkel();\n\n"
          << I << "\tif (ebObj == null)\n"
          << I << "\t{\n"
          << I << "\t\tthrow new javax.ejb.CreateException(\"Error creating EJB Object.\");\n"
          << I << "\t}\n\n";
      if (body == HomeBody::StatefulCreate) {
        out << I << "\t" << Q << " impl = (" << Q << ")ebObj.getStatefulImpl();\n"
            << I << "\tsuper.associateTxaction(0);\n\n"
            << I << "\ttry\n"
            << I << "\t{\n"
            << I << "\t\timpl.ejbCreate(" << args << ");\n"
            << I << "\t}\n";
        GenCatches(out, method, raised, Clauses::Stateful, false);
      }
      if (!isVoid) stub();
      break;
    case HomeBody::EntityCreate:
      out << I << "\t" << EJB_Package << ".EBObjectBase ebObj = null;\n"
          << I << "\t" << Q << " impl = (" << Q << ")super.getImpl(null);\n"
          << I << "\ttry\n"
          << I << "\t{\n"
          << I << "\t\tjava.lang.Object primaryKey = impl.ejbCreate(" << args << ");\n"
          << I << "\t\tebObj = (" << EJB_Package << ".EBObjectBase)super.activateEntityBean(primaryKey);\n"
          << I << "\t\tsuper.setImpl(ebObj, impl);\n"
          << I << "\t\timpl.ejbPostCreate(" << args << ");\n"
          << I << "\t}\n";
      GenCatches(out, method, raised, Clauses::Instance, false);
      if (!isVoid) {
        out << I << "\tebObj.releaseEntityImpl(impl);\n";
        stub();
      }
      break;
    case HomeBody::SingleFinder:
    case HomeBody::MultiFinder: {
      const std::string finder = "ejbF" + method.GetJavaName()->str().substr(1);
      const bool single = body == HomeBody::SingleFinder;
      out << I << "\t" << Q << " impl = (" << Q << ")super.getImpl(null);\n";
      if (single)
        out << I << "\tjava.lang.Object primaryKey = null;\n\n";
      else
        out << I << "\t" << JavaName(R) << " primaryKeys = null;\n\n";
      out << I << "\ttry\n"
          << I << "\t{\n"
          << I << "\t\t" << (single ? "primaryKey" : "primaryKeys") << " = impl." << finder << "(" << args << ");\n"
          << I << "\t}\n";
      GenCatches(out, method, raised, Clauses::Instance, true);
      if (single) {
        out << I << "\tretVal = (" << remote << ")super.getEntityBeanStub(primaryKey);\n"
            << I << "\tsuper.releaseImpl(impl);\n"
            << I << "\treturn retVal;\n";
      } else {
        for (const char* line : {"\tjava.util.Vector stubs = new java.util.Vector();\n",
                                 "\twhile (primaryKeys.hasMoreElements())\n", "\t{\n",
                                 "\t\tstubs.addElement(super.getEntityBeanStub(primaryKeys.nextElement()));\n",
                                 "\t}\n\n", "\tsuper.releaseImpl(impl);\n", "\treturn stubs.elements();\n"})
          out << I << line;
      }
      break;
    }
    case HomeBody::Stub:
      out << I << "\t//\tStubbed implementation for all methods but create()\n";
      // A method with a result returns its Java null: retVal has the
      // remote's type, which need not fit the result.
      if (!isVoid) {
        out << I << "\treturn ";
        R.GenJavaNull(out);
        out << ";\n";
      }
      break;
  }
  out << I << "}\n";
}

void GenEJBHomeFacMembers(std::ostream& out, C_Interface& type) {
  const std::string& I = indent().Text();
  out << I << "public " << EjbClassOf(type, EjbKind::HomeFactory).name << "()\n"
      << I << "{\n"
      << I << "\tsuper(\"" << EjbClassOf(type, EjbKind::HomeImpl).Qualified() << "\");\n"
      << I << "}\n"
      << I << "public void finalize()\n"
      << I << "{\n"
      << I << "\tsuper.finalize();\n"
      << I << "}\n";
}

}  // namespace tidl
