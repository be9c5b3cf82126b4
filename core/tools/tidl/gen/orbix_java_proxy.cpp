/*
 * Generates one Java proxy class per coclass. The entry function runs the checks, opens the file
 * and lets GenClass write the class from top to bottom: header, fields, constructor, delegate
 * support, smart members, attribute accessors and finally the methods, whose bodies come from
 * GenOrbixJavaProxyMethod. Text goes through the shared indent(), which GenClass raises for the
 * class body and lowers before the closing brace, so the writers called in between rely on its
 * level. Each walk over the interfaces starts with its own SectionNames, so one walk does not
 * affect the next.
 */
#include "gen/orbix_java_proxy.h"

#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "base/names.h"
#include "diag/semantic_report.h"
#include "driver/session.h"
#include "elements/coclass.h"
#include "gen/file_names.h"
#include "gen/frame.h"
#include "gen/orbix_cpp_proxy.h"
#include "gen/output_file.h"

namespace tidl {

namespace {

// Each interface the coclass reaches, its bases depth first, once per file.
void EachMethod(C_Class& type, const std::function<void(C_MethodSpec&)>& visit) {
  SectionNames names;
  EachNewSpec(type, names, [&](C_InterfaceSpec& spec) {
    if (!spec.GetMethods()) return;
    for (C_MethodSpec* method : *spec.GetMethods()) {
      spec.TIDL_ASSERT(method, 0);
      visit(*method);
    }
  });
}

// A parameter marked inout has no holder to carry its value back.
void CheckInout(C_Class& type) {
  EachMethod(type, [&](C_MethodSpec& method) {
    if (!method.m_method || !method.m_method->m_parameters) return;
    for (C_Parameter* p : method.m_method->m_parameters->m_parameters) {
      C_Decorations* d = p ? p->GetTypeDecl()->GetDecorations() : nullptr;
      if (d && d->IsSet(DEC_inout))
        ReportSemantic(type, TIDL_MSG_NO_ORBIX_JAVA_INOUT, TIDL_SEV_ERROR,
                       {type.GetName()->str(), method.GetName()->str(), p->GetIdentifier() ? p->GetIdentifier()->str() : ""});
    }
  });
}

// Tabs inside `text` come on top of the shared indentation, so the literals below are written as
// if the class body began at column zero.
void Line(std::ostream& out, const char* text) { out << indent().Text() << text; }

// The getter (unless write-only) and setter (unless read-only) of each
// attribute of every interface the coclass reaches, as its Java interface
// declares them, forwarded to the delegate's accessors (the CORBA
// interface declares get<X> and set<X>). A flag goes to the ORB as a long;
// an attribute of any other type whose Java forms differ has no
// conversion here (0x80390065).
void GenAttributes(std::ostream& out, C_Class& type) {
  SectionNames names;
  // `names` already keeps the interfaces unique; this set works on accessor names, because two
  // interfaces may both declare an attribute X and a Java class cannot define getX() twice. Getter
  // and setter are entered apart, so a read-only X followed by a read-write X gives the getter
  // from the first and the setter from the second.
  std::set<std::string> written;
  EachNewSpec(type, names, [&](C_InterfaceSpec& spec) {
    C_Interface* interface = spec.GetInterface();
    if (!interface) return;
    for (C_Attribute* attribute : interface->m_attributes) {
      interface->TIDL_ASSERT(attribute, 0);
      C_Symbol* symbol = attribute->m_symbol.get();
      attribute->TIDL_ASSERT(symbol && symbol->GetIdentifier(), 0);
      const std::string X = symbol->GetIdentifier()->str();
      std::ostringstream java, orbix;
      symbol->GenJavaTypeDecl(java);
      symbol->GenOrbixJavaTypeDecl(orbix);
      const std::string T = java.str();
      // This pair is the one difference bridged here: the getter becomes m_Delegate.getX() != 0
      // and the setter passes X ? 1 : 0. Types are compared by their written text.
      const bool flag = T == "boolean" && orbix.str() == "int";
      if (T != orbix.str() && !flag)
        ReportSemantic(type, TIDL_MSG_NO_ORBIX_JAVA_ATTRIBUTE, TIDL_SEV_ERROR,
                       {type.GetName()->str(), X, spec.GetName() ? spec.GetName()->str() : std::string(), T});
      // Returned after the catch: without it the getter would have a path with no result, which
      // Java does not compile.
      std::ostringstream null;
      symbol->GetTypeDecl()->GenJavaNull(null);
      // An empty `result` marks a setter, which needs no return after the catch.
      const auto body = [&](const std::string& call, const std::string& result) {
        for (const char* text : {"{\n", "\ttry\n", "\t{\n"}) Line(out, text);
        out << indent().Text() << "\t\t" << call << '\n';
        for (const char* text : {"\t}\n", "\tcatch (IE.Iona.Orbix2.CORBA.SystemException e)\n", "\t{\n",
                                 "\t\tSystem.out.println(\"SystemException: \" + e.toString());\n", "\t}\n"})
          Line(out, text);
        if (!result.empty()) out << indent().Text() << "\treturn " << result << ";\n";
        Line(out, "}\n");
      };
      // The qualifier is tested before the insert, so a write-only X does not reserve getX and a
      // later interface can still supply it.
      if (attribute->m_qualifier != AQ_writeonly && written.insert("get" + X).second) {
        out << indent().Text() << "public " << T << " get" << X << "()\n";
        body(flag ? "return m_Delegate.get" + X + "() != 0;" : "return m_Delegate.get" + X + "();", null.str());
      }
      if (attribute->m_qualifier != AQ_readonly && written.insert("set" + X).second) {
        out << indent().Text() << "public void set" << X << "(" << T << " " << X << ")\n";
        body(flag ? "m_Delegate.set" + X + "(" + X + " ? 1 : 0);" : "m_Delegate.set" + X + "(" + X + ");", "");
      }
    }
  });
}

void GenClass(std::ostream& out, C_Class& type, const std::string& B, bool smart) {
  // B names the Java class and its smart helper, N the CORBA reference type, and the two can
  // differ. With package pkg, B Abc and N Xyz the result is orbix_proxy_Abc with a field of type
  // pkg._corba_XyzRef.
  const std::string P = Orbix_Package.str();
  const std::string N = type.GetName()->str();
  out << kGeneratedHeader << "package " << P << ";\n\n";
  out << indent().Text() << "public class orbix_proxy_" << B << "\n";
  out << indent().Text() << "\timplements com.tavoware.IDelegate";
  if (type.m_interfaceSpecs && type.m_interfaceSpecs->Count() > 0) {
    out << ", ";
    type.GenJavaInterfaceList(out, 1);
  }
  if (smart) out << ", com.tavoware.IOCLProxy, com.tavoware.IOCLProxyData";
  out << "\n";
  Line(out, "{\n");
  indent().Raise();
  out << indent().Text() << "protected " << P << "._corba_" << N << "Ref m_Delegate;\n";
  if (smart)
    for (const char* text : {"protected int m_dwOCLProxyFlags;\n", "protected int m_dwOCLProxyState;\n",
                             "protected java.lang.Object m_pOCLProxyData;\n\n"})
      Line(out, text);
  out << indent().Text() << "public orbix_proxy_" << B << "(" << P << "._corba_" << N << "Ref delegate)\n";
  Line(out, "{\n");
  Line(out, "\tm_Delegate = delegate;\n");
  if (smart)
    for (const char* text : {"\tm_dwOCLProxyFlags = com.tavoware.types.GXOCL_SYNC.SYNC_UNKNOWN;\n",
                             "\tm_dwOCLProxyState = com.tavoware.types.GXOCL_PROXY_STATE.STATE_UNKNOWN;\n",
                             "\tm_pOCLProxyData   = null;\n"})
      Line(out, text);
  Line(out, "}\n\n");
  // releaseDelegate() stands after the try, so the delegate is released even when super.finalize()
  // throws. It skips a null delegate and turns an ORB SystemException into GXE.FAIL.
  for (const char* text : {"public void finalize()\n", "{\n", "\ttry\n", "\t{\n", "\t\tsuper.finalize();\n", "\t}\n",
                           "\tcatch (java.lang.Throwable ex)\n", "\t{\n", "\t}\n", "\treleaseDelegate();\n", "}\n\n",
                           "//\tIDelegate support\n", "public java.lang.Object getDelegate(int dwReserved)\n", "{\n",
                           "\treturn (java.lang.Object)m_Delegate;\n", "}\n", "public int releaseDelegate()\n", "{\n",
                           "\tif (m_Delegate != null)\n", "\t{\n", "\t\ttry\n", "\t\t{\n", "\t\t\tm_Delegate.Release();\n",
                           "\t\t}\n", "\t\tcatch (IE.Iona.Orbix2.CORBA.SystemException ex)\n", "\t\t{\n",
                           "\t\t\treturn com.tavoware.types.GXE.FAIL;\n", "\t\t}\n", "\t}\n", "\treturn 0;\n", "}\n\n"})
    Line(out, text);
  if (smart) {
    for (const char* text :
         {"//\tIOCLProxy support\n", "public int setProxyFlags(\n", "\t/* [in] */ int dwFlags)\n", "{\n",
          "\tm_dwOCLProxyFlags = dwFlags;\n", "\treturn 0;\n", "}\n", "public int getProxyFlags()\n", "{\n",
          "\treturn m_dwOCLProxyFlags;\n", "}\n", "public int setProxyState(\n", "\t/* [in] */ int dwState)\n", "{\n",
          "\tm_dwOCLProxyState = dwState;\n", "\treturn 0;\n", "}\n", "public int getProxyState()\n", "{\n",
          "\treturn m_dwOCLProxyState;\n", "}\n", "public int setProxyHandlerData(\n",
          "\t/* [in] */ java.lang.Object pData)\n", "{\n", "\tm_pOCLProxyData = pData;\n", "\treturn 0;\n", "}\n",
          "public java.lang.Object getProxyHandlerData()\n", "{\n", "\treturn m_pOCLProxyData;\n", "}\n",
          "public int syncProxyData(\n", "\t/* [in] */ int dwSyncFlags)\n", "{\n"})
      Line(out, text);
    // The synchronizing itself is left to a handler whose name is built from B: for B Abc the call
    // is SmartAbc.Abc_ProxyHandler(this, 0, dwSyncFlags, null), so that class has to offer a
    // method of this name.
    out << indent().Text() << "\treturn com.tavoware.ocl.Smart" << B << "." << B
        << "_ProxyHandler(this, 0, dwSyncFlags, null);\n";
    Line(out, "}\n");
    out << "\n";
    C_Decorations* decorations = type.GetDecorations();
    // The suffix selects the conversions for the coclass's own data: a smart_proxy_data of Foo
    // gives JavaToOrbixGXOCLPROXYDATA_Foo and OrbixToJavaGXOCLPROXYDATA_Foo, and no such
    // decoration gives the plain names. Both directions must use the same suffix to stay a pair.
    const std::string D = decorations && decorations->IsSet(DEC_smart_proxy_data) && decorations->smartProxyData
                              ? "_" + decorations->smartProxyData->str()
                              : std::string();
    // Shared by setObjectData and getObjectData. Each handler prints and lets control run on to
    // the return that follows, 0 for the first method and null for the second.
    const char* const handlers[] = {"\tcatch (IE.Iona.Orbix2.CORBA.SystemException e)\n", "\t{\n",
                                    "\t\tSystem.out.println(\"SystemException: \" + e.toString());\n", "\t}\n",
                                    "\tcatch (java.lang.ClassCastException e)\n", "\t{\n",
                                    "\t\tSystem.out.println(\"ClassCastException: \" + e.toString());\n", "\t}\n"};
    for (const char* text : {"//\tIOCLProxyData support\n", "public int setObjectData(\n", "\tint dwInfo1,\n",
                             "\tint dwInfo2,\n", "\tint dwInfo3,\n", "\tcom.tavoware.types.GXOCLPROXYDATA pData)\n", "{\n",
                             "\ttry\n", "\t{\n"})
      Line(out, text);
    out << indent().Text() << "\t\tcom.tavoware.orb.orbix.corba_GXOCLPROXYDATA Param_pData = "
        << "com.tavoware.orb.orbix.OrbixHelper.JavaToOrbixGXOCLPROXYDATA" << D << "(pData);\n";
    for (const char* text : {"\n", "\t\treturn m_Delegate.SetObjectData(dwInfo1, dwInfo2, dwInfo3, Param_pData);\n", "\t}\n"})
      Line(out, text);
    for (const char* text : handlers) Line(out, text);
    // pData is created empty for the delegate to fill and is then converted to the Java form that
    // the method returns.
    for (const char* text :
         {"\treturn 0;\n", "}\n", "public com.tavoware.types.GXOCLPROXYDATA getObjectData(\n", "\tint dwInfo1,\n",
          "\tint dwInfo2,\n", "\tint dwInfo3)\n", "{\n", "\ttry\n", "\t{\n",
          "\t\tcom.tavoware.orb.orbix.corba_GXOCLPROXYDATA pData = new com.tavoware.orb.orbix.corba_GXOCLPROXYDATA();\n",
          "\n", "\t\tint CppReturn = m_Delegate.GetObjectData(dwInfo1, dwInfo2, dwInfo3, pData);\n", "\n"})
      Line(out, text);
    out << indent().Text() << "\t\treturn com.tavoware.orb.orbix.OrbixHelper.OrbixToJavaGXOCLPROXYDATA" << D
        << "(pData);\n";
    Line(out, "\t}\n");
    for (const char* text : handlers) Line(out, text);
    for (const char* text : {"\treturn null;\n", "}\n\n"}) Line(out, text);
  }
  GenAttributes(out, type);
  EachMethod(type, [&](C_MethodSpec& method) { GenOrbixJavaProxyMethod(out, method); });
  indent().Lower();
  out << indent().Text() << "}" << std::endl;
}

}  // namespace

void GenOrbixJavaProxy(C_Class& type) {
  // A coclass that opts out leaves before the checks, so its inout parameters are not reported
  // here either.
  if (type.IsSet(DEC_no_corba_proxy_java_gen)) return;
  type.TIDL_ASSERT(type.GetName() && type.GetJavaNameBase(), 0);
  const std::string B = type.GetJavaNameBase()->str();
  // Java requires a public class to sit in a file of the same name, so the file name and the class
  // name in GenClass are both built from B and must change together.
  CheckFileName(type, GXString(B));
  CheckInout(type);
  IndentRestore keep;
  std::unique_ptr<OutputFile> file = OpenGenerated(type, "orbix_proxy_" + B + ".java");
  // smart_cpp_proxy alone does not make the Java class smart. The extra interfaces, fields and
  // methods in GenClass all hang on this one value, so the implements list and the members cannot
  // drift apart.
  GenClass(file->stream(), type, B, type.IsSet(DEC_smart_proxy) || type.IsSet(DEC_smart_java_proxy));
  CloseGenerated(type, std::move(file));
}

}  // namespace tidl
