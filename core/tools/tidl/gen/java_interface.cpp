#include "gen/java_interface.h"

#include <memory>
#include <sstream>
#include <string>

#include "base/names.h"
#include "driver/session.h"
#include "elements/coclass.h"  // the scope's lists delete coclasses
#include "elements/interface.h"
#include "elements/name_space.h"
#include "gen/file_names.h"
#include "gen/frame.h"
#include "gen/java_wrapper.h"
#include "gen/output_file.h"

namespace tidl {
namespace {

const std::string& Tabs() { return indent().Text(); }

// A constant: "static final" only on an int declared static final (a field
// of a Java interface is both anyway), its value as the model holds it.
void GenConstant(C_Symbol& constant, std::ostream& out) {
  constant.TIDL_ASSERT(constant.GetTypeDeclOrNull(), 0);
  out << Tabs();
  if (constant.GetModifier() == MOD_static_final && constant.GetTypeDecl()->IsScalar(Scalar_int))
    out << "static final ";
  constant.GenJavaTypeDecl(out);
  if (GXString* name = constant.GetIdentifier()) {
    out << ' ' << *name;
    if (GXString* value = constant.GetValue()) out << " = " << *value;
  }
  out << ";\n";
}

// An attribute's getter unless it is write-only, its setter unless it is
// read-only, one tab deeper than the other members; both in the Java type
// the implementing class gives them.
void GenAttribute(C_Attribute& attribute, std::ostream& out) {
  C_Symbol* symbol = attribute.m_symbol.get();
  attribute.TIDL_ASSERT(symbol && symbol->GetIdentifier(), 0);
  const std::string& A = symbol->GetIdentifier()->str();
  std::ostringstream type;
  symbol->GenJavaTypeDecl(type);
  const std::string T = type.str();
  if (attribute.m_qualifier != AQ_writeonly) out << Tabs() << "\tpublic " << T << " get" << A << "();\n";
  if (attribute.m_qualifier != AQ_readonly) out << Tabs() << "\tpublic void set" << A << "(" << T << " " << A << ");\n";
}

// A method in its Java signature (the mapped one when the mapping gave
// one), its hidden parameters left out; nothing for a hidden method or one
// written with four semicolons, which the Java classes leave out too.
void GenMethod(C_Method& method, std::ostream& out) {
  method.TIDL_ASSERT(method.m_returnType && method.m_parameters, 0);
  if (method.m_decorations && method.m_decorations->IsSet(DEC_hide)) return;
  if (method.FlagIsSet(MF_Skipped)) return;
  JavaSignature signature = JavaSignatureOf(method);
  out << Tabs() << "public ";
  signature.result->GenJavaTypeDecl(out);
  out << ' ' << *method.GetJavaName() << '(';
  signature.parameters->GenJavaList(out, &C_Symbol::GenJavaTypeDecl);
  out << ");\n";
}

}  // namespace

// A bare name would not resolve from another package.
std::string JavaInterfaceName(C_Interface& type) {
  const std::string name = type.GetJavaName()->str();
  return name.find('.') == std::string::npos ? TAVO_Package.str() + "." + name : name;
}

void CheckPackageName(C_YaccToken& element, const std::string& package) {
  for (size_t start = 0;;) {
    size_t dot = package.find('.', start);
    CheckFileName(element, GXString(package.substr(start, dot == std::string::npos ? dot : dot - start)));
    if (dot == std::string::npos) return;
    start = dot + 1;
  }
}

void GenJavaInterface(C_Interface& type) {
  if (type.IsSet(DEC_no_java_gen) || type.IsSet(DEC_no_java_interface_gen)) return;
  GXString* name = type.GetJavaNameBase();
  CheckFileName(type, *name);
  C_NameSpace* scope = type.GetNameSpace();
  type.TIDL_ASSERT(scope, 0);
  const std::string package = scope->GetPackage() ? scope->GetPackage()->str() : TAVO_Package.str();
  CheckPackageName(type, package);
  // A file of its own starts at the left margin.
  IndentRestore keep;
  while (indent().Level() > 0) indent().Lower();
  std::unique_ptr<OutputFile> file = OpenGenerated(type, name->str() + ".java");
  std::ostream& out = file->stream();
  out << kGeneratedHeader << "package " << package << ";\n\n" << Tabs() << "public interface " << *name << '\n';
  // A first base IUnknown has no Java interface: the others stay.
  bool first = true;
  for (int at = 0; at < type.m_supers.Count(); ++at) {
    C_Interface* base = type.m_supers.GetNode(at);
    type.TIDL_ASSERT(base, 0);
    if (at == 0 && base->GetName() && base->GetName()->equals(IUnknown_Name, 1)) continue;
    out << (first ? Tabs() + "\textends " : "," + Tabs() + "\n\t        ") << JavaInterfaceName(*base);
    first = false;
  }
  if (!first) out << '\n';
  out << Tabs() << "{\n";
  indent().Raise();
  type.GenVariables(out, GenConstant);
  type.GenAttributes(out, GenAttribute);
  type.GenMethods(out, GenMethod);
  indent().Lower();
  out << Tabs() << "}\n";
  CloseGenerated(type, std::move(file));
}

}  // namespace tidl
