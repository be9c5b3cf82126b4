// The base class _<N> of a Java extension class (-gjd): fields and
// constructors for the toolkit's proxy, the service methods of a service
// class, then per method entry a body that forwards the call to the object
// the proxy holds: input objects unwrapped from their proxies, for a
// pooled method the object made by introspection and wrapped from a pool,
// proxies given back at the end.
#include <sstream>
#include <string>
#include <vector>

#include "base/names.h"
#include "diag/semantic_report.h"
#include "elements/coclass.h"
#include "elements/name_space.h"
#include "gen/extension_base_source.h"
#include "gen/java_extension.h"
#include "gen/java_interface.h"

namespace tidl {

namespace {

// Also answers false when there is no decoration set at all, so callers may pass the null that an
// undecorated parameter or method gives.
bool Has(C_Decorations* d, int flag) { return d && d->IsSet(flag); }
// An unset text becomes the empty string, so the writers can concatenate the result without
// testing it first.
std::string TextOf(const C_Decorations::Text& text) { return text ? text->str() : std::string(); }
// For text that goes between the quotes of a Java string literal. TextOf alone serves where the
// text is written outside a literal, as in the pool comment line.
std::string Literal(const C_Decorations::Text& text) { return JavaLiteral(TextOf(text)); }

// The position in PL of the first parameter named `name`; PL's size when
// none is.
size_t PositionOf(const JavaMethod& m, const std::string& name) {
  // The result is a position in the full list, hidden parameters included. That is the numbering
  // the generated _proxy and _in variables use, so it can be written straight into their names.
  for (size_t i = 0; i < m.parameters.size(); ++i)
    if (m.parameters[i]->GetIdentifier()->str() == name) return i;
  return m.parameters.size();
}

// A pooled_inparam names the in object whose proxy gives the resource; the
// method's own uses_pooled_object needs one (error 0x80390049).
size_t CheckInparam(C_YaccToken& at, const JavaMethod& m, C_Decorations* d, bool required) {
  // Returns the parameter's position, or PL's size for none. With three parameters the valid
  // results are 0 to 2, and 3 means none.
  std::string why;
  if (!Has(d, DEC_pooled_inparam) || !d->pooledInparam) {
    // A missing pooled_inparam is accepted for the out parameter, because Wrap can then take the
    // resource from the class's own proxy. The method's own uses_pooled_object has no such second
    // source, so it passes required = true.
    if (!required) return m.parameters.size();
    why = "but it has no pooled_inparam";
  } else {
    size_t j = PositionOf(m, d->pooledInparam->str());
    // The range test must come first, since PositionOf gives PL's size for an unknown name and
    // objects has no entry there. A name that exists but is hidden, scalar or not an input is
    // refused as well, because Unwrap declares no _proxy variable for it.
    if (j < m.parameters.size() && m.objects[j]) return j;
    why = "but " + d->pooledInparam->str() + " names no in object parameter";
  }
  C_MethodSpec& spec = m.spec;
  ReportSemantic(at, TIDL_MSG_POOLED_INPARAM, TIDL_SEV_ERROR,
                 {spec.m_method->GetName()->str(),
                  spec.m_interfaceSpec && spec.m_interfaceSpec->GetName() ? spec.m_interfaceSpec->GetName()->str()
                                                                          : std::string(),
                  why});
  return m.parameters.size();
}

// Writes the body of one forwarding method. The Java it makes runs in a fixed order: check the
// proxied object, unwrap the inputs, call (directly or by introspection), wrap or assign the
// result, pass on resources, give back the input proxies, then give back its own. The steps share
// the Java variable error: once it is true, the later call, pool and wrap steps are skipped while
// the proxies are still returned. The text is written at the file's current indentation, so the
// Deeper and Back calls must balance.
class Body {
 public:
  Body(JavaExtensionFile& file, JavaExtensionClass& c, const JavaMethod& m, const JavaPooling& pooling)
      : f(file), c(c), m(m), p(pooling), d(m.spec.GetDecorations()) {}

  void Write() {
    C_InterfaceSpec* owner = m.spec.m_interfaceSpec;
    m.spec.TIDL_ASSERT(owner && owner->GetInterface(), 0);
    const std::string IF = JavaInterfaceName(*owner->GetInterface());
    C_Decorations* pd = p.ps ? p.ps->GetDecorations() : nullptr;
    // The resources' inparams are checked before any text.
    size_t inparam = m.parameters.size();
    if (Has(pd, DEC_uses_pooled_object)) inparam = CheckInparam(*p.ps, m, pd, false);
    size_t methodInparam = m.parameters.size();
    if (Has(d, DEC_uses_pooled_object)) methodInparam = CheckInparam(m.spec, m, d, true);

    f.Deeper();
    f.Line("boolean error = false;");
    // A void method keeps no result.
    if (!m.isVoid) {
      // ret is what the caller gets and starts as the type's null, so a failure on the way returns
      // that value. _out holds the raw result of the call until it has been wrapped or checked.
      f.Line(m.T, " ret=", m.Z, ";");
      if (p.pooled) {
        // A pooled call yields the introspection object and not the method's own result type, so
        // _out has a different type here from ret.
        f.Line(p.introspection, " _out = null;");
      } else {
        f.Line(m.T, " _out = ", m.Z, ";");
      }
    }
    f.Line("Object obj;");
    // The proxied object must implement the interface that declares the method. Otherwise the
    // generated else branch at the end returns the proxy, sets error and leaves ret at its initial
    // value.
    f.Line("if(((obj = ", c.px, "getProxy())!=null)&&(obj instanceof ", IF, ")) {");
    f.Deeper();
    f.Line(IF, " _interface = (", IF, ")obj;");
    Unwrap();
    if (Has(d, DEC_pooled_no_reuse)) {
      f.Line("// Set Pool Object NoReuse");
      f.Line("if (!error) {");
      f.Line("\t((com.tavoware.IJavaPoolObject)_interface).setPoolObjectDirty();");
      f.Line("}");
      f.Line("else {");
      f.Line("\terror = true;");
      f.Line("}");
    }
    if (p.pooled) {
      // Introspect fills _out and Pool declares _pool. Both must be written before Wrap, whose
      // pooled constructor call names the two.
      Introspect();
      Pool();
    } else {
      Delegate();
    }
    // A result whose parameter has a qualified java_class is wrapped in that class's base class,
    // pooled or not. Any other result goes to the caller as the call returned it.
    if (p.ps) {
      Wrap(pd, inparam);
    } else if (!m.isVoid) {
      f.Append("// assign out parameter\n");
      f.Line("if(!error&&(_out!=", m.Z, ")) {");
      f.Line("\tret = _out;");
      f.Line("}");
    }
    // Must stay ahead of the loop that returns the input proxies, because the resource is read
    // from one of them. It is stored in the method's own proxy under the same name.
    if (Has(d, DEC_uses_pooled_object) && !m.parameters.empty()) {
      const std::string resource = Literal(d->usesPooledObject);
      f.Line("// grab resource from inparam");
      f.Line("if (!error&&(_proxy", methodInparam, "!=null)) {");
      f.Line("\t", c.px, "setResource(\"", resource, "\", _proxy", methodInparam, ".getResource(\"", resource, "\"));");
      f.Line("}");
    }
    // Runs whatever the value of error, so an input proxy obtained before a later failure is still
    // given back. The null test covers inputs that were null or had no proxy.
    for (size_t i = 0; i < m.parameters.size(); ++i) {
      if (!m.objects[i]) continue;
      f.Line("//return inparam proxy");
      f.Line("if(_proxy", i, "!=null) {");
      f.Deeper();
      f.Line("_proxy", i, ".returnProxy();");
      f.Back();
      f.Line("}");
    }
    // Written before returnProxy so that the setting is already in place when the method gives its
    // own proxy back.
    if (Has(d, DEC_keep_pooled_object)) f.Line(c.px, "setNoReturn();");
    f.Line(c.px, "returnProxy();");
    f.Bare();
    f.Back();
    f.Line("}");
    f.Line("else {");
    f.Deeper();
    f.Line(c.px, "returnProxy();");
    f.Line("error = true;");
    f.Back();
    f.Line("}");
    if (!m.isVoid) f.Line("return ret;");
    f.Back();
  }

 private:
  // Declares _proxy<i> and _in<i> for each object input, where i is the position in PL. For a
  // scalar, an object, a hidden parameter and another object, the names are _proxy1, _in1, _proxy3
  // and _in3. Delegate, the resource step and the return loop rely on the same numbers, so the
  // gaps must stay.
  void Unwrap() {
    for (size_t i = 0; i < m.parameters.size(); ++i) {
      if (!m.objects[i]) continue;
      C_Parameter& parameter = *m.parameters[i];
      const std::string J = JavaText([&](std::ostream& out) { parameter.GenJavaName(out); });
      const std::string& id = parameter.GetIdentifier()->str();
      f.Line("com.tavoware.IJavaTETProxy _proxy", i, "=null;");
      f.Line(J, " _in", i, "=null;");
      // A null argument is no error: both variables stay null and the call receives null. After
      // one input has failed, the following ones are not unwrapped.
      f.Line("if(!error&&(", id, "!=null)) {");
      f.Deeper();
      f.Line("if(com.tavoware.TETProxy.getWrapperProxy(", c.mx, "m_ServiceId, ", id, ")!=null) {");
      f.Deeper();
      f.Line("_proxy", i, "=(com.tavoware.IJavaTETProxy)com.tavoware.TETProxy.getWrapperProxy(", c.mx, "m_ServiceId, ",
             id, ");");
      f.Line("Object _obj = _proxy", i, ".getProxy();");
      // The object behind the proxy may be of another type than the parameter asks for. Testing it
      // first turns that into error = true instead of a ClassCastException at the cast.
      f.Line("if(_obj instanceof ", J, ") { ");
      f.Deeper();
      f.Line("_in", i, "=(", J, ")_obj;");
      f.Back();
      f.Line("}");
      f.Line("else {");
      f.Deeper();
      f.Line("error = true;");
      f.Back();
      f.Line("}");
      f.Back();
      f.Line("}");
      // An object with no wrapper proxy for this service id is passed on unchanged, and its _proxy
      // variable stays null.
      f.Line("else {");
      f.Deeper();
      f.Line("_in", i, "=", id, ";");
      f.Back();
      f.Line("}");
      f.Back();
      f.Line("}");
      f.Bare();
    }
  }

  void Introspect() {
    std::string stack;
    // The count sizes the Java array and the text fills it. Both come from one call, so they
    // agree; the user class's dispatcher text is built by the same function from the other side.
    size_t K = BuildJavaPoolingCallStack(m, &stack, nullptr);
    f.Line("// Call createIntrospectObject");
    f.Line("if(!error) {");
    f.Deeper();
    f.Line("// Create Param Stack");
    f.Line("Object[] paramStack= new Object[", K, "];");
    // Appended without indentation because the text brings its own four tabs, the depth of this
    // block: class, method, interface check and this if.
    f.Append(stack);
    f.Bare();
    // The name given here is the one the user class's dispatcher compares with methodname, so both
    // files must use the same JN.
    f.Line("_out = (", p.introspection, ")((com.tavoware.IJavaCreateIntrospection)_interface).createIntrospectObject(\"",
           m.JN, "\", new com.tavoware.ObjectHolder(paramStack));");
    f.Back();
    f.Line("}");
  }

  // Builds the direct call. Hidden parameters are left out, objects go in unwrapped and scalars
  // under their own names: for a scalar a, a hidden parameter and an object b the arguments are
  // "a, _in2".
  void Delegate() {
    std::string arguments;
    for (size_t i = 0; i < m.parameters.size(); ++i) {
      C_Parameter& parameter = *m.parameters[i];
      if (m.hidden[i]) continue;
      // Tests the text and not the index, since a hidden first parameter would otherwise leave a
      // leading comma.
      if (!arguments.empty()) arguments += ", ";
      arguments += m.objects[i] ? "_in" + std::to_string(i) : parameter.GetIdentifier()->str();
    }
    f.Line("// Delegate to the real method");
    f.Line("if(!error) {");
    f.Deeper();
    // A void method declares no _out, so the assignment must be left out for it.
    f.Line(m.isVoid ? "" : "_out=", "_interface.", m.JN, "(", arguments, ");");
    f.Back();
    f.Line("}");
  }

  // Writes the lookup of the object pool in the context's pool manager, creating the pool when it
  // is not there yet. A missing context, manager or pool sets error, which keeps Wrap's code from
  // using a null _pool.
  void Pool() {
    C_Decorations* pd = p.ps->GetDecorations();
    const std::string pool = Literal(pd->objectPoolName);
    // The module class has the context itself. Any other class reaches it through m_Module, which
    // is why the Java condition below tests m_Module before m_Module.m_Context.
    const std::string context = c.isModule ? "m_Context" : "m_Module.m_Context";
    f.Bare();
    f.Line("// Create / Get object pool ", TextOf(pd->objectPoolName));
    f.Line("com.tavoware.IJavaObjectPool _pool = null;");
    f.Bare();
    f.Line("if (!error&&", c.isModule ? "(m_Context!=null)" : "(m_Module!=null)&&(m_Module.m_Context!=null)", ")");
    f.Line("{");
    f.Deeper();
    f.Line("com.tavoware.IJavaObjectPoolManager _poolMgr = null;");
    f.Line("if ((_poolMgr = (com.tavoware.IJavaObjectPoolManager)com.tavoware.util.Util.dictionaryGet(", context,
           ", \"com.tavoware.IObjectPoolManager\"))!=null) {");
    f.Line("\t_pool = _poolMgr.getObjectPool(\"", pool, "\");");
    f.Line("\tif (_pool==null) {");
    // Both alternatives begin with the quote that closes the pool name. With a configuration the
    // second argument is a string literal, without one it is the bare word null.
    f.Line("\t\t_pool = _poolMgr.createObjectPool(\"", pool,
           Has(pd, DEC_object_pool_config) ? "\", \"" + Literal(pd->objectPoolConfig) + "\"" : std::string("\", null"),
           ", (com.tavoware.IJavaObjectEvaluation)this);");
    f.Line("\t\tif (_pool==null) { error = true; }");
    f.Line("\t}");
    f.Line("}");
    f.Line("else {");
    f.Line("\terror = true;");
    f.Line("}");
    f.Back();
    f.Line("}");
    f.Line("else {");
    f.Line("\terror = true;");
    f.Line("}");
  }

  // Writes the construction of the wrapper around _out. The argument lists must match the
  // constructor forms in GenConstructors: the second form for a plain wrapper, the third for a
  // pooled one.
  void Wrap(C_Decorations* pd, size_t inparam) {
    f.Append("// wrap out parameter\n");
    f.Line("if(!error&&(_out!=null)) {");
    f.Deeper();
    const bool uses = Has(pd, DEC_uses_pooled_object);
    const std::string resource = uses ? Literal(pd->usesPooledObject) : std::string();
    if (uses) {
      f.Line("com.tavoware.IObject _resource=null;");
      // The resource comes from the named input's proxy when there is a pooled_inparam, otherwise
      // from the method's own proxy. In the first case a null proxy leaves _resource null.
      if (Has(pd, DEC_pooled_inparam) && pd->pooledInparam) {
        f.Line("if (_proxy", inparam, "!=null) {");
        f.Line("\t_resource = _proxy", inparam, ".getResource(\"", resource, "\");");
        f.Line("}");
      } else {
        f.Line("_resource = ", c.px, "getResource(\"", resource, "\");");
      }
    }
    // The first two constructor arguments, module and service id. The module class passes itself;
    // any other class passes its module and that module's id.
    const char* A = c.isModule ? "this, m_ServiceId" : "m_Module, m_Module.m_ServiceId";
    const std::string R = uses ? ", \"" + resource + "\", _resource);" : std::string(", null, null);");
    if (p.pooled) {
      // The boolean is the constructor's noReturn, set from keep_pooled_object on the out
      // parameter.
      f.Line("ret=new ", p.ic, "(", A, ", _out, _pool, \"", Literal(pd->pooledObjectName), "\", ",
             Has(pd, DEC_keep_pooled_object) ? "true" : "false", R);
      // A pooled wrapper that ends up without a proxy is useless to the caller, so the Java
      // returns null in its place. One that has a proxy gives it back at once.
      f.Line("if (((com.tavoware.IJavaTETProxy)ret).getProxy()!=null) {");
      f.Line("\t((com.tavoware.IJavaTETProxy)ret).returnProxy();");
      f.Line("}");
      f.Line("else");
      f.Line("\tret=null;");
    } else {
      f.Line("ret=new ", p.ic, "(", A, ", _out", R);
    }
    f.Line("if (_out instanceof com.tavoware.IUnknown)");
    f.Line("\t((com.tavoware.IUnknown)_out).release();");
    f.Bare();
    f.Back();
    f.Line("}");
  }

  JavaExtensionFile& f;
  JavaExtensionClass& c;
  const JavaMethod& m;
  const JavaPooling& p;
  C_Decorations* d;
};

// FirstWriting also records the name, so it must be asked once per entry. The pooling is looked up
// after it, so a skipped entry does not cause that check here.
void GenMethod(JavaExtensionFile& file, JavaExtensionClass& c, C_MethodSpec& spec) {
  const JavaMethod& m = JavaMethodOf(c.type, spec);
  if (!FirstWriting(file, c.type, spec)) return;
  const JavaPooling& pooling = JavaPoolingOf(c.type, spec);
  file.Line("public ", m.T, " ", m.JN, "(", m.typed, ")");
  file.Line("{");
  Body(file, c, m, pooling).Write();
  file.Line("}");
  file.Bare();
}

void GenConstructors(JavaExtensionFile& f, JavaExtensionClass& c) {
  const std::string N = c.N;
  if (c.isModule) {
    f.Line("public _", N, "()");
    f.Line("{");
    if (c.B && !c.bIsCOM) f.Line("\tsuper();");
    f.Line("}");
    return;
  }
  struct Form {
    const char* parameters;
    const char* arguments;
  };
  // The forms are: by module name, around an existing object, and around an introspected object
  // with its pool. Each lists its parameters after the module and repeats the names for super, so
  // the two texts must be changed together. Wrap writes calls to the last two.
  static const Form kForms[] = {
      {"int thisServiceId, String moduleName)", "thisServiceId, moduleName"},
      {"int thisServiceId, com.tavoware.IObject proxy, String resourceName, com.tavoware.IObject resource)",
       "thisServiceId, proxy, resourceName, resource"},
      {"int thisServiceId, com.tavoware.IObject introspect, com.tavoware.IJavaObjectPool pool, String poolObjName, "
       "boolean noReturn, String resourceName, com.tavoware.IObject resource)",
       "thisServiceId, introspect, pool, poolObjName, noReturn, resourceName, resource"},
  };
  const std::string module = c.MC ? c.MC->GetJavaNameWrap()->str() + " module, " : "com.tavoware.IModule module, ";
  for (const Form& form : kForms) {
    f.Line("public _", N, "(", module, form.parameters);
    f.Line("{");
    // What super receives depends on the extends clause: TETProxy takes no module, under GXCOM the
    // context goes first, and a generated base class takes the module itself. Java wants super
    // first, so m_Module is set after it.
    if (!c.B) {
      f.Line("\tsuper(", form.arguments, ");");
    } else if (c.bIsCOM) {
      f.Line("\tsuper(module.m_Context, ", form.arguments, ");");
    } else {
      f.Line("\tsuper(module, ", form.arguments, ");");
    }
    f.Line("\tm_Module=module;");
    f.Line("}");
  }
}

void GenServiceMethods(JavaExtensionFile& f, JavaExtensionClass& c) {
  const std::string S = FirstServiceName(c.type);
  // With only service entries there is no name to register under, so neither init nor initCore is
  // written.
  if (S.empty()) return;
  C_Decorations* d = c.type.GetDecorations();
  // The service id comes from wrapper_uuid, as the C++ base class's does.
  if (!d || !d->IsSet(DEC_wrapper_uuid) || !d->wrapperUuid)
    ReportSemantic(c.type, TIDL_MSG_NO_WRAPPER_UUID, TIDL_SEV_ERROR, {c.type.GetName()->str()});
  std::ostringstream guid;
  d->GenWrapperGUID(guid);
  f.Line("public synchronized int init(com.tavoware.IObject obj) {");
  f.Line("\tint res;");
  f.Line("");
  f.Line("\tres = super.init(obj);");
  f.Line("");
  // Registers under the name with a leading underscore, while the user class's init uses the plain
  // name. The two objects can thus stand in the same dictionary without replacing each other.
  f.Line("\tcom.tavoware.util.Util.dictionaryPut(obj, \"_", S, "\", this);");
  f.Line("\tm_Context=(com.tavoware.IContext) obj;");
  // The id is computed now from the wrapper GUID and written as a number, so a changed
  // wrapper_uuid takes effect in Java when this class is generated again.
  f.Line("\tm_ServiceId = ", std::to_string(ExtensionId(guid.str())), ";");
  // Must follow the two assignments above, whose fields it passes on. It gets the plain name, the
  // one the user class registers under.
  f.Line("\tm_TETProxy= new com.tavoware.TETProxy(m_Context, m_ServiceId, \"", S, "\");");
  f.Line("");
  f.Line("\treturn res;");
  f.Line("}");
  GenInitCore(f);
}

}  // namespace

// Writes the whole class into f. GenJavaClassHead leaves the indentation one level deeper, and the
// Back before the closing brace undoes that.
void GenJavaDLMBaseClass(JavaExtensionFile& f, JavaExtensionClass& c) {
  std::string extends;
  if (!c.B) {
    if (!c.isModule) extends = " extends com.tavoware.TETProxy";
  } else if (c.bIsCOM) {
    extends = " extends com.tavoware.TETProxy";
  } else if (c.bIsBinder) {
    // A service class extends its base under the plain Java name; a class derived from another
    // extension class extends that one's generated wrapper class, so that wrappers derive from
    // wrappers.
    extends = " extends " + c.B->GetJavaName()->str();
  } else {
    extends = " extends " + c.B->GetJavaNameWrap()->str();
  }
  GenJavaClassHead(f, c, std::string(), "_" + c.N, extends);
  // A service class keeps its own id, context and proxy, which its init fills. Other classes hold
  // their module instead, typed as the module's wrapper class when the module is known.
  if (c.bIsBinder) {
    f.Line("public int m_ServiceId;");
    f.Line("public com.tavoware.IContext m_Context;");
    f.Line("public com.tavoware.TETProxy m_TETProxy;");
  } else if (c.MC) {
    f.Line("public ", c.MC->GetJavaNameWrap()->str(), " m_Module;");
  } else {
    f.Line("public com.tavoware.IModule m_Module;");
  }
  f.Bare();
  GenConstructors(f, c);
  f.Line("public void finalize()");
  f.Line("{");
  if (c.B && !c.bIsCOM) f.Line("\tsuper.finalize();");
  f.Line("}");
  if (c.type.m_interfaceSpecs && c.type.m_interfaceSpecs->Count() > 0 && c.bIsBinder) GenServiceMethods(f, c);
  f.Bare();
  // With true, attribute accessors forward to the proxied object as the methods do; the user class
  // passes false and gets stubs.
  GenJavaSections(f, c, GenMethod, true);
  f.Back();
  f.Line("}");
}

}  // namespace tidl
