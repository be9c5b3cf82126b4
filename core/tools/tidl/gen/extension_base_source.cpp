#include "gen/extension_base_source.h"

#include <cstdlib>
#include <sstream>
#include <string>

#include "base/names.h"
#include "diag/semantic_report.h"
#include "elements/coclass.h"
#include "elements/name_space.h"
#include "gen/extension_base_methods.h"
#include "gen/extension_class.h"
#include "gen/extension_file.h"
#include "gen/extension_rules.h"
#include "gen/frame.h"

namespace tidl {

namespace {

bool NamedAnyOf(GXString* name, std::initializer_list<const char*> names) {
  if (!name) return false;
  for (const char* one : names)
    if (name->equals(one, 1)) return true;
  return false;
}

}  // namespace

void GenIntrospectIncludes(std::ostream& out, C_InterfaceSpec& spec) {
  if (!spec.GetMethods()) return;
  for (C_MethodSpec* method : *spec.GetMethods()) {
    spec.TIDL_ASSERT(method, 0);
    if (!method->m_parameterSpecs) continue;
    C_NameSpace* scope = method->m_class ? method->m_class->GetNameSpace() : nullptr;
    for (C_ParameterSpec* p : *method->m_parameterSpecs) {
      method->TIDL_ASSERT(p && p->m_parameter, 0);
      C_TypeDecl* type = p->m_parameter->GetTypeDecl();
      C_Decorations* d = p->GetDecorations();
      if (!(type->GetDecorations() && type->GetDecorations()->IsSet(DEC_out)) || p->m_parameter->IsScalar()) continue;
      if (!d || !d->IsSet(DEC_cpp_class) || !d->IsSet(DEC_pooled_object_name)) continue;
      GXString* introspect = GetIntrospect(scope, d->coClassImpl.get());
      out << "#include \"" << (introspect ? introspect->str() : std::string("IGXObject")) << ".h\"\n";
    }
  }
}

void GenQueryInterfaceClauses(std::ostream& out, C_Class& type) {
  // A clause per path to an interface: a repeated test changes nothing.
  auto clause = [&](C_Interface& reached) {
    if (IsBaseInterfaceName(reached.GetName())) return;
    const GXString& name = *reached.GetName();
    out << "\tif(GXGUID_EQUAL(riid, IID_" << name << "))\n\t\t*ppvObject=(LPVOID)(" << name << "*)this;\n\n";
  };
  type.EachSpec([&](C_InterfaceSpec& spec) {
    C_Interface* interface = spec.GetInterface();
    if (!interface) return;
    for (C_Interface* super : interface->m_supers) WalkInterfaceInheritance(super, clause);
    clause(*interface);
  });
}

bool IsServiceSpecName(const GXString* name) {
  return NamedAnyOf(const_cast<GXString*>(name), {"IGXModule", "IGXObjectEvaluation", "IGXCreateIntrospection",
                                                   "IGXJavaObjectEvaluation", "IGXJavaCreateIntrospection"});
}

std::string RegisteredName(C_Class& type) {
  std::string name;
  type.EachSpec([&](C_InterfaceSpec& spec) {
    if (name.empty() && spec.GetName() && !IsServiceSpecName(spec.GetName())) name = spec.GetName()->str();
  });
  return name;
}

unsigned long ExtensionId(const std::string& initializer) {
  size_t comma = initializer.find(',');
  if (comma == std::string::npos || comma < 1) return 0;
  return std::strtoul(initializer.substr(0, comma - 1).c_str(), nullptr, 16);
}

namespace {

void GenRegistration(ExtensionFile& file, const ExtensionClass& c) {
  std::ostream& out = file.stream();
  C_Decorations* d = c.type.GetDecorations();
  if (!d || !d->IsSet(DEC_wrapper_uuid) || !d->wrapperUuid)
    ReportSemantic(c.type, TIDL_MSG_NO_WRAPPER_UUID, TIDL_SEV_ERROR, {c.name});
  if (c.extensionLock) out << "#include \"gxilockmgr.h\"\n\n";
  std::ostringstream decorations;
  c.type.GenDecorations(decorations);
  GenBlockComment(out, decorations.str());
  std::ostringstream guid;
  d->GenWrapperGUID(guid);
  out << "GUID _" << c.name << "GUID =\n{ " << guid.str() << " };\n\n";
  out << "// The following must belong in one, and only one, C++ file\nGXDLM_IMPLEMENT_BEGIN()\nGXDLM_IMPLEMENT(_" << c.name
      << ", _" << c.name << "GUID);\nGXDLM_IMPLEMENT_END();\nULONG G_DlmId = " << ExtensionId(guid.str()) << ";\n\n";
}

void GenConstructors(std::ostream& out, const ExtensionClass& c) {
  struct Form {
    const char* parameters;
    const char* arguments;
  };
  static const Form kForms[] = {
      {"\tIUnknown *pObj,\n\tLPCSTR resourceName,\n\tIUnknown* pResource\n", "pObj, resourceName, pResource)"},
      {"\tIGXObject *pIntrospect,\n\tIGXObjectPool* pPool,\n\tLPCSTR PoolObjName,\n\tBOOL NoReturn,\n"
       "\tLPCSTR resourceName,\n\tIUnknown* pResource\n",
       "pIntrospect, pPool, PoolObjName, NoReturn, resourceName, pResource)"},
      {"\tLPCSTR ModuleName,\n\tIGXContext** ppContext\n", "ModuleName, ppContext)"},
  };
  for (const Form& form : kForms) {
    out << '_' << c.name << "::_" << c.name << "(\n\t_" << c.moduleType << " *pModule,\n" << form.parameters << "\t)\n";
    if (c.base) {
      out << ":\n\t_" << c.baseName << "(pModule, " << form.arguments << '\n';
    } else {
      out << ":\n\tTETProxy(G_DlmId, " << form.arguments << '\n';
    }
    out << "\n{\n\tGXDllLockInc();\n\tm_pModule=NULL;\n\n\tif(pModule) {\n\t\tm_pModule=pModule;\n"
           "\t\tpModule->AddRef();\n\t}\n}\n\n";
  }
}

void GenModuleConstructor(std::ostream& out, const ExtensionClass& c, const std::string& registered) {
  out << '_' << c.name << "::_" << c.name << "()\n";
  if (c.base) out << ":\n\t_" << c.baseName << "(this, \"_IID_" << registered << "\", &m_pContext)\n";
  out << "\n{\n\tGXDllLockInc();\n\tm_nInits=0;\n\tm_pContext=NULL;\n"
      << "\tm_pModuleProxy = new TETProxy(G_DlmId, \"IID_" << registered << "\", &m_pContext);\n";
  if (c.extensionLock) out << "\tm_pExtensionLock=NULL;\n";
  out << "}\n\n";
}

void GenDestructor(std::ostream& out, const ExtensionClass& c) {
  out << '_' << c.name << "::~_" << c.name << "()\n{\n";
  if (c.module) {
    out << "\tif(m_pModuleProxy)\n\t\tm_pModuleProxy->Release();\n\tif(m_pContext)\n\t\tm_pContext->Release();\n";
    if (c.extensionLock) out << "\tif(m_pExtensionLock)\n\t\tm_pExtensionLock->Release();\n";
  } else {
    out << "\tif(m_pModule)\n\t\tm_pModule->Release();\n";
  }
  out << "\n\tGXDllLockDec();\n}\n\n";
}

void GenQueryInterface(std::ostream& out, const ExtensionClass& c, const std::string& firstCast) {
  out << "STDMETHODIMP\n_" << c.name << "::QueryInterface(REFIID riid, LPVOID *ppvObject)\n{\n"
      << "\tif(!ppvObject)\n\t\treturn GXE_INVALID_ARG;\n\n\t*ppvObject=NULL;\n\n"
      << "\tif(GXGUID_EQUAL(riid, IID_IUnknown))\n\t\t*ppvObject=(LPVOID)(IUnknown*)" << firstCast << "this;\n\n"
      << "\tif(GXGUID_EQUAL(riid, IID_IGXObject))\n\t\t*ppvObject=(LPVOID)(IGXObject*)" << firstCast << "this;\n\n";
  if (c.module) out << "\tif(GXGUID_EQUAL(riid, IID_IGXModule))\n\t\t*ppvObject=(LPVOID)(IGXModule*)this;\n\n";
  if ((c.module && c.moduleLock) || c.coclassLock)
    out << "\tif(GXGUID_EQUAL(riid, IID_IGXLock))\n\t\t*ppvObject=(LPVOID)(IGXLock*)this;\n\n";
  GenQueryInterfaceClauses(out, c.type);
  out << "\tif(*ppvObject) {\n\t\t((IUnknown*)*ppvObject)->AddRef();\n\n\t\treturn NOERROR;\n\t}\n\n";
  if (c.base) {
    out << "\treturn _" << c.baseName << "::QueryInterface(riid, ppvObject);\n";
  } else if (!c.module) {
    out << "\treturn TETProxy::QueryInterface(riid, ppvObject);\n";
  } else {
    out << "\treturn E_NOINTERFACE;\n";
  }
  out << "}\n\n";
}

void GenReferenceCounting(std::ostream& out, const ExtensionClass& c) {
  out << "STDMETHODIMP_(ULONG)\n_" << c.name << "::AddRef()\n{\n\tUTILBASE_ADDREF();\n}\n\n"
      << "STDMETHODIMP_(ULONG)\n_" << c.name << "::Release()\n{\n\tUTILBASE_RELEASE();\n}\n\n";
}

// The lines that find the extension-wide lock in the context's lock
// manager, or make it there.
void GenLockManagerBlock(ExtensionFile& file, const ExtensionClass& c) {
  C_NameSpace* scope = c.type.GetNameSpace();
  GXString* lockName = scope ? scope->GetExtensionName() : nullptr;
  c.type.TIDL_ASSERT(lockName, 0);  // checked by ExtensionClass
  file.Raise(3);
  file.Bare();
  file.Line("// Get the lock manager from the context");
  file.Line("IGXObject *pContextObj=NULL;");
  file.Line("if((m_pContext->GetObject(\"IID_IGXLockManager\", 0, 0, 0, &pContextObj, NULL)==GXE_SUCCESS)&&pContextObj) {");
  file.Bare();
  file.Raise();
  file.Line("// Make sure the object supports the lock manager interface");
  file.Line("IGXLockManager *pLockMgr=NULL;");
  file.Line("if((pContextObj->QueryInterface(IID_IGXLockManager, (LPVOID*)&pLockMgr)==GXE_SUCCESS)&&pLockMgr) {");
  file.Bare();
  file.Raise();
  file.Line("// Create the extension wide lock, if necessary");
  file.Line("IGXLock *pLock=NULL;");
  const std::string literal = CString(lockName->str());
  file.Line("if((pLockMgr->GetLock(", literal, ", &pLock)==GXE_SUCCESS)&&pLock)");
  file.Line("\tm_pExtensionLock=pLock;");
  file.Line("else if((pLockMgr->CreateLock(", literal, ", &pLock)==GXE_SUCCESS)&&pLock)");
  file.Line("\tm_pExtensionLock=pLock;");
  file.Bare();
  file.Line("pLockMgr->Release();");
  file.Lower();
  file.Line("}");
  file.Bare();
  file.Line("pContextObj->Release();");
  file.Lower();
  file.Line("}");
  file.Lower(3);
  file.Flush();  // the caller goes on writing to the stream itself
}

void GenServiceEntryPoints(ExtensionFile& file, const ExtensionClass& c, const std::string& registered,
                           const std::string& firstCast) {
  std::ostream& out = file.stream();
  out << "HRESULT\n_" << c.name << "::Init(IGXObject *pObj)\n{\n\t// If we haven't been initialized ...\n"
      << "\tif(!m_nInits) {\n\n\t\t// If we have a context already, release it\n\t\tif(m_pContext)\n"
      << "\t\t\tm_pContext->Release();\n\n\t\t// Pull the context from the argument\n"
      << "\t\tm_pContext = GXGetContext(pObj);\n\t\tif (m_pContext) {\n\n"
      << "\t\t\t// And set myself in the context, so other folks can see me\n"
      << "\t\t\tm_pContext->SetObject(\"_IID_" << registered << "\", 0, 0, 0, (IGXObject*)" << firstCast
      << "this, 0, 0, 0);\n";
  if (c.extensionLock) GenLockManagerBlock(file, c);
  out << "\t\t}\n\t}\n\n\tm_nInits++;\n\n\treturn GXE_SUCCESS;\n}\n\n";
  out << "HRESULT\n_" << c.name << "::Uninit(IGXObject *pObj)\n{\n\tif(m_nInits > 0)\n\t\tm_nInits--;\n\n"
      << "\treturn GXE_SUCCESS;\n}\n\n";
}

}  // namespace

void GenSourceDLMBase(C_Class& type) {
  ExtensionClass c(type);
  C_NameSpace* extensionScope = type.GetNameSpace();
  if (c.extensionLock && !(extensionScope && extensionScope->GetExtensionName()))
    ReportSemantic(type, TIDL_MSG_EXTENSION_LOCK_UNNAMED, TIDL_SEV_ERROR, {c.name});
  ExtensionFile file(OpenGenerated(type, "_" + c.name + ".cpp"));
  std::ostream& out = file.stream();
  C_NameSpace* scope = type.GetNameSpace();
  bool inModule = scope && scope->GetScope() == NS_Module;

  out << "//\n//\tThis file is generated by TIDL - do not edit\n//\n\n"
      << "#include <stdio.h>\n#include <gxplat.h>\n#include <utilbase.h>\n#include <gxdlmutil.h>\n\n";
  if (scope && scope->GetName()) out << "#include \"_" << *scope->GetName() << ".h\"\n\n";
  type.EachSpec([&](C_InterfaceSpec& spec) { GenIntrospectIncludes(out, spec); });
  out << '\n';

  if (c.module) GenRegistration(file, c);
  if (!c.module || !inModule) out << "extern ULONG G_DlmId;\n\n";

  C_InterfaceSpec* first = GetFirstInterface(&type);
  std::string firstCast = first && first->GetName() ? "(" + first->GetName()->str() + "*)" : std::string();
  std::string registered = RegisteredName(type);
  if (c.module) {
    GenModuleConstructor(out, c, registered);
  } else {
    GenConstructors(out, c);
  }
  GenDestructor(out, c);
  GenQueryInterface(out, c, firstCast);
  GenReferenceCounting(out, c);
  if (c.module) GenServiceEntryPoints(file, c, registered, firstCast);
  if (c.hasSpecs) {
    file.owner = &type;
    GenSourceDLMBaseMethods(file, c);
  }
  file.Flush();
  CloseGenerated(type, std::move(file.file));
}

}  // namespace tidl
