/*
 * Writes one Java proxy method that forwards to the Orbix reference m_Delegate. It works with two
 * signatures: the mapped result J and list L shape what Java callers see, while the declared
 * result R and list `declared` shape the call on the delegate. The text follows running order
 * inside one try block: hidden locals, smart hook, Param_ conversions, result variable, out
 * holders, the call, and the unpacking of the holders into the return value. Generated names tie
 * these stages together, so a name made in one must be spelled the same in the others.
 */
#include <sstream>
#include <vector>

#include "base/names.h"
#include "driver/session.h"
#include "elements/coclass.h"
#include "gen/orbix_cpp_proxy.h"
#include "gen/orbix_java_proxy.h"

namespace tidl {

namespace {

template <class Fn>
std::string Text(Fn write) {
  std::ostringstream text;
  write(text);
  return text.str();
}

// indent() is read at each call, so Raise and Lower take effect on the next line; a line continued
// in pieces has to go on through `out`, or it would be indented again in the middle.
struct Form {
  std::ostream& out;
  // After the indentation.
  template <class... Pieces>
  void operator()(const Pieces&... pieces) {
    out << indent().Text();
    (out << ... << pieces);
  }
};

std::string JT(C_TypeDecl& t) { return Text([&](std::ostream& o) { t.GenJavaTypeDecl(o); }); }
std::string JT(C_Symbol& s) { return Text([&](std::ostream& o) { s.GenJavaTypeDecl(o); }); }
std::string OT(C_TypeDecl& t) { return Text([&](std::ostream& o) { t.GenOrbixJavaTypeDecl(o); }); }
std::string OT(C_Symbol& s) { return Text([&](std::ostream& o) { s.GenOrbixJavaTypeDecl(o); }); }
std::string PT(C_Symbol& s) { return Text([&](std::ostream& o) { s.GenOrbixJavaProxyTypeDecl(o); }); }
std::string ID(C_Symbol& s) { return s.GetIdentifier() ? s.GetIdentifier()->str() : std::string(); }
std::string TN(C_Symbol& s) { return s.GetName() ? s.GetName()->str() : std::string(); }

bool Carries(C_Symbol& p, int flag) {
  C_Decorations* d = p.GetTypeDecl()->GetDecorations();
  return d && d->IsSet(flag);
}
// inout counts as out here, unlike in the loop that creates the holders.
bool IsOut(C_Symbol& p) { return Carries(p, DEC_out) || Carries(p, DEC_inout); }
// A void pointer has an indirection level above zero and so counts as a value.
bool IsVoid(C_TypeDecl& t) { return t.IsScalar(Scalar_void) && t.GetIndirectionLevel() == 0; }

// The implementation class and the Java base name of an out object's
// entry ("COM", the generic object, is Object here).
std::pair<std::string, std::string> Implementation(C_ParameterSpec* spec, C_YaccToken& at) {
  // The entry is required; its two names are not and come back as empty strings.
  at.TIDL_ASSERT(spec, 0);
  GXString* impl = spec->GetClassImpl();
  GXString* base = spec->GetJavaImplBase();
  std::string javaBase = base ? base->str() : std::string();
  if (javaBase == "COM") javaBase = "Object";
  return {impl ? impl->str() : std::string(), javaBase};
}

}  // namespace

void GenOrbixJavaProxyMethod(std::ostream& out, C_MethodSpec& spec) {
  C_Method* method = spec.m_method;
  spec.TIDL_ASSERT(method && method->m_returnType && method->m_parameters, 0);
  // When the method entry holds no class of its own, the class of its interface entry supplies B.
  C_Class* coclass = spec.m_class ? spec.m_class : (spec.m_interfaceSpec ? spec.m_interfaceSpec->GetClass() : nullptr);
  spec.TIDL_ASSERT(coclass, 0);
  const std::string B = coclass->GetJavaNameBase()->str();
  const std::string P = Orbix_Package.str();
  const std::string PN = OrbixPackage_Name.str();
  const std::string JN = method->GetJavaName()->str();
  C_TypeDecl& R = *method->m_returnType;
  C_TypeDecl& J = method->m_mappedReturnType ? *method->m_mappedReturnType : R;
  C_ParameterList& L = method->m_mappedParameters ? *method->m_mappedParameters : *method->m_parameters;
  C_List<C_Parameter>& declared = method->m_parameters->m_parameters;
  // flag1 makes an out value the Java result, flag2 gathers the out values in a struct. The return
  // of that struct is written inside the flag1 branch at the end.
  const bool flag1 = method->FlagIsSet(MF_ReturnsOutParameter);
  const bool flag2 = method->FlagIsSet(MF_ReturnsResultStruct);
  Form line{out};

  line("public ", JT(J), " ", JN, "(");
  L.GenJavaList(out, &C_Symbol::GenJavaTypeDecl);
  out << ")\n";
  line("{\n");
  indent().Raise();
  line("try\n");
  line("{\n");
  indent().Raise();

  bool separated = false;
  for (C_Parameter* p : declared) {
    spec.TIDL_ASSERT(p, 0);
    if (!Carries(*p, DEC_hide)) continue;
    // A hidden parameter becomes a local that starts at 256 for a scalar and null otherwise,
    // unless default_value replaces the value: a hidden int n with default 10 gives int n = 10.
    std::string value = p->IsScalar() ? " = 256" : " = null";
    if (Carries(*p, DEC_default_value)) {
      GXString* given = p->GetTypeDecl()->GetDecorations()->defaultValue.get();
      spec.TIDL_ASSERT(given, 0);
      value = " = " + given->str();
    }
    line(OT(*p), " ", ID(*p), value, ";\n");
    separated = true;
  }

  // The hook comes before the conversions, so it sees the Java values and a call it handles
  // converts nothing. The holder starts false, so the hook's result is returned unless the hook
  // sets it true. Hidden parameters are not handed over.
  if (MethodCarries(spec, {DEC_smart_proxy, DEC_smart_java_proxy})) {
    line("com.tavoware.types.BooleanHolder SmartProxy_fallthrough = new com.tavoware.types.BooleanHolder(false);\n");
    if (!IsVoid(J)) line(JT(J), " SmartProxy_retval = ");
    out << "com.tavoware.ocl.Smart" << B << "." << B << "_" << JN << "_ProxyMeth(this, SmartProxy_fallthrough";
    for (C_Parameter* q : L.m_parameters)
      if (!Carries(*q, DEC_hide)) out << ", " << ID(*q);
    out << ");\n\n";
    line("if (SmartProxy_fallthrough.get() == false)\n");
    line(IsVoid(J) ? "    return;\n" : "    return SmartProxy_retval;\n\n");
  }

  // A struct is converted in its declaration. Objects and byte arrays only get a starting value
  // here, which the next pass leaves in place when the caller's argument is null.
  for (C_Parameter* q : L.m_parameters) {
    spec.TIDL_ASSERT(q, 0);
    if (q->IsType(TT_Interface)) {
      line(OT(*q), " Param_", ID(*q), " = null;\n");
      separated = true;
    } else if (q->IsScalar(Scalar_LPBYTE)) {
      line(OT(*q), " Param_", ID(*q), " = new ", OT(*q), "();\n");
      separated = true;
    } else if (q->IsType(TT_Struct)) {
      line(P, ".corba_", q->IsGUID() ? "REFIID" : TN(*q), " Param_", ID(*q), " = ", P, ".OrbixHelper.JavaToOrbix",
           q->IsGUID() ? "GUID" : TN(*q), "(", ID(*q), ");\n");
    }
  }
  if (separated) out << "\n";

  for (C_Parameter* q : L.m_parameters) {
    const std::string id = ID(*q);
    if (q->IsType(TT_Interface)) {
      const std::string ot = OT(*q);
      line("if (", id, " != null)\n");
      line("{\n");
      // The instanceof test guards the cast: for a delegate of another kind Param_ stays null and
      // the call goes on without the object.
      line("\tjava.lang.Object Proxy_", id, " = com.tavoware.orb.orbix.OrbixHelper.getDelegateSynced((java.lang.Object)", id,
           ", 1, 0);\n");
      line("\tif (Proxy_", id, " != null && Proxy_", id, " instanceof ", ot, ")\n");
      line("\t{\n");
      line("\t\tParam_", id, " = (", ot, ")Proxy_", id, ";\n");
      line("\t}\n");
      line("}\n");
    } else if (q->IsScalar(Scalar_LPBYTE)) {
      line("if (", id, " != null)\n");
      line("{\n");
      line("\tParam_", id, ".buffer = ", id, ";\n");
      line("\tParam_", id, ".length = ", id, ".length;\n");
      line("}\n");
    }
  }

  // Return starts as null, so a negative HRESULT, or an object that cannot be wrapped, gives the
  // caller null.
  if (flag2) {
    out << "\n";
    line(JT(J), " Return", " = null;\n");
  } else if (flag1 && J.IsType(TT_Interface)) {
    out << "\n";
    line(JT(J), " Return = null;\n");
  }

  // k ends as the position of the last pure out parameter, the one the single-result branch
  // returns: for in, out, in, out it is 3.
  int k = 0;
  for (int i = 0; i < declared.Count(); ++i) {
    C_Parameter& p = *declared.GetNode(i);
    if (!Carries(p, DEC_out) || Carries(p, DEC_inout)) continue;
    if (TN(p) == "GXVAL") {
      line("com.tavoware.orb.orbix.corba_GXVAL ", ID(p), " = new com.tavoware.orb.orbix.corba_GXVAL();\n");
    } else {
      GXString* holder = p.GetJavaOutParam();
      spec.TIDL_ASSERT(holder, 0);
      line(*holder, " ", ID(p), " = new ", *holder, "();\n");
    }
    k = i;
  }

  out << "\n" << indent().Text();
  // A declared result that is still needed after the call goes to CppReturn; otherwise it is
  // returned directly, and a void method is just called.
  if (!IsVoid(R)) out << (flag1 || R.IsScalar(Scalar_LPBYTE) ? OT(R) + " CppReturn = " : std::string("return "));
  out << "m_Delegate." << *spec.GetName() << "(";
  bool first = true;
  for (C_Parameter* p : declared) {
    if (!first) out << ", ";
    first = false;
    // A hidden parameter is the local of its own name.
    bool local = (p->IsType(TT_Interface) || p->IsScalar(Scalar_LPBYTE) || p->IsType(TT_Struct)) && !IsOut(*p) &&
                 !Carries(*p, DEC_hide);
    // An out parameter is passed as its holder, under its own name; Param_ is right only where the
    // conversion pass has declared such a local.
    out << (local ? "Param_" : "") << ID(*p);
  }
  out << ");\n";

  if (flag2) {
    // With an HRESULT the out values are unpacked only when it is not negative, the COM test for
    // success.
    const bool guarded = R.IsScalar(Scalar_HRESULT);
    if (guarded) {
      line("if (CppReturn >= 0)\n");
      line("{\n");
      indent().Raise();
    }
    J.ResolveType();
    C_Struct* composite = dynamic_cast<C_Struct*>(J.UnresolvedGetRealType());
    spec.TIDL_ASSERT(composite, 0);
    out << std::endl;
    line("//\tConstruct composite type\n");
    line("Return = new ", JT(J), "();\n");
    int member = 0;
    for (int i = 0; i < declared.Count(); ++i) {
      C_Parameter& p = *declared.GetNode(i);
      if (!IsOut(p)) continue;
      // `member` counts only out parameters while i counts all: for in a, out b, out c, b is
      // member 0 and c is member 1. The struct's members must therefore follow the out parameters
      // in order and bear their identifiers, as `id` names both the field and the holder.
      C_Symbol* m = composite->m_members.GetNode(member++);
      spec.TIDL_ASSERT(m, 0);
      const std::string id = ID(*m);
      if (m->IsScalar()) {
        line("Return.", id, " = ", id, ".value;");
        out << std::endl;
      } else if (m->IsType(TT_Interface)) {
        auto [C, E] = Implementation(spec.m_parameterSpecs ? spec.m_parameterSpecs->GetNode(i) : nullptr, spec);
        line(PN, "._corba_", C, "Ref", " Corba_", id, " = ", PN, ".corba_", C, "._narrow(", id, ".value);\n");
        line("if (Corba_", id, " != null)\n");
        line("{\n");
        // ReturnProxy is declared inside the generated if block, so several object members can
        // each have one without a clash of names.
        line("\t", PN, ".orbix_proxy_", E, " ReturnProxy = new ", PN, ".orbix_proxy_", E, "(Corba_", id, ");\n");
        line("\tif (ReturnProxy instanceof ", JT(*m), ")\n");
        line("\t{\n");
        line("\t\tReturn.", id, " = (", JT(*m), ")ReturnProxy;\n");
        line("\t}\n");
        line("}\n");
      } else {
        line("Return.", id, " = new ", PT(*m), "(", id, ".value);");
        out << std::endl;
      }
    }
    if (guarded) {
      indent().Lower();
      line("}\n");
    }
  }

  if (!flag2 && R.IsScalar(Scalar_LPBYTE)) {
    out << "\n";
    line("return (byte[])CppReturn.buffer;");
    out << std::endl;
  }

  // The out value is the result, whether the declared result is HRESULT
  // or void.
  if (flag1) {
    // The indentation is written once here, so the first text of each branch below goes through
    // `out` and not `line`.
    out << "\n" << indent().Text();
    if (flag2) {
      out << "return Return;\n";
    } else {
      C_Parameter& p = *declared.GetNode(k);
      const std::string id = ID(p);
      if (p.IsType(TT_Interface)) {
        auto [C, E] = Implementation(spec.m_parameterSpecs ? spec.m_parameterSpecs->GetNode(k) : nullptr, spec);
        out << PN << "._corba_" << C << "Ref" << " Corba_" << id << " = " << PN << ".corba_" << C << "._narrow(" << id
            << ".value);\n";
        // Both a Java null and a nil CORBA reference are refused, so a proxy is built only around
        // a real object.
        line("if (Corba_", id, " != null && Corba_", id, "._isNull() == false)\n");
        line("{\n");
        line("\t", PN, ".orbix_proxy_", E, " ReturnProxy = new ", PN, ".orbix_proxy_", E, "(Corba_", id, ");\n");
        line("\tif (ReturnProxy instanceof ", JT(J), ")\n");
        line("\t{\n");
        line("\t\tReturn = (", JT(J), ")ReturnProxy;\n");
        line("\t}\n");
        line("}\n");
        line("return Return;");
        out << std::endl;
      } else if (p.IsScalar()) {
        out << "return " << id << (p.IsScalar(Scalar_BYTE) || p.IsScalar(Scalar_LPBYTE) ? ".buffer;" : ".value;")
            << std::endl;
      } else if (p.IsType(TT_Struct)) {
        out << "return com.tavoware.orb.orbix.OrbixHelper.OrbixToJava" << TN(p) << "(" << id << ");\n";
      } else {
        out << "return new " << PT(p) << "(" << id << ".value);" << std::endl;
      }
    }
  }

  indent().Lower();
  line("}\n");
  line("catch (IE.Iona.Orbix2.CORBA.SystemException e)\n");
  line("{\n");
  line("\tSystem.out.println(\"SystemException: \" + e.toString());\n");
  line("}\n");
  line("catch (java.lang.ClassCastException e)\n");
  line("{\n");
  line("\tSystem.out.println(\"ClassCastException: \" + e.toString());\n");
  line("}\n");
  // Reached after a caught exception, since the handlers only print; Java demands a result on this
  // path too, so the empty value of the Java type is returned.
  if (!IsVoid(J)) line("return ", Text([&](std::ostream& o) { J.GenJavaNull(o); }), ";\n");
  indent().Lower();
  line("}\n");
}

}  // namespace tidl
