// The generated base class of extension coclasses (-gcw): golden files of
// a few extensions, every generated source compiled against stand-ins of
// the toolkit with interface headers of -gih, the method bodies' forms, and
// the errors that leave no file.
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

// The files -gcw writes for `fixture`.
std::map<std::string, std::string> RunBase(const std::string& fixture, TempDir& space) {
  // The caller owns the directory because it must outlive the run: the compile test goes on
  // working in it, while the other tests read only the returned map of file name to text.
  return RunExtension(fixture, "-gcw", space);
}

// All three are compared with golden text, while the compile test lists its own fixtures with the
// classes to construct. A fixture added here also needs its expected directory, named after the
// file without its extension, so shop.idl is compared with expected/shop.
const char* const kFixtures[] = {"shop.idl", "locks.idl", "diamond.idl"};

// Each fixture against expected/<fixture>/ (TIDL_UPDATE_GOLDEN=1 rewrites them).
TEST(ExtensionBase, GoldenFiles) {
  for (const char* fixture : kFixtures) {
    SCOPED_TRACE(fixture);
    // A fresh directory for each fixture keeps one run's output out of the next comparison.
    TempDir space;
    CheckGolden(RunBase(fixture, space), ExtensionData() / "expected" / fs::path(fixture).stem());
  }
}

// Every _<Name>.cpp compiles (and with it _<Module>.h and every _<Name>.h),
// and a unit constructs each class, so none lacks a method. The diamond is
// left out: interface headers inherit without virtual bases, so a call
// through ID is ambiguous in any C++ (its text is checked above).
TEST(ExtensionBase, EverySourceCompiles) {
  // The module object is kept apart from the other coclasses because its constructor takes no
  // arguments, while theirs take the module object and an outer IUnknown. A coclass added to one
  // of these fixtures is constructed only once its name is in this list.
  const struct {
    const char* fixture;
    const char* module;
    const char* moduleObject;
    std::vector<std::string> others;
  } cases[] = {
      {"shop.idl", "Shop", "ShopModule", {"Item", "Special", "Guarded", "Bare", "Store", "Pooled", "Unpooled"}},
      {"locks.idl", "Locks", "LockModule", {"Worker", "Plain"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    TempDir space;
    std::map<std::string, std::string> files = RunBase(c.fixture, space);
    // The unit is C++ text built by hand. For locks.idl it includes _Locks.h and its body holds
    // (new _LockModule())->Release(); followed by one line each for _Worker and _Plain. A
    // new-expression on a class that still has a pure virtual method does not compile, which is
    // how a missing method shows up.
    std::string unit = std::string("#include <gxdlmutil.h>\n#include \"_") + c.module + ".h\"\n\nvoid Construct() {\n";
    unit += std::string("  (new _") + c.moduleObject + "())->Release();\n";
    for (const std::string& other : c.others)
      unit += "  (new _" + other + "((_" + c.moduleObject + "*)NULL, (IUnknown*)NULL))->Release();\n";
    unit += "}\n";
    CompileExtension(space, c.fixture, unit, files);
  }
}


// Checks fragments of single method bodies instead of whole files, so each row pins one rule of
// the generator and a failure names that rule. The rows draw on two fixtures: the locks come from
// locks.idl, the proxies, wrapping and pooling from shop.idl.
TEST(ExtensionBase, MethodBodies) {
  TempDir shopSpace, locksSpace;
  std::map<std::string, std::string> files = RunBase("shop.idl", shopSpace);
  // Both runs go into one map so that a row needs only a file name. insert keeps the entry already
  // present, so the text from shop.idl would win if both runs wrote a file of the same name.
  for (auto& entry : RunBase("locks.idl", locksSpace)) files.insert(entry);
  // The receiver is left off so that each row can put its own in front: "\tm_pModule->" + lock
  // expects the module's lock, "\n\t" + lock the object's own. The match is case-sensitive, so
  // "Lock(" is not found inside "Unlock(".
  const std::string lock = "Lock(GXLOCK_EXCL, NULL, 0);\n";
  const std::string unlock = "Unlock(GXLOCK_EXCL, NULL, 0);\n";
  struct Case {
    const char* what;
    const char* file;
    const char* method;
    // Each of these must occur in the body, in no particular order. Where order matters, one
    // fragment spans several lines, as the unlock followed by return hr does.
    std::vector<std::string> present;
    // None of these may occur in this method's body; the rest of the file is not looked at.
    std::vector<std::string> absent;
  };
  // The lock level picks the receiver: 0 the extension lock, 1 the module's, 2 the coclass's own,
  // 3 no lock. On the module object levels 1 and 2 both give a bare Lock(, since the object is the
  // module; on _Worker level 1 gives m_pModule->Lock( and level 2 a bare one. The digit in the
  // _pIn, _pOut, _pProxy and _pPool names is the parameter's position from zero: the third
  // parameter of Make gives _pOut2 and _pPool2, so _pPool0 and _pPool1 must be absent.
  const std::vector<Case> cases = {
      {"level 0 on the module object", "_LockModule.cpp", "ByExtension",
       {"\tm_pExtensionLock->" + lock, "\n\n\tm_pExtensionLock->" + unlock + "\n\treturn hr;"}, {}},
      {"level 1 on the module object", "_LockModule.cpp", "ByModule", {"\n\tLock(", "\n\tUnlock("}, {"m_pModule->"}},
      {"level 2 on the module object", "_LockModule.cpp", "ByCoclass", {"\n\tLock(", "\n\tUnlock("}, {}},
      {"level 3 on the module object", "_LockModule.cpp", "Unlocked", {}, {"Lock("}},
      {"the module lock by default", "_LockModule.cpp", "ByDefault", {"\n\tLock("}, {"m_pExtensionLock"}},
      {"level 0 on another coclass", "_Worker.cpp", "ByExtension",
       {"\tm_pModule->m_pExtensionLock->" + lock, "\tm_pModule->m_pExtensionLock->" + unlock}, {}},
      {"level 1 on another coclass", "_Worker.cpp", "ByModule", {"\tm_pModule->" + lock, "\tm_pModule->" + unlock}, {}},
      {"level 2 on another coclass", "_Worker.cpp", "ByCoclass", {"\n\t" + lock, "\n\t" + unlock}, {"m_pModule->"}},
      {"level 3 on another coclass", "_Worker.cpp", "Unlocked", {}, {"Lock("}},
      {"synch_level over the module lock", "_Plain.cpp", "ByCoclass", {}, {"Lock("}},
      {"the module object goes through its proxy", "_ShopModule.cpp", "Ping",
       {"hr=m_pModuleProxy->GetInterfaceProxy(IID_IMyService, (LPVOID*)&_pInterface)",
        "\t\tm_pModuleProxy->ReturnCOMProxy();\n\t\t_pInterface->Release();", "else {\n\t\tm_pModuleProxy->ReturnCOMProxy();"},
       {"\tReturnCOMProxy"}},
      {"another coclass calls its own proxy", "_Store.cpp", "Plain",
       {"hr=GetInterfaceProxy(IID_IStore", "// Delegate to the proxy object\n\t\tif(hr==GXE_SUCCESS)\n\t\t\thr=_pInterface->Plain();"},
       {"m_pModuleProxy"}},
      {"a wrapped in object is unwrapped and released", "_Store.cpp", "Take",
       {"GetWrapperProxy(G_DlmId, wrapped, &_pProxy0)", "hr=_pProxy0->GetInterfaceProxy(IID_IItem, (LPVOID*)&_pIn0);",
        "_pIn0=wrapped;\n\t\t\t\t_pIn0->AddRef();", "\t_pProxy0->ReturnCOMProxy();", "if(_pIn0)\n\t\t\t_pIn0->Release();",
        "hr=_pInterface->Take(_pIn0, _pIn1, n);"},
       {}},
      {"an in object no coclass implements passes as it is", "_Store.cpp", "Take",
       {"_pIn1=plain;\n\t\t\thr=GXE_SUCCESS;", "if(_pProxy1) {"}, {"_pIn1->AddRef", "_pIn1->Release", "GetWrapperProxy(G_DlmId, plain"}},
      {"a plain out object goes to the caller", "_Store.cpp", "Make", {"*plain=_pOut0;"}, {"_pOut0->Release"}},
      {"an out object with cpp_class is wrapped", "_Store.cpp", "Make",
       {"*made= new _Item(m_pModule, _pOut1, NULL, NULL);", "if (_pOut1)\n\t\t\t_pOut1->Release();"}, {}},
      {"a pooled out object: pool, wrapper, no reuse, kept", "_Store.cpp", "Make",
       {"IItemIntro *_pOut2=NULL;", "// Create / Get object pool ItemPool\n\t\tIGXObjectPool* _pPool2 = NULL;",
        "if ((hr==GXE_SUCCESS)&&m_pModule&&m_pModule->m_pContext)",
        "hr=_pPoolMgr->CreateObjectPool(\"ItemPool\", \"size4\", _pEval, NULL, &_pPool2);",
        "_Item *_pWrap = new _Item(m_pModule, _pOut2, _pPool2, \"items\", TRUE, NULL, NULL);\n"
        "\t\t\t// Set Pool Object NoReuse\n\t\t\t{\n\t\t\t\tIUnknown* _pPooled=NULL;\n"
        "\t\t\t\tif ((_pWrap->GetCOMProxy(&_pPooled)==GXE_SUCCESS)&&_pPooled)",
        "\t\t\t\t_pWrap->ReturnCOMProxy();\n\t\t\t}\n\t\t\tIUnknown* _pObj=NULL;", "*pooled=_pWrap;",
        "if (_pPool2)\n\t\t\t_pPool2->Release();", "\t\tSetNoReturn();\n\t\tReturnCOMProxy();"},
       {"_pPool0", "_pPool1"}},
      {"the introspection form", "_Store.cpp", "Lend",
       {"IGXCreateIntrospection *_pInterface=NULL;", "GetInterfaceProxy(IID_IGXCreateIntrospection",
        "LPVOID ParamStack[2];\n\t\tParamStack[0] = (LPVOID)&_pOut0;\n\t\tParamStack[1] = (LPVOID)&_pIn1;",
        "hr=_pInterface->CreateIntrospectObject(\"Lend\", \"IItemIntro*.IItem*.\", ParamStack);",
        "CreateObjectPool(\"LentPool\", NULL, ", "\"lent\", FALSE, NULL, NULL);"},
       {"IID_IStore", "SetNoReturn", "NoReuse"}},
      {"uses_pooled_object of an out object from an in object", "_Store.cpp", "Borrow",
       {"if (_pProxy0)\n\t\t\t\t_pProxy0->GetResource(\"db\", &_pResource);",
        "*made= new _Item(m_pModule, _pOut1, \"db\", _pResource);", "if (_pResource)\n\t\t\t\t_pResource->Release();"},
       {}},
      {"uses_pooled_object of an out object on the module object", "_ShopModule.cpp", "Fetch",
       {"\t\t\tm_pModuleProxy->GetResource(\"db\", &_pResource);", "*item= new _Item(this, _pOut0, \"db\", _pResource);"},
       {}},
      {"uses_pooled_object of a method", "_Store.cpp", "Share",
       {"// grab resource from inparam", "\t\t\t_pProxy0->GetResource(\"db\", &_pResource);\n\t\t\tSetResource(\"db\", _pResource);"},
       {}},
      {"uses_pooled_object of a method on the module object", "_ShopModule.cpp", "Share",
       {"\t\t\tm_pModuleProxy->SetResource(\"db\", _pResource);"}, {}},
      {"a parameter in and out is an out object throughout", "_Store.cpp", "Both",
       {"/* [in] */ IItem **item", "IItem *_pOut0=NULL;", "hr=_pInterface->Both(&_pOut0);", "*item=_pOut0;"},
       {"_pProxy0", "_pIn0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Checked before the lookup below, because operator[] would quietly add an empty text for a
    // missing file. A failed ASSERT leaves the whole test, so later rows are then not run.
    ASSERT_EQ(files.count(c.file), 1u);
    // The leading :: asks for the qualified name of a definition, so a plain call of the method,
    // such as _pInterface->Plain(), does not match.
    std::string body = DefinitionOf(files[c.file], std::string("::") + c.method);
    // An empty body would satisfy every absent fragment, so a row such as "level 3 on the module
    // object", which has nothing but an absent one, would pass without testing anything.
    ASSERT_FALSE(body.empty());
    for (const std::string& text : c.present) EXPECT_NE(body.find(text), std::string::npos) << text << "\nin\n" << body;
    for (const std::string& text : c.absent) EXPECT_EQ(body.find(text), std::string::npos) << text << "\nin\n" << body;
  }
}

// A file's sections come once each, at their first place; the
// QueryInterface clauses once per path.
TEST(ExtensionBase, InterfacesReachedTwice) {
  TempDir space;
  std::map<std::string, std::string> files = RunBase("diamond.idl", space);
  // Counts occurrences that do not overlap, resuming after each match. The searched text must not
  // be empty: the position would then never advance and the loop would not end.
  auto count = [](const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
  };
  // References into a std::map stay valid when another key is inserted, so the second lookup
  // cannot disturb the first. A file that was not generated reads as an empty text and fails the
  // counts below.
  const std::string& header = files["_Diamond.h"];
  const std::string& source = files["_Diamond.cpp"];
  // The newline ends the interface name, so a longer name that merely starts with IA is not
  // counted.
  EXPECT_EQ(count(header, "// Methods for interface: IA\n"), 1);
  EXPECT_EQ(count(header, " Cut(void);"), 1);
  // Sections must stand with a base ahead of the interface that derives from it; the first
  // occurrence of each heading is compared.
  EXPECT_LT(header.find("interface: IA\n"), header.find("interface: IB\n"));
  EXPECT_LT(header.find("interface: IC\n"), header.find("interface: ID\n"));
  EXPECT_EQ(count(source, "// Method bodies for interface: IA\n"), 1);
  EXPECT_EQ(count(source, "_Diamond::Cut(void)"), 1);
  // Two paths lead to IA, so its clause appears twice, while ID is reached once. Merging the
  // repeated clauses would change this count and the golden file as well.
  EXPECT_EQ(count(source, "GXGUID_EQUAL(riid, IID_IA)"), 2);
  EXPECT_EQ(count(source, "GXGUID_EQUAL(riid, IID_ID)"), 1);
}

// Each error: its message with file and line, the file fails, no file is left.
TEST(ExtensionBase, ErrorsLeaveNoFile) {
  const std::string base =
      "interface IGXObject { }; interface IGXModule : IGXObject { };\n"
      "interface IA : IGXObject { HRESULT f([in] IA* a, [in] long n, [out] IA** b); };\n";
  // Carries a wrapper_uuid so that the cases using it get past the first error in the table and
  // reach their own.
  const std::string module =
      "[uuid(11111111-2222-3333-4444-555555555551), wrapper_uuid(11111111-2222-3333-4444-555555555552)]\n"
      "coclass Mod { interface IGXModule; };\n";
  struct Case {
    const char* what;
    std::string text;
    // Only the end is compared, so other output may come before it. The rows that begin at
    // "error:" leave the file and line in front of the message open.
    std::string printed;  // the end of the console
  };
  const std::vector<Case> cases = {
      {"a module object without wrapper_uuid",
       base + "module M {\n[uuid(11111111-2222-3333-4444-555555555551)] coclass Mod { interface IGXModule; }; };",
       "dir/t.idl (4): error: coclass Mod is the extension's module object, so it needs wrapper_uuid\n"},
      {"the extension-wide lock without extension_name", "global [use_extension_lock]\n" + base + "module M {\n" + module + "};",
       "dir/t.idl (6): error: coclass Mod takes the extension-wide lock (use_extension_lock), so its file needs "
       "extension_name\n"},
      {"uses_pooled_object of a method without pooled_inparam",
       base + "module M {\n" + module + "[uuid(11111111-2222-3333-4444-555555555553)]\n"
              "coclass C { interface IA { [uses_pooled_object(r)] f; }; }; };",
       "error: method f of IA: uses_pooled_object takes its resource from the in object named by pooled_inparam, "
       "but it has no pooled_inparam\n"},
      {"pooled_inparam naming a scalar",
       base + "module M {\n" + module + "[uuid(11111111-2222-3333-4444-555555555553)]\n"
              "coclass C { interface IA { [uses_pooled_object(r), pooled_inparam(n)] f; }; }; };",
       "error: method f of IA: uses_pooled_object takes its resource from the in object named by pooled_inparam, "
       "but n names no in object parameter\n"},
      {"pooled_inparam of a parameter naming nothing",
       base + "module M {\n" + module + "[uuid(11111111-2222-3333-4444-555555555553)]\n"
              "coclass C { interface IA { f([cpp_class(C), uses_pooled_object(r), pooled_inparam(x)] b); }; }; };",
       "error: method f of IA: uses_pooled_object takes its resource from the in object named by pooled_inparam, "
       "but x names no in object parameter\n"},
      {"a coclass name that cannot name a file",
       base + "module M {\n" + module + "[uuid(11111111-2222-3333-4444-555555555553)] coclass \"a/b\" { interface IA; }; };",
       "error: \"a/b\" cannot name an output file: it must be a plain identifier\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome run = GenerateText(c.text, {&S::genCppDLMBase}, {}, {}, true);
    EXPECT_TRUE(run.failed);
    EXPECT_TRUE(run.printed.ends_with(c.printed)) << run.printed;
    // The streamed name is evaluated only when the expectation fails, that is when the map has an
    // entry, so begin() is not dereferenced on an empty map.
    EXPECT_TRUE(run.files.empty()) << run.files.begin()->first;
  }
  // Through the program: status 1, and the module header is not kept.
  TempDir space;
  // The same text as the first case, now run through the program so that the exit status and the
  // real directory are covered too.
  space.Write("bad.idl", base + "module M {\n[uuid(11111111-2222-3333-4444-555555555551)] coclass Mod { interface IGXModule; }; };");
  ProgramRun run = RunTidl("-Q -gcw bad.idl", space.path());
  EXPECT_EQ(run.status, 1) << run.out;
  // The one file left is bad.idl itself, written above; anything more would be output that
  // survived the error.
  EXPECT_EQ(Files(space.path()).size(), 1u);
}

}  // namespace
