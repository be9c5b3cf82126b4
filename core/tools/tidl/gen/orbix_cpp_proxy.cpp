/*
 * Writes a coclass's proxy class, which offers the COM-style interfaces to callers and forwards to
 * a CORBA object it holds. GenOrbixCppProxy filters and checks the coclass, then has GenHeader and
 * GenSource fill one file each. The file also defines the helpers that the glue writer shares: the
 * walk that visits each interface name once, the decoration test, the result check and the include
 * writer. Header and source use the same walk from the same excluded names, which keeps
 * declarations and definitions in step.
 */
#include "gen/orbix_cpp_proxy.h"

#include <algorithm>
#include <memory>

#include "base/names.h"
#include "diag/semantic_report.h"
#include "elements/coclass.h"
#include "elements/depth_first.h"
#include "elements/name_space.h"
#include "gen/file_names.h"
#include "gen/frame.h"
#include "gen/orbix_cpp_proxy_methods.h"
#include "gen/output_file.h"

namespace tidl {

// Goes back to the names given at construction, not to an empty set, so excluded interfaces stay
// excluded in every later walk.
void SectionNames::Reset() {
  m_names.clear();
  for (const std::string& name : m_initial) m_names.insert(name);
}

// True only the first time a name is seen, hence false for an excluded one. A null name counts as
// the empty string, so a second unnamed entry is turned away.
bool SectionNames::Enter(const GXString* name) { return m_names.insert(name ? name->str() : std::string()).second; }

// Visits an entry before its supers, and does not descend from an entry whose name was already
// taken. If a coclass lists A and B, both with super C, the visits are A, C, B. The set is reset
// on both sides, so the caller's earlier use of `names` cannot hide an entry, and the next user
// finds it as constructed.
void EachNewSpec(C_Class& type, SectionNames& names, const std::function<void(C_InterfaceSpec&)>& visit) {
  names.Reset();
  auto enter = [&](C_InterfaceSpec& spec) {
    if (!names.Enter(spec.GetName())) return false;
    visit(spec);
    return true;
  };
  // The listed entry is entered here, ahead of the walk over its supers; the empty callback means
  // that nothing is done on leaving an entry.
  type.EachSpec([&](C_InterfaceSpec& spec) {
    if (enter(spec))
      WalkDepthFirst(&spec, [](C_InterfaceSpec& s) -> C_List<C_InterfaceSpec>& { return s.GetSupers(); }, enter,
                     [](C_InterfaceSpec&) {});
  });
  names.Reset();
}

// One flag is enough, on the method or on the interface entry that holds it, so a decoration on
// the entry applies to all its methods. An entry without decorations simply does not match.
bool MethodCarries(C_MethodSpec& method, std::initializer_list<int> flags) {
  C_Decorations* own = method.GetDecorations();
  C_Decorations* entry = method.m_interfaceSpec ? method.m_interfaceSpec->GetDecorations() : nullptr;
  for (int flag : flags)
    if ((own && own->IsSet(flag)) || (entry && entry->IsSet(flag))) return true;
  return false;
}

// Wider than the test in the glue, which looks at smart_proxy alone: a coclass with just
// smart_cpp_proxy gets a smart proxy and plain glue.
bool IsSmartClass(C_Class& type) { return type.IsSet(DEC_smart_proxy) || type.IsSet(DEC_smart_cpp_proxy); }

// Declares the interface itself as well as the types it refers to, so the generated header can use
// pointers to them before their full declarations.
void GenCppForwards(C_InterfaceSpec& spec, std::ostream& out) {
  out << "struct " << *spec.GetName() << ";" << std::endl;
  spec.TIDL_ASSERT(spec.GetInterface(), 0);
  spec.GetInterface()->GenForwards(out, CppForwards());
}

// The data name becomes part of the function names, so GXTable gives
// GXOrbixToCGXOCLPROXYDATA_GXTable. They are declared with C linkage, and the definitions must
// have it too, or the linker will not match them.
void GenOrbixCppSmartProxyExterns(std::ostream& out, C_Class& type, const GXString* dataName) {
  if (!IsSmartClass(type)) return;
  C_Decorations* decorations = type.GetDecorations();
  // The proxy header passes null and relies on this lookup; the glue header passes the name it
  // found itself.
  if (!dataName && decorations && decorations->IsSet(DEC_smart_proxy_data)) dataName = decorations->smartProxyData.get();
  if (!dataName) return;
  const std::string& name = dataName->str();
  out << "extern \"C\" {\n"
      << "GXDLLEXPORT void GXOrbixToCGXOCLPROXYDATAPtr_" << name << "\n"
      << "\t(corba_GXOCLPROXYDATA *OrbixStruct, GXOCLPROXYDATA *val);\n"
      << "GXDLLEXPORT void GXOrbixToCGXOCLPROXYDATA_" << name << "\n"
      << "\t(const corba_GXOCLPROXYDATA &OrbixStruct, GXOCLPROXYDATA *val);\n"
      << "GXDLLEXPORT void GXCToOrbixGXOCLPROXYDATA_" << name << "\n"
      << "\t(GXOCLPROXYDATA* Struct, corba_GXOCLPROXYDATA* orbixval);\n"
      << "GXDLLEXPORT void GXDestroyOrbixGXOCLPROXYDATA_GXResultSet(corba_GXOCLPROXYDATA* OrbixStruct);\n"
      << "GXDLLEXPORT void GXDestroyCGXOCLPROXYDATA_GXResultSet(GXOCLPROXYDATA& Struct);\n"
      << "GXDLLEXPORT void GXDestroyOrbixGXOCLPROXYDATA_GXTable(corba_GXOCLPROXYDATA* OrbixStruct);\n"
      << "GXDLLEXPORT void GXDestroyCGXOCLPROXYDATA_GXTable(GXOCLPROXYDATA& Struct);\n"
      << "}\n\n";
}

// `hidden` is the decoration that keeps a method out of the bridge being written. `byteArrays`
// permits byte array results, and `hiddenPointers` permits pointers to structs, unions and enums
// as results of hidden methods.
void CheckOrbixResults(C_Class& type, SectionNames& names, int hidden, bool byteArrays, bool hiddenPointers) {
  EachNewSpec(type, names, [&](C_InterfaceSpec& spec) {
    if (!spec.GetMethods()) return;
    for (C_MethodSpec* method : *spec.GetMethods()) {
      // Checked for each method because the result type is dereferenced straight away, and this
      // check runs before the writers make their own assertions.
      spec.TIDL_ASSERT(method && method->m_method && method->m_method->m_returnType, 0);
      C_TypeDecl& result = *method->m_method->m_returnType;
      bool composite = result.IsType(TT_Struct) || result.IsType(TT_Union) || result.IsType(TT_Enum);
      // Take a method returning Foo*, with Foo a struct. Unhidden, it is refused for both bridges.
      // Hidden, it passes for the proxy, where hiddenPointers is true and the level is 1, but is
      // refused for the glue. Foo by value has level 0 and is refused in each case. Interface and
      // byte array results matter only for methods that are not hidden.
      bool refused = MethodCarries(*method, {hidden})
                         ? composite && (!hiddenPointers || result.GetIndirectionLevel() == 0)
                         : composite || result.IsType(TT_Interface) || (!byteArrays && result.IsArrayOfByte());
      if (!refused) continue;
      std::string written = result.GetName() ? result.GetName()->str() : std::string();
      // Adds one star per pointer level, so Foo at level 2 is reported as Foo**. The lower bound
      // of 0 matters because a negative level cast to size_t would ask for an enormous string.
      written.append(static_cast<size_t>(std::max(result.GetIndirectionLevel(), 0)), '*');
      ReportSemantic(type, TIDL_MSG_NO_ORBIX_RESULT, TIDL_SEV_ERROR,
                     {type.GetName()->str(), method->GetName()->str(), spec.GetName()->str(), written});
    }
  });
}

namespace {

// The proxy writes QueryInterface, AddRef and Release itself, and the first test in its
// QueryInterface answers for both of these interfaces. Leaving them out of the walks keeps a
// second set of declarations and tests from being written.
const std::vector<std::string> kNeverWritten = {"IUnknown", "IGXObject"};

// The proxy class derives from the listed interfaces, and C++ needs a complete type for a base, so
// a forward declaration would not do. IUnknown is the one name without an include.
void GenInclude(C_InterfaceSpec& spec, std::ostream& out) {
  if (!spec.GetName()->equals(IUnknown_Name, 1)) out << "#include \"" << *spec.GetName() << ".h\"" << std::endl;
}

}  // namespace

// Writes the includes for one listed entry and for the supers reached from it. The callback keeps
// no names and returns true each time, so unlike EachNewSpec it does not itself filter out a super
// reached by two paths.
void GenBridgeIncludes(C_InterfaceSpec& root, std::ostream& out, void (C_MethodSpec::*classIncludes)(std::ostream&)) {
  auto write = [&](C_InterfaceSpec& spec) {
    spec.TIDL_ASSERT(spec.GetInterface(), 0);
    C_Interface& interface = *spec.GetInterface();
    // The types an interface refers to come first, in their C++ and then their CORBA form, so they
    // are available when the interface's own header is read.
    interface.GenForwards(out, &C_TypeSpec::GenInclude);
    interface.GenForwards(out, &C_TypeSpec::GenCorbaInclude);
    interface.GenInclude(out);
    if (spec.GetMethods())
      for (C_MethodSpec* method : *spec.GetMethods()) {
        spec.TIDL_ASSERT(method, 0);
        (method->*classIncludes)(out);
      }
    return true;
  };
  // The root is written by hand because the walk is used for its supers.
  write(root);
  WalkDepthFirst(&root, [](C_InterfaceSpec& s) -> C_List<C_InterfaceSpec>& { return s.GetSupers(); }, write,
                 [](C_InterfaceSpec&) {});
}

namespace {

void GenHeader(std::ostream& out, C_Class& type, const std::string& name, bool smart) {
  const std::string proxy = "orbix_proxy_" + name;
  const std::string corba = type.GetCorbaName()->str();
  out << kGeneratedHeader << "#ifndef " << proxy << "_H\n#define " << proxy << "_H\n\n"
      << "#include \"gxplat.h\"\n#include \"utilbase.h\"\n#include \"gxocl.h\"\n\n#include <stdio.h>\n\n"
      << "#include \"IGXObject.h\"\n#include \"IGXDelegate.h\"\n\n"
      << "#include \"" << CorbaPrefix << name << ".hh\"\n\n#include \"gxorbixutil.h\"\n\n";
  // Forwards for the whole coclass precede the first interface header, so these headers may refer
  // to each other's interfaces in either order.
  type.GenInterfaceSpecs(out, [](C_InterfaceSpec& spec, std::ostream& o) { GenCppForwards(spec, o); });
  type.GenInterfaceSpecs(out, GenInclude);
  out << "\n";
  C_NameSpace* scope = type.GetNameSpace();
  type.TIDL_ASSERT(scope, 0);
  scope->GenDocument(out);
  type.GenDocument(out);

  // C++ rejects a class that names the same direct base twice, so each listed interface passes
  // through Enter before it joins the base list.
  SectionNames names(kNeverWritten);
  out << "class " << proxy << " : \n\tpublic virtual IGXDelegate";
  if (smart) out << ",\n\tpublic virtual IGXOCLProxy,\n\tpublic virtual IGXOCLProxyData";
  // Just the listed entries become bases here; their supers are inherited through them.
  type.EachSpec([&](C_InterfaceSpec& spec) {
    if (names.Enter(spec.GetName())) out << ",\n\tpublic virtual " << *spec.GetName();
  });
  names.Reset();
  // m_pDelegate is the CORBA object that calls are forwarded to. The members up to ReleaseDelegate
  // are common to every proxy and have their definitions in GenSource.
  out << "\n{\npublic:\n"
      << "\tGXBasic m_GXBasic;\n\n"
      << "\t" << corba << " *m_pDelegate;\n\n"
      << "\t " << proxy << "(" << corba << " *pDelegate);\n"
      << "\t~" << proxy << "();\n\n"
      << "\tvirtual HRESULT STDMETHODCALLTYPE QueryInterface(\n"
      << "\t\t/* [in] */ REFIID riid,\n"
      << "\t\t/* [out] */ void __RPC_FAR* __RPC_FAR* ppvObject);\n"
      << "\tvirtual unsigned long STDMETHODCALLTYPE AddRef(void);\n"
      << "\tvirtual unsigned long STDMETHODCALLTYPE Release(void);\n\n"
      << "\t//\tIGXDelegate support\n"
      << "\tvirtual HRESULT STDMETHODCALLTYPE GetDelegate(\n"
      << "\t\t/* [in] */ DWORD dwReserved,\n"
      << "\t\t/* [out] */ void __RPC_FAR* __RPC_FAR* ppvObject);\n"
      << "\tvirtual HRESULT STDMETHODCALLTYPE ReleaseDelegate();\n\n";
  // The three fields are set by the generated constructor, read and written by the operations
  // below, and m_pOCLProxyData is handed to the _ProxyFree function by the destructor.
  if (smart) {
    out << "\tDWORD m_dwOCLProxyFlags;\n\tDWORD m_dwOCLProxyState;\n\tLPVOID m_pOCLProxyData;\n\n"
        << "\t//\tIGXOCLProxy support\n";
    // Each pair is an operation and its single parameter. GenSmartOperations holds the matching
    // definitions, so an operation added or changed here must be added or changed there.
    static const char* const kOperations[][2] = {
        {"SetProxyFlags", "DWORD dwFlags"},       {"GetProxyFlags", "DWORD * pdwFlags"},
        {"SetProxyState", "DWORD dwState"},       {"GetProxyState", "DWORD * pdwState"},
        {"SetProxyHandlerData", "LPVOID pData"}, {"GetProxyHandlerData", "LPVOID * ppData"},
        {"SyncProxyData", "DWORD dwSyncFlags"},
    };
    for (const auto& operation : kOperations)
      out << "\tvirtual HRESULT STDMETHODCALLTYPE " << operation[0] << "(\n\t\t" << operation[1] << ");\n";
    out << "\n\t//\tIGXOCLProxyData support\n";
    // The two operations have the same parameter list and differ only in the direction in which
    // pData is filled.
    for (const char* operation : {"SetObjectData", "GetObjectData"})
      out << "\tvirtual HRESULT STDMETHODCALLTYPE " << operation << "(DWORD dwInfo1,\n\t\tDWORD dwInfo2,\n"
          << "\t\tDWORD dwInfo3,\n\t\tGXOCLPROXYDATA __RPC_FAR* pData);\n";
    out << "\n";
  }
  EachNewSpec(type, names, [&](C_InterfaceSpec& spec) {
    if (spec.GetMethods())
      for (C_MethodSpec* method : *spec.GetMethods()) {
        spec.TIDL_ASSERT(method, 0);
        GenOrbixCppHeaderProxy(out, *method, "\t");
      }
  });
  out << "};\n\n";
  if (smart) {
    // SyncProxyData calls the handler and the destructor calls the free function. The per-method
    // declarations from the second walk fall inside the same block, so they get C linkage as well.
    out << "extern \"C\" {\n"
        << "GXDLLEXPORT HRESULT OCL_" << name << "_ProxyHandler (\n"
        << "\tIGXObject *proxy, DWORD dwArg1, DWORD dwArg2, LPSTR pStr1);\n"
        << "GXDLLEXPORT HRESULT OCL_" << name << "_ProxyFree( LPVOID pData );\n";
    EachNewSpec(type, names, [&](C_InterfaceSpec& spec) {
      if (spec.GetMethods())
        for (C_MethodSpec* method : *spec.GetMethods()) {
          spec.TIDL_ASSERT(method, 0);
          GenOrbixCppHeaderSmartProxy(out, *method, name, "");
        }
    });
    out << "}\n\n";
  }
  // With a null name the function takes the coclass's own smart_proxy_data, and writes nothing if
  // there is none.
  GenOrbixCppSmartProxyExterns(out, type, nullptr);
  out << "#endif\n";
}

// The operations of a smart coclass's proxy interfaces.
void GenSmartOperations(std::ostream& out, const std::string& proxy, const std::string& name, const GXString* data) {
  // `body` is a std::string, unlike the other two, because the text for SyncProxyData is put
  // together from the coclass's name.
  struct Operation {
    const char* head;
    const char* parameter;
    std::string body;
  };
  // The getters refuse a null result pointer with GXE_INVALID_ARG before storing through it.
  // SyncProxyData casts `this` to IGXDelegate first, which picks one path to the handler's
  // IGXObject argument among the proxy's several bases.
  const Operation operations[] = {
      {"SetProxyFlags", "/* [in] */ DWORD dwFlags", "\tm_dwOCLProxyFlags = dwFlags;\n\treturn NOERROR;\n"},
      {"GetProxyFlags", "/* [out] */ DWORD __RPC_FAR* pdwFlags",
       "\tif (!pdwFlags)\n\t    return GXE_INVALID_ARG;\n\t*pdwFlags = m_dwOCLProxyFlags;\n\treturn NOERROR;\n"},
      {"SetProxyState", "/* [in] */ DWORD dwState", "\tm_dwOCLProxyState = dwState;\n\treturn NOERROR;\n"},
      {"GetProxyState", "/* [out] */ DWORD __RPC_FAR* pdwState",
       "\tif (!pdwState)\n\t    return GXE_INVALID_ARG;\n\t*pdwState = m_dwOCLProxyState;\n\treturn NOERROR;\n"},
      {"SetProxyHandlerData", "/* [in] */ LPVOID pData", "\tm_pOCLProxyData = pData;\n\treturn NOERROR;\n"},
      {"GetProxyHandlerData", "/* [out] */ LPVOID * ppData",
       "\tif (!ppData)\n\t    return GXE_INVALID_ARG;\n\t*ppData = m_pOCLProxyData;\n\treturn NOERROR;\n"},
      {"SyncProxyData", "/* [in] */ DWORD dwSyncFlags",
       "\treturn OCL_" + name + "_ProxyHandler((IGXDelegate *) this, 0, dwSyncFlags, NULL);\n"},
  };
  out << "//\tIGXOCLProxy support\n";
  for (const Operation& operation : operations)
    out << "STDMETHODIMP\n" << proxy << "::" << operation.head << "(\n\t" << operation.parameter << ")\n{\n"
        << operation.body << "}\n";
  // The suffix must be formed as in GenOrbixCppSmartProxyExterns, since the calls below have to
  // match the functions declared there.
  const std::string suffix = data ? "_" + data->str() : std::string();
  const char* const infos = "\t/* [in] */ DWORD dwInfo1,\n\t/* [in] */ DWORD dwInfo2,\n\t/* [in] */ DWORD dwInfo3,\n";
  // SetObjectData converts its argument before the remote call, GetObjectData after it. Get uses
  // the Ptr form of the conversion because the CORBA struct arrives as a pointer, and destroys
  // that struct only once its contents have been copied to pData. In both, the remote call is the
  // part inside the try block, so a CORBA system exception is caught and printed and does not
  // reach a COM-style caller.
  out << "\n//\tIGXOCLProxyData support\n"
      << "STDMETHODIMP\n" << proxy << "::SetObjectData(\n" << infos
      << "\t/* [in] */ GXOCLPROXYDATA __RPC_FAR* pData)\n{\n"
      << "\tcorba_GXOCLPROXYDATA Param_pData;\n"
      << "\tGXCToOrbixGXOCLPROXYDATA" << suffix << "(pData, &Param_pData);\n\n"
      << "\tHRESULT retval = NULL;\n\n"
      << "\ttry {\n\t\tretval = m_pDelegate->SetObjectData(dwInfo1, dwInfo2, dwInfo3, Param_pData);\n"
      << "\t} catch (CORBA::SystemException &) {\n\t\tprintf(\"CORBA orbix SystemException\");\n\t}\n"
      << "\treturn retval;\n}\n"
      << "STDMETHODIMP\n" << proxy << "::GetObjectData(\n" << infos
      << "\t/* [out] */ GXOCLPROXYDATA __RPC_FAR* pData)\n{\n"
      << "\tcorba_GXOCLPROXYDATA *Param_pData = NULL;\n\n"
      << "\tHRESULT retval = NULL;\n\n"
      << "\ttry {\n\t\tretval = m_pDelegate->GetObjectData(dwInfo1, dwInfo2, dwInfo3, Param_pData);\n"
      << "\t} catch (CORBA::SystemException &) {\n\t\tprintf(\"CORBA orbix SystemException\");\n\t}\n\n"
      << "\tGXOrbixToCGXOCLPROXYDATAPtr" << suffix << "(Param_pData, pData);\n"
      << "\tGXDestroyOrbixGXOCLPROXYDATA" << suffix << "(Param_pData);\n\n"
      << "\treturn retval;\n}\n";
}

// Writes the definitions in a fixed sequence: construction, delegate handling, the IUnknown
// operations, the smart operations, then the methods of the interfaces. The proxy's own header is
// included after the CORBA one.
void GenSource(std::ostream& out, C_Class& type, const std::string& name, bool smart) {
  const std::string proxy = "orbix_proxy_" + name;
  const std::string corba = type.GetCorbaName()->str();
  out << kGeneratedHeader << "#include <stdio.h>\n#include <gxplat.h>\n#include <utilbase.h>\n#include <gxocl.h>\n\n"
      << "#include \"" << CorbaPrefix << name << ".hh\"\n\n#include \"" << proxy << ".h\"\n\n";
  // Same walk as for the glue source, with the proxy variant of the per-method includes.
  type.GenInterfaceSpecs(out, [](C_InterfaceSpec& spec, std::ostream& o) {
    GenBridgeIncludes(spec, o, &C_MethodSpec::GenClassImplProxyIncludes);
  });
  out << "\n";

  // _duplicate gives the proxy a reference of its own, so the creator keeps the one it passed in.
  // A null delegate is accepted and left alone.
  out << proxy << "::" << proxy << "(" << corba << " *pDelegate)\n{\n\tm_pDelegate = pDelegate;\n"
      << "\tif (m_pDelegate)\n\t    m_pDelegate->_duplicate(m_pDelegate);\n\n"
      << "\tprintf(\"" << proxy << " creator %p\\n\", this);\n";
  // The zero in m_pOCLProxyData is what tells the destructor that no handler data was ever stored.
  if (smart)
    out << "\n\tm_dwOCLProxyFlags = SYNC_UNKNOWN;\n\tm_dwOCLProxyState = STATE_UNKNOWN;\n\tm_pOCLProxyData   = 0;\n";
  out << "}\n\n";

  // The CORBA object is let go first; handler data is then freed only if some was set.
  out << proxy << "::~" << proxy << "()\n{\n\tReleaseDelegate();\n";
  if (smart) out << "\tif (m_pOCLProxyData)\n\t\tOCL_" << name << "_ProxyFree(m_pOCLProxyData);\n\n";
  out << "\tdprintf1(\"" << proxy << " destructor %p\\n\", this);\n}\n\n";

  // The caller receives its own reference, taken by _duplicate, and has to release it. The cast to
  // CORBA::Object gives a pointer type that does not depend on the coclass, before it becomes an
  // untyped LPVOID.
  out << "STDMETHODIMP\n" << proxy << "::GetDelegate(DWORD dwReserved, LPVOID *ppvObject)\n{\n"
      << "\tif (!ppvObject)\n\t\treturn GXE_INVALID_ARG;\n\t\n"
      << "\t*ppvObject = (LPVOID) (CORBA::Object *) m_pDelegate;\n"
      << "\tif (m_pDelegate)\n\t    m_pDelegate->_duplicate(m_pDelegate);\n\t\n\treturn NOERROR;\n}\n";

  // The remote Release has to come first, because it is sent through the reference that _release
  // then gives up. On the server, the glue's Release answers by calling _release on itself.
  out << "STDMETHODIMP\n" << proxy << "::ReleaseDelegate()\n{\n\tif (m_pDelegate) {\n\t    try {\n"
      << "\t        m_pDelegate->Release();\n\t    }\n\t    catch (CORBA::SystemException &) {\n"
      << "\t        return GXE_FAIL;\n\t    }\n\n\t    m_pDelegate->_release();\n\t}\n\treturn NOERROR;\n}\n\n";

  // The result is cleared before the tests, and the end of the function relies on that: a pointer
  // still null there means that no test matched. Casting to IGXDelegate names one definite base,
  // as the proxy has several that lead to IUnknown.
  out << "STDMETHODIMP\n" << proxy << "::QueryInterface(REFIID riid, LPVOID *ppvObject)\n{\n"
      << "\tif (!ppvObject)\n\t\treturn GXE_INVALID_ARG;\n\t\n\t*ppvObject = NULL;\n\t\n"
      << "\tif (GXGUID_EQUAL(riid, IID_IUnknown) ||\n\t    GXGUID_EQUAL(riid, IID_IGXObject) ||\n"
      << "\t    GXGUID_EQUAL(riid, IID_IGXDelegate))\n\t\t*ppvObject = (LPVOID) (IGXDelegate *) this;\n";
  if (smart)
    out << "\telse if (GXGUID_EQUAL(riid, IID_IGXOCLProxy))\n\t\t*ppvObject = (LPVOID) (IGXOCLProxy *) this;\n"
        << "\telse if (GXGUID_EQUAL(riid, IID_IGXOCLProxyData))\n"
        << "\t\t*ppvObject = (LPVOID) (IGXOCLProxyData *) this;\n";
  // Entries are written as `else if` and supers as a plain `if`, so the next entry's `else`
  // attaches to the last super's test. For A with super C, followed by B, the text reads: else if
  // A, if C, else if B. This still gives one answer, because Enter lets each interface name be
  // tested once and a given riid can match just one of them.
  SectionNames names(kNeverWritten);
  type.EachSpec([&](C_InterfaceSpec& spec) {
    const GXString& entry = *spec.GetName();
    // A repeated entry is skipped together with its supers, which were dealt with at its first
    // appearance.
    if (!names.Enter(&entry)) return;
    out << "\telse if (GXGUID_EQUAL(riid, IID_" << entry << "))\n\t\t*ppvObject = (LPVOID) (" << entry << " *) this;\n";
    // A super's pointer is obtained by a cast to the listed entry that brought it in, since that
    // entry is a direct base of the proxy.
    for (C_InterfaceSpec* super : spec.GetSupers()) {
      spec.TIDL_ASSERT(super, 0);
      if (!names.Enter(super->GetName())) continue;
      out << "\tif (GXGUID_EQUAL(riid, IID_" << *super->GetName() << "))\n\t\t*ppvObject = (LPVOID) (" << entry
          << " *) this;\n\t\n";
    }
  });
  names.Reset();
  // COM requires a successful QueryInterface to hand out a counted reference, hence the AddRef
  // before returning.
  out << "\n\tif (*ppvObject) {\n\t\t((IUnknown *) *ppvObject)->AddRef();\n\t\n\t\treturn NOERROR;\n\t}\n\t\n"
      << "\treturn GXE_INVALID_INTERFACE;\n}\n";

  out << "STDMETHODIMP_(ULONG)\n" << proxy << "::AddRef()\n{\n\tUTILBASE_ADDREF();\n}\n"
      << "STDMETHODIMP_(ULONG)\n" << proxy << "::Release()\n{\n\tUTILBASE_RELEASE();\n}\n\n";

  if (smart) {
    // Without smart_proxy_data the name stays null, and the smart operations call the conversion
    // functions without a suffix.
    C_Decorations* decorations = type.GetDecorations();
    const GXString* data =
        decorations && decorations->IsSet(DEC_smart_proxy_data) ? decorations->smartProxyData.get() : nullptr;
    GenSmartOperations(out, proxy, name, data);
  }
  // The same walk as in GenHeader, so each method declared in the class gets its body here, in the
  // same order.
  EachNewSpec(type, names, [&](C_InterfaceSpec& spec) {
    if (spec.GetMethods())
      for (C_MethodSpec* method : *spec.GetMethods()) {
        spec.TIDL_ASSERT(method, 0);
        GenOrbixCppProxyBody(out, *method, name);
      }
  });
}

}  // namespace

// Either decoration ends the work before a check is made or a file is opened. Otherwise the file
// name and the results are checked first, and the header is closed before the source is opened.
void GenOrbixCppProxy(C_Class& type) {
  if (type.IsSet(DEC_no_corba_gen) || type.IsSet(DEC_no_corba_proxy_gen)) return;
  type.TIDL_ASSERT(type.GetName(), 0);
  CheckFileName(type, *type.GetName());
  SectionNames names(kNeverWritten);
  // The two true arguments are the lenient setting: byte array results pass, and so do pointers to
  // structs, unions and enums when the method is hidden from the proxy.
  CheckOrbixResults(type, names, DEC_no_corba_proxy_gen, true, true);
  const std::string name = type.GetName()->str();
  const bool smart = IsSmartClass(type);

  std::unique_ptr<OutputFile> header = OpenGenerated(type, "orbix_proxy_" + name + ".h");
  GenHeader(header->stream(), type, name, smart);
  // The move gives the file away, so neither `header` nor its stream may be touched after this
  // call.
  CloseGenerated(type, std::move(header));

  std::unique_ptr<OutputFile> source = OpenGenerated(type, "orbix_proxy_" + name + ".cpp");
  GenSource(source->stream(), type, name, smart);
  CloseGenerated(type, std::move(source));
}

}  // namespace tidl
