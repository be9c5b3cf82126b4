// libtidlobj loaded as the engine and the Java bridge load it: by its row in
// the build's registry, dlopen and the class id. The codes of the factory,
// the module object and its operations before and after Init.
#include <functional>

#include "tidlobj_support.h"

namespace tidlobjtest {
namespace {

// One digit away from the uuid that the fixtures give their coclasses (CE3416C1 against CE3416C0),
// so a lookup that compared only part of the id could take it for a known class.
constexpr GUID kOtherId = GX_GUID(0xCE3416C1, 0x3078, 0x11D1, 0xAB, 0x56, 0x00, 0x60, 0x08, 0x2D, 0xAC, 0xBE);

// Runs one table of calls against three layers: the library's entry point, its factory and a
// created module. None of the rows calls Init, so the codes hold for a module that was never
// started.
TEST(TidlObjModule, FactoryAndInterfaceCodes) {
  Library lib;
  // These checks are fatal because the rows below call through the entry point, the factory and
  // the module without testing them again.
  ASSERT_NE(lib.handle, nullptr) << "libtidlobj not found through the registry (" << lib.path << ")";
  ASSERT_NE(lib.get, nullptr);
  GXPtr<IGXObjectFactory> factory;
  ASSERT_EQ(lib.get(GXParserGUID, IID_IClassFactory, factory.put_void()), GX_OK);
  GXPtr<IGXModule> module = lib.Create<IGXModule>(IID_IGXModule);
  ASSERT_TRUE(module);

  // The variable's own address marks the slot as untouched: it is neither null nor the address of
  // an object.
  void* out = &out;
  // A non-null outer object is what makes CreateInstance a request for aggregation; the module
  // merely serves as one that is at hand.
  GXPtr<IUnknown> outer = GXPtr<IUnknown>::Share(module.get());
  struct Case {
    const char* what;
    std::function<HRESULT(void**)> call;
    HRESULT expected;
  };
  // The rows for a null out-pointer ignore their argument and pass nullptr themselves. An unknown
  // interface has two codes: GXE_NOINTERFACE from the library's entry point, GXE_CF_NOINTERFACE
  // from CreateInstance and from the module's QueryInterface.
  const Case cases[] = {
      {"wrong class id", [&](void** o) { return lib.get(kOtherId, IID_IClassFactory, o); }, GXE_NOTAVAILABLE},
      {"class object, null out", [&](void**) { return lib.get(GXParserGUID, IID_IClassFactory, nullptr); }, GXE_POINTER},
      {"factory, unknown id", [&](void** o) { return lib.get(GXParserGUID, IID_IGXParser, o); }, GXE_NOINTERFACE},
      {"create, unknown id", [&](void** o) { return factory->CreateInstance(nullptr, IID_IGXDecorations, o); }, GXE_CF_NOINTERFACE},
      {"create, aggregation", [&](void** o) { return factory->CreateInstance(outer.get(), IID_IGXModule, o); }, GXE_POINTER},
      {"create, null out", [&](void**) { return factory->CreateInstance(nullptr, IID_IGXModule, nullptr); }, GXE_POINTER},
      {"module, unknown id", [&](void** o) { return module->QueryInterface(IID_IGXSwitches, o); }, GXE_CF_NOINTERFACE},
      {"module, null out", [&](void**) { return module->QueryInterface(IID_IGXParser, nullptr); }, GXE_POINTER},
      {"module, IGXParser", [&](void** o) { return module->QueryInterface(IID_IGXParser, o); }, GX_OK},
      {"module, IGXError", [&](void** o) { return module->QueryInterface(IID_IGXError, o); }, GX_OK},
      {"module, IGXProxy", [&](void** o) { return module->QueryInterface(IID_IGXProxy, o); }, GX_OK},
      {"module, IGXObject", [&](void** o) { return module->QueryInterface(IID_IGXObject, o); }, GX_OK},
  };
  for (const Case& c : cases) {
    // Marked afresh for each row, since the row before may have left null or a pointer already
    // released.
    out = &out;
    EXPECT_EQ(c.call(&out), c.expected) << c.what;
    if (c.expected == GX_OK) {
      ASSERT_NE(out, nullptr) << c.what;
      // A successful query hands over a reference, and the raw pointer would not give it back by
      // itself.
      static_cast<IUnknown*>(out)->Release();
    } else if (out != &out) {
      // A refused call may leave the slot alone or set it to null; a third value would be a
      // pointer the caller might wrongly use.
      EXPECT_EQ(out, nullptr) << c.what << ": the out-pointer is emptied";
    }
  }
}

// Every IGXParser operation of the module before Init is refused with the
// error code GXE_NOTAVAILABLE; GetSwitches answers 0 and no switches.
TEST(TidlObjModule, BeforeInitEveryOperationIsRefused) {
  Library lib;
  ASSERT_NE(lib.handle, nullptr);
  GXPtr<IGXParser> parser = lib.Create<IGXParser>(IID_IGXParser);
  ASSERT_TRUE(parser);
  // The 7 and "keep" are values to be found unchanged after the loop, which shows that a refused
  // call writes no output.
  char file[] = "x.idl", ok = 7, buffer[8] = "keep";
  const std::pair<const char*, std::function<HRESULT()>> calls[] = {
      {"SetFile", [&] { return parser->SetFile(file, &ok); }},
      {"SyntaxPhase", [&] { return parser->SyntaxPhase(&ok); }},
      {"SemanticPhase", [&] { return parser->SemanticPhase(); }},
      {"GenerationPhase", [&] {
         // All nine slots share one buffer, so a write through any of them shows in the single
         // comparison at the end.
         return parser->GenerationPhase(buffer, 8, buffer, 8, buffer, 8, buffer, 8, buffer, 8, buffer, 8, buffer,
                                        8, buffer, 8, buffer, 8);
       }},
      {"Reset", [&] { return parser->Reset(); }},
      {"ResetNameSpace", [&] { return parser->ResetNameSpace(); }},
      {"SetImportFileName", [&] { return parser->SetImportFileName(file); }},
      {"GetFile", [&] { return parser->GetFile(buffer, 8); }},
  };
  for (const auto& [what, call] : calls) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(call(), 0x8024000Du) << what;
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ErrorOf(parser.get()).code, 0x8024000Du) << what;
    // Only GetFile has its output compared, and the expected text ends without a newline.
    if (std::string(what) == "GetFile") {
      EXPECT_EQ(printed, "NOT IMPLEMENTED:\tGXParser::GetFile");
    }
  }
  EXPECT_EQ(ok, 7) << "no flag written";
  EXPECT_STREQ(buffer, "keep") << "no buffer written";
  GXPtr<IGXSwitches> switches;
  // Success does not promise an object here: a caller has to test the pointer as well as the code.
  EXPECT_EQ(parser->GetSwitches(switches.put()), GX_OK);
  EXPECT_FALSE(switches);
}

// A first Init that cannot start says why, answers GXE_NOTAVAILABLE and leaves
// the object uninitialised; the next Init on a full context starts it. Init
// counts from then on; Uninit counts down and tears nothing down.
TEST(TidlObjModule, InitRetriesUntilItStartsAndThenCounts) {
  Library lib;
  ASSERT_NE(lib.handle, nullptr);
  GXPtr<IGXModule> module = lib.Create<IGXModule>(IID_IGXModule);
  GXPtr<IGXParser> parser = module.as<IGXParser>(IID_IGXParser);
  ASSERT_TRUE(parser);
  // The first flag stands for GDS and the second for NLS, as the messages expected below show.
  ServerContext noGDS(false, true), noNLS(true, false), full;
  struct Attempt {
    IGXObject* context;
    const char* printed;
  };
  // The null context gives only the GDS message, so GDS is tried before NLS. The noNLS context
  // gets past that step and fails at the second.
  const Attempt failures[] = {
      {nullptr, "tidl> error: init of GDS failed!\n"},
      {noGDS.context.get(), "tidl> error: init of GDS failed!\n"},
      {noNLS.context.get(), "tidl> error: init of NLS failed!\n"},
  };
  // All failures hit the same module object, so the successful Init further down also proves that
  // a failed one can be repeated.
  for (const Attempt& a : failures) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(module->Init(a.context), 0x8024000Du) << a.printed;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), a.printed);
    GXPtr<IGXSwitches> switches;
    EXPECT_EQ(parser->GetSwitches(switches.put()), GX_OK);
    EXPECT_FALSE(switches) << "still uninitialised after: " << a.printed;
  }
  GXPtr<IGXObject> registered;
  EXPECT_NE(GXContextGetObject(noNLS.context.get(), GX_PARSER_NAME, IID_IGXModule, registered.put_void()), GX_OK)
      << "a failed start leaves no name behind";

  // Counts three starts; the two Uninit calls below bring the count to 1, and the one at the end
  // of the test to 0.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(module->Init(full.context.get()), GX_OK);
  ASSERT_EQ(GXContextGetObject(full.context.get(), GX_PARSER_NAME, IID_IGXModule, registered.put_void()), GX_OK);
  EXPECT_EQ(registered.get(), static_cast<IGXObject*>(module.get()));
  registered.reset();
  for (int i = 0; i < 2; ++i) EXPECT_EQ(module->Uninit(full.context.get()), GX_OK);
  GXPtr<IGXSwitches> switches;
  EXPECT_EQ(parser->GetSwitches(switches.put()), GX_OK);
  EXPECT_TRUE(switches) << "one Init still counted";
  char ok = 0;
  // The same code as before Init, but now for another reason: the module is started and no file
  // has been parsed.
  EXPECT_EQ(parser->SemanticPhase(), 0x8024000Du) << "no unit yet";
  EXPECT_EQ(parser->SetFile(nullptr, &ok), 0x8024000Du);
  EXPECT_EQ(parser->SetFile(const_cast<char*>("x.idl"), nullptr), 0x8024000Du);
  EXPECT_EQ(ErrorOf(parser.get()).code, 0x8024000Du);
  EXPECT_EQ(module->Uninit(full.context.get()), GX_OK);
}

// The library can be unloaded once the last object of it is gone.
TEST(TidlObjModule, CanUnloadAfterTheLastRelease) {
  Library lib;
  ASSERT_NE(lib.handle, nullptr);
  ASSERT_NE(lib.canUnload, nullptr);
  {
    ServerContext full;
    GXPtr<IGXModule> module = lib.Create<IGXModule>(IID_IGXModule);
    ASSERT_EQ(module->Init(full.context.get()), GX_OK);
    GXPtr<IGXSwitches> switches;
    // The temporary IGXParser reference ends with this statement, so only the switches keep a hold
    // gained here.
    module.as<IGXParser>(IID_IGXParser)->GetSwitches(switches.put());
    ASSERT_TRUE(switches);
    module->Uninit(full.context.get());
    // Clears the entry Init made under this name while the context is still alive, so that the
    // next check is about the switches wrapper alone.
    full.context->SetObject(GX_PARSER_NAME, 0, 0, 0, nullptr, 0, 0, 0);
    module.reset();
    // 1 means the library must stay loaded. Although the test's own module pointer is gone, the
    // wrapper still needs the library's code.
    EXPECT_EQ(lib.canUnload(), 1u) << "the switches wrapper holds the module";
  }
  // Leaving the block released the switches and with them the module, so the answer turns to 0.
  EXPECT_EQ(lib.canUnload(), 0u);
}


// A scalar's row by its plain spelling, letter for letter, before any Init.
TEST(TidlObjModule, ScalarIndexNeedsNoInit) {
  Library lib;
  ASSERT_NE(lib.handle, nullptr);
  GXPtr<IGXParser> parser = lib.Create<IGXParser>(IID_IGXParser);
  ASSERT_TRUE(parser);
  // The whole spelling has to match: "long" is row 11, while "LONG" and "char*" find nothing. A
  // qualified name such as "const octet" has a row of its own. A null name is answered like an
  // unknown one, with GX_OK and -1.
  const std::pair<const char*, long> cases[] = {
      {"char", 0}, {"long", 11}, {"const octet", 38}, {"char*", -1}, {"LONG", -1}, {"", -1}, {nullptr, -1},
  };
  for (const auto& [name, row] : cases) {
    // 99 is no expected answer, so a -1 afterwards was really written by the call.
    long index = 99;
    EXPECT_EQ(parser->GetScalarIndex(const_cast<char*>(name), &index), GX_OK) << (name ? name : "null");
    EXPECT_EQ(index, row) << (name ? name : "null");
  }
  // Unlike a null name, a null result pointer is an error, even for a spelling that has a row.
  EXPECT_EQ(parser->GetScalarIndex(const_cast<char*>("long"), nullptr), 0x8024000Du);
}

}  // namespace
}  // namespace tidlobjtest
