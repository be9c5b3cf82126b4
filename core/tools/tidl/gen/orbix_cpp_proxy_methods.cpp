/*
 * Writes C++ text, method by method, for a proxy class whose members call a CORBA delegate. The
 * two declarations and the body start from ResolvedMethod and spell types through the same
 * helpers, so their signatures agree. The body is written in the order the generated code runs:
 * hidden return, smart hook, null checks, Param_ locals, inward conversions, the call, outward
 * conversions, return. The flags from DescribeParameter choose a parameter's branch in each pass,
 * so a change to one pass usually has to be matched in the others.
 */
#include "gen/orbix_cpp_proxy_methods.h"

#include <sstream>
#include <vector>

#include "elements/coclass.h"
#include "gen/interface_header.h"
#include "gen/orbix_cpp_parameters.h"
#include "gen/orbix_cpp_proxy.h"

namespace tidl {

namespace {

std::string ReturnType(C_Method& method) {
  std::ostringstream text;
  GenInterfaceHeaderType(text, *method.m_returnType);
  return text.str();
}

std::string Parameters(C_Method& method) {
  std::ostringstream text;
  GenInterfaceHeaderParameters(text, *method.m_parameters);
  return text.str();
}

template <class Fn>
std::string Text(Fn write) {
  std::ostringstream text;
  write(text);
  return text.str();
}

// A GUID takes an underscore and another struct the word tag: for a type name ABC that is
// corba__ABC against corba_tagABC.
std::string StructName(OrbixParameter& d) {
  return std::string("corba_") + (d.guid ? "_" : "tag") + d.p->GetName()->str();
}

}  // namespace

void GenOrbixCppHeaderProxy(std::ostream& out, C_MethodSpec& spec, const std::string& tabs) {
  C_Method& method = ResolvedMethod(spec);
  out << tabs << "virtual " << ReturnType(method) << " STDMETHODCALLTYPE " << *spec.GetName() << "("
      << Parameters(method) << ");\n";
}

void GenOrbixCppHeaderSmartProxy(std::ostream& out, C_MethodSpec& spec, const std::string& name,
                                 const std::string& tabs) {
  C_Method& method = ResolvedMethod(spec);
  // The body tests the same two flags before it writes the call of the hook, so declaration and
  // call come and go together.
  if (!MethodCarries(spec, {DEC_smart_proxy, DEC_smart_cpp_proxy})) return;
  out << tabs << "GXDLLEXPORT " << ReturnType(method) << " OCL_" << name << "_" << *spec.GetName() << "_ProxyMeth(\n";
  out << tabs << "\tIGXObject *pProxy, BOOL *bFallThru";
  if (!method.m_parameters->m_parameters.empty()) out << ", " << Parameters(method);
  out << ");\n";
}

void GenOrbixCppProxyBody(std::ostream& out, C_MethodSpec& spec, const std::string& name) {
  C_Method& method = ResolvedMethod(spec);
  const std::string methName = spec.GetName()->str();
  const std::string retType = ReturnType(method);
  C_TypeDecl& result = *method.m_returnType;
  const bool isVoid = result.IsScalar(Scalar_void);
  const bool isHRESULT = result.IsScalar(Scalar_HRESULT);
  const bool byteResult = result.IsArrayOfByte();

  out << retType << " orbix_proxy_" << name << "::" << methName << "(" << Parameters(method) << ")\n{\n";
  OrbixLines line{out, "\t"};
  line("printf(\"", methName, " %p\\n\", this);\n\n");
  line("GXASSERT(m_pDelegate, GXASSERT_ERROR, \"missing delegate\");\n\n");
  C_List<C_Parameter>& parameters = method.m_parameters->m_parameters;
  int specCount = spec.m_parameterSpecs ? spec.m_parameterSpecs->Count() : 0;
  // Parameters are paired with their specs by index, so the counts must match; a method without a
  // spec list passes only when it has no parameters.
  spec.TIDL_ASSERT(specCount == parameters.Count(), 0);

  // Leaves before the parameters are described, so a hidden method consists of the trace, the
  // assertion and, unless it is void, return NULL.
  if (MethodCarries(spec, {DEC_no_corba_proxy_gen})) {
    line("// Invocation hidden by NoCORBA_Proxy decoration.\n\n");
    if (!isVoid) line("return NULL;\n");
    out << "}" << std::endl;
    return;
  }

  std::vector<OrbixParameter> params;
  for (int i = 0; i < parameters.Count(); ++i) {
    C_Parameter* p = parameters.GetNode(i);
    spec.TIDL_ASSERT(p, 0);
    params.push_back(DescribeParameter(spec, *p, i));
  }

  if (MethodCarries(spec, {DEC_smart_proxy, DEC_smart_cpp_proxy})) {
    line("{\n");
    // The flag starts FALSE, so a hook that leaves it alone ends the call here with its own
    // result; the delegate is reached only when the hook sets it. The extra braces keep both names
    // out of the rest of the body.
    line("\tBOOL SmartProxy_fallthrough = FALSE;\n");
    line("\t", isVoid ? std::string() : retType + " SmartProxy_retval = ", "OCL_", name, "_", methName, "_ProxyMeth(\n");
    line("\t\t(IGXDelegate *) this,\n");
    line("\t\t&SmartProxy_fallthrough");
    for (OrbixParameter& d : params) out << ", " << d.name;
    out << ");\n";
    line("\tif (!SmartProxy_fallthrough)\n");
    line(isVoid ? "\t    return;\n" : "\t    return SmartProxy_retval;\n");
    line("}\n\n");
  }

  // retval keeps this value when a null check below fails or the call throws, because the
  // assignment from the call has then not taken place.
  if (!isVoid) line(retType, " retval = ", isHRESULT ? "GXE_INVALID_ARG;\n\n" : "NULL;\n\n");

  const char* returnLine = isVoid ? "\treturn;\n\n" : "\treturn retval;\n\n";
  // These checks precede the locals and the call, so a refused call allocates nothing and does not
  // reach the delegate. A string with size n is refused for a NULL pointer or for n < 1.
  for (OrbixParameter& d : params) {
    if (d.outward && d.interface) {
      line("if (", d.name, " == NULL)\n");
      line(returnLine);
    } else if (d.outward && d.string) {
      line("if (", d.name, " == NULL");
      if (!d.size.empty()) out << " || " << d.size << " < 1";
      out << ")\n";
      line(returnLine);
    }
  }

  // The order of the branches matters: interface and string are tested before scalar, and an
  // outward scalar before an inward byte array. `declared` only decides the blank lines.
  bool declared = false;
  for (OrbixParameter& d : params) {
    const std::string local = " Param_" + d.name;
    if (d.interface && d.outward) {
      line(Text([&](std::ostream& o) { d.p->GenCorbaCppName(o); }), "_ptr", local, " = NULL;\n");
    } else if (d.interface) {
      line(Text([&](std::ostream& o) { d.p->GenCorbaCppTypeDecl(o); }), local, " = NULL;\n");
    } else if (d.string && d.outward) {
      spec.TIDL_ASSERT(d.levels < 4, 0);
      line(*d.p->GetTypeDeclString(), local, " = NULL;\n");
    } else if (d.scalar && d.outward) {
      line(Text([&](std::ostream& o) { d.p->GenCorbaCppName(o); }), d.p->IsScalar(Scalar_LPBYTE) ? "*" : "", local,
           " = NULL;\n");
    } else if (d.scalar && d.byteArray) {
      line("sequence_octet", local, " = NULL;\n");
    } else if (d.scalar) {
      continue;
    } else if (d.structure && d.inward && d.outward) {
      // In and out: the CORBA form is a pointer the call may replace.
      line(StructName(d), "*", local, " = new ", StructName(d), ";\n");
      line("GXCToOrbix", *d.p->GetName(), "(", d.guid ? "&" : "", d.name, ", Param_", d.name, ");\n");
    } else if (d.structure && d.inward) {
      line(StructName(d), local, ";\n");
      // The local is an object here, so its address is passed; the in and out form above passes
      // the pointer itself.
      line("GXCToOrbix", *d.p->GetName(), "(", d.guid ? "&" : "", d.name, ", &Param_", d.name, ");\n");
    } else if (d.structure) {
      line(StructName(d), "*", local, " = NULL;\n");
    } else {
      continue;
    }
    declared = true;
  }
  if (declared) out << "\n";

  for (OrbixParameter& d : params) {
    if (!d.inward) continue;
    if (d.interface) {
      // An object in and out comes in through the caller's pointer.
      const std::string in = d.outward ? "*" + d.name : d.name;
      line("if (", in, " != NULL) {\n");
      line("    CORBA::Object *cobj = NULL;\n");
      // Without a delegate object Param_ keeps its NULL. _narrow returns a reference of its own,
      // so cobj is released here and Param_ separately after the call.
      line("    GXGetDelegateSynced(", in, ", SERVER, 0, (LPVOID *) &cobj);\n");
      line("    if (cobj) {\n");
      line("        Param_", d.name, " = ", Text([&](std::ostream& o) { d.p->GenCorbaCppName(o); }), "::_narrow(cobj);\n");
      line("        cobj->_release();\n");
      line("    }\n");
      line("}\n");
    } else if (d.scalar && d.byteArray) {
      line("if (", d.name, " != NULL) {\n");
      if (!d.size.empty()) {
        line("    Param_", d.name, ".length(", d.size, ");\n");
        line("    for (unsigned int i = 0; i < (unsigned int) ", d.size, "; i++)\n");
        line("        Param_", d.name, "[i] = ", d.name, "[i];\n");
      }
      line("}\n");
    }
  }
  if (declared) out << "\n";

  const std::string call = "m_pDelegate->" + method.GetName()->str() + "(";
  if (isVoid) {
    line("try {\n");
    line(call);
  } else if (byteResult) {
    line("sequence_octet *Param_retval = NULL;\n");
    line("try {\n");
    line("Param_retval = ", call);
  } else {
    line("try {\n");
    line("retval = ", call);
  }
  bool first = true;
  for (OrbixParameter& d : params) {
    if (!first) out << ", ";
    first = false;
    // Must agree with the locals declared above: a plain inward scalar has none and goes under the
    // caller's own name.
    bool local = d.interface || d.structure || (d.outward && d.scalarTagged) || (d.inward && d.scalar && d.byteArray);
    out << (local ? "Param_" : "") << d.name;
  }
  out << ");\n";
  // The exception is not rethrown, so the conversions below still run: the guarded ones skip a
  // local that is still NULL, while an in and out struct is copied back and deleted as usual.
  line("} catch (CORBA::SystemException &) {\n");
  line("    dprintf0(\"CORBA orbix SystemException\\n\");\n");
  line("}\n\n");

  for (OrbixParameter& d : params) {
    // An object that is only inward comes here for the release alone, since `impl` is set only for
    // outward ones.
    if (d.interface) {
      line("if (Param_", d.name, " != NULL && !CORBA::is_nil(Param_", d.name, ")) {\n");
      // Without an implementation class (the warning level let it pass)
      // there is no proxy to hand out: the out pointer stays as it was.
      GXString* impl = d.outward && d.spec ? d.spec->GetClassImpl() : nullptr;
      if (impl) {
        line("\tcorba_", *impl, " *dptr;\n");
        // If the object cannot be narrowed to the implementation's CORBA class, dptr is NULL, no
        // proxy is made and only Param_ is released.
        line("\tif ((dptr = corba_", *impl, "::_narrow(Param_", d.name, ")) != NULL)  {\n");
        // The caller's object in and out is let go when its place is taken.
        if (d.inward) {
          line("\t\tif (*", d.name, " != NULL)\n");
          line("\t\t\t(*", d.name, ")->Release();\n");
        }
        line("\t\t*", d.name, " = new orbix_proxy_", *impl, "(dptr);\n");
        line("\t\tdptr->_release();\n");
        line("\t}\n\n");
      }
      line("    Param_", d.name, "->_release();\n");
      line("}\n");
    } else if (!d.outward) {
      continue;
    } else if (d.structure) {
      line("if (Param_", d.name, ")\n");
      line("{\n");
      line("\tGXOrbixToC", *d.p->GetName(), "Ptr(Param_", d.name, ", ", d.name, ");\n");
      line("\tdelete Param_", d.name, ";\n");
      line("}\n");
    } else if (d.string) {
      line("if (Param_", d.name, " != NULL) {\n");
      // For szText with size nLen this writes GXStrNCopy(szText, Param_szText, nLen); without a
      // size it is GXStrCopy, and two levels of indirection put * before the target. The CORBA
      // string can be freed next because its text has been copied.
      line("    ", d.size.empty() ? "GXStrCopy(" : "GXStrNCopy(", d.levels == 2 ? "*" : "", d.name, ", Param_", d.name,
           d.size.empty() ? "" : ", " + d.size, ");\n");
      line("    CORBA::string_free(Param_", d.name, ");\n");
      line("}\n");
    } else if (d.scalarTagged && d.p->IsScalar(Scalar_void)) {
      line("*", d.name, " = (void*)Param_", d.name, ";\n");
    } else if (d.scalarTagged && d.p->IsScalar(Scalar_LPBYTE)) {
      line(d.levels == 2 ? "*" : "", d.name, " = GXOrbixToCLPBYTE(Param_", d.name, ");\n");
      line("delete Param_", d.name, ";\n");
    } else if (d.scalarTagged) {
      line("*", d.name, " = Param_", d.name, ";\n");
    }
  }
  if (declared) out << "\n";

  if (byteResult) {
    // The octets are copied into a new[] array that this method does not free, so it passes to the
    // caller; a null sequence leaves retval NULL.
    line("if (Param_retval) {\n");
    line("    retval = new BYTE[Param_retval->length()];\n");
    line("    for (unsigned long i = 0; i < Param_retval->length(); i++)\n");
    line("        retval[i] = (*Param_retval)[i];\n");
    line("    delete Param_retval;\n");
    line("}\n\n");
  }
  if (!isVoid) line("return retval;\n");
  out << "}" << std::endl;
}

}  // namespace tidl
