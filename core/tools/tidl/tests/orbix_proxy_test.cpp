// The Orbix C++ proxies of -gcx: golden files of the shapes fixture, every
// generated source compiled against stand-ins of the ORB and the bridge
// headers, the forms of the method bodies and of the class, the same files
// under -gkd, the notices, and the errors that leave no file.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "orbix_run.h"

namespace {

using namespace tidl;
using namespace tidltest;
using S = GlobalSwitches;

// The order matters to the notices test, which compares the program's output line by line. Bare
// belongs here though the glue leaves it out, since only its glue is switched off.
const char* const kCoclasses[] = {"Shape", "Plain", "Solid", "Bare", "Smart", "Empty"};

// Against expected/proxy/ (TIDL_UPDATE_GOLDEN=1 rewrites it). Kept and
// Hidden (no_corba_gen, no_corba_proxy_gen) get no file; Smart is smart
// without proxy data, Empty has no entries.
TEST(OrbixProxy, GoldenFiles) {
  TempDir space;
  CheckGolden(RunOrbix("-gcx", space), OrbixData() / "expected" / "proxy");
}

// Both files of every coclass compile, and a unit constructs each proxy,
// so no COM method is left without a definition.
TEST(OrbixProxy, EverySourceCompiles) {
  TempDir space;
  std::map<std::string, std::string> files = RunOrbix("-gcx", space);
  std::string unit;
  for (const char* name : kCoclasses) unit += std::string("#include \"orbix_proxy_") + name + ".h\"\n";
  unit += "void Construct() {\n";
  // The new expression does not compile while a pure virtual method is left. The object is let go
  // through Release, as a reference-counted COM object is, not with delete. The cast selects the
  // coclass's own ORB type: for Bare the line reads (new
  // orbix_proxy_Bare((corba_Bare*)NULL))->Release();
  for (const char* name : kCoclasses)
    unit += std::string("  (new orbix_proxy_") + name + "((corba_" + name + "*)NULL))->Release();\n";
  unit += "}\n";
  // The generated files go along with the unit, so the sources are compiled too, not just the
  // headers the unit includes.
  CompileOrbix(space, unit, files);
}

// The proxies convert in the opposite direction to the glue: the caller passes COM types,
// m_pDelegate is the ORB's reference, and out values are converted back after the call.
TEST(OrbixProxy, Forms) {
  TempDir space;
  std::map<std::string, std::string> files = RunOrbix("-gcx", space);
  // The rows are filled in by position, so a new field has to go at the end or be added to each
  // row.
  struct Case {
    const char* what;
    const char* file;
    const char* definition;  // a method's body, or the whole file when empty
    // A part that spans several lines also fixes their order. In the Child row the null check on
    // the out pointer is one string with the start value GXE_INVALID_ARG, which shows what the
    // early return gives back.
    std::vector<std::string> present;
    // These guard against a second form slipping in: the GetName row forbids GXStrCopy, because
    // the copy has to be the one bounded by size.
    std::vector<std::string> absent;
  };
  // An in parameter is converted before the call, an out parameter after it, and one that is both
  // at either end. GetName with size 0 or a null name returns GXE_INVALID_ARG without calling the
  // delegate; with size 10 the copy into the caller's buffer is bounded by 10, and the ORB's
  // string is freed afterwards. In Swap the caller's old object is released only once a new one
  // has been narrowed, so a failed narrowing leaves it in place.
  const std::vector<Case> cases = {
      {"a void method without parameters", "orbix_proxy_Plain.cpp", "::Reset",
       {"GXASSERT(m_pDelegate, GXASSERT_ERROR, \"missing delegate\");\n\n\ttry {\n\tm_pDelegate->Reset();\n\t} catch "
        "(CORBA::SystemException &) {"},
       {"retval", "SmartProxy"}},
      {"an out object wrapped in its implementation class", "orbix_proxy_Shape.cpp", "::Child",
       {"HRESULT retval = GXE_INVALID_ARG;\n\n\tif (child == NULL)\n\t\treturn retval;",
        "corba_IShape_ptr Param_child = NULL;", "retval = m_pDelegate->Child(Param_child);",
        "if ((dptr = corba_Shape::_narrow(Param_child)) != NULL)  {\n\t\t\t*child = new orbix_proxy_Shape(dptr);",
        "\t    Param_child->_release();"},
       {}},
      {"the implementation class of the coclass's own entry", "orbix_proxy_Solid.cpp", "::Child",
       {"*child = new orbix_proxy_Solid(dptr);"}, {}},
      {"an out string bounded by its entry's size_is", "orbix_proxy_Shape.cpp", "::GetName",
       {"if (name == NULL || size < 1)\n\t\treturn retval;", "LPSTR Param_name = NULL;",
        "m_pDelegate->GetName(Param_name, size);", "GXStrNCopy(name, Param_name, size);",
        "CORBA::string_free(Param_name);"},
       {"GXStrCopy"}},
      {"an in string passes as it is", "orbix_proxy_Plain.cpp", "::SetName", {"m_pDelegate->SetName(name);"}, {"Param_"}},
      {"an in byte array without size_is", "orbix_proxy_Shape.cpp", "::Load",
       {"sequence_octet Param_data = NULL;", "if (data != NULL) {\n\t}\n", "m_pDelegate->Load(Param_data, length);"},
       {".length("}},
      {"an out LPBYTE", "orbix_proxy_Shape.cpp", "::Save",
       {"sequence_octet* Param_data = NULL;", "*data = GXOrbixToCLPBYTE(Param_data);\n\tdelete Param_data;"}, {}},
      {"structs in, out and without a direction", "orbix_proxy_Shape.cpp", "::Move",
       {"corba_tagPoint Param_from;\n\tGXCToOrbixPoint(from, &Param_from);", "corba_tagPoint* Param_to = NULL;",
        "corba_tagPoint Param_plain;\n\tGXCToOrbixPoint(plain, &Param_plain);",
        "m_pDelegate->Move(Param_from, Param_to, Param_plain);",
        "if (Param_to)\n\t{\n\t\tGXOrbixToCPointPtr(Param_to, to);\n\t\tdelete Param_to;\n\t}"},
       {"Param_plain = NULL", "GXOrbixToCPointPtr(Param_plain", "GXOrbixToCPointPtr(Param_from"}},
      {"a GUID goes by address", "orbix_proxy_Shape.cpp", "::Mark",
       {"corba__GUID Param_id;\n\tGXCToOrbixGUID(&id, &Param_id);", "m_pDelegate->Mark(Param_id);"}, {}},
      {"out scalars", "orbix_proxy_Shape.cpp", "::IsReady",
       {"CORBA::Boolean Param_ready = NULL;", "IsReady(Param_ready);", "*ready = Param_ready;"}, {}},
      {"an out void pointer", "orbix_proxy_Shape.cpp", "::Raw",
       {"CORBA::Long Param_raw = NULL;", "*raw = (void*)Param_raw;"}, {}},
      {"a byte-array result, its sequence freed", "orbix_proxy_Shape.cpp", "::Bytes",
       {"BYTE __RPC_FAR* retval = NULL;", "sequence_octet *Param_retval = NULL;\n\ttry {\n\tParam_retval = m_pDelegate->Bytes();",
        "retval = new BYTE[Param_retval->length()];", "retval[i] = (*Param_retval)[i];\n\t    delete Param_retval;\n\t}"},
       {}},
      {"an object in and out comes in through the caller's pointer and is let go when replaced",
       "orbix_proxy_Shape.cpp", "::Swap",
       {"if (other == NULL)\n\t\treturn retval;", "corba_IShape_ptr Param_other = NULL;",
        "if (*other != NULL) {\n\t    CORBA::Object *cobj = NULL;\n\t    GXGetDelegateSynced(*other, SERVER, 0, (LPVOID *) "
        "&cobj);",
        "\t\t\tif (*other != NULL)\n\t\t\t\t(*other)->Release();\n\t\t\t*other = new orbix_proxy_Shape(dptr);"},
       {"GXGetDelegateSynced(other,"}},
      {"a struct in and out: a converted copy the call may replace, converted back", "orbix_proxy_Shape.cpp", "::Adjust",
       {"corba_tagPoint* Param_at = new corba_tagPoint;\n\tGXCToOrbixPoint(at, Param_at);",
        "m_pDelegate->Adjust(Param_at);",
        "if (Param_at)\n\t{\n\t\tGXOrbixToCPointPtr(Param_at, at);\n\t\tdelete Param_at;\n\t}"},
       {}},
      {"an object without a direction goes in", "orbix_proxy_Shape.cpp", "::Swap",
       {"if (plain != NULL) {", "GXGetDelegateSynced(plain, SERVER, 0, (LPVOID *) &cobj);",
        "Param_plain = corba_IShape::_narrow(cobj);",
        "if (Param_plain != NULL && !CORBA::is_nil(Param_plain)) {\n\t    Param_plain->_release();\n\t}"},
       {"new orbix_proxy_Shape(dptr);\n\t\t\tdptr->_release();\n\t\t}\n\n\t    Param_plain"}},
      {"a method hidden on its entry", "orbix_proxy_Shape.cpp", "::Secret",
       {"GXASSERT(m_pDelegate, GXASSERT_ERROR, \"missing delegate\");\n\n\t// Invocation hidden by NoCORBA_Proxy "
        "decoration.\n\n\treturn NULL;"},
       {"m_pDelegate->", "retval"}},
      {"a method hidden by its interface entry", "orbix_proxy_Plain.cpp", "::Count",
       {"// Invocation hidden by NoCORBA_Proxy decoration.\n\n\treturn NULL;"}, {"m_pDelegate->"}},
      {"the hidden interface still answers", "orbix_proxy_Plain.cpp", "::QueryInterface",
       {"else if (GXGUID_EQUAL(riid, IID_IHidden))"}, {}},
      {"a smart method without parameters", "orbix_proxy_Shape.cpp", "::Reset",
       {"\t{\n\t\tBOOL SmartProxy_fallthrough = FALSE;\n\t\tOCL_Shape_Reset_ProxyMeth(\n\t\t\t(IGXDelegate *) "
        "this,\n\t\t\t&SmartProxy_fallthrough);\n\t\tif (!SmartProxy_fallthrough)\n\t\t    return;\n\t}\n\n\ttry {"},
       {"SmartProxy_retval"}},
      {"a smart method with parameters", "orbix_proxy_Shape.cpp", "::SetName",
       {"HRESULT SmartProxy_retval = OCL_Shape_SetName_ProxyMeth(", "&SmartProxy_fallthrough, name);",
        "return SmartProxy_retval;\n\t}\n\n\tHRESULT retval = GXE_INVALID_ARG;"},
       {}},
      {"the smart hooks' declarations", "orbix_proxy_Shape.h", "",
       {"GXDLLEXPORT void OCL_Shape_Reset_ProxyMeth(\n\tIGXObject *pProxy, BOOL *bFallThru);\n",
        "GXDLLEXPORT HRESULT OCL_Shape_SetName_ProxyMeth(\n\tIGXObject *pProxy, BOOL *bFallThru, \n\t\t/* [in] */ LPCSTR "
        "name);\n",
        "GXDLLEXPORT HRESULT OCL_Shape_ProxyFree( LPVOID pData );\n"},
       {"OCL_Shape_Child_ProxyMeth"}},
      {"a smart coclass with proxy data", "orbix_proxy_Shape.h", "",
       {"\tpublic virtual IGXOCLProxy,\n\tpublic virtual IGXOCLProxyData,\n\tpublic virtual IShape\n{",
        "GXDLLEXPORT void GXCToOrbixGXOCLPROXYDATA_GXTable\n\t(GXOCLPROXYDATA* Struct, corba_GXOCLPROXYDATA* orbixval);",
        "GXDLLEXPORT void GXDestroyOrbixGXOCLPROXYDATA_GXTable(corba_GXOCLPROXYDATA* OrbixStruct);"},
       {}},
      {"the proxy data's conversions carry the data name", "orbix_proxy_Shape.cpp", "::GetObjectData",
       {"GXOrbixToCGXOCLPROXYDATAPtr_GXTable(Param_pData, pData);", "GXDestroyOrbixGXOCLPROXYDATA_GXTable(Param_pData);"},
       {}},
      {"a plain coclass has no proxy state", "orbix_proxy_Plain.h", "", {}, {"IGXOCLProxy", "extern \"C\"", "m_dwOCLProxy"}},
      {"a plain coclass's constructor ends with its trace", "orbix_proxy_Plain.cpp", "orbix_proxy_Plain::orbix_proxy_Plain",
       {"printf(\"orbix_proxy_Plain creator %p\\n\", this);"}, {"m_dwOCLProxyFlags"}},
      {"an entry reached again as a base: one clause, casting to the entry that inherits it", "orbix_proxy_Solid.cpp",
       "::QueryInterface",
       {"\telse if (GXGUID_EQUAL(riid, IID_ISolid))\n\t\t*ppvObject = (LPVOID) (ISolid *) this;\n\tif "
        "(GXGUID_EQUAL(riid, IID_IShape))\n\t\t*ppvObject = (LPVOID) (ISolid *) this;\n"},
       {"IID_IShape))\n\t\t*ppvObject = (LPVOID) (IShape *)", "IID_IGXObject))\n\t\t*ppvObject = (LPVOID) (I"}},
      {"an IUnknown-only coclass answers the three interfaces", "orbix_proxy_Bare.cpp", "::QueryInterface",
       {"IID_IGXDelegate))\n\t\t*ppvObject = (LPVOID) (IGXDelegate *) this;\n\n\tif (*ppvObject)"}, {"else if"}},
      {"a smart coclass without proxy data", "orbix_proxy_Smart.cpp", "::SetObjectData",
       {"\tGXCToOrbixGXOCLPROXYDATA(pData, &Param_pData);"}, {"_GXTable"}},
      {"a smart coclass without proxy data declares no conversions", "orbix_proxy_Smart.h", "",
       {"OCL_Smart_ProxyFree"}, {"GXCToOrbixGXOCLPROXYDATA", "GXDestroy"}},
      {"an IUnknown-only coclass has no interface of its own", "orbix_proxy_Bare.h", "",
       {"\tpublic virtual IGXDelegate\n{"}, {"#include \"IUnknown.h\"", "STDMETHODCALLTYPE Release(void);\n\tvirtual"}},
  };
  for (const Case& c : cases) {
    // Names the row in the output of each check in this iteration.
    SCOPED_TRACE(c.what);
    // Stops before files[c.file] could add an empty entry and blur a missing file into a missing
    // method.
    ASSERT_EQ(files.count(c.file), 1u);
    // An empty definition string selects the file as a whole; the constructor row passes the fully
    // qualified name, since "::" and the class name alone would not tell it from other uses.
    std::string text = *c.definition ? DefinitionOf(files[c.file], c.definition) : files[c.file];
    // A definition that was not found must fail here, because the loop over the absent parts would
    // accept an empty text.
    ASSERT_FALSE(text.empty());
    for (const std::string& part : c.present) EXPECT_NE(text.find(part), std::string::npos) << part << "\nin\n" << text;
    // The text is printed with the part, so the place where an unwanted form came in can be seen
    // without generating the files again.
    for (const std::string& part : c.absent) EXPECT_EQ(text.find(part), std::string::npos) << part << "\nin\n" << text;
  }
  // Each interface's methods once per file, the bases' included; the
  // traces print pointers as pointers.
  for (const char* name : {"Shape", "Plain", "Solid"}) {
    SCOPED_TRACE(name);
    const std::string source = files[std::string("orbix_proxy_") + name + ".cpp"];
    const std::string header = files[std::string("orbix_proxy_") + name + ".h"];
    // The class name is part of the pattern, so neither the call m_pDelegate->Reset() nor the
    // smart hook OCL_Shape_Reset_ProxyMeth( is counted.
    EXPECT_EQ(Occurrences(source, std::string("orbix_proxy_") + name + "::Reset("), 1u);
    // The calling convention in the pattern keeps the smart hook's declaration out: Shape's header
    // also declares OCL_Shape_Reset_ProxyMeth.
    EXPECT_EQ(Occurrences(header, "STDMETHODCALLTYPE Reset("), 1u);
    // %x takes an unsigned int. A pointer passed to it has undefined behaviour and would lose its
    // upper half in a typical 64-bit build.
    EXPECT_EQ(Occurrences(source, "%x"), 0u);
  }
  EXPECT_EQ(Occurrences(files["orbix_proxy_Solid.cpp"], "::Volume("), 1u);
}

// -gkd makes the entries' method walk descend into the bases; the proxy
// walks the bases itself, so its files stay the same.
TEST(OrbixProxy, SameFilesUnderRegeneration) {
  // The coclass lists only IB, so First has to be found in the base IA. If both the entries' walk
  // and the proxy's own walk went down to it under -gkd, First would be defined twice.
  const std::string text =
      "interface IUnknown { }; interface IGXObject : IUnknown { };\n"
      "interface IA : IGXObject { HRESULT First([in] long n); };\n"
      "interface IB : IA { HRESULT Second(); };\n"
      "[uuid(11111111-2222-3333-4444-555555555551)] coclass C { interface IB; };\n";
  std::map<std::string, std::string> files = FilesSameUnderRegeneration(text, &S::genOrbixCppProxy);
  // Equal files alone would not be enough, as both runs could lack First or define it twice; the
  // count settles that.
  EXPECT_EQ(Occurrences(files["orbix_proxy_C.cpp"], "orbix_proxy_C::First("), 1u);
}

// Without -Q a notice per file written, none for the coclasses kept out.
TEST(OrbixProxy, Notices) {
  TempDir space;
  // Its result is dropped; the call is there to put the fixture into the directory for the run
  // that follows.
  RunOrbix("-gcx", space);
  ProgramRun run = RunTidl("-si -gcx shapes.idl", space.path());
  EXPECT_EQ(run.status, 0);
  // Six coclasses give twelve lines, header first. Kept and Hidden have no line, and the exact
  // comparison below would catch one.
  std::string expected;
  for (const char* name : kCoclasses)
    expected += std::string("creating orbix_proxy_") + name + ".h\ncreating orbix_proxy_" + name + ".cpp\n";
  EXPECT_EQ(run.out, expected);
}

// A result the proxy cannot convert, and an out object without an
// implementation class above warning level 3: the file fails, nothing is
// written. At level 3 it is a warning and the object is not wrapped.
TEST(OrbixProxy, ErrorsLeaveNoFile) {
  const std::string base = "interface IUnknown { }; interface IGXObject : IUnknown { };\n"
                           "struct Point { long x; long y; }; enum Kind { One, Two };\n"
                           "typedef union Either { long l; short s; } EitherType;\n";
  // Errors name the interface that declares the method, not the one listed: Pick is reached
  // through IB and reported as a method of IA. A hidden body is a bare return NULL, which a struct
  // by value cannot be made from, so hiding Where does not help as long as it returns Point;
  // returning Point* passes further down.
  const std::vector<FailingText> cases = {
      {"an interface result", base + "interface IA : IGXObject { IA* Next(); };\n[uuid(11111111-2222-3333-4444-555555555551)] coclass C { interface IA; };", 3,
       "dir/t.idl (5): error: coclass C: method Next of IA returns IA*, which has no Orbix C++ conversion\n"},
      {"a struct result", base + "interface IA : IGXObject { Point Where(); };\n[uuid(11111111-2222-3333-4444-555555555551)] coclass C { interface IA; };", 3,
       "dir/t.idl (5): error: coclass C: method Where of IA returns Point, which has no Orbix C++ conversion\n"},
      {"an enum result", base + "interface IA : IGXObject { Kind Which(); };\n[uuid(11111111-2222-3333-4444-555555555551)] coclass C { interface IA; };", 3,
       "dir/t.idl (5): error: coclass C: method Which of IA returns Kind, which has no Orbix C++ conversion\n"},
      {"a union result of a base's method",
       base + "interface IA : IGXObject { Either Pick(); };\ninterface IB : IA { };\n[uuid(11111111-2222-3333-4444-555555555551)] coclass C { interface IB; };", 3,
       "dir/t.idl (6): error: coclass C: method Pick of IA returns Either, which has no Orbix C++ conversion\n"},
      {"a hidden method returning a struct by value",
       base + "interface IA : IGXObject { Point Where(); };\n[uuid(11111111-2222-3333-4444-555555555551)] coclass C { interface IA { [no_corba_proxy_gen] Where; }; };",
       3, "dir/t.idl (5): error: coclass C: method Where of IA returns Point, which has no Orbix C++ conversion\n"},
      {"an out object without an implementation class above level 3",
       base + "interface IA : IGXObject { HRESULT Make([out] IA** made); };\n[uuid(11111111-2222-3333-4444-555555555551)] coclass C { interface IA; };", 4,
       "out parameter made has no C++ implementation class\n"},
  };
  // Each row is run with the proxy switch alone, so a message can come only from this generator or
  // from the reading of the text.
  ExpectFailuresLeaveNoFile(cases, &S::genOrbixCppProxy);

  // Allowed: a hidden method returning an object or a struct's pointer; at
  // level 3 an out object without a class is a warning, left unwrapped.
  Outcome allowed = GenerateText(
      base + "interface IA : IGXObject { IA* Next(); Point* Where(); HRESULT Make([out] IA** made); };\n"
             "[uuid(11111111-2222-3333-4444-555555555551)] coclass C { interface IA { [no_corba_proxy_gen] Next; [no_corba_proxy_gen] Where; }; };",
      {&S::genOrbixCppProxy}, {}, {}, true);
  // The checks that follow read the generated source, so there is no sense in going on after a
  // failure; the printed messages say why it failed.
  ASSERT_FALSE(allowed.failed) << allowed.printed;
  // The warning gives the coclass, the interface and the method. It is checked because the missing
  // wrapper is otherwise silent: the caller just gets no object.
  EXPECT_NE(allowed.printed.find("warning: C::IA::Make: out parameter made has no C++ implementation class"),
            std::string::npos)
      << allowed.printed;
  std::string make = DefinitionOf(allowed.files["orbix_proxy_C.cpp"], "::Make");
  // The reference the ORB returned is released even though nothing wraps it, and only when it is
  // neither NULL nor a nil object.
  EXPECT_NE(make.find("if (Param_made != NULL && !CORBA::is_nil(Param_made)) {\n\t    Param_made->_release();\n\t}"),
            std::string::npos)
      << make;
  // Any class name after the prefix would match, so no wrapper of any kind may be built.
  EXPECT_EQ(make.find("new orbix_proxy_"), std::string::npos) << make;
  // Without an implementation class the name is empty, and building the include from it would ask
  // for a header that does not exist.
  EXPECT_EQ(allowed.files["orbix_proxy_C.cpp"].find("#include \"orbix_proxy_.h\""), std::string::npos);
}

}  // namespace
