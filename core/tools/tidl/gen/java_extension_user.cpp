// The user class <N> of a Java extension class (-gjs), the developer's
// starting point: the fields the toolkit fills, constructor and finalize
// with the places for the developer's code, the service methods of a
// service class, a stub per method entry (for a pooled object its pool
// entries forwarded to the pool object), for each pooled method its
// introspection stub and a branch of the dispatcher that calls it by
// name, and for the module class the application names and
// getThreadSession.
#include <string>

#include "base/names.h"
#include "elements/coclass.h"
#include "gen/java_extension.h"

namespace tidl {

namespace {

// An entry without an interface section, or whose section has no name, matches nothing.
bool NamedSpec(C_MethodSpec& spec, const char* name) {
  return spec.m_interfaceSpec && spec.m_interfaceSpec->GetName() &&
         spec.m_interfaceSpec->GetName()->equals(GXString(name), 1);
}

// Writes a body that prints a message and returns Z. An empty Z means a void method, and no return
// line is written.
void Stub(JavaExtensionFile& f, const std::string& CN, const std::string& JN, const std::string& Z) {
  f.Line("{");
  f.Line("\t// ****");
  f.Line("\t// **** Provide your implementation here");
  f.Line("\t// ****");
  f.Line("\tSystem.out.println(\"No implementation for ", CN, "::", JN, "\");");
  // A void method returns no value.
  if (!Z.empty()) f.Line("\treturn ", Z, ";");
  f.Line("}");
  f.Bare();
}

// Writes one method of the user class, and for a pooled method a second one plus a branch for the
// dispatcher. The branches gather in f.dispatch and are written out when the
// CreateIntrospectObject entry comes up, so that entry has to follow the pooled methods in the
// order of the sections.
void GenMethod(JavaExtensionFile& f, JavaExtensionClass& c, C_MethodSpec& spec) {
  const JavaMethod& m = JavaMethodOf(c.type, spec);
  if (!FirstWriting(f, c.type, spec)) return;
  const JavaPooling& pooling = JavaPoolingOf(c.type, spec);
  f.Append(JavaText([&](std::ostream& out) { spec.GenDocument(out); }));
  C_Class* owner = spec.m_class;
  spec.TIDL_ASSERT(owner, 0);
  const std::string CN = owner->GetJavaNameBase()->str();
  f.Line("public ", m.T, " ", m.JN, "(", m.typed, ")");
  // Both conditions are needed: m_TETPoolObject is declared and created only in classes marked
  // pooled_object. Its methods take the same arguments, so the names are passed on as they are.
  if (c.type.IsSet(DEC_pooled_object) && NamedSpec(spec, "IGXJavaPoolObject")) {
    f.Line("{");
    f.Line("\t", m.isVoid ? "" : "return ", "m_TETPoolObject.", m.JN, "(", m.names, ");");
    f.Line("}");
    f.Bare();
  } else if (spec.m_method->GetName()->equals(GXString("CreateIntrospectObject"), 1) &&
             NamedSpec(spec, "IGXJavaCreateIntrospection")) {
    f.Line("{");
    if (f.dispatch) {
      f.Append(*f.dispatch);
      f.Bare();
    }
    // Reached in Java when no branch matches methodname, or when there are no branches at all.
    f.Line("\treturn null;");
    f.Line("}");
    f.Bare();
  } else {
    Stub(f, CN, m.JN, m.isVoid ? std::string() : m.Z);
  }
  if (!pooling.pooled) return;
  std::string arguments;
  // The text reads the inputs back out of ParamObj. The base class fills its array through the
  // same function, which keeps positions and conversions in step on both sides.
  BuildJavaPoolingCallStack(m, nullptr, &arguments);
  // For a JN of getItem this declares getItemIntrospection with the same parameters. It returns
  // the introspection interface, from which the base class makes the pooled wrapper.
  f.Line("public ", pooling.introspection, " ", m.JN, "Introspection(", m.typed, ")");
  // This method returns an object even where the original is void. It needs an explicit null
  // there, since an empty text would make Stub leave out the return.
  Stub(f, CN, m.JN + "Introspection", m.isVoid ? std::string("null") : m.Z);
  // Created with the first pooled method, so a class without any leaves it unset. For getItem the
  // branch tests methodname.equals("getItem") and returns the result of getItemIntrospection.
  if (!f.dispatch) f.dispatch.emplace();
  *f.dispatch += "\tif (methodname.equals(\"" + m.JN + "\"))\n\t{\n\t\treturn " + m.JN + "Introspection(\n" + arguments +
                 "\t\t\t);\n\t}\n";
}

// The lines of getThreadSession: the level below its brace, the text.
struct SessionLine {
  // Counted from the method's brace, so 0 is the closing brace and 1 the body. A statement under
  // an if without braces has its extra tab in the text instead.
  int level;
  const char* text;  // null: an empty line
};
// The Java picks an application name and flag by session type: local first, then cluster,
// distributed for anything else. It looks for the session under the caller's session id and
// creates one only when none is found, copying the timeout mode, persistence and timeout from the
// extension data. Without extension data it returns null.
const SessionLine kThreadSession[] = {
    {1, "String appName;"},
    {1, "ISession2 session=null;"},
    {1, "int dwflags;"},
    {0, nullptr},
    {1, "if ((sessionType & GXSESSION.GXSESSION_LOCAL) > 0)"},
    {1, "{"},
    {1, "\tappName = appNameLocal;"},
    {1, "\tdwflags = GXSESSION.GXSESSION_LOCAL;"},
    {1, "}"},
    {1, "else if ((sessionType & GXSESSION.GXSESSION_CLUSTER) > 0)"},
    {1, "{"},
    {1, "\tappName = appNameCluster;"},
    {1, "\tdwflags = GXSESSION.GXSESSION_CLUSTER;"},
    {1, "}"},
    {1, "else"},
    {1, "{"},
    {1, "\tappName = appNameDistributed;"},
    {1, "\tdwflags = GXSESSION.GXSESSION_DISTRIB;"},
    {1, "}"},
    {0, nullptr},
    {1, "IModuleExtensionData extData = (IModuleExtensionData)((IDictionary)m_Context).get(\"com.tavoware.IModuleExtensionData\");"},
    {1, "if(extData!=null) {"},
    {0, nullptr},
    {2, "String sessionID = extData.getSessionID(null);"},
    {2, "IModuleSession modSession = (IModuleSession)((IDictionary)m_Context).get(\"com.tavoware.IModuleSession\");"},
    {2, "ISessionGroup sessionGroup = modSession.getSessionGroup(appName);"},
    {2, "session = sessionGroup.getSession(sessionID, null, 1);"},
    {2, "if (session == null) {"},
    {0, nullptr},
    {3, "// sync with applogic's session"},
    {3, "int tmpflags = extData.getSessionFlags(null);"},
    {3, "if ((tmpflags & GXSESSION.GXSESSION_TIMEOUT_CREATE) > 0)"},
    {3, "\tdwflags |= GXSESSION.GXSESSION_TIMEOUT_CREATE;"},
    {3, "else"},
    {3, "\tdwflags |= GXSESSION.GXSESSION_TIMEOUT_ABSOLUTE;"},
    {0, nullptr},
    {3, "if ((tmpflags & GXSESSION.GXSESSION_PERSISTENT) > 0)"},
    {3, "\tdwflags |= GXSESSION.GXSESSION_PERSISTENT;"},
    {0, nullptr},
    {3, "int timeout = extData.getSessionTimeout(null);"},
    {0, nullptr},
    {3, "session = sessionGroup.createSession(dwflags,\ttimeout, null, sessionID);"},
    {2, "}"},
    {2, "return session;"},
    {1, "}"},
    {1, "return null;"},
    {0, "}"},
};

// Called after the class writer has stepped back to the outer level, so it goes one level in by
// itself and back at the end. The class's closing brace is left to the caller.
void GenThreadSession(JavaExtensionFile& f, C_Class& type) {
  const std::string name = type.GetName()->str();
  f.Deeper();
  // The three names differ in their last letter: a class Shop gets ShopL, ShopD and ShopC. They
  // are the constants the lines of kThreadSession refer to, so a renamed one must be changed there
  // too.
  f.Line("public static final String appNameLocal=\"", name, "L\";");
  f.Line("public static final String appNameDistributed=\"", name, "D\";");
  f.Line("public static final String appNameCluster=\"", name, "C\";");
  f.Bare();
  f.Line("public ISession2 getThreadSession(int sessionType)");
  f.Line("{");
  // The lines are one level deeper than the brace at level 1.
  for (const SessionLine& line : kThreadSession) {
    // Empty lines are written without the indentation the other lines get.
    if (!line.text) {
      f.Bare();
      continue;
    }
    // f.tabs already stands at the brace's level, so a line of level 2 comes out with three tabs.
    f.Append(f.tabs + std::string(static_cast<size_t>(line.level), '\t') + line.text + "\n");
  }
  f.Back();
}

// The module class gets a constructor without parameters. Any other takes its module, typed by the
// module's own Java name where that is known and by IModule otherwise.
void GenConstructor(JavaExtensionFile& f, JavaExtensionClass& c) {
  const bool pooled = c.type.IsSet(DEC_pooled_object);
  const std::string parameter = c.isModule ? std::string()
                                : c.MC     ? c.MC->GetJavaName()->str() + " module"
                                           : std::string("com.tavoware.IModule module");
  f.Line("public ", c.N, "(", parameter, ")");
  f.Line("{");
  // Has to be the first statement in the Java constructor. It is written when the class has an
  // extends clause; a GXCOM base gives none here.
  if (c.B && !c.bIsCOM) f.Line(c.isModule ? "\tsuper();" : "\tsuper(module);");
  // Creates the object to which the stubs of the pool entries forward.
  if (pooled) f.Line("\tm_TETPoolObject = new com.tavoware.TETPoolObject();");
  if (!c.isModule) f.Line("\tm_Module=module;");
  f.Bare();
  f.Line("\t//***");
  f.Line("\t//*** Add your own code to the constructor here.");
  f.Line("\t//*** Note: You can change this constructor or add new constructors");
  if (!c.isModule) f.Line("\t//*** but make sure that you set the m_Module member variable correctly");
  f.Line("\t//***");
  f.Line("}");
}

void GenServiceMethods(JavaExtensionFile& f, JavaExtensionClass& c) {
  const std::string S = FirstServiceName(c.type);
  // The same test as in the base class, so both classes get their init or neither does.
  if (S.empty()) return;
  f.Line("public synchronized int init(com.tavoware.IObject obj) {");
  f.Line("\tint res;");
  f.Line("");
  f.Line("\tres = super.init(obj);");
  f.Line("");
  // The plain name is the key that the base class hands to its TETProxy; the base class itself
  // registers with a leading underscore.
  f.Line("\tcom.tavoware.util.Util.dictionaryPut(obj, \"", S, "\", this);");
  f.Line("\tm_Context=(com.tavoware.IContext) obj;");
  f.Line("");
  f.Line("\t//***");
  f.Line("\t//*** Add your own service initialization code here.");
  f.Line("\t//*** This method (init) gets called by the runtime");
  f.Line("\t//*** when the service is initially loaded by the Extension Manager");
  f.Line("\t//***");
  f.Bare();
  f.Line("\treturn res;");
  f.Line("}");
  GenInitCore(f);
}

}  // namespace

// Writes the developer's class. It does not extend the generated _<N>: that one is a proxy that
// reaches an object of this class through the interface, so the two are tied by interfaces and
// registered names and not by inheritance.
void GenJavaDLMStubClass(JavaExtensionFile& f, JavaExtensionClass& c) {
  // A base class other than GXCOM is extended under its own Java name, not its wrapper's. The same
  // condition decides on the super calls in the constructor and in finalize.
  const std::string extends =
      c.B && !c.bIsCOM ? " extends " + JavaText([&](std::ostream& out) { c.B->GenJavaName(out); }) : std::string();
  GenJavaClassHead(f, c, JavaText([&](std::ostream& out) { c.type.GenDocument(out); }), c.N, extends);
  // The module class holds the context, and the others hold the module through which they reach
  // it. getThreadSession, written for the module class, reads m_Context.
  if (c.isModule) {
    f.Line("public com.tavoware.IContext m_Context;");
    f.Bare();
  } else if (c.MC) {
    f.Line("public ", c.MC->GetJavaName()->str(), " m_Module;");
  } else {
    f.Line("public com.tavoware.IModule m_Module;");
  }
  // Needed by the constructor and by the forwarding stubs in GenMethod, which test the same
  // pooled_object mark.
  if (c.type.IsSet(DEC_pooled_object)) f.Line("public com.tavoware.TETPoolObject  m_TETPoolObject;");
  f.Bare();
  GenConstructor(f, c);
  f.Line("public void finalize()");
  f.Line("{");
  if (c.B && !c.bIsCOM) f.Line("\tsuper.finalize();");
  f.Bare();
  f.Line("\t//***");
  f.Line("\t//*** Add your own code to the destructor here.");
  f.Line("\t//***");
  f.Line("}");
  if (c.type.m_interfaceSpecs && c.type.m_interfaceSpecs->Count() > 0 && c.bIsBinder) GenServiceMethods(f, c);
  f.Bare();
  GenJavaSections(f, c, GenMethod, false);
  // Must come before GenThreadSession, which sets its own indentation from the outer level.
  f.Back();
  if (c.isModule) GenThreadSession(f, c.type);
  f.Line("}");
}

}  // namespace tidl
