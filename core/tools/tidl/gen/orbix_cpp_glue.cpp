/*
 * Writes a coclass's server-side glue class as a header and a source, each line being C++ text
 * sent to an output stream. GenOrbixCppGlue filters and checks the coclass, then runs GenHeader
 * and GenSource in turn on their own files. Both walk the interface entries with EachNewSpec and
 * the same starting SectionNames, so declarations and definitions cover the same methods in the
 * same order. The text of each method comes from GenOrbixCppHeaderGlue and GenOrbixCppGlueBody. A
 * smart_proxy coclass also gets a hand-written SetObjectData and GetObjectData pair in place of
 * the walk's.
 */
#include "gen/orbix_cpp_glue.h"

#include <memory>
#include <string>

#include "base/names.h"
#include "driver/session.h"
#include "elements/coclass.h"
#include "elements/name_space.h"
#include "gen/file_names.h"
#include "gen/frame.h"
#include "gen/orbix_cpp_glue_methods.h"
#include "gen/orbix_cpp_proxy.h"
#include "gen/output_file.h"

namespace tidl {

namespace {

// Returns a borrowed pointer, null when the coclass has no decorations or no smart_proxy_data.
// Callers take null to mean that the conversion functions have no suffix.
const GXString* DataName(C_Class& type) {
  C_Decorations* decorations = type.GetDecorations();
  return decorations && decorations->IsSet(DEC_smart_proxy_data) ? decorations->smartProxyData.get() : nullptr;
}

void GenHeader(std::ostream& out, C_Class& type, const std::string& name, bool smart) {
  const std::string glue = "orbix_glue_" + name;
  const std::string corba = type.GetCorbaName()->str();
  out << kGeneratedHeader << "#ifndef " << glue << "_H\n#define " << glue << "_H\n\n"
      << "#include \"gxplat.h\"\n#include \"utilbase.h\"\n#include \"agentbase.h\"\n#include \"gxdlm.h\"\n"
      << "#include \"gxocl.h\"\n\n#include <stdio.h>\n\n#include \"IGXObject.h\"\n\n"
      << "#include \"" << CorbaPrefix << name << ".hh\"\n\n#include \"gxorbixutil.h\"\n\n";
  type.GenInterfaceSpecs(out, [](C_InterfaceSpec& spec, std::ostream& o) { GenCppForwards(spec, o); });
  out << "\n";
  C_NameSpace* scope = type.GetNameSpace();
  // The namespace is asserted because its documentation is written ahead of the coclass's own,
  // through this pointer.
  type.TIDL_ASSERT(scope, 0);
  scope->GenDocument(out);
  type.GenDocument(out);
  out << "class " << glue << " : public " << corba << "BOAImpl\n{\npublic:\n"
      << "\tIGXObject *m_pDelegate;\n\n"
      << "\t " << glue << "(IGXObject *pDelegate, const char *object_name = NULL);\n"
      << "\t~" << glue << "();\n\n"
      << "\tstatic int       g_num;\n\tstatic int       g_id;\n\tstatic GXSYNCVAR g_id_sync;\n\n"
      << "\tstatic char *g_id_next(char *out);\n\n";
  // A smart coclass writes the proxy data's operations itself: a listed
  // IGXOCLProxyData gets no declarations of the walk (nor definitions).
  SectionNames names(smart ? std::vector<std::string>{IGXOCLProxyData_Name.str()} : std::vector<std::string>{});
  // These two signatures must agree with the definitions that GenSource writes for a smart
  // coclass, since the walk below supplies neither of them.
  if (smart)
    out << "\t//\tIGXOCLProxyData support\n"
        << "\tCORBA::ULong SetObjectData(CORBA::ULong dwInfo1,\n\t\tCORBA::ULong dwInfo2,\n\t\tCORBA::ULong dwInfo3,\n"
        << "\t\tconst corba_GXOCLPROXYDATA& pData,\n\t\tCORBA::Environment &it_env);\n"
        << "\tCORBA::ULong GetObjectData(CORBA::ULong dwInfo1,\n\t\tCORBA::ULong dwInfo2,\n\t\tCORBA::ULong dwInfo3,\n"
        << "\t\tcorba_GXOCLPROXYDATA*& pData,\n\t\tCORBA::Environment &it_env);\n\n";
  {
    // The class body's CORBA parameter lists indent by the shared level.
    IndentRestore keep;
    // The raised level is used twice: as the prefix handed to GenOrbixCppHeaderGlue and as the
    // indentation of the parameter lists. `keep` lives to the end of this block, so the lines
    // after the class body do not depend on the raised level.
    indent().Raise();
    EachNewSpec(type, names, [&](C_InterfaceSpec& spec) {
      if (spec.GetMethods())
        for (C_MethodSpec* method : *spec.GetMethods()) {
          spec.TIDL_ASSERT(method, 0);
          GenOrbixCppHeaderGlue(out, *method, indent().Text());
        }
    });
  }
  out << "};\n\n";
  // The glue files only declare and call this handler, so its definition must be linked in from
  // elsewhere, with C linkage.
  if (smart)
    out << "extern \"C\" {\nGXDLLEXPORT HRESULT OCL_" << name << "_GlueHandler (\n"
        << "\tIGXObject *delegate, DWORD dwFlags, DWORD dwInfo1, DWORD dwInfo2, DWORD dwInfo3, GXOCLPROXYDATA *pData);\n"
        << "}\n\n";
  // This call sits outside the `smart` test on purpose of its own condition: it also accepts
  // smart_cpp_proxy, and it writes nothing when there is no data name.
  GenOrbixCppSmartProxyExterns(out, type, DataName(type));
  out << "#endif\n";
}

void GenSource(std::ostream& out, C_Class& type, const std::string& name, bool smart) {
  const std::string glue = "orbix_glue_" + name;
  const std::string corba = type.GetCorbaName()->str();
  out << kGeneratedHeader
      << "#include <stdio.h>\n#include <gxplat.h>\n#include <utilbase.h>\n#include <agentbase.h>\n#include <gxdlm.h>\n\n"
      << "#include \"" << CorbaPrefix << name << ".hh\"\n\n#include \"" << glue << ".h\"\n\n";
  // The member pointer selects the glue variant of the per-method includes; the proxy source uses
  // the same helper with its own variant.
  type.GenInterfaceSpecs(out, [](C_InterfaceSpec& spec, std::ostream& o) {
    GenBridgeIncludes(spec, o, &C_MethodSpec::GenClassImplGlueIncludes);
  });
  // The static members need one definition each, so they go in the source and not in the header.
  // g_id_next reads and advances g_id under the lock, so two threads cannot draw the same number:
  // the first calls give gx0, gx1, gx2. The text goes into the caller's buffer, for which the
  // method bodies declare 100 characters. The constructor's AddRef on the delegate is paired with
  // the destructor's Release, and both accept a null delegate.
  out << "\n"
      << "int       " << glue << "::g_num     = 0;\n"
      << "int       " << glue << "::g_id      = 0;\n"
      << "GXSYNCVAR " << glue << "::g_id_sync;\n\n"
      << "char *" << glue << "::g_id_next(char *out) {\n\tint prev;\n\t\n\tGXSYNC_LOCK(&g_id_sync);\n\tprev = g_id;\n"
      << "\tg_id = g_id + 1;\n\tGXSYNC_UNLOCK(&g_id_sync);\n\t\n\tsprintf(out, \"gx%d\", prev);\n\t\n\treturn out;\n}\n\n"
      << glue << "::" << glue << "(IGXObject *pDelegate, const char *object_name) : \n      " << corba
      << "BOAImpl(object_name)\n{\n\tm_pDelegate = pDelegate;\n\tif (m_pDelegate)\n\t    m_pDelegate->AddRef();\n\n"
      << "\tprintf(\"" << glue << " creator %p (num = %d)\\n\", this, ++g_num);\n}\n\n"
      << glue << "::~" << glue << "()\n{\n\tif (m_pDelegate)\n\t    m_pDelegate->Release();\n\n"
      << "\tprintf(\"" << glue << " destructor %p (num = %d)\\n\", this, --g_num);\n}\n\n";
  // Must start from the same list as in GenHeader. A name excluded in only one of the two would
  // leave a method declared without a definition, or defined without a declaration.
  SectionNames names(smart ? std::vector<std::string>{IGXOCLProxyData_Name.str()} : std::vector<std::string>{});
  if (smart) {
    const GXString* data = DataName(type);
    // With proxy data named GXTable the suffix is _GXTable and the call becomes
    // GXOrbixToCGXOCLPROXYDATA_GXTable; without a data name the plain function is called.
    const std::string suffix = data ? "_" + data->str() : std::string();
    // Set converts the CORBA struct first and then calls the handler; Get calls the handler first
    // and converts what it filled in. In Get the C struct is destroyed last because the conversion
    // still reads it, while the new CORBA struct passes to the caller through pData.
    out << "//\tIGXOCLProxyData support\n"
        << "CORBA::ULong " << glue << "::SetObjectData(CORBA::ULong dwInfo1,\n\tCORBA::ULong dwInfo2,\n"
        << "\tCORBA::ULong dwInfo3,\n\tconst corba_GXOCLPROXYDATA& pData,\n\tCORBA::Environment &it_env)\n{\n"
        << "\tGXOCLPROXYDATA data;\n\tmemset(&data, 0, sizeof(GXOCLPROXYDATA));\n"
        << "\tGXOrbixToCGXOCLPROXYDATA" << suffix << "(pData, &data);\n"
        << "\treturn OCL_" << name << "_GlueHandler (m_pDelegate, SET, dwInfo1, dwInfo2, dwInfo3, &data);\n}\n\n"
        << "CORBA::ULong " << glue << "::GetObjectData(CORBA::ULong dwInfo1,\n\tCORBA::ULong dwInfo2,\n"
        << "\tCORBA::ULong dwInfo3,\n\tcorba_GXOCLPROXYDATA*& pData,\n\tCORBA::Environment &it_env)\n{\n"
        << "\tGXOCLPROXYDATA data;\n\tmemset(&data, 0, sizeof(GXOCLPROXYDATA));\n"
        << "\tCORBA::ULong res = OCL_" << name << "_GlueHandler (m_pDelegate, GET, dwInfo1, dwInfo2, dwInfo3, &data);\n"
        << "\tpData = new corba_GXOCLPROXYDATA;\n"
        << "\tGXCToOrbixGXOCLPROXYDATA" << suffix << "(&data, pData);\n"
        << "\tGXDestroyCGXOCLPROXYDATA" << suffix << "(data);\n\n\treturn res;\n}\n\n";
  }
  // An entry without methods contributes just the blank line.
  EachNewSpec(type, names, [&](C_InterfaceSpec& spec) {
    out << "\n";
    if (spec.GetMethods())
      for (C_MethodSpec* method : *spec.GetMethods()) {
        spec.TIDL_ASSERT(method, 0);
        GenOrbixCppGlueBody(out, *method, name);
      }
  });
}

}  // namespace

void GenOrbixCppGlue(C_Class& type) {
  if (type.IsSet(DEC_no_corba_gen) || type.IsSet(DEC_no_corba_glue_gen)) return;
  type.TIDL_ASSERT(type.GetName(), 0);
  CheckFileName(type, *type.GetName());
  const std::string name = type.GetName()->str();
  const bool smart = type.IsSet(DEC_smart_proxy);
  // Listing IGXOCLProxyData beforehand makes the walk pass over that entry without descending from
  // it, so its methods are left out of the result check too.
  SectionNames names(smart ? std::vector<std::string>{IGXOCLProxyData_Name.str()} : std::vector<std::string>{});
  // Runs before any file is opened. The two false arguments are the strict setting: byte array
  // results are refused, and a method hidden from the glue is refused for a struct, union or enum
  // result even when it is a pointer.
  CheckOrbixResults(type, names, DEC_no_corba_glue_gen, false, false);

  std::unique_ptr<OutputFile> header = OpenGenerated(type, "orbix_glue_" + name + ".h");
  GenHeader(header->stream(), type, name, smart);
  // Ownership of the file moves into the call, so `header` and its stream must not be used
  // afterwards.
  CloseGenerated(type, std::move(header));

  std::unique_ptr<OutputFile> source = OpenGenerated(type, "orbix_glue_" + name + ".cpp");
  GenSource(source->stream(), type, name, smart);
  CloseGenerated(type, std::move(source));
}

}  // namespace tidl
