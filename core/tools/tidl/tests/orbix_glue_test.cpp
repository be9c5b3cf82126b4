// The Orbix C++ server glue of -gcg: golden files of the shapes fixture,
// every generated source compiled against stand-ins of the ORB (with the
// fixture's skeletons) and the bridge headers, the forms of the method
// bodies and of the class, the proxy-data interface listed by a smart
// coclass, the same files under -gkd, the notices, and the errors that
// leave no file.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "orbix_run.h"

namespace {

using namespace tidl;
using namespace tidltest;
using S = GlobalSwitches;

// Bare, Kept and Hidden are kept out (no_corba_glue_gen, no_corba_gen).
const char* const kCoclasses[] = {"Shape", "Plain", "Solid", "Smart", "Empty"};

TEST(OrbixGlue, GoldenFiles) {
  TempDir space;
  // Setting TIDL_UPDATE_GOLDEN=1 turns this comparison into a rewrite of expected/glue, so read
  // the difference before keeping it. The rows of Forms are written by hand and still fail when a
  // body they describe changes.
  CheckGolden(RunOrbix("-gcg", space), OrbixData() / "expected" / "glue");
}

// Every source compiles, and a unit makes each glue object, so every
// operation of the coclass's skeleton is overridden with its mapped form.
TEST(OrbixGlue, EverySourceCompiles) {
  TempDir space;
  std::map<std::string, std::string> files = RunOrbix("-gcg", space);
  // The unit pulls the five headers into one translation unit, so a declaration that two of them
  // share has to agree as well.
  std::string unit;
  for (const char* name : kCoclasses) unit += std::string("#include \"orbix_glue_") + name + ".h\"\n";
  unit += "void Construct() {\n";
  // A new expression needs a class with no pure virtual left, which is what turns a missing
  // override into a compile error; delete also needs a usable destructor. The cast gives NULL the
  // delegate's pointer type for the constructor call. For Empty the line reads: delete new
  // orbix_glue_Empty((IGXObject*)NULL);
  for (const char* name : kCoclasses) unit += std::string("  delete new orbix_glue_") + name + "((IGXObject*)NULL);\n";
  unit += "}\n";
  CompileOrbix(space, unit, files);
}

// The fixture is generated once and each row then looks for exact substrings in one method or one
// file. Tabs, blank lines and trailing spaces count, so a pure layout change in the generator
// fails here too.
TEST(OrbixGlue, Forms) {
  TempDir space;
  std::map<std::string, std::string> files = RunOrbix("-gcg", space);
  struct Case {
    const char* what;
    const char* file;
    const char* definition;  // a method's body, or the whole file when empty
    // Each part must occur somewhere in the text, but the order between parts is not checked.
    // Where order matters, one string spans it: the Reset row holds the delegate's Reset() and the
    // Release() after it in a single part.
    std::vector<std::string> present;
    // None of these may occur, not even inside a longer word: "return" would also match "returned"
    // in a generated comment.
    std::vector<std::string> absent;
  };
  // The sizes in the rows follow from the parameter's size_is. In GetName a size of 0 yields new
  // char[1], so the '\0' stored at index 0 stays inside the buffer, and a size of 20 yields 20.
  // Without size_is a string gets 512 characters and a byte array 4096 bytes, and the same 4096 is
  // used for the sequence's length and the copy loop.
  const std::vector<Case> cases = {
      {"a void method without parameters", "orbix_glue_Plain.cpp", "::Reset",
       {"Reset(CORBA::Environment &it_env)\n{",
        "\"missing delegate\");\n\n\tIShape* pDelegate = NULL;\n\tif (m_pDelegate &&\n\t    "
        "m_pDelegate->QueryInterface(IID_IShape, (LPVOID *) &pDelegate) == NOERROR)\n\t{\n\t\tpDelegate->Reset();\n"
        "\t\tpDelegate->Release();\n\t}\n"},
       {"retval", "return"}},
      {"a void method is declared void, a byte-array result returns a sequence", "orbix_glue_Plain.h", "",
       {"\tvirtual void Reset(CORBA::Environment &it_env);\n", "\tvirtual sequence_octet* Bytes(CORBA::Environment &it_env);\n"},
       {}},
      {"a method hidden on its entry", "orbix_glue_Shape.cpp", "::Secret",
       {"\"missing delegate\");\n\n\t// Invocation hidden by NoCORBA_Glue decoration.\n\n\tCORBA::Long retval = "
        "NULL;\n\n\treturn retval;"},
       {"QueryInterface"}},
      {"a method hidden by its interface entry", "orbix_glue_Plain.cpp", "::Count",
       {"// Invocation hidden by NoCORBA_Glue decoration."}, {"QueryInterface"}},
      {"a hidden byte-array result", "orbix_glue_Shape.cpp", "::Bytes",
       {"// Invocation hidden by NoCORBA_Glue decoration.\n\n\tsequence_octet* retval = NULL;"}, {}},
      {"an in string", "orbix_glue_Shape.cpp", "::SetName",
       {"\tconst char * name, CORBA::Environment &it_env)", "LPSTR Param_name;\n\tParam_name = (LPSTR) name;",
        " retval = pDelegate->SetName(Param_name);"},
       {"delete"}},
      {"an out string sized by its entry's size_is, never below one character", "orbix_glue_Shape.cpp", "::GetName",
       {"\t char *& name,", "Param_name = new char[(size > 0 ? size : 1)];\n\tParam_name[0] = '\\0';",
        "GetName(Param_name, size);",
        "if (Param_name != NULL) {\n\t    name = GXCToOrbixString(Param_name);\n\t    delete [] Param_name;\n\t}"},
       {}},
      {"an out string without size_is", "orbix_glue_Solid.cpp", "::GetName", {"Param_name = new char[512];"}, {}},
      {"an in byte array copied and freed", "orbix_glue_Shape.cpp", "::Load",
       {"\tconst sequence_octet& data,", "Param_data = new BYTE[data.length()];",
        "Param_data[i] = data[i];", "Load(Param_data, length);", "\tdelete [] Param_data;\n"},
       {}},
      {"an out byte array without size_is", "orbix_glue_Shape.cpp", "::Save",
       {"\t sequence_octet*& data,", "Param_data = new BYTE[4096];", "Save(&Param_data);",
        "data = new sequence_octet(4096);\n\tdata->length(4096);\n\tfor (unsigned int i=0; i < 4096; i++)\n\t\t(*data)[i] = "
        "Param_data[i];\n\tdelete [] Param_data;"},
       {}},
      {"structs in, out and without a direction", "orbix_glue_Shape.cpp", "::Move",
       {"\tconst corba_Point& from,\n\t corba_Point*& to,\n\tconst corba_Point& plain,",
        "Point Param_from;\n\tmemset(&Param_from, 0, sizeof(Point));\n\tGXOrbixToCPoint(from, &Param_from);",
        "GXOrbixToCPoint(plain, &Param_plain);", "Move(&Param_from, &Param_to, &Param_plain);",
        "GXDestroyCPoint(Param_from);\n\tto = new corba_Point;\n\tGXCToOrbixPoint(&Param_to, to);\n\tGXDestroyCPoint(Param_to);"
        "\n\tGXDestroyCPoint(Param_plain);"},
       {"GXOrbixToCPoint(to", "delete to"}},
      {"a struct in and out", "orbix_glue_Shape.cpp", "::Adjust",
       {"if (at != NULL)\n\t    GXOrbixToCPoint(*at, &Param_at);", "Adjust(&Param_at);",
        "delete at;\n\tat = new corba_Point;\n\tGXCToOrbixPoint(&Param_at, at);"},
       {}},
      {"a GUID in", "orbix_glue_Shape.cpp", "::Mark",
       {"\tconst corba_GUID& id,", "GUID Param_id;\n\tmemset(&Param_id, 0, sizeof(GUID));\n\tGXOrbixToCGUID(id, &Param_id);",
        "Mark(Param_id);"},
       {"GXDestroyCGUID"}},
      {"an out BOOL goes through a BOOL", "orbix_glue_Shape.cpp", "::IsReady",
       {"BOOL Param_ready = FALSE;", "IsReady(&Param_ready);", "ready = Param_ready ? 1 : 0;"}, {"(BOOL*)"}},
      {"an out void pointer", "orbix_glue_Shape.cpp", "::Raw", {"Raw((LPVOID *) &raw);"}, {"Param_"}},
      {"all parameters scalars", "orbix_glue_Shape.cpp", "::Resize",
       {"\"missing delegate\");\n\n\tCORBA::ULong retval = NULL;\n\n\tIShape* pDelegate = NULL;",
        " retval = pDelegate->Resize(width, scale);\n\t\tpDelegate->Release();\n\t}\n\n\treturn retval;"},
       {"Param_"}},
      {"an out object", "orbix_glue_Shape.cpp", "::Child",
       {"IShape* Param_child = NULL;\n\tchild = NULL;\n", "Child(&Param_child);", "char id[100];\n\n",
        "if (Param_child != NULL) {\n\t    child = new orbix_glue_Shape(Param_child, \n\t\t\t"
        "orbix_glue_Shape::g_id_next(id));\n\t    child->_duplicate(child);\n\n\t    Param_child->Release();\n\t}"},
       {"_isRemote"}},
      {"the implementation class of the coclass's own entry", "orbix_glue_Solid.cpp", "::Child",
       {"child = new orbix_glue_Solid(Param_child,"}, {}},
      {"an object in and out reaches the delegate, the caller's reference let go when replaced",
       "orbix_glue_Shape.cpp", "::Swap",
       {"IShape* Param_other = NULL;\n", "if (other != NULL && \n\t    !other->_isRemote())",
        "\t    other->QueryInterface(vguid, tmp);\n\t    Param_other = (IShape*) tmp;", "Swap(&Param_other, Param_plain);",
        "\t    if (other != NULL)\n\t        other->_release();\n\t    other = new orbix_glue_Shape(Param_other, "},
       {"\n\tother = NULL;"}},
      {"an object without a direction goes in", "orbix_glue_Shape.cpp", "::Swap",
       {"if (plain != NULL && \n\t    !plain->_isRemote())", "Param_plain = (IShape*) tmp;",
        "if (Param_plain != NULL) {\n\t    Param_plain->Release();\n\t}"},
       {"plain = new"}},
      {"a smart coclass with proxy data", "orbix_glue_Shape.cpp", "::GetObjectData",
       {"CORBA::ULong res = OCL_Shape_GlueHandler (m_pDelegate, GET, dwInfo1, dwInfo2, dwInfo3, &data);",
        "GXCToOrbixGXOCLPROXYDATA_GXTable(&data, pData);", "GXDestroyCGXOCLPROXYDATA_GXTable(data);"},
       {}},
      {"its header", "orbix_glue_Shape.h", "",
       {"class orbix_glue_Shape : public corba_ShapeBOAImpl\n{\npublic:\n", "\t//\tIGXOCLProxyData support\n",
        "GXDLLEXPORT HRESULT OCL_Shape_GlueHandler (\n",
        "GXDLLEXPORT void GXOrbixToCGXOCLPROXYDATA_GXTable\n"},
       {}},
      {"a smart coclass without proxy data", "orbix_glue_Smart.cpp", "::SetObjectData",
       {"GXOrbixToCGXOCLPROXYDATA(pData, &data);\n\treturn OCL_Smart_GlueHandler (m_pDelegate, SET,"}, {"_GXTable"}},
      {"its header declares no conversions", "orbix_glue_Smart.h", "", {"OCL_Smart_GlueHandler"}, {"GXCToOrbix"}},
      {"a plain coclass", "orbix_glue_Plain.h", "", {}, {"IGXOCLProxyData", "GlueHandler", "extern"}},
      {"a coclass without entries", "orbix_glue_Empty.h", "", {"\tstatic char *g_id_next(char *out);\n\n};\n\n#endif\n"},
       {"virtual"}},
      {"the object names and the counts", "orbix_glue_Empty.cpp", "",
       {"GXSYNC_LOCK(&g_id_sync);\n\tprev = g_id;\n\tg_id = g_id + 1;\n\tGXSYNC_UNLOCK(&g_id_sync);\n\t\n\tsprintf(out, "
        "\"gx%d\", prev);",
        "      corba_EmptyBOAImpl(object_name)\n{",
        "printf(\"orbix_glue_Empty destructor %p (num = %d)\\n\", this, --g_num);\n}\n\n"},
       {"%x"}},
  };
  // The failure output carries the row's description, since the same checks run for each row and
  // the line number alone would not tell which one failed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This has to come before files[c.file], which would quietly insert an empty text under a
    // missing name. Being an ASSERT it ends the whole test, so later rows do not run.
    ASSERT_EQ(files.count(c.file), 1u);
    // The test looks at the first character, so a row for a whole file passes "" and must not pass
    // a null pointer.
    std::string text = *c.definition ? DefinitionOf(files[c.file], c.definition) : files[c.file];
    // In an empty text every absent part is trivially absent. Without this check a row that lists
    // only absent parts would pass although its method was not found.
    ASSERT_FALSE(text.empty());
    // EXPECT keeps going, so one run reports all parts of a row that are missing, each with the
    // text it was searched in.
    for (const std::string& part : c.present) EXPECT_NE(text.find(part), std::string::npos) << part << "\nin\n" << text;
    for (const std::string& part : c.absent) EXPECT_EQ(text.find(part), std::string::npos) << part << "\nin\n" << text;
  }
  // Each interface's methods once per file, the bases' included.
  for (const char* name : {"Shape", "Plain", "Solid"}) {
    SCOPED_TRACE(name);
    // The "::" limits the count to definitions, because the forwarding call is written
    // pDelegate->Reset() and does not match. A count of 2 would be a method emitted again through
    // a base, 0 one that was lost.
    EXPECT_EQ(Occurrences(files[std::string("orbix_glue_") + name + ".cpp"], "::Reset("), 1u);
    // A declaration in the header has no class qualifier, so the leading space takes the place of
    // "::" in keeping longer names that end in Reset out of the count.
    EXPECT_EQ(Occurrences(files[std::string("orbix_glue_") + name + ".h"], " Reset("), 1u);
  }
  // Volume is counted for Solid alone, so it stands outside the loop over the three coclasses.
  EXPECT_EQ(Occurrences(files["orbix_glue_Solid.cpp"], "::Volume("), 1u);
}

// What the fixture's files cannot show: a method named Release releases
// the glue's own reference; a smart coclass listing IGXOCLProxyData gets
// that interface's operations once, its own, in the header and the source
// alike; -gkd changes nothing.
TEST(OrbixGlue, ReleaseProxyDataAndRegeneration) {
  // The coclass lists IB but not IA, so First and Release can only be reached by walking up to the
  // base. IGXOCLProxyData is listed openly while smart_proxy asks for the same two operations,
  // which is the combination that could emit them twice.
  const std::string text =
      "interface IUnknown { }; interface IGXObject : IUnknown { };\n"
      "interface IGXOCLProxyData : IGXObject { HRESULT SetObjectData([in] long a); HRESULT GetObjectData([in] long a); };\n"
      "interface IA : IGXObject { HRESULT First([in] long n); ULONG Release(); };\n"
      "interface IB : IA { HRESULT Second(); };\n"
      "[uuid(11111111-2222-3333-4444-555555555551), smart_proxy] coclass C { interface IB; interface IGXOCLProxyData; };\n";
  std::map<std::string, std::string> files = FilesSameUnderRegeneration(text, &S::genOrbixCppGlue);
  // No check that the files exist is needed, since each expectation below demands that something
  // is present and would fail on the empty text operator[] inserts. The reference stays valid when
  // the next line inserts, because a std::map does not move its elements.
  const std::string& source = files["orbix_glue_C.cpp"];
  const std::string& header = files["orbix_glue_C.h"];
  // The part runs without a gap from the delegate assertion to the return, so it also proves that
  // Release is not forwarded to the delegate. The result is a fixed 0, not a reference count.
  EXPECT_NE(DefinitionOf(source, "::Release")
                .find("\"missing delegate\");\n\n\tthis->_release();\n\n\treturn 0;"),
            std::string::npos)
      << source;
  // First is declared in IA and reached only through IB, so this is the check on the walk into the
  // bases.
  EXPECT_EQ(Occurrences(source, "::First("), 1u);
  EXPECT_EQ(Occurrences(source, "::SetObjectData("), 1u);
  // The header is counted apart from the source: a second declaration there would be a redeclared
  // member, and a count that differs from the source's would leave an operation undeclared or
  // undefined.
  EXPECT_EQ(Occurrences(header, "SetObjectData("), 1u);
  EXPECT_EQ(Occurrences(header, "GetObjectData("), 1u);
}

TEST(OrbixGlue, Notices) {
  TempDir space;
  // The returned files are not looked at. The run is needed because it leaves shapes.idl in the
  // new directory, where the next command reads it by its bare name.
  RunOrbix("-gcg", space);
  ProgramRun run = RunTidl("-si -gcg shapes.idl", space.path());
  EXPECT_EQ(run.status, 0);
  // With five coclasses the output is ten lines, the header before the source of each. The order
  // of kCoclasses therefore has to be the order in which the program writes them.
  std::string expected;
  for (const char* name : kCoclasses)
    expected += std::string("creating orbix_glue_") + name + ".h\ncreating orbix_glue_" + name + ".cpp\n";
  // Comparing the whole output, not a part of it, also rules out a notice for a coclass that is
  // kept out, and a stray warning.
  EXPECT_EQ(run.out, expected);
}

// Results the glue cannot return, and an out object without an
// implementation class above warning level 3: the file fails, nothing is
// written. At level 3 it is a warning and the object is not wrapped.
TEST(OrbixGlue, ErrorsLeaveNoFile) {
  const std::string base = "interface IUnknown { }; interface IGXObject : IUnknown { };\n"
                           "struct Point { long x; long y; }; enum Kind { One, Two };\n";
  // The leading line break puts the coclass on a line of its own after the interface. Rows that
  // hide a method write their own coclass, because the hiding is part of the entry.
  const std::string coclass = "\n[uuid(11111111-2222-3333-4444-555555555551)] coclass C { interface IA; };";
  // The number in each row is the warning level. Only the last row needs 4, because an out object
  // without a class is no error at 3. The hidden Which shows that hiding a method does not excuse
  // an enum result, as its declaration still has to name a mapped type.
  const std::vector<FailingText> cases = {
      {"an interface result", base + "interface IA : IGXObject { IA* Next(); };" + coclass, 3,
       "dir/t.idl (4): error: coclass C: method Next of IA returns IA*, which has no Orbix C++ conversion\n"},
      {"an LPBYTE result", base + "interface IA : IGXObject { LPBYTE Data(); };" + coclass, 3,
       "dir/t.idl (4): error: coclass C: method Data of IA returns LPBYTE, which has no Orbix C++ conversion\n"},
      {"a struct result", base + "interface IA : IGXObject { Point* Where(); };" + coclass, 3,
       "dir/t.idl (4): error: coclass C: method Where of IA returns Point*, which has no Orbix C++ conversion\n"},
      {"an enum result of a hidden method",
       base + "interface IA : IGXObject { Kind Which(); };\n"
              "[uuid(11111111-2222-3333-4444-555555555551)] coclass C { interface IA { [no_corba_glue_gen] Which; }; };",
       3, "dir/t.idl (4): error: coclass C: method Which of IA returns Kind, which has no Orbix C++ conversion\n"},
      {"an out object without an implementation class above level 3",
       base + "interface IA : IGXObject { HRESULT Make([out] IA** made); };" + coclass, 4,
       "out parameter made has no C++ implementation class\n"},
  };
  ExpectFailuresLeaveNoFile(cases, &S::genOrbixCppGlue);

  // This is the counterpart of two failing rows: Next with its IA* result passes once its entry
  // hides it, and Make passes when the level does not turn its warning into an error.
  Outcome allowed = GenerateText(base + "interface IA : IGXObject { IA* Next(); HRESULT Make([out] IA** made); };\n"
                                        "[uuid(11111111-2222-3333-4444-555555555551)] coclass C { interface IA { "
                                        "[no_corba_glue_gen] Next; }; };",
                                 {&S::genOrbixCppGlue}, {}, {}, true);
  // The printed text is shown on failure because the file looked up next would then not be there
  // to explain anything.
  ASSERT_FALSE(allowed.failed) << allowed.printed;
  std::string make = DefinitionOf(allowed.files["orbix_glue_C.cpp"], "::Make");
  // The caller's out parameter is cleared and stays NULL, so the caller sees no object instead of
  // an uninitialized pointer.
  EXPECT_NE(make.find("made = NULL;"), std::string::npos) << make;
  // The object the delegate handed out is still released although it is not wrapped; otherwise its
  // reference would leak.
  EXPECT_NE(make.find("if (Param_made != NULL) {\n\t    Param_made->Release();\n\t}"), std::string::npos) << make;
  // The prefix without a class name catches a wrapper of whatever class, including one built from
  // an empty name.
  EXPECT_EQ(make.find("new orbix_glue_"), std::string::npos) << make;
}

}  // namespace
