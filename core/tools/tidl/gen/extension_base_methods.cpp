#include "gen/extension_base_methods.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "base/names.h"
#include "diag/semantic_report.h"
#include "elements/coclass.h"
#include "elements/name_space.h"
#include "gen/extension_base_header.h"
#include "gen/extension_class.h"
#include "gen/extension_file.h"
#include "gen/extension_rules.h"

namespace tidl {

namespace {

bool Has(C_Decorations* d, int flag) { return d && d->IsSet(flag); }
std::string TextOf(const C_Decorations::Text& text) { return text ? text->str() : std::string(); }
// The text as a C string literal.
std::string Literal(const C_Decorations::Text& text) { return CString(TextOf(text)); }

// What a body needs of one parameter entry.
struct Param {
  C_ParameterSpec* spec = nullptr;
  C_Decorations* d = nullptr;  // the entry's decorations, may be null
  std::string name;  // the parameter's identifier
  std::string type;  // its type's name
  std::string index;
  // An out object (out, not scalar; also when it is in as well), an in
  // object (in, not scalar, not out), wrapped (an in object whose type an
  // entry of a coclass of the module names).
  bool outObject = false;
  bool inObject = false;
  bool wrapped = false;
  bool pooled = false;     // an out object with cpp_class and pooled_object_name
  std::string outType;     // the local's type: the introspection interface of a pooled one
};

bool Carries(C_Parameter& parameter, int flag) {
  C_Decorations* d = parameter.GetTypeDecl()->GetDecorations();
  return d && d->IsSet(flag);
}

// The index of the first entry named `name`; the entry count when none is.
size_t InparamIndex(const std::vector<Param>& params, const std::string& name) {
  for (size_t i = 0; i < params.size(); ++i)
    if (params[i].spec->GetName() && params[i].spec->GetName()->str() == name) return i;
  return params.size();
}

class Body {
 public:
  Body(ExtensionFile& file, const ExtensionClass& c, C_MethodSpec& method)
      : m_file(file), m_c(c), m_method(method), m_d(method.GetDecorations()),
        m_prefix(c.module ? "m_pModuleProxy->" : "") {}

  void Write() {
    m_method.TIDL_ASSERT(m_file.owner && m_file.owner->GetName(), 0);
    m_method.TIDL_ASSERT(m_method.m_interfaceSpec && m_method.m_interfaceSpec->GetName(), 0);
    m_method.TIDL_ASSERT(m_method.m_method && m_method.GetName(), 0);
    Gather();
    CheckInparams();
    m_introspection = CheckHasPooling(m_method, nullptr, nullptr);
    if (m_introspection) CheckHasPooling(m_method, &m_signature, nullptr);
    Head();
    m_file.Raise();
    m_file.Line("HRESULT hr=GXE_FAIL;");
    m_file.Bare();
    LockLine("Lock");
    Fetch();
    Locals();
    if (m_introspection && m_method.m_parameterSpecs) {
      IntrospectionCall();
    } else {
      Call();
    }
    Pools();
    Wraps();
    InparamResource();
    ReleaseInObjects();
    if (Has(m_d, DEC_keep_pooled_object)) m_file.Line(m_prefix, "SetNoReturn();");
    m_file.Line(m_prefix, "ReturnCOMProxy();");
    m_file.Line("_pInterface->Release();");
    m_file.Lower();
    m_file.Line("}");
    m_file.Line("else {");
    m_file.Raise();
    m_file.Line(m_prefix, "ReturnCOMProxy();");
    m_file.Lower();
    m_file.Line("}");
    if (m_method.UseLock() != SYNCH_use_no_lock) {
      m_file.Bare();
      LockLine("Unlock");
    }
    m_file.Bare();
    m_file.Line(Void() ? "return;" : "return hr;");
    m_file.Lower();
    m_file.Append("}\n\n");
  }

 private:
  void Gather() {
    if (!m_method.m_parameterSpecs) return;
    C_NameSpace* scope = m_method.m_class ? m_method.m_class->GetNameSpace() : nullptr;
    C_NameSpace* ownerScope = m_file.owner->GetNameSpace();
    for (C_ParameterSpec* spec : *m_method.m_parameterSpecs) {
      m_method.TIDL_ASSERT(spec && spec->m_parameter, 0);
      C_Parameter& p = *spec->m_parameter;
      p.TIDL_ASSERT(p.GetIdentifier() && p.GetName(), 0);
      Param param;
      param.spec = spec;
      param.d = spec->GetDecorations();
      param.name = p.GetIdentifier()->str();
      param.type = p.GetName()->str();
      param.index = std::to_string(m_params.size());
      param.outObject = Carries(p, DEC_out) && !p.IsScalar();
      param.inObject = !param.outObject && Carries(p, DEC_in) && !p.IsScalar();
      param.wrapped = param.inObject && IsPotentiallyWrapped(ownerScope, &p);
      param.pooled = param.outObject && Has(param.d, DEC_cpp_class) && Has(param.d, DEC_pooled_object_name);
      param.outType = param.type;
      if (param.pooled) {
        GXString* introspect = GetIntrospect(scope, param.d->coClassImpl.get());
        param.outType = introspect ? introspect->str() : IGXObject_Name.str();
      }
      m_params.push_back(std::move(param));
    }
  }

  // A pooled_inparam must name an in object: its proxy is what the
  // resource comes from. The method's own uses_pooled_object needs one.
  void CheckInparams() {
    auto check = [&](C_YaccToken& at, C_Decorations* d, bool required) {
      if (!Has(d, DEC_uses_pooled_object)) return;
      std::string why;
      if (!Has(d, DEC_pooled_inparam) || !d->pooledInparam) {
        if (!required) return;
        why = "but it has no pooled_inparam";
      } else {
        size_t j = InparamIndex(m_params, d->pooledInparam->str());
        if (j < m_params.size() && m_params[j].inObject) return;
        why = "but " + d->pooledInparam->str() + " names no in object parameter";
      }
      ReportSemantic(at, TIDL_MSG_POOLED_INPARAM, TIDL_SEV_ERROR,
                     {m_method.GetName()->str(), m_method.m_interfaceSpec->GetName()->str(), why});
    };
    check(m_method, m_d, true);
    for (Param& p : m_params) check(*p.spec, p.d, false);
  }

  void Head() {
    C_Method& method = *m_method.m_method;
    std::string head;
    if (method.m_returnType) head += method.m_returnType->GetTypeDeclString()->str();
    head += "\n_" + m_c.name + "::" + m_method.GetName()->str() + '(';
    AppendParameterListDLMBase(head, method.m_parameters.get());
    head += ")\n{\n";
    m_file.Append(head);
  }

  void LockLine(const char* verb) {
    int level = m_method.UseLock();
    if (level == SYNCH_use_no_lock) return;
    std::string target;
    if (level == SYNCH_use_extension_lock) {
      target = m_c.module ? "m_pExtensionLock->" : "m_pModule->m_pExtensionLock->";
    } else if (level == SYNCH_use_module_lock && !m_c.module) {
      target = "m_pModule->";
    }
    m_file.Line(target, verb, "(GXLOCK_EXCL, NULL, 0);");
    if (verb[0] == 'L') m_file.Bare();
  }

  void Fetch() {
    const std::string interface = m_introspection ? "IGXCreateIntrospection" : m_method.m_interfaceSpec->GetName()->str();
    m_file.Line(interface, " *_pInterface=NULL;");
    m_file.Line("if(((hr=", m_prefix, "GetInterfaceProxy(IID_", interface,
                ", (LPVOID*)&_pInterface))==GXE_SUCCESS)&&_pInterface) {");
    m_file.Bare();
    m_file.Raise();
  }

  void Locals() {
    for (const Param& p : m_params) {
      if (p.outObject) {
        m_file.Line(p.outType, " *_pOut", p.index, "=NULL;");
      } else if (p.inObject) {
        m_file.Line("ITETProxy *_pProxy", p.index, "=NULL;");
        m_file.Line(p.type, " *_pIn", p.index, "=NULL;");
        m_file.Line("if(hr==GXE_SUCCESS&&", p.name, ") {");
        m_file.Bare();
        if (p.wrapped) {
          m_file.Raise();
          m_file.Line("if(((hr=GetWrapperProxy(G_DlmId, ", p.name, ", &_pProxy", p.index, "))==GXE_SUCCESS)&&_pProxy",
                      p.index, ") { ");
          m_file.Bare();
          m_file.Line("\thr=_pProxy", p.index, "->GetInterfaceProxy(IID_", p.type, ", (LPVOID*)&_pIn", p.index, ");");
          m_file.Line("}");
          m_file.Line("else {");
        }
        m_file.Raise();
        m_file.Line("_pIn", p.index, "=", p.name, ";");
        if (p.wrapped) m_file.Line("_pIn", p.index, "->AddRef();");
        m_file.Line("hr=GXE_SUCCESS;");
        m_file.Lower();
        m_file.Line("}");
        if (p.wrapped) {
          m_file.Lower();
          m_file.Line("}");
        }
      }
    }
  }

  void IntrospectionCall() {
    m_file.Line("// Create Param Stack");
    m_file.Line("LPVOID ParamStack[", m_params.size(), "];");
    for (const Param& p : m_params) {
      const char* local = p.outObject ? "_pOut" : p.inObject ? "_pIn" : "";
      m_file.Line("ParamStack[", p.index, "] = (LPVOID)&", local, p.outObject || p.inObject ? p.index : p.name, ";");
    }
    m_file.Line("// Delegate to the introspection creation method");
    m_file.Line("if(hr==GXE_SUCCESS)");
    m_file.Line("\thr=_pInterface->CreateIntrospectObject(\"", *m_method.GetName(), "\", \"", m_signature,
                "\", ParamStack);");
    m_file.Bare();
  }

  void Call() {
    std::string arguments;
    for (const Param& p : m_params) {
      if (!arguments.empty()) arguments += ", ";
      arguments += p.outObject ? "&_pOut" + p.index : p.inObject ? "_pIn" + p.index : p.name;
    }
    m_file.Line("// Delegate to the proxy object");
    m_file.Line("if(hr==GXE_SUCCESS)");
    // A void method answers nothing to keep.
    m_file.Line(Void() ? "\t_pInterface->" : "\thr=_pInterface->", *m_method.GetName(), "(", arguments, ");");
    m_file.Bare();
  }

  bool Void() const { return IsVoidResult(*m_method.m_method); }

  void Pools() {
    const char* test = m_c.module ? "m_pContext" : "m_pModule&&m_pModule->m_pContext";
    const char* context = m_c.module ? "m_pContext" : "m_pModule->m_pContext";
    for (const Param& p : m_params) {
      if (!p.outObject || !Has(p.d, DEC_object_pool_name)) continue;
      const std::string pool = TextOf(p.d->objectPoolName);
      const std::string literal = Literal(p.d->objectPoolName);
      const std::string config = Has(p.d, DEC_object_pool_config) ? Literal(p.d->objectPoolConfig) : std::string("NULL");
      const std::string& i = p.index;
      m_file.Bare();
      m_file.Line("// Create / Get object pool ", pool);
      m_file.Line("IGXObjectPool* _pPool", i, " = NULL;");
      m_file.Bare();
      m_file.Line("if ((hr==GXE_SUCCESS)&&", test, ")");
      m_file.Line("{");
      m_file.Line("\tIGXObject *_pObj=NULL;");
      m_file.Line("\tif(((hr=", context,
                  "->GetObject(\"IID_IGXObjectPoolManager\", 0, 0, 0, &_pObj, NULL))==GXE_SUCCESS)&&_pObj)");
      m_file.Line("\t{");
      m_file.Line("\t\tIGXObjectPoolManager *_pPoolMgr=NULL;");
      m_file.Line("\t\tif(((hr=_pObj->QueryInterface(IID_IGXObjectPoolManager, (LPVOID*)&_pPoolMgr))==GXE_SUCCESS)&&_pPoolMgr)");
      m_file.Line("\t\t{");
      m_file.Line("\t\t\thr=_pPoolMgr->GetObjectPool(", literal, ", &_pPool", i, ");");
      m_file.Line("\t\t\tif (!_pPool", i, ")");
      m_file.Line("\t\t\t{");
      m_file.Line("\t\t\t\tIGXObjectEvaluation* _pEval=NULL;");
      m_file.Line("\t\t\t\tif(((hr=_pInterface->QueryInterface(IID_IGXObjectEvaluation, (LPVOID*)&_pEval))==GXE_SUCCESS)&&_pEval)");
      m_file.Line("\t\t\t\t{");
      m_file.Line("\t\t\t\t\thr=_pPoolMgr->CreateObjectPool(", literal, ", ", config, ", _pEval, NULL, &_pPool", i, ");");
      m_file.Line("\t\t\t\t}");
      m_file.Line("\t\t\t\tif (_pEval)");
      m_file.Line("\t\t\t\t\t_pEval->Release();");
      m_file.Line("\t\t\t}");
      m_file.Line("\t\t}");
      m_file.Line("\t\tif (_pPoolMgr)");
      m_file.Line("\t\t\t_pPoolMgr->Release();");
      m_file.Line("\t}");
      m_file.Line("\tif (_pObj)");
      m_file.Line("\t\t_pObj->Release();");
      m_file.Line("}");
      m_file.Line("else");
      m_file.Line("\thr=GXE_FAIL;");
      m_file.Bare();
    }
  }

  // Marks the pooled object just wrapped as not to be reused: its COM
  // object, fetched through the wrapper's proxy and given back, is told
  // through IGXPoolObject.
  void NoReuse() {
    m_file.Line("// Set Pool Object NoReuse");
    m_file.Line("{");
    m_file.Raise();
    m_file.Line("IUnknown* _pPooled=NULL;");
    m_file.Line("if ((_pWrap->GetCOMProxy(&_pPooled)==GXE_SUCCESS)&&_pPooled)");
    m_file.Line("{");
    m_file.Line("\tIGXPoolObject* _pPoolObj=NULL;");
    m_file.Line("\tif ((_pPooled->QueryInterface(IID_IGXPoolObject, (LPVOID*)&_pPoolObj)==GXE_SUCCESS)&&_pPoolObj)");
    m_file.Line("\t{");
    m_file.Line("\t\t_pPoolObj->SetPoolObjectDirty();");
    m_file.Line("\t\t_pPoolObj->Release();");
    m_file.Line("\t}");
    m_file.Line("\t_pPooled->Release();");
    m_file.Line("}");
    m_file.Line("_pWrap->ReturnCOMProxy();");
    m_file.Lower();
    m_file.Line("}");
  }

  void Wraps() {
    const char* owner = m_c.module ? "this" : "m_pModule";
    for (const Param& p : m_params) {
      if (!p.outObject) continue;
      const std::string& i = p.index;
      m_file.Line("// Wrap out param ", p.name);
      m_file.Line("if((hr==GXE_SUCCESS)&&_pOut", i, ") {");
      m_file.Raise();
      if (!Has(p.d, DEC_cpp_class)) {
        m_file.Line("*", p.name, "=_pOut", i, ";");
        m_file.Lower();
        m_file.Line("}");
        m_file.Bare();
        continue;
      }
      const std::string cls = TextOf(p.d->coClassImpl);
      bool uses = Has(p.d, DEC_uses_pooled_object);
      const std::string res = uses ? Literal(p.d->usesPooledObject) : std::string();
      if (uses) {
        m_file.Line("IUnknown* _pResource=NULL;");
        if (Has(p.d, DEC_pooled_inparam) && p.d->pooledInparam) {
          size_t j = InparamIndex(m_params, p.d->pooledInparam->str());
          m_file.Line("if (_pProxy", j, ")");
          m_file.Line("\t_pProxy", j, "->GetResource(", res, ", &_pResource);");
        } else {
          m_file.Line(m_prefix, "GetResource(", res, ", &_pResource);");
        }
      }
      const std::string tail = uses ? ", " + res + ", _pResource);" : std::string(", NULL, NULL);");
      bool named = Has(p.d, DEC_pooled_object_name);
      if (named) {
        const char* flag = Has(p.d, DEC_keep_pooled_object) ? "TRUE" : "FALSE";
        m_file.Line("_", cls, " *_pWrap = new _", cls, "(", owner, ", _pOut", i, ", _pPool", i, ", ",
                    Literal(p.d->pooledObjectName), ", ", flag, tail);
        if (Has(m_d, DEC_pooled_no_reuse)) NoReuse();
        m_file.Line("IUnknown* _pObj=NULL;");
        m_file.Line("if ((_pWrap->GetCOMProxy(&_pObj)==GXE_SUCCESS)&&_pObj)");
        m_file.Line("{");
        m_file.Line("\t*", p.name, "=_pWrap;");
        m_file.Line("\t_pWrap->AddRef();");
        m_file.Line("}");
        m_file.Line("_pWrap->ReturnCOMProxy();");
        m_file.Line("_pWrap->Release();");
        m_file.Line("if (_pObj)");
        m_file.Line("\t_pObj->Release();");
      } else {
        m_file.Line("*", p.name, "= new _", cls, "(", owner, ", _pOut", i, tail);
      }
      if (uses) {
        m_file.Line("if (_pResource)");
        m_file.Line("\t_pResource->Release();");
      }
      m_file.Lower();
      m_file.Line("}");
      m_file.Line("if (_pOut", i, ")");
      m_file.Line("\t_pOut", i, "->Release();");
      if (named) {
        m_file.Line("if (_pPool", i, ")");
        m_file.Line("\t_pPool", i, "->Release();");
      }
      m_file.Bare();
    }
  }

  void InparamResource() {
    if (!Has(m_d, DEC_uses_pooled_object) || !m_method.m_parameterSpecs) return;
    const std::string res = Literal(m_d->usesPooledObject);
    size_t j = InparamIndex(m_params, TextOf(m_d->pooledInparam));
    m_file.Line("// grab resource from inparam");
    m_file.Line("if (hr==GXE_SUCCESS)");
    m_file.Line("{");
    m_file.Line("\tIUnknown* _pResource=NULL;");
    m_file.Line("\tif (_pProxy", j, ")");
    m_file.Line("\t\t_pProxy", j, "->GetResource(", res, ", &_pResource);");
    m_file.Line("\t", m_prefix, "SetResource(", res, ", _pResource);");
    m_file.Line("\tif (_pResource)");
    m_file.Line("\t\t_pResource->Release();");
    m_file.Line("}");
  }

  void ReleaseInObjects() {
    for (const Param& p : m_params) {
      if (!p.inObject) continue;
      m_file.Line("if(_pProxy", p.index, ") {");
      m_file.Line("\t_pProxy", p.index, "->ReturnCOMProxy();");
      m_file.Line("\t_pProxy", p.index, "->Release();");
      m_file.Line("}");
      if (p.wrapped) {
        m_file.Line("if(_pIn", p.index, ")");
        m_file.Line("\t_pIn", p.index, "->Release();");
      }
    }
  }

  ExtensionFile& m_file;
  const ExtensionClass& m_c;
  C_MethodSpec& m_method;
  C_Decorations* m_d;
  const char* m_prefix;
  std::vector<Param> m_params;
  bool m_introspection = false;
  std::string m_signature;
};

// The section of one entry: its own method entries only (the bases' come
// in their own sections).
void GenSection(ExtensionFile& file, const ExtensionClass& c, C_InterfaceSpec& spec) {
  if (IsBaseInterfaceName(spec.GetName()) || !spec.GetMethods() || spec.GetMethods()->empty()) return;
  file.Append("// Method bodies for interface: " + spec.GetName()->str() + '\n');
  for (C_MethodSpec* method : *spec.GetMethods()) {
    spec.TIDL_ASSERT(method, 0);
    Body(file, c, *method).Write();
  }
  file.Flush();
}

}  // namespace

void GenSourceDLMBaseMethods(ExtensionFile& file, const ExtensionClass& c) {
  // Each interface's section once, at its first place: a second would
  // define its methods again.
  std::unordered_set<std::string> written;
  auto section = [&](C_InterfaceSpec& spec) {
    std::string key = spec.GetInterface() && spec.GetInterface()->GetName() ? spec.GetInterface()->GetName()->str()
                      : spec.GetName()                                     ? spec.GetName()->str()
                                                                           : std::string();
    if (written.insert(key).second) GenSection(file, c, spec);
  };
  c.type.EachSpec([&](C_InterfaceSpec& spec) {
    for (C_InterfaceSpec* super : spec.GetSupers()) WalkInterfaceSpecInheritance(super, section);
    section(spec);
  });
}

}  // namespace tidl
