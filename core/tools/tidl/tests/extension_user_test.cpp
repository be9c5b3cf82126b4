// The user classes (-gcs) and accessors (-gca) of extensions: golden files,
// every generated source compiled against the stand-ins with a unit that
// constructs each class, the stubs' forms, kept user files, and the errors
// that leave no new file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "extension_run.h"

namespace {

using namespace tidl;
using namespace tidltest;
using S = GlobalSwitches;

// Forwards to RunExtension, which copies base.idl and the fixture into `space`, runs with -Q -si
// added, expects status 0 and no output, and returns the text of what was written, without the two
// inputs. The files also stay on disk in `space`, so a caller that compiles them or runs again
// must keep it alive.
std::map<std::string, std::string> RunSwitches(const std::string& fixture, const std::string& switches, TempDir& space) {
  return RunExtension(fixture, switches, space);
}

// One golden run per row. The golden directory comes from the fixture name alone, not from the
// switches, so a second row for the same fixture would be compared with the same directory.
const struct {
  const char* fixture;
  const char* switches;
} kRuns[] = {
    {"shop.idl", "-gcs -gca"},
    {"locks.idl", "-gcs -gca"},
    {"diamond.idl", "-gcs"},
    {"outside.idl", "-gcs -gca"},
};

// Each fixture against expected/<fixture>-user/ (TIDL_UPDATE_GOLDEN=1
// rewrites them).
TEST(ExtensionUser, GoldenFiles) {
  for (const auto& r : kRuns) {
    SCOPED_TRACE(r.fixture);
    // A fresh directory per fixture, because RunExtension returns what it finds in the directory
    // and files of an earlier fixture would show up in the next comparison.
    TempDir space;
    // The stem drops the extension: shop.idl is compared with expected/shop-user, outside.idl with
    // expected/outside-user.
    CheckGolden(RunSwitches(r.fixture, r.switches, space),
                ExtensionData() / "expected" / (fs::path(r.fixture).stem().string() + "-user"));
  }
}

// Every <Name>.cpp and access_*.cpp compiles, and a unit constructs each
// user class, so none lacks a method. (The diamond cannot: see
// extension_base_test.)
TEST(ExtensionUser, EverySourceCompiles) {
  // The class names are written by hand, so a coclass added to one of these fixtures needs its
  // name here too. Otherwise its source is still compiled, but no `new` expression checks that the
  // class is complete.
  const struct {
    const char* fixture;
    const char* moduleHeader;
    const char* moduleObject;  // null: none in the module
    std::vector<std::string> others;
  } cases[] = {
      {"shop.idl", "Shop", "ShopModule", {"Item", "Special", "Guarded", "Bare", "Store", "Pooled", "Unpooled"}},
      {"locks.idl", "Locks", "LockModule", {"Worker", "Plain"}},
      {"outside.idl", "Loose", nullptr, {"Stray"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    TempDir space;
    std::map<std::string, std::string> files = RunSwitches(c.fixture, "-gcs -gca", space);
    // Type of the constructor argument of the other classes: the module object's class where there
    // is one, else the plain interface, as for Stray in outside.idl.
    std::string module = c.moduleObject ? c.moduleObject : "IGXModule";
    // Builds the text of construct.cpp. For outside.idl the body is the single statement `(new
    // Stray((IGXModule*)NULL))->Release();`. A `new` of a class that still has a pure virtual
    // method is a compile error, which is how a missing method shows.
    std::string unit = std::string("#include <gxdlmutil.h>\n#include \"") + c.moduleHeader + ".h\"\n\nvoid Construct() {\n";
    // The module object is constructed without arguments, unlike the classes below, which take a
    // pointer to it.
    if (c.moduleObject) unit += std::string("  (new ") + c.moduleObject + "())->Release();\n";
    // The cast gives the null pointer a definite type, so a constructor that takes an unrelated
    // pointer type is rejected. The null is harmless because the unit is only checked with
    // -fsyntax-only and never linked or run.
    for (const std::string& other : c.others) unit += "  (new " + other + "((" + module + "*)NULL))->Release();\n";
    unit += "}\n";
    // Must use the same `space` as the run above: `files` only supplies the names of the .cpp
    // files, while g++ reads them from that directory, next to the interface headers generated
    // there.
    CompileExtension(space, c.fixture, unit, files);
  }
}

TEST(ExtensionUser, Forms) {
  // Each fixture needs its own directory so that the two runs do not mix. The results are then
  // merged into one map; insert leaves an existing key alone, so for a name written by both runs
  // the shop text is the one tested.
  TempDir shop, outside;
  std::map<std::string, std::string> files = RunSwitches("shop.idl", "-gcs -gca", shop);
  for (auto& entry : RunSwitches("outside.idl", "-gcs -gca", outside)) files.insert(entry);
  // `present` and `absent` are plain substrings, so tabs, line breaks and double spaces in them
  // have to match the generated text exactly.
  struct Case {
    const char* what;
    const char* file;
    const char* definition;  // "" for the whole file
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // With a definition given, the text starts at the qualified name, not at the return type, and
  // stops before the closing brace, so a row cannot look for either. The second row therefore
  // takes the whole file to show that no newline follows GetThreadSession's brace.
  const std::vector<Case> cases = {
      {"the module object's constructor, names and entry points", "ShopModule.cpp", "",
       {"ShopModule::ShopModule()\n{\n\tGXDllLockInc();\n\tm_nInits=0;\n\tm_pContext=NULL;\n",
        "LPCSTR ShopModule::m_appNameLocal = \"ShopModuleL\";", "LPCSTR ShopModule::m_appNameCluster = \"ShopModuleC\";",
        "GXDLM_IMPLEMENT(ShopModule, ShopModuleGUID);", "ShopModule::Init(IGXObject *pObj)",
        "m_pContext->SetObject(\"IID_IMyService\", 0, 0, 0, (IGXObject*)(IGXModule*)this, 0, 0, 0);",
        "ShopModule::Uninit(IGXObject *pObj)", "\treturn GXContextGetThreadSession(m_pContext, dwFlags, appName, ppSession);\n\n}"},
       {"m_pModule"}},
      {"the module object's file ends with GetThreadSession's brace", "ShopModule.cpp", "", {}, {"ppSession);\n\n}\n"}},
      {"another coclass takes the module object", "Item.cpp", "Item::Item",
       {"Item::Item(ShopModule *pModule)\n{", "\t\tm_pModule=pModule;\n\t\tpModule->AddRef();"}, {}},
      {"a base coclass gets the module object", "Special.cpp", "Special::Special",
       {"Special::Special(ShopModule *pModule):\n\tItem(pModule)\n{"}, {}},
      {"IGXModule when the module has no module object", "Stray.h", "", {"class IGXModule;", "\tStray(IGXModule *pModule);"}, {}},
      {"pooled_object forwards IGXPoolObject", "Pooled.cpp", "Pooled::SetPoolObjectDirty",
       {"\thr = m_PoolObject.SetPoolObjectDirty();"}, {"GXASSERT"}},
      {"pooled_object declares its pooled object", "Pooled.h", "", {"#include \"gxpoolobject.h\"", "\tGXPoolObject m_PoolObject;"}, {}},
      {"placeholders without pooled_object", "Unpooled.cpp", "Unpooled::SetPoolObjectDirty",
       {"GXASSERT(FALSE, GXASSERT_ERROR, \"No implementation for Unpooled::SetPoolObjectDirty\");"}, {"m_PoolObject"}},
      {"the dispatcher holds the methods before it", "Store.cpp", "Store::CreateIntrospectObject",
       {"if (!strcmp(methodname,\"Make\"))", "if (strcmp(signature, \"IItemIntro*.IItem*.\"))",
        "return LendIntrospection(\n\t\t\t\t((IItemIntro**)((LPVOID*)ParamStack)[0])\n\t\t\t\t,*((IItem**)((LPVOID*)ParamStack)[1])\n\t\t);"},
       {"GXASSERT"}},
      {"an introspection variant", "Store.cpp", "Store::LendIntrospection",
       {"Store::LendIntrospection(\n\t\t/* [out] */ IItemIntro  **lent,\n\t\t/* [in] */ IItem *other)"}, {}},
      {"its declaration in the header", "Store.h", "",
       {"\tvirtual HRESULT STDMETHODCALLTYPE LendIntrospection(\n\t\t/* [out] */ IItemIntro  **lent,"}, {}},
      {"the accessor of a module", "access_Shop.cpp", "",
       {"TET_Get_Shop(IGXContext *pContext, IMyService **ppInterface, IGXSession2 *pSession)",
        "HRESULT hr=pContext->GetObject(\"_IID_IMyService\", 0, 0, 0, &pObj, NULL);"},
       {}},
      {"a module object outside any module, its evaluation interface passed over", "access_IMyService.h", "",
       {"#include \"IMyService.h\"", "TET_Get_IMyService(IGXContext *pContext, IMyService **ppInterface"},
       {"IGXObjectEvaluation"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Checked before files[...] is used, since operator[] would insert an empty entry for an
    // unknown name. A failed ASSERT ends the whole test, so later rows are not tried.
    ASSERT_EQ(files.count(c.file), 1u);
    // *c.definition is the terminating zero for "", which selects the whole file.
    std::string text = *c.definition ? DefinitionOf(files[c.file], c.definition) : files[c.file];
    // An empty text would pass every `absent` check, so a definition that is not found has to fail
    // here.
    ASSERT_FALSE(text.empty());
    for (const std::string& t : c.present) EXPECT_NE(text.find(t), std::string::npos) << t << "\nin\n" << text;
    for (const std::string& t : c.absent) EXPECT_EQ(text.find(t), std::string::npos) << t << "\nin\n" << text;
  }
  EXPECT_FALSE(files["ShopModule.cpp"].ends_with("\n"));
}

// A user file that exists is the developer's: kept byte for byte with a
// notice; the module's user header is written again; a deleted file comes
// back.
TEST(ExtensionUser, KeptFiles) {
  TempDir space;
  // The first run supplies both the files on disk and the reference texts for the comparisons
  // below.
  std::map<std::string, std::string> first = RunSwitches("shop.idl", "-gcs", space);
  // Three situations are set up: an edited user file, a stale module header and a deleted user
  // file. Item.h is left as generated, to show that an unedited file is kept as well.
  space.Write("Item.cpp", "// my own Item\n");
  space.Write("Shop.h", "stale\n");
  fs::remove(space.path() / "Bare.cpp");
  // Calls RunTidl directly and without -Q, because the notices are what is tested and RunExtension
  // expects empty output. The inputs are still in `space` from the first run.
  ProgramRun run = RunTidl("-si -gcs shop.idl", space.path());
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("keeping Item.cpp: it exists\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("keeping Item.h: it exists\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("creating Bare.cpp\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("creating Shop.h\n"), std::string::npos) << run.out;
  EXPECT_EQ(ReadFile(space.path() / "Item.cpp"), "// my own Item\n");
  EXPECT_EQ(ReadFile(space.path() / "Shop.h"), first["Shop.h"]);
  EXPECT_EQ(ReadFile(space.path() / "Bare.cpp"), first["Bare.cpp"]);
  // By now Item.cpp and the other user files exist again, so there would be notices to print; -Q
  // has to silence them.
  run = RunTidl("-Q -si -gcs shop.idl", space.path());
  EXPECT_EQ(run.out, "");
}

// Each error: its message, the file fails, no new file is kept.
TEST(ExtensionUser, ErrorsLeaveNoFile) {
  const std::string base =
      "interface IGXObject { }; interface IGXModule : IGXObject { }; interface IA : IGXObject { HRESULT f(); };\n";
  struct Case {
    const char* what;
    std::string text;
    Switches switches;
    std::string printed;
  };
  const std::vector<Case> cases = {
      {"a module object without uuid under -gcs",
       base + "module M {\n[wrapper_uuid(11111111-2222-3333-4444-555555555552)] coclass Mod { interface IGXModule; interface IA; }; };",
       {&S::genCppDLMStub}, "dir/t.idl (3): error: coclass Mod is the extension's module object, so it needs uuid\n"},
      {"an accessor with no interface to hand out",
       base + "module M {\n[uuid(11111111-2222-3333-4444-555555555551)] coclass Mod { interface IGXModule; }; };",
       {&S::genCppAccessors},
       "dir/t.idl (3): error: coclass Mod is the extension's module object, but it lists no interface for its accessor to "
       "hand out\n"},
      {"two module objects writing one accessor",
       base + "module M {\n[uuid(11111111-2222-3333-4444-555555555551)] coclass A { interface IGXModule; interface IA; };\n"
              "[uuid(11111111-2222-3333-4444-555555555553)] coclass B { interface IGXModule; interface IA; }; };",
       {&S::genCppAccessors}, "dir/t.idl (4): error: access_M.cpp would be written a second time; dir/t.idl (3) wrote it first\n"},
      {"the module header under -gmh and -gcs",
       base + "module M {\n[uuid(11111111-2222-3333-4444-555555555551)] coclass A { interface IA; }; };",
       {&S::genModuleHeader, &S::genCppDLMStub}, "error: M.h would be written a second time; dir/t.idl (2) wrote it first\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome run = GenerateText(c.text, c.switches, {}, {}, true);
    EXPECT_TRUE(run.failed);
    // Only the end of the output is compared, so other text may come before the error, but nothing
    // may follow it.
    EXPECT_TRUE(run.printed.ends_with(c.printed)) << run.printed;
    // The streamed part is evaluated only when the check fails, that is when the map has an entry,
    // so begin() is not dereferenced on an empty map.
    EXPECT_TRUE(run.files.empty()) << run.files.begin()->first;
  }
}

}  // namespace
