// The engine host's module loading in process, on the built modules and the
// build's module registry: one module per class id, whether the class is
// listed twice or bound later by a module that loads drivers.
#include <gtest/gtest.h>

#include <cstdlib>

#include "default_binder.h"
#include "engine_messages.h"
#include "engine_process.h"
#include "engine_services.h"
#include "engine_test_support.h"
#include "gx/context_functions.h"
#include "gx/dataaccess.h"
#include "gx/engine_identity.h"
#include "gx/gds.h"
#include "gx/iids.h"
#include "gx/protmgr.h"
#include "gx/value.h"
#include "module_loader.h"

namespace gx::engine {
namespace {

using namespace gx::engine::test;

constexpr char kDataId[] = "{2F507200-60D5-11CF-96FB-0020AFED9A65}";
constexpr char kOdbcId[] = "{2F522100-60D5-11CF-96FB-0020AFED9A65}";
constexpr char kProtId[] = "{6904C100-5062-11CF-96F4-0020AFED9A65}";
constexpr char kOdbcNoLibrary[] = "no LIBRARY configured for driver 1";  // the driver's start warning

GUID Id(const char* text) {
  GUID id{};
  EXPECT_EQ(GXStringToGUID(text, &id), GX_OK) << text;
  return id;
}

std::vector<GUID> Ids(std::initializer_list<const char*> texts) {
  std::vector<GUID> ids;
  for (const char* t : texts) ids.push_back(Id(t));
  return ids;
}

GXPtr<IGXObject> Registered(IGXContext* context, const char* name) {
  GXPtr<IGXObject> object;
  context->GetObject(name, 0, 0, 0, object.put(), 0);
  return object;
}

IGXModule* AsModule(IGXObject* object) {
  void* module = nullptr;
  if (!object || object->QueryInterface(IID_IGXModule, &module) != GX_OK) return nullptr;
  static_cast<IGXModule*>(module)->Release();
  return static_cast<IGXModule*>(module);
}

class ModuleLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string instance = std::string(kServerRoot) + "TEST";
    // The ODBC driver as the sample configuration has it, without a library
    // of its own: its start logs that once per module made.
    ConfText()
        .Key(instance)
        .Key(instance + "\\DAE\\DRIVERS\\1").Text("NAME", "ODBC").Text("GUID", kOdbcId).Number("PRIORITY", 1)
        .WriteTo(m_dir.File("gx.conf"));
    GXGDSSetConfigFile(m_dir.File("gx.conf").c_str());
    GXSetEngineIdentity("TEST", 0);
    setenv("GX_SAMPLE_TRACE", m_dir.File("trace.txt").c_str(), 1);

    m_log = new GXEventLogCapture();
    GXSetDefaultEventLog(m_log);
    ModuleRegistry registry;
    std::vector<std::string> problems;
    ASSERT_TRUE(ModuleRegistry::Load(GX_MODULE_REGISTRY_FILE, &registry, &problems));
    m_libraries = std::make_shared<ClassLibraries>(GX_TEST_LIB_DIR, std::move(registry));
    m_modules = std::make_unique<ModuleLoader>(*m_libraries, *m_loader, m_started);
    m_binder = GXPtr<GXDefaultBinder>::Adopt(new GXDefaultBinder(m_libraries, m_loader, m_started));
    m_context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    ASSERT_TRUE(m_context);
    m_services.Register(m_context.get(), m_log, static_cast<IGXBinder*>(m_binder.get()));
  }
  void TearDown() override {
    m_modules->StopAll(m_context.get());
    m_services.Unregister(m_context.get());
    m_context.reset();
    m_binder.reset();
    unsetenv("GX_SAMPLE_TRACE");
    GXSetDefaultEventLog(nullptr);
    m_log->Release();
    GXSetEngineIdentity(nullptr, 0);
    GXGDSSetConfigFile(nullptr);
  }

  std::vector<std::string> Trace() const { return Lines(ReadFile(m_dir.File("trace.txt"))); }
  size_t RecordsEndingWith(const std::string& text) const {
    size_t n = 0;
    for (const GXLogRecord& r : m_log->Records()) n += r.text.ends_with(text);
    return n;
  }
  size_t RepeatWarnings() const { return m_log->RecordsOf(MSG_MODULE_LISTED_AGAIN).size(); }

  TempDir m_dir;
  GXEventLogCapture* m_log = nullptr;
  std::shared_ptr<ClassLibraries> m_libraries;
  std::shared_ptr<LibraryLoader> m_loader = std::make_shared<LibraryLoader>();
  std::shared_ptr<StartedModules> m_started = std::make_shared<StartedModules>();
  std::unique_ptr<ModuleLoader> m_modules;
  GXPtr<GXDefaultBinder> m_binder;
  GXPtr<IGXContext> m_context;
  EngineServices m_services;
};

TEST_F(ModuleLoaderTest, AClassListedAgainIsSkippedWithAWarningAndStartsOnce) {
  struct Case {
    std::vector<GUID> listed;
    std::vector<std::string> trace;  // after the start and after the stop
    size_t started;
    size_t warnings;
  } cases[] = {
      {Ids({kInlineId, kCfdllId, kInlineId}),
       {"inline Init", "cfdll Init", "cfdll Uninit", "inline Uninit"}, 2, 1},
      {Ids({kCfdllId, kCfdllId, kCfdllId}), {"cfdll Init", "cfdll Uninit"}, 1, 2},
      {Ids({kCfdllId, kInlineId}), {"cfdll Init", "inline Init", "inline Uninit", "cfdll Uninit"}, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.trace));
    std::remove(m_dir.File("trace.txt").c_str());
    m_log->Clear();
    EXPECT_EQ(m_modules->StartAll(m_context.get(), c.listed, "modules.txt"), c.started);
    EXPECT_EQ(RepeatWarnings(), c.warnings);
    m_modules->StopAll(m_context.get());
    EXPECT_EQ(Trace(), c.trace);
  }
  // The warning names the class.
  m_log->Clear();
  m_modules->StartAll(m_context.get(), Ids({kInlineId, kInlineId}), "modules.txt");
  auto records = m_log->RecordsOf(MSG_MODULE_LISTED_AGAIN);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_NE(records[0].text.find(kInlineId), std::string::npos) << records[0].text;
  EXPECT_EQ(records[0].severity, GX_SEV_WARNING);
}

// Two protocol managers would both take the connection manager's messages,
// each with only the protocols added to it.
TEST_F(ModuleLoaderTest, TheProtocolManagerListedTwiceIsOneManager) {
  m_modules->StartAll(m_context.get(), Ids({kProtId}), "modules.txt");
  GXPtr<IGXObject> first = Registered(m_context.get(), GX_PROTMGR_NAME);
  ASSERT_TRUE(first);
  // Again in the same list and in a later one (the connections start apart).
  EXPECT_EQ(m_modules->StartAll(m_context.get(), Ids({kProtId, kProtId}), "modules.txt"), 1u);
  EXPECT_EQ(RepeatWarnings(), 2u);
  EXPECT_EQ(Registered(m_context.get(), GX_PROTMGR_NAME).get(), first.get());
}

// The data-access front end binds its driver by the class id its
// configuration names; a driver the engine started is that driver.
TEST_F(ModuleLoaderTest, TheFrontEndsDriverIsTheModuleTheEngineStarted) {
  struct Case {
    std::vector<GUID> listed;
  } cases[] = {
      {Ids({kDataId, kOdbcId})},  // as the sample configuration lists them
      {Ids({kOdbcId, kDataId})},
      {Ids({kDataId})},           // the front end alone makes the driver
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listed.size());
    m_log->Clear();
    m_modules->StartAll(m_context.get(), c.listed, "modules.txt");
    GXPtr<IGXModuleData> data;
    ASSERT_EQ(GXContextGetObject(m_context.get(), GX_DATA_MODULE_NAME, IID_IGXModuleData, data.put_void()), GX_OK);
    GXPtr<IGXValList> sources;
    data->GetDataSources(0, GX_DA_DRIVER_ODBC, sources.put());
    EXPECT_EQ(RecordsEndingWith(kOdbcNoLibrary), 1u);

    GXPtr<IGXModule> started = m_started->Find(Id(kOdbcId));
    GXPtr<IGXObject> bound;
    ASSERT_EQ(m_binder->Bind(Id(kOdbcId), 0x10000, 0, nullptr, bound.put()), GX_OK);
    if (started) {
      EXPECT_EQ(AsModule(bound.get()), started.get());
    }
    m_modules->StopAll(m_context.get());
  }
}

}  // namespace
}  // namespace gx::engine
