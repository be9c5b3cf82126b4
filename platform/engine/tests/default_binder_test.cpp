// The default binder against a class table in a temporary gx.conf and real
// component libraries loaded through their entry glue.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "default_binder.h"
#include "engine_messages.h"
#include "engine_test_support.h"
#include "gx/exec.h"
#include "gx/gds.h"
#include "gx/ptr.h"
#include "gx/value.h"

namespace gx::engine {
namespace {

using namespace gx::engine::test;

GUID Id(const char* text) {
  GUID id{};
  EXPECT_EQ(GXStringToGUID(text, &id), GX_OK) << text;
  return id;
}

constexpr char kNoLibraryId[] = "{5A3E0030-1111-2222-3344-556677889930}";
constexpr char kMissingFileId[] = "{5A3E0031-1111-2222-3344-556677889931}";
constexpr char kNoGlueId[] = "{5A3E0032-1111-2222-3344-556677889932}";
constexpr char kWrongLibraryId[] = "{5A3E0033-1111-2222-3344-556677889933}";

class DefaultBinderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string appLogic = "libgxtest_applogic.so";
    const std::string missing = "libgxnowhere.so";
    const std::string noGlue = GX_BASE_LIBRARY;
    const std::string module = "libgxsample_inline.so";
    ConfText()
        .ClassImp(kAppLogicId, &appLogic)
        .ClassImp(kNoLibraryId, nullptr)
        .ClassImp(kMissingFileId, &missing)
        .ClassImp(kNoGlueId, &noGlue)
        .ClassImp(kWrongLibraryId, &appLogic)
        .ClassImp(kInlineId, &module)
        .WriteTo(m_dir.File("gx.conf"));
    GXGDSSetConfigFile(m_dir.File("gx.conf").c_str());

    m_log = new GXEventLogCapture();
    GXSetDefaultEventLog(m_log);
    // The module registry names a library for a class the class table does
    // not hold.
    std::vector<std::string> problems;
    ModuleRegistry registry =
        ModuleRegistry::Parse(std::string(kCfdllId) + " libgxsample_cfdll.so\n", &problems);
    auto libraries = std::make_shared<ClassLibraries>(GX_TEST_LIB_DIR, std::move(registry));
    m_binder = GXPtr<GXDefaultBinder>::Adopt(
        new GXDefaultBinder(libraries, std::make_shared<LibraryLoader>()));
  }
  void TearDown() override {
    m_binder.reset();
    GXSetDefaultEventLog(nullptr);
    m_log->Release();
    GXGDSSetConfigFile(nullptr);
  }

  TempDir m_dir;
  GXEventLogCapture* m_log = nullptr;
  GXPtr<GXDefaultBinder> m_binder;
};

TEST_F(DefaultBinderTest, BindCreatesTheClassThroughItsLibrarysGlue) {
  GXPtr<IGXObject> object;
  ASSERT_EQ(m_binder->Bind(Id(kAppLogicId), GX_BIND_VERSION_1_0, 0, nullptr, object.put()), GX_OK);
  auto exec = object.as<IGXExec>(IID_IGXExec);
  ASSERT_TRUE(exec);

  auto output = GXPtr<IGXValList>::Adopt(GXCreateValList());
  EXPECT_EQ(exec->Execute(0, nullptr, output.get(), nullptr, 0, 0, 0, nullptr, nullptr), GX_OK);
  EXPECT_EQ(GXGetValListInt(output.get(), "ran"), 1);

  // The object counts in its own library's lock count until its last release.
  void* library = dlopen((std::string(GX_TEST_LIB_DIR) + "/libgxtest_applogic.so").c_str(),
                         RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  auto canUnload = reinterpret_cast<uint32_t (*)()>(dlsym(library, "GXDllCanUnload"));
  ASSERT_NE(canUnload, nullptr);
  EXPECT_EQ(canUnload(), 1u);
  exec.reset();
  object.reset();
  EXPECT_EQ(canUnload(), 0u);
  dlclose(library);

  // Each Bind makes a new executor.
  GXPtr<IGXObject> first, second;
  ASSERT_EQ(m_binder->Bind(Id(kAppLogicId), GX_BIND_VERSION_1_0, 0, nullptr, first.put()), GX_OK);
  ASSERT_EQ(m_binder->Bind(Id(kAppLogicId), GX_BIND_VERSION_1_0, 0, nullptr, second.put()), GX_OK);
  EXPECT_NE(first.get(), second.get());
}

TEST_F(DefaultBinderTest, BindFailuresGiveTheirCodesAndNoExecutor) {
  struct Case {
    const char* classId;
    HRESULT code;
  } cases[] = {
      {kMissingId, GXE_BIND_NOCLASS},         // not in the class table
      {kNoLibraryId, GXE_BIND_NOLIBRARY},     // names no library
      {kMissingFileId, GXE_BIND_NOLIBRARY},   // the library file is not there
      {kNoGlueId, GXE_BIND_NOFACTORY},        // a library without entry glue
      {kWrongLibraryId, GXE_BIND_NOFACTORY},  // a library that serves other classes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.classId);
    IGXObject* object = reinterpret_cast<IGXObject*>(this);  // must be overwritten
    EXPECT_EQ(m_binder->Bind(Id(c.classId), GX_BIND_VERSION_1_0, 0, nullptr, &object), c.code);
    EXPECT_EQ(object, nullptr);
  }
  EXPECT_EQ(m_binder->Bind(Id(kAppLogicId), 0, 0, nullptr, nullptr), GXE_POINTER);
}

// A module bound through the class table or the module registry comes back as
// the object its factory made, for the caller to ask for the interface it needs.
TEST_F(DefaultBinderTest, BindHandsBackModulesOfTheClassTableAndOfTheModuleRegistry) {
  for (const char* id : {kInlineId, kCfdllId}) {
    SCOPED_TRACE(id);
    GXPtr<IGXObject> object;
    ASSERT_EQ(m_binder->Bind(Id(id), GX_BIND_VERSION_1_0, 0, nullptr, object.put()), GX_OK);
    EXPECT_TRUE(object.as<IGXModule>(IID_IGXModule));
    EXPECT_FALSE(object.as<IGXExec>(IID_IGXExec));
  }
  // BindData stays with the class table.
  unsigned char* data = nullptr;
  unsigned long length = 0;
  EXPECT_EQ(m_binder->BindData(Id(kCfdllId), 0, 0, 3000, nullptr, &data, &length), GXE_BIND_NOCLASS);
}

TEST_F(DefaultBinderTest, ABrokenLibraryIsLoggedOnceWithClassAndFile) {
  IGXObject* object = nullptr;
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(m_binder->Bind(Id(kMissingFileId), 0, 0, nullptr, &object), GXE_BIND_NOLIBRARY);
  auto records = m_log->RecordsOf(MSG_BIND_LIBRARY_FAILED);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_NE(records[0].text.find(kMissingFileId), std::string::npos) << records[0].text;
  EXPECT_NE(records[0].text.find("libgxnowhere.so"), std::string::npos) << records[0].text;
}

TEST_F(DefaultBinderTest, BindDataGivesTheLibraryFreedThroughTheBindersAllocator) {
  unsigned char* data = nullptr;
  unsigned long length = 0;
  ASSERT_EQ(m_binder->BindData(Id(kAppLogicId), GX_BIND_VERSION_1_0, 0, 3000, nullptr, &data, &length),
            GX_OK);
  std::string expected = std::string(GX_TEST_LIB_DIR) + "/libgxtest_applogic.so";
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data)), expected);
  EXPECT_EQ(length, expected.size());
  EXPECT_EQ(GXMallocFree(static_cast<IGXBinder*>(m_binder.get()), data), GX_OK);

  EXPECT_EQ(m_binder->BindData(Id(kMissingId), 0, 0, 3000, nullptr, &data, &length), GXE_BIND_NOCLASS);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(m_binder->BindData(Id(kNoLibraryId), 0, 0, 3000, nullptr, &data, &length),
            GXE_BIND_NOLIBRARY);
}

}  // namespace
}  // namespace gx::engine
