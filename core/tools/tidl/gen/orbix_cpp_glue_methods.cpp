#include "gen/orbix_cpp_glue_methods.h"

#include <sstream>
#include <vector>

#include "elements/coclass.h"
#include "gen/orbix_cpp_parameters.h"
#include "gen/orbix_cpp_proxy.h"

namespace tidl {

namespace {

// The result in CORBA C++ form; a void method returns void (the scalar
// table's CORBA C++ name of void is the one of a long), a byte array an
// octet sequence.
std::string CorbaResult(C_Method& method) {
  C_TypeDecl& result = *method.m_returnType;
  if (result.IsScalar(Scalar_void)) return "void";
  if (result.IsArrayOfByte()) return "sequence_octet*";
  std::ostringstream text;
  result.GenCorbaCppTypeDecl(text);
  return text.str();
}

// The CORBA C++ parameters and the environment, without the parentheses.
std::string CorbaParameters(C_Method& method) {
  std::ostringstream text;
  method.m_parameters->GenCorbaCpp(text);
  if (!method.m_parameters->m_parameters.empty()) text << ", ";
  text << "CORBA::Environment &it_env";
  return text.str();
}

std::string TypeName(OrbixParameter& d) { return d.p->GetName()->str(); }

// A size for a new buffer: the size_is parameter when it is above 0 (a
// caller's 0 or less would give a buffer the text's first character
// already overruns), else `fallback`.
std::string BufferSize(OrbixParameter& d, const char* fallback) {
  if (d.size.empty()) return fallback;
  return "(" + d.size + " > 0 ? " + d.size + " : 1)";
}

void GenDelegation(std::ostream& out, C_MethodSpec& spec, C_Method& method, bool isVoid) {
  OrbixLines line{out, "\t"};
  const std::string retCorba = CorbaResult(method);
  if (MethodCarries(spec, {DEC_no_corba_glue_gen})) {
    line("// Invocation hidden by NoCORBA_Glue decoration.\n\n");
    if (!isVoid) line(retCorba, " retval = NULL;\n\n");
    return;
  }
  C_List<C_Parameter>& parameters = method.m_parameters->m_parameters;
  int specCount = spec.m_parameterSpecs ? spec.m_parameterSpecs->Count() : 0;
  spec.TIDL_ASSERT(specCount == parameters.Count(), 0);
  std::vector<OrbixParameter> params;
  for (int i = 0; i < parameters.Count(); ++i) {
    C_Parameter* p = parameters.GetNode(i);
    spec.TIDL_ASSERT(p, 0);
    params.push_back(DescribeParameter(spec, *p, i));
  }

  bool declared = false;
  bool outObject = false;
  for (OrbixParameter& d : params) {
    const std::string local = " Param_" + d.name;
    const char* ending = d.indirection > 0 || d.scalar ? " = NULL;\n" : ";\n";
    if (d.interface && d.outward) {
      line(TypeName(d), d.indirection == 2 ? "*" : "", local, ending);
      // An object in and out keeps its in-coming reference for the call.
      if (!d.inward) line(d.name, " = NULL;\n");
      outObject = true;
    } else if (d.interface) {
      line(*d.p->GetTypeDeclString(), local, ending);
    } else if (d.string && d.outward) {
      line("LPSTR", local, ";\n");
      line("Param_", d.name, " = new char[", BufferSize(d, "512"), "];\n");
      line("Param_", d.name, "[0] = '\\0';\n");
    } else if (d.string) {
      line("LPSTR", local, ";\n");
      line("Param_", d.name, " = (LPSTR) ", d.name, ";\n");
    } else if (d.byteArray && d.outward) {
      line("LPBYTE", local, ";\n");
      line("Param_", d.name, " = new BYTE[", BufferSize(d, "4096"), "];\n");
    } else if (d.byteArray) {
      line("LPBYTE", local, ";\n");
      line("Param_", d.name, " = new BYTE[", d.name, ".length()];\n");
      line("{\n");
      line("    for (unsigned int i = 0; i < (unsigned int) ", d.name, ".length(); i++)\n");
      line("        Param_", d.name, "[i] = ", d.name, "[i];\n");
      line("}\n");
    } else if (d.structure) {
      const std::string s = d.guid ? "GUID" : TypeName(d);
      line(s, local, ";\n");
      line("memset(&Param_", d.name, ", 0, sizeof(", s, "));\n");
      if (d.inward && d.outward) {
        // In and out: the CORBA form is a pointer to the caller's struct.
        line("if (", d.name, " != NULL)\n");
        line("    GXOrbixToC", s, "(*", d.name, ", &Param_", d.name, ");\n");
      } else if (d.inward) {
        line("GXOrbixToC", s, "(", d.name, ", &Param_", d.name, ");\n");
      }
    } else if (d.scalar && d.outward && d.p->IsScalar(Scalar_BOOL)) {
      // A BOOL is wider than the CORBA boolean it goes back in.
      line("BOOL", local, " = ", d.inward ? d.name : std::string("FALSE"), ";\n");
    } else {
      continue;
    }
    declared = true;
  }
  if (declared) out << "\n";

  for (OrbixParameter& d : params) {
    if (!d.interface || !d.inward) continue;
    // The local of an object in and out has the out form.
    const std::string local = d.outward ? TypeName(d) + (d.indirection == 2 ? "*" : "") : d.p->GetTypeDeclString()->str();
    line("if (", d.name, " != NULL && \n");
    line("    !", d.name, "->_isRemote())\n");
    line("{\n");
    line("    GUID        guid = IID_", TypeName(d), ";\n");
    line("    corba__GUID vguid;\n");
    line("    GXCToOrbixGUID(&guid, &vguid);\n");
    line("    CORBA::Long tmp = 0;\n");
    line("    ", d.name, "->QueryInterface(vguid, tmp);\n");
    line("    Param_", d.name, " = (", local, ") tmp;\n");
    line("}\n");
  }
  if (declared) out << "\n";

  if (!isVoid) line(retCorba, " retval = NULL;\n\n");

  spec.TIDL_ASSERT(spec.m_interfaceSpec && spec.m_interfaceSpec->GetInterface(), 0);
  const std::string ifName = spec.m_interfaceSpec->GetInterface()->GetName()->str();
  line(ifName, "* pDelegate = NULL;\n");
  line("if (m_pDelegate &&\n");
  line("    m_pDelegate->QueryInterface(IID_", ifName, ", (LPVOID *) &pDelegate) == NOERROR)\n");
  line("{\n");
  line.tabs += "\t";
  line(isVoid ? "pDelegate->" : " retval = pDelegate->", *spec.GetName(), "(");
  bool first = true;
  for (OrbixParameter& d : params) {
    if (!first) out << ", ";
    first = false;
    const char* out2 = d.outward && d.levels == 2 ? "&" : "";
    if (d.scalar && d.outward && d.indirection == 2 && d.p->IsScalar(Scalar_void)) {
      out << "(LPVOID *) &" << d.name;
    } else if (d.interface) {
      out << (d.outward ? "&" : "") << "Param_" << d.name;
    } else if (d.string || d.byteArray) {
      out << out2 << "Param_" << d.name;
    } else if (d.scalar && d.p->IsScalar(Scalar_BOOL)) {
      out << (d.outward ? "&Param_" : "") << d.name;
    } else if (d.structure) {
      out << (d.guid && !d.outward ? "Param_" : "&Param_") << d.name;
    } else {
      out << (d.outward ? "&" : "") << d.name;
    }
  }
  out << ");\n";
  line("pDelegate->Release();\n");
  line.tabs.pop_back();
  line("}\n\n");

  if (outObject) line("char id[100];\n\n");

  for (OrbixParameter& d : params) {
    if (d.interface) {
      line("if (Param_", d.name, " != NULL) {\n");
      // Without an implementation class (the warning level let it pass)
      // there is no glue to hand out: the out reference stays NULL.
      GXString* impl = d.outward && d.spec ? d.spec->GetClassImpl() : nullptr;
      if (impl) {
        // The caller's reference in and out is let go when its place is taken.
        if (d.inward) {
          line("    if (", d.name, " != NULL)\n");
          line("        ", d.name, "->_release();\n");
        }
        line("    ", d.name, " = new orbix_glue_", *impl, "(Param_", d.name, ", \n");
        line("\t\t", "orbix_glue_", *impl, "::g_id_next(id));\n");
        line("    ", d.name, "->_duplicate(", d.name, ");\n\n");
      }
      line("    Param_", d.name, "->Release();\n");
      line("}\n");
    } else if (d.structure && d.outward) {
      // The caller's struct in and out is let go when its place is taken.
      if (d.inward) line("delete ", d.name, ";\n");
      line(d.name, " = new corba_", TypeName(d), ";\n");
      line("GXCToOrbix", TypeName(d), "(&Param_", d.name, ", ", d.name, ");\n");
      line("GXDestroyC", TypeName(d), "(Param_", d.name, ");\n");
    } else if (d.byteArray && d.outward) {
      const std::string n = d.size.empty() ? "4096" : d.size;
      line(d.name, " = new sequence_octet(", n, ");\n");
      line(d.name, "->length(", n, ");\n");
      line("for (unsigned int i=0; i < ", n, "; i++)\n");
      line("\t(*", d.name, ")[i] = Param_", d.name, "[i];\n");
      line("delete [] Param_", d.name, ";\n");
    } else if (d.string && d.outward) {
      line("if (Param_", d.name, " != NULL) {\n");
      line("    ", d.name, " = GXCToOrbixString(Param_", d.name, ");\n");
      line("    delete [] Param_", d.name, ";\n");
      line("}\n");
    } else if (d.structure && !d.guid) {
      line("GXDestroyC", TypeName(d), "(Param_", d.name, ");\n");
    } else if (d.byteArray) {
      // The copy of an in-coming octet sequence.
      line("delete [] Param_", d.name, ";\n");
    } else if (d.scalar && d.outward && d.p->IsScalar(Scalar_BOOL)) {
      line(d.name, " = Param_", d.name, " ? 1 : 0;\n");
    }
  }
  if (declared) out << "\n";
}

}  // namespace

void GenOrbixCppHeaderGlue(std::ostream& out, C_MethodSpec& spec, const std::string& tabs) {
  C_Method& method = ResolvedMethod(spec);
  out << tabs << "virtual " << CorbaResult(method) << " " << *method.GetName() << "(" << CorbaParameters(method)
      << ");\n";
}

void GenOrbixCppGlueBody(std::ostream& out, C_MethodSpec& spec, const std::string& name) {
  C_Method& method = ResolvedMethod(spec);
  const std::string corbaName = method.GetName()->str();
  out << CorbaResult(method) << " orbix_glue_" << name << "::" << corbaName << "(" << CorbaParameters(method) << ")\n{\n";
  OrbixLines line{out, "\t"};
  line("printf(\"", corbaName, " %p\\n\", this);\n\n");
  line("GXASSERT(m_pDelegate, GXASSERT_ERROR, \"missing delegate\");\n\n");
  const bool isVoid = method.m_returnType->IsScalar(Scalar_void);
  if (spec.GetName()->equals("Release", 1)) {
    line("this->_release();\n\n");
    line("return 0;\n");
  } else {
    GenDelegation(out, spec, method, isVoid);
    if (!isVoid) line("return retval;\n");
  }
  out << "}" << std::endl;
}

}  // namespace tidl
