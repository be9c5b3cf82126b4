/*
 * Writes the first version of a coclass's user source, which the developer then completes.
 * GenSourceDLMStub works out an ExtensionClass and calls the writers in the order their text
 * appears in the file; c.module adds the registration, Init, Uninit and session parts and changes
 * the constructor and destructor. Some writers use the stream directly while others gather lines
 * in the ExtensionFile, so gathered lines must be flushed before the next direct write or the
 * parts would change places.
 */
#include "gen/extension_user_source.h"

#include <sstream>
#include <string>

#include "diag/semantic_report.h"
#include "elements/coclass.h"
#include "elements/name_space.h"
#include "gen/extension_base_source.h"
#include "gen/extension_class.h"
#include "gen/extension_file.h"
#include "gen/extension_rules.h"
#include "gen/extension_user_methods.h"
#include "gen/frame.h"
#include "gen/output_file.h"

namespace tidl {

namespace {

// For a coclass Foo the names are FooL, FooD and FooC; the generated GetThreadSession chooses
// among these three members.
void GenRegistration(std::ostream& out, const ExtensionClass& c) {
  const std::string& name = c.name;
  out << "#include \"gxiextdata.h\"\n#include \"gxextutil.h\"\n\n"
      << "LPCSTR " << name << "::m_appNameLocal = \"" << name << "L\";\n"
      << "LPCSTR " << name << "::m_appNameDistributed = \"" << name << "D\";\n"
      << "LPCSTR " << name << "::m_appNameCluster = \"" << name << "C\";\n\n";
}

// Needs a coclass with decorations, as the GUID is read from them without a null test.
void GenModuleBlock(std::ostream& out, const ExtensionClass& c) {
  C_Decorations* d = c.type.GetDecorations();
  const std::string& name = c.name;
  std::ostringstream decorations, guid;
  c.type.GenDecorations(decorations);
  GenBlockComment(out, decorations.str());
  d->GenGUID(guid);
  out << "GUID " << name << "GUID =\n{ " << guid.str() << " };\n\n"
      << "// The following must belong in one, and only one, C++ file\nGXDLM_IMPLEMENT_BEGIN()\nGXDLM_IMPLEMENT(" << name
      << ", " << name << "GUID);\nGXDLM_IMPLEMENT_END();\n\n";
}

void GenStructors(std::ostream& out, const ExtensionClass& c) {
  const std::string& name = c.name;
  out << name << "::" << name << '(';
  if (!c.module) out << c.moduleType << " *pModule";
  out << ')';
  // A module object has no module pointer parameter to hand on, so its base constructor gets NULL.
  if (c.base) out << ":\n\t" << c.baseName << '(' << (c.module ? "NULL" : "pModule") << ')';
  out << "\n{\n\tGXDllLockInc();\n";
  if (c.module) {
    out << "\tm_nInits=0;\n\tm_pContext=NULL;\n";
  } else {
    // The member is cleared before the test, so a null pModule leaves it null and the destructor's
    // check skips the Release. A non-null one is held by its own reference until the destructor
    // gives it back.
    out << "\tm_pModule=NULL;\n\n\tif(pModule) {\n\t\tm_pModule=pModule;\n\t\tpModule->AddRef();\n\t}\n";
  }
  out << "\n\t//***\n\t//*** Add your own code to the constructor here.\n"
         "\t//*** Note: You can change this constructor or add new constructors\n";
  if (!c.module) out << "\t//*** but make sure that you set the m_pModule member variable correctly\n";
  out << "\t//***\n}\n\n";
  out << name << "::~" << name << "()\n{\n";
  out << (c.module ? "\tif(m_pContext)\n\t\tm_pContext->Release();\n" : "\tif(m_pModule)\n\t\tm_pModule->Release();\n");
  // GXDllLockDec is written last, so the developer's cleanup code runs before the constructor's
  // GXDllLockInc is undone.
  out << "\n\t//***\n\t//*** Add your own code to the destructor here.\n\t//***\n\n\tGXDllLockDec();\n}\n\n";
}

void GenServiceEntryPoints(std::ostream& out, const ExtensionClass& c, const std::string& registered,
                           const std::string& firstCast) {
  const std::string& name = c.name;
  // The generated Init does its setup while m_nInits is 0 and then just counts. Two Init calls and
  // one Uninit leave the count at 1, so a further Init skips the setup.
  out << "HRESULT\n" << name << "::Init(IGXObject *pObj)\n{\n\t// If we haven't been initialized ...\n"
      << "\tif(!m_nInits) {\n\n\t\t// If we have a context already, release it\n\t\tif(m_pContext)\n"
      << "\t\t\tm_pContext->Release();\n\n\t\t// Pull the context from the argument\n"
      << "\t\tm_pContext = GXGetContext(pObj);\n\t\tif (m_pContext) {\n\n"
      << "\t\t\t// And set myself in the context, so other folks can see me\n"
      << "\t\t\tm_pContext->SetObject(\"IID_" << registered << "\", 0, 0, 0, (IGXObject*)" << firstCast
      << "this, 0, 0, 0);\n"
      << "\t\t}\n\n\t\t//***\n\t\t//*** Add your own service initialization code here.\n"
      << "\t\t//*** This method (Init) gets called by the runtime\n"
      << "\t\t//*** when the service is initially loaded by the Extension Manager\n\t\t//***\n\t}\n\n"
      << "\tm_nInits++;\n\n\treturn GXE_SUCCESS;\n}\n\n";
  // The count never drops below zero, and the context is kept: it is released by the destructor or
  // by the next Init that finds the count at 0.
  out << "HRESULT\n" << name << "::Uninit(IGXObject *pObj)\n{\n\tif(m_nInits > 0)\n\t\tm_nInits--;\n\n"
      << "\treturn GXE_SUCCESS;\n}\n\n";
}

// The generated clauses set the result without returning, so a single AddRef after them serves
// whichever matched. The base coclass is asked when none did, and that path adds no reference
// here.
void GenQueryInterface(std::ostream& out, const ExtensionClass& c, const std::string& firstCast) {
  const std::string& name = c.name;
  out << "STDMETHODIMP\n" << name << "::QueryInterface(REFIID riid, LPVOID *ppvObject)\n{\n"
      << "\tif(!ppvObject)\n\t\treturn GXE_INVALID_ARG;\n\n\t*ppvObject=NULL;\n\n"
      << "\tif(GXGUID_EQUAL(riid, IID_IUnknown))\n\t\t*ppvObject=(LPVOID)(IUnknown*)" << firstCast << "this;\n\n"
      << "\tif(GXGUID_EQUAL(riid, IID_IGXObject))\n\t\t*ppvObject=(LPVOID)(IGXObject*)" << firstCast << "this;\n\n";
  if (c.module) out << "\tif(GXGUID_EQUAL(riid, IID_IGXModule))\n\t\t*ppvObject=(LPVOID)(IGXModule*)this;\n\n";
  if (c.type.IsSet(DEC_uuid))
    out << "\tif(GXGUID_EQUAL(riid, CLSID_" << name << "))\n\t\t*ppvObject=(LPVOID)(" << name << "*)this;\n\n";
  GenQueryInterfaceClauses(out, c.type);
  out << "\tif(*ppvObject) {\n\t\t((IUnknown*)*ppvObject)->AddRef();\n\n\t\treturn NOERROR;\n\t}\n\n";
  if (c.base) {
    out << "\treturn " << c.baseName << "::QueryInterface(riid, ppvObject);\n";
  } else {
    out << "\treturn E_NOINTERFACE;\n";
  }
  out << "}\n\n";
  out << "STDMETHODIMP_(ULONG)\n" << name << "::AddRef()\n{\n\tUTILBASE_ADDREF();\n}\n\n"
      << "STDMETHODIMP_(ULONG)\n" << name << "::Release()\n{\n\tUTILBASE_RELEASE();\n}\n\n";
}

void GenThreadSession(ExtensionFile& file, const ExtensionClass& c) {
  file.Append("STDMETHODIMP\n" + c.name + "::GetThreadSession(DWORD sessionType, IGXSession2 **ppSession)\n{\n");
  file.Raise();
  file.Line("LPCSTR appName;");
  file.Line("DWORD dwFlags;");
  file.Bare();
  // The local flag is tested first, so a sessionType with both the local and cluster bits gives a
  // local session; with neither bit the session is distributed.
  for (const char* line : {"if (sessionType & GXSESSION_LOCAL)", "{", "\tappName = m_appNameLocal;",
                           "\tdwFlags = GXSESSION_LOCAL;", "}", "else if (sessionType & GXSESSION_CLUSTER)", "{",
                           "\tappName = m_appNameCluster;", "\tdwFlags = GXSESSION_CLUSTER;", "}", "else", "{",
                           "\tappName = m_appNameDistributed;", "\tdwFlags = GXSESSION_DISTRIB;", "}"})
    file.Line(line);
  file.Bare();
  file.Line("return GXContextGetThreadSession(m_pContext, dwFlags, appName, ppSession);");
  file.Bare();
  file.Lower();
  file.Append("}");
}

}  // namespace

void GenSourceDLMStub(C_Class& type) {
  ExtensionClass c(type);
  if (c.module && !type.IsSet(DEC_uuid)) ReportSemantic(type, TIDL_MSG_MODULE_WITHOUT_UUID, TIDL_SEV_ERROR, {c.name});
  std::unique_ptr<OutputFile> opened = OpenUserFile(type, c.name + ".cpp");
  if (!opened) return;
  ExtensionFile file(std::move(opened));
  // This reference bypasses the gathered lines, so it keeps the file's order just while none are
  // waiting, that is, until the method stubs begin.
  std::ostream& out = file.stream();
  C_NameSpace* scope = type.GetNameSpace();

  out << "//\n//\tThis file is initially generated by TIDL - Edit as necessary to complete\n//\n\n"
      << "#include <stdio.h>\n#include <gxplat.h>\n#include <utilbase.h>\n#include <gxdlmutil.h>\n\n";
  if (scope && scope->GetName()) out << "#include \"" << *scope->GetName() << ".h\"\n\n";
  if (c.module) GenRegistration(out, c);
  type.GenCLSIDDefinition(out);
  if (c.module) GenModuleBlock(out, c);
  GenStructors(out, c);
  C_InterfaceSpec* first = GetFirstInterface(&type);
  // Without a named first entry the cast is empty and the generated casts apply to this directly.
  std::string firstCast = first && first->GetName() ? "(" + first->GetName()->str() + "*)" : std::string();
  if (c.module) GenServiceEntryPoints(out, c, RegisteredName(type), firstCast);
  if (c.hasSpecs) {
    file.owner = &type;
    GenSourceDLMStubMethods(file, c);
  }
  // Asking for the stream again, instead of reusing out, flushes any gathered stubs ahead of
  // QueryInterface.
  GenQueryInterface(file.stream(), c, firstCast);
  if (c.module) GenThreadSession(file, c);
  // GenThreadSession leaves its text in the gathered lines, and CloseGenerated receives just the
  // output file; without this flush the function would be missing from the source.
  file.Flush();
  CloseGenerated(type, std::move(file.file));
}

}  // namespace tidl
