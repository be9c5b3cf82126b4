// The RMI/CORBA bridges of a bean's remote and home interfaces: a class
// over the runtime's bridge base that implements the interface and hands
// every method of it and of its bases (not those of javax.ejb.EJBObject or
// EJBHome) to its typed target, rethrowing a remote exception. The source
// is written under its own name into a private directory beside the
// target and compiled there when the run compiles Java; the class file, and
// the source when the run keeps sources, take their places only once the
// input file has succeeded.
#include <filesystem>
#include <iostream>
#include <sstream>
#include <unordered_set>
#include <vector>

#include <unistd.h>

#include "base/javac_source.h"
#include "base/names.h"
#include "diag/semantic_report.h"
#include "driver/session.h"
#include "elements/coclass.h"
#include "elements/name_space.h"
#include "gen/ejb_frame.h"
#include "gen/file_names.h"
#include "gen/frame.h"
#include "parse/oml_parser.h"

namespace tidl {

namespace {

namespace fs = std::filesystem;

// The two bridges differ in these values only.
struct BridgeKind {
  const char* base;         // the runtime's class in com.brevanta.ejb
  const GXString* stop;     // the bean base whose methods are left out
  bool objectConstructors;  // the remote's two constructors (else one without arguments)
};
const BridgeKind kRemoteBridge{"EJBRmiCorbaObjectBase", &EJBObject_Name, true};
const BridgeKind kHomeBridge{"EJBRmiCorbaHomeBase", &EJBHome_Name, false};

void GenDelegatingMethod(C_Method& method, std::ostream& out, C_Interface*) {
  if (EJBHidden(method.m_decorations.get())) return;
  method.TIDL_ASSERT(method.m_returnType && method.m_parameters && method.GetJavaName(), 0);
  C_TypeDecl& R = method.m_mappedReturnType ? *method.m_mappedReturnType : *method.m_returnType;
  const bool isVoid = R.IsScalar(Scalar_void);
  const std::string I = indent().Text();
  GenEJBSignature(out, method, nullptr);
  out << I << "{\n";
  if (!isVoid) GenEJBResultDeclaration(out, R);
  out << I << "\ttry\n" << I << "\t{\n" << (isVoid ? "\t\t\ttypedTarget." : "\t\t\tretVal = typedTarget.")
      << *method.GetJavaName() << "(";
  GenEJBArguments(out, method);
  out << ");\n"
      << I << "\t}\n"
      << I << "\tcatch (" << RemoteException_Name << " e)\n"
      << I << "\t{\n"
      << I << "\t\tthrow e;\n"
      << I << "\t}\n"
      << I << "\tfinally\n"
      << I << "\t{\n"
      << I << "\t\t// Non-remote exception - bridge blows up!!\n"
      << I << "\t}\n\n";
  if (!isVoid) out << "\t\treturn retVal;\n";
  out << I << "}\n";
}

// The bridge's package: the interface's scope's, com.tavoware (in any
// letter case) as its types package; without one the runtime's EJB package.
std::string BridgePackage(C_Interface& type) {
  C_NameSpace* scope = type.GetNameSpace();
  GXString* package = scope ? scope->GetPackage() : nullptr;
  std::string text = package && !package->empty() ? package->str() : EJB_Package.str();
  if (GXString(text).equals(TAVO_Package, 0)) text += ".types";
  return text;
}

void GenBridge(C_Interface& type, const BridgeKind& kind) {
  if (type.IsSet(DEC_no_ejb_ref_gen)) return;
  type.TIDL_ASSERT(type.GetJavaNameBase() && type.GetJavaName(), 0);
  const std::string B = type.GetJavaNameBase()->str();
  const std::string J = type.GetJavaName()->str();
  const std::string name = "ejb_RmiCorbaBridge_" + B;
  CheckFileName(type, GXString(name));
  const std::string F = name + ".java";
  // The stop base must be defined before anything is written.
  CheckEJBBase(*kind.stop);
  C_TypeSpec* found = nullptr;
  theParser()->GetSymbolTable()->Lookup(kind.stop->c_str(), &found, nullptr);
  auto* stop = dynamic_cast<C_Interface*>(found);
  if (const std::string* first = Session::Current().ClaimOutputFile(F, PlaceOf(type)))
    ReportSemantic(type, TIDL_MSG_FILE_WRITTEN_TWICE, TIDL_SEV_ERROR, {GXString(F), GXString(*first)});
  const GlobalSwitches& sw = *theSwitches();
  const std::string P = BridgePackage(type);

  // The private directory beside the target; the session removes it with
  // whatever is left in it once the input file has ended.
  std::string pattern = ".tidl-bridge-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data()))
    ReportSemantic(type, TIDL_MSG_CANNOT_OPEN_OUTPUT, TIDL_SEV_ERROR, {GXString(F)});
  const std::string privateDir = buffer.data();
  Session::Current().AddPendingDirectory(privateDir);
  const std::string source = privateDir + "/" + F;
  {
    std::ofstream out(source);
    if (!out) ReportSemantic(type, TIDL_MSG_CANNOT_OPEN_OUTPUT, TIDL_SEV_ERROR, {GXString(F)});
    if (sw.creatingToStdout && !sw.quiet) std::cout << "Creating: " << F << std::endl;
    IndentRestore keep;
    const std::string I0 = indent().Text();
    out << kGeneratedHeader << "package " << P << ";\n\n"
        << "import java.rmi.RemoteException;\n"
        << "import java.util.Properties;\n"
        << "import javax.naming.InitialContext;\n"
        << "import javax.naming.Context;\n"
        << "import java.rmi.RMISecurityManager;\n\n"
        << "import com.brevanta.ejb." << kind.base << ";\n\n"
        << I0 << "public class " << name << "\n"
        << I0 << "\textends " << kind.base << "\n"
        << I0 << "\timplements " << J << "\n"
        << I0 << "{\n";
    indent().Raise();
    const std::string I = indent().Text();
    out << I << "private " << J << " typedTarget = null;\n"
        << I << "public void setTarget(" << *kind.stop << " delegate)" << I << "{\n"
        << I << "\ttarget = delegate;\n"
        << I << "\ttypedTarget = (" << J << ")delegate;\n"
        << I << "}\n";
    if (kind.objectConstructors) {
      for (const char* argument : {"()\n", "(javax.ejb.EJBHome home)\n"}) {
        out << I << "public " << name << argument << I << "\tthrows java.rmi.RemoteException\n" << I << "{\n"
            << I << (argument[1] == ')' ? "\tsuper(null);\n" : "\tsuper(home);\n") << I << "}\n";
      }
    } else {
      out << I << "public " << name << "()\n" << I << "{\n" << I << "\tsuper();\n" << I << "}\n";
    }
    std::unordered_set<std::string> seen;
    type.DeepGenMethodsInterface(out, &type, seen, GenDelegatingMethod, stop, 0);
    indent().Lower();
    out << indent().Text() << "}\n";
    out.flush();
    if (!out) ReportSemantic(type, TIDL_MSG_CANNOT_OPEN_OUTPUT, TIDL_SEV_ERROR, {GXString(F)});
  }
  if (sw.compileJava) {
    javacSource(GXString(P), GXString(F), privateDir);
    const std::string built = JavaClassFileName(GlobalSwitches(), GXString(P), GXString(F));
    const std::string target = JavaClassFileName(sw, GXString(P), GXString(F));
    std::error_code ec;
    if (fs::path(target).has_parent_path()) fs::create_directories(fs::path(target).parent_path(), ec);
    Session::Current().AddPendingOutput(privateDir + "/" + built, target);
  }
  if (sw.creatingToStdout) Session::Current().AddPendingOutput(source, F);
}

}  // namespace

void GenEJBRmiCorbaBridge(C_Interface& type) { GenBridge(type, kRemoteBridge); }
void GenEJBRmiCorbaHomeBridge(C_Interface& type) { GenBridge(type, kHomeBridge); }

}  // namespace tidl
