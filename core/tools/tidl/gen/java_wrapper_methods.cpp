// The public wrapper method of each method entry of a Java wrapper class:
// the interfaces among its arguments turned into COM handles, the native
// called, an interface result handed to the cleaner (or given the context
// under -tet), and, where the coclass asks for it, a service error raised
// by the native side translated into a general error.
#include <unordered_set>
#include <vector>

#include "base/names.h"
#include "diag/semantic_report.h"
#include "driver/session.h"
#include "elements/coclass.h"
#include "gen/java_wrapper.h"

namespace tidl {

namespace {

const std::string& Tabs() { return indent().Text(); }

bool Hidden(C_Parameter& parameter) {
  C_Decorations* d = parameter.GetTypeDecl()->GetDecorations();
  return d && d->IsSet(DEC_hide);
}

bool IsVoid(C_TypeDecl& type) { return type.IsScalar(Scalar_void) && type.GetIndirectionLevel() == 0; }


void GenCatch(std::ostream& out, C_Class& coclass) {
  auto line = [&](const std::string& text) { out << Tabs() << text << "\n"; };
  line("}");
  line("catch(ServiceError theError)");
  line("{");
  indent().Raise();
  line("String message=theError.getMessage();");
  line("int hresult=0;");
  line("try { hresult=Integer.parseInt(message); } catch (NumberFormatException e) {};");
  line("IObject extraInfo=null;");
  if (C_InterfaceSpec* errors = ErrorInterfaceSpec(coclass)) {
    errors->TIDL_ASSERT(errors->GetInterface(), 0);
    const std::string E = errors->GetInterface()->GetJavaName()->str();
    line("if(this instanceof " + E + ")");
    line("\textraInfo=(" + E + ")this;");
  }
  line("throw new GeneralError(hresult, extraInfo);");
  indent().Lower();
  line("}");
  indent().Lower();
}

void GenDelegation(std::ostream& out, C_MethodSpec& spec, C_Class& coclass, JavaSignature signature) {
  C_Method& method = *spec.m_method;
  C_TypeDecl& R = *signature.result;
  const std::string I = Tabs();
  const bool isVoid = IsVoid(R);
  std::vector<C_Parameter*> visible;
  std::vector<C_Parameter*> handles;
  for (C_Parameter* parameter : signature.parameters->m_parameters) {
    spec.TIDL_ASSERT(parameter, 0);
    if (Hidden(*parameter)) continue;
    visible.push_back(parameter);
    if (parameter->IsType(TT_Interface)) handles.push_back(parameter);
  }
  for (C_Parameter* h : handles) out << I << "\t" << GXCOM_JavaName << " Param_" << *h->GetIdentifier() << " = null;\n";
  if (!handles.empty()) out << "\n";
  for (C_Parameter* h : handles) {
    const std::string n = h->GetIdentifier()->str();
    out << I << "\tif (" << n << " != null)\n"
        << I << "\t{\n"
        << I << "\t\tif (" << n << " instanceof " << GXCOM_JavaName << ")\n"
        << I << "\t\t{\n"
        << I << "\t\t\tParam_" << n << " = (" << GXCOM_JavaName << ")" << n << ";\n"
        << I << "\t\t}\n"
        << I << "\t\telse\n"
        << I << "\t\t{\n";
    // A void method returns no value.
    out << I << "\t\t\treturn";
    if (!isVoid) {
      out << " ";
      R.GenJavaNull(out);
    }
    out << ";\n" << I << "\t\t}\n" << I << "\t}\n";
  }
  if (!handles.empty()) out << "\n";
  const bool translate = TranslatesErrors(spec, coclass);
  if (translate) {
    indent().Raise();
    out << Tabs() << "try\n" << Tabs() << "{\n";
  }
  const std::string J = Tabs();
  out << J << "\t";
  if (!isVoid) {
    R.GenJavaTypeDecl(out);
    out << " retval = ";
  }
  out << *method.GetJavaName() << "native(";
  bool first = true;
  for (C_Parameter* parameter : visible) {
    if (!first) out << ", ";
    first = false;
    if (parameter->IsType(TT_Interface)) out << "Param_";
    out << *parameter->GetIdentifier();
  }
  out << ");\n";
  if (!isVoid) {
    if (R.IsType(TT_Interface)) {
      if (!theSwitches()->tetMode) {
        out << J << "\tif (comCleaner != null)\n" << J << "\t    comCleaner.comClearDefer(retval);\n";
      } else {
        out << "\n"
            << J << "\tif (m_Context!=null)\n"
            << J << "\t{\n"
            << J << "\t\tif (retval instanceof com.tavoware.IJavaContextUser)\n"
            << J << "\t\t\t((com.tavoware.IJavaContextUser)retval).setContext(m_Context);\n"
            << J << "\t}\n"
            << "\n";
      }
    }
    out << J << "\treturn retval;\n";
  }
  if (translate) GenCatch(out, coclass);
}

}  // namespace

bool TranslatesErrors(C_MethodSpec& spec, C_Class& coclass) {
  C_Decorations* d = coclass.GetDecorations();
  if (!d || !d->IsSet(DEC_throws_exceptions)) return false;
  if (!d->throwsExceptions) return true;
  GXString* entry = spec.m_interfaceSpec ? spec.m_interfaceSpec->GetName() : nullptr;
  return !(entry && entry->equals(*d->throwsExceptions, 1));
}

C_InterfaceSpec* ErrorInterfaceSpec(C_Class& type) {
  C_Decorations* d = type.GetDecorations();
  if (!d || !d->IsSet(DEC_throws_exceptions) || !d->throwsExceptions) return nullptr;
  std::unordered_set<C_Class*> seen;
  for (C_Class* c = &type; c && seen.insert(c).second; c = c->m_base) {
    C_InterfaceSpec* found = nullptr;
    if (c->HasA(*d->throwsExceptions, &found) >= 0 && found) return found;
  }
  ReportSemantic(type, TIDL_MSG_NO_ERROR_INTERFACE, TIDL_SEV_ERROR,
                 {type.GetName() ? type.GetName()->str() : std::string(), d->throwsExceptions->str()});
  return nullptr;
}

void GenJavaWrapperMethod(std::ostream& out, C_MethodSpec& spec, C_Class& coclass, RepeatGuard& wrappers) {
  spec.TIDL_ASSERT(spec.m_method, 0);
  C_Method& method = *spec.m_method;
  spec.TIDL_ASSERT(method.m_returnType && method.m_parameters && method.GetName(), 0);
  JavaSignature signature = JavaSignatureOf(method);
  const std::string where = spec.m_interfaceSpec && spec.m_interfaceSpec->GetName() ? spec.m_interfaceSpec->GetName()->str()
                                                                                     : std::string();
  if (wrappers.Seen(coclass, method.GetName()->str(), signature, false, where)) return;
  C_Decorations* d = spec.GetDecorations();
  if (d && d->IsSet(DEC_hide)) return;
  if (method.FlagIsSet(MF_Skipped)) return;
  const std::string I = Tabs();
  out << I << "public ";
  signature.result->GenJavaTypeDecl(out);
  out << " " << *method.GetJavaName() << "(";
  signature.parameters->GenJavaList(out, &C_Symbol::GenJavaTypeDecl);
  out << ")\n" << I << "{\n";
  GenDelegation(out, spec, coclass, signature);
  out << I << "}\n";
}

}  // namespace tidl
