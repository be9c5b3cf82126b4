// The front end's module: the order of trial from the configured
// priorities, driver loading with its codes and under load from many
// threads, the listing operations, and what it answers.
#include <thread>
#include <vector>

#include "data2_test_support.h"

namespace data2test {
namespace {

// Each id is a single bit below 0x1000, inside the low 12 bits that LoadDAD looks at. The expected
// orders below are lists of these ids.
constexpr unsigned long kODBC = 1, kORACLE = 16, kSYBASE = 32, kINFORMIX = 128, kDB2 = 256;

// Collects the keys in the list's own order, so comparing the result checks the order of trial as
// well as which drivers are listed.
std::vector<std::string> DriverNames(IGXData2Module* module) {
  GXPtr<IGXValList> list;
  EXPECT_EQ(module->GetDrivers(list.put()), GX_OK);
  std::vector<std::string> names;
  char name[64];
  list->ResetPosition();
  while (list->GetNextKey(name, sizeof name) == GX_OK) names.push_back(name);
  return names;
}

TEST_F(Data2Test, TheOrderOfTrialFollowsTheConfiguredPriorities) {
  struct Case {
    const char* name;
    Conf conf;
    std::vector<unsigned long> order;
    // Only the ids named here are counted. A case with an empty map says nothing about what was
    // logged.
    std::map<unsigned long, size_t> messages;  // message id -> records
  };
  // Higher priority is tried first. With 50 and 50, ODBC keeps 50 and ORACLE_OCI moves up to 51,
  // so 16 comes before 1. In the third case 99 is still an ordinary number, while 100 and 200 each
  // give a high band record. 4294967295 is -1 when read as a signed 32-bit value, and the section
  // it is written to, 16, is that of kORACLE.
  const Case cases[] = {
      {"50 and 50: the later driver takes the next slot up",
       Conf().Driver(kODBC, kPlain, "ODBC", 50).Driver(kORACLE, kPlain, "ORACLE_OCI", 50),
       {kORACLE, kODBC},
       {{GXM_DA_SLOTTAKEN, 1}}},
      {"none set: the later position first, each said",
       Conf()
           .Driver(kODBC, kPlain, "ODBC")
           .Driver(kORACLE, kPlain, "ORACLE_OCI")
           .Driver(kSYBASE, kPlain, "SYBASE_CTLIB")
           .Driver(kINFORMIX, kPlain, "INFORMIX_CLI")
           .Driver(kDB2, kPlain, "DB2_CLI"),
       {kDB2, kINFORMIX, kSYBASE, kORACLE, kODBC},
       {{GXM_DA_LOWBAND, 5}}},
      {"100 and 200 before every numbered driver",
       Conf().Driver(kODBC, kPlain, "ODBC", 100).Driver(kORACLE, kPlain, "ORACLE_OCI", 99).Driver(kSYBASE, kPlain,
                                                                                                   "SYBASE_CTLIB", 200),
       {kSYBASE, kODBC, kORACLE},
       {{GXM_DA_HIGHBAND, 2}}},
      {"a negative priority leaves the driver out",
       Conf().Driver(kODBC, kPlain, "ODBC", 5).Line("DAE2\\DRIVERS\\16", "PRIORITY = 4294967295").Driver(kORACLE, kPlain),
       {kODBC},
       {{GXM_DA_BADPRIORITY, 1}}},
      {"no GUID: out of the order", Conf().Driver(kODBC, kPlain, "ODBC", 5).Driver(kORACLE, nullptr, "ORACLE_OCI", 9),
       {kODBC},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.conf);
    EXPECT_EQ(module->Drivers().order, c.order);
    // The counts are exact, so each Start has to begin with no records of the case before. The
    // collision repeated below relies on that too.
    for (const auto& [id, count] : c.messages) EXPECT_EQ(Logged(id), count) << std::hex << id;
  }
  // The collision names both drivers and the priority, and is in the module's chain too.
  Start(Conf().Driver(kODBC, kPlain, "ODBC", 50).Driver(kORACLE, kPlain, "ORACLE_OCI", 50));
  // An ASSERT, since the next line reads element 0.
  ASSERT_EQ(Logged(GXM_DA_SLOTTAKEN), 1u);
  EXPECT_NE(log->RecordsOf(GXM_DA_SLOTTAKEN)[0].text.find("driver 1 (priority 50)"), std::string::npos);
  EXPECT_EQ(DriverNames(module.get()), (std::vector<std::string>{"ORACLE_OCI", "ODBC"}));
}

TEST_F(Data2Test, ADriverWithoutGUIDKeepsItsNameButIsNotListed) {
  // A null class id writes no GUID. The driver can then still be found by name, but it is neither
  // listed nor loadable.
  Start(Conf().Driver(kODBC, kPlain, "ODBC", 5).Driver(kSYBASE, nullptr, "SYB_NAMED"));
  EXPECT_EQ(DriverNames(module.get()), (std::vector<std::string>{"ODBC"}));
  EXPECT_EQ(module->Drivers().byName.at("SYB_NAMED"), kSYBASE);
  IGXData2Module* driver = nullptr;
  EXPECT_EQ(module->LoadDAD(1, 0, kSYBASE, &driver), GXE_DA_NOCLASSID);
  Start(Conf());
  // DriverNames also checks that GetDrivers answers GX_OK, so an empty order is no failure.
  EXPECT_TRUE(DriverNames(module.get()).empty()) << "an empty order gives an empty list";
}

TEST_F(Data2Test, LoadDADAnswersEachFailureWithItsCode) {
  // One driver is configured for each way a load can fail. Ids 64 and 2048 are left out on
  // purpose, to act as drivers with no GUID.
  Start(Conf()
            .Driver(kODBC, kPlain, "ODBC")
            .Driver(kORACLE, kPlain, "ORACLE_OCI")
            .Driver(kSYBASE, "not a class id")
            .Driver(kINFORMIX, "{00000000-0000-0000-0000-000000000000}")
            .Driver(kDB2, kNotADriver)
            .Driver(512, kFailInit)
            .Driver(1024, kUnknownClass));
  struct Case {
    const char* name;
    unsigned long load, id;
    HRESULT result;
  };
  // The rows run in order on one module and depend on it: ODBC must be asked for without a load
  // before the "loaded" row, and the last row finds it because of that row. Only the low 12 bits
  // of the id count: 0x1000 & 0xFFF is 0, the refused id, and 0x1010 & 0xFFF is 0x10, that is 16
  // or kORACLE.
  const Case cases[] = {
      {"id 0", 1, 0, GXE_DA_DRIVERZERO},
      {"only bits above the low 12", 1, 0x1000, GXE_DA_DRIVERZERO},
      {"not loaded and no load asked", 0, kODBC, GXE_NOTAVAILABLE},
      {"no GUID", 1, 64, GXE_DA_NOCLASSID},
      {"not a class id", 1, kSYBASE, GXE_DA_BADCLASSID},
      {"the null class id", 1, kINFORMIX, GXE_DA_BADCLASSID},
      {"the binder knows no such class", 1, 1024, GXE_DA_BINDFAILED},
      {"no data module", 1, kDB2, GXE_DA_NOTADRIVER},
      {"its Init fails", 1, 512, GXE_DA_DRIVERINIT},
      {"loaded", 1, kODBC, GX_OK},
      {"0x1010 is ORACLE_OCI", 1, 0x1010, GX_OK},
      {"loaded before: found without loading", 0, kODBC, GX_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Preset to something other than null, so a failed load has to clear it for the check below to
    // hold.
    IGXData2Module* driver = reinterpret_cast<IGXData2Module*>(&driver);
    EXPECT_EQ(module->LoadDAD(c.load, 0, c.id, &driver), c.result);
    EXPECT_EQ(driver != nullptr, c.result == GX_OK);
    // A successful load hands the caller a reference, which is given back here.
    if (driver) driver->Release();
  }
  const std::vector<GXLoadedDriver> loaded = module->LoadedDrivers();
  ASSERT_EQ(loaded.size(), 2u) << "a failed load leaves nothing behind";
  EXPECT_EQ(loaded[0].id, kODBC);
  EXPECT_EQ(loaded[1].id, kORACLE);
  EXPECT_EQ(loaded[1].name, "ORACLE_OCI");
  // Both drivers use the class kPlain, so their Init calls share one count. The third successful
  // row finds ODBC already loaded and adds none.
  EXPECT_EQ(binder->Log(kPlain).inits, 2) << "ODBC and ORACLE_OCI, each once";

  // From here on the binder refuses, so GX_OK for ODBC shows that a loaded driver is found without
  // binding again.
  binder->fail = true;  // the other drivers are still served
  IGXData2Module* driver = nullptr;
  EXPECT_EQ(module->LoadDAD(1, 0, kODBC, &driver), GX_OK);
  driver->Release();
  // A missing GUID is noticed before the binder is asked, or the code would be GXE_DA_BINDFAILED.
  // The output pointer may be null.
  EXPECT_EQ(module->LoadDAD(1, 0, 2048, nullptr), GXE_DA_NOCLASSID);
}

TEST_F(Data2Test, ManyThreadsLoadingOneDriverBindAndInitItOnce) {
  Start(Conf().Driver(kODBC, kSlowInit, "ODBC"));
  // The threads only count their failures, atomically as several may do so at once. The counts of
  // binds and inits are read after every thread has been joined.
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 20; ++i)
    threads.emplace_back([&] {
      IGXData2Module* driver = nullptr;
      if (module->LoadDAD(1, 0, kODBC, &driver) != GX_OK || !driver) ++failures;
      if (driver) driver->Release();
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(binder->binds, 1);
  EXPECT_EQ(binder->Log(kSlowInit).inits, 1);
  EXPECT_EQ(module->LoadedCount(), 1u);
}

TEST_F(Data2Test, DataSourcesComeFromTheDriverModule) {
  Start(Conf().Driver(kODBC, kPlain, "ODBC"));
  GXPtr<IGXValList> sources;
  // No LoadDAD comes before this call; asking for the data sources is enough to reach the driver.
  EXPECT_EQ(module->GetDataSources(0, kODBC, sources.put()), GX_OK);
  uint16_t type = 0;
  GXVALUE value{};
  ASSERT_EQ(GXGetValList(sources.get(), "fake_dsn", &type, &value), GX_OK);
  EXPECT_EQ(value.ulVal, kODBC);
  EXPECT_EQ(module->GetDataSources(0, kSYBASE, sources.put()), GXE_DA_NOCLASSID);
  // The pointer held the list of the successful call, so the failing one must have left it empty.
  EXPECT_FALSE(sources);
  EXPECT_EQ(module->GetDataSources(0, kODBC, nullptr), GXE_POINTER);

  binder->Script(kPlain).dataSourcesResult = GXE_NOTAVAILABLE;
  // Empties the chain, so that the message read below can only come from the next call and not
  // from the failures above.
  module->Error()->Clear();
  EXPECT_EQ(module->GetDataSources(0, kODBC, sources.put()), GXE_NOTAVAILABLE);
  char message[64] = {};
  module->Error()->GetErrorMessage(nullptr, message, sizeof message);
  EXPECT_STREQ(message, "no data sources") << "the driver's error is kept in the module's chain";
  // Scripted results belong to the class id and outlast a Start, so the usual one is put back.
  binder->Script(kPlain).dataSourcesResult = GX_OK;
}

TEST_F(Data2Test, TheModuleAnswersItsInterfaces) {
  Start(Conf().Driver(kODBC, kPlain, "ODBC"));
  struct Case {
    const GUID* iid;
    bool answered;
  };
  const Case cases[] = {{&IID_IGXData2Module, true}, {&IID_IGXModule, true},      {&IID_IGXObject, true},
                        {&IID_IUnknown, true},       {&IID_IGXError, true},       {&IID_IGXDBError, true},
                        {&IID_IGXBinderClient, true}, {&IID_IGXEventLogClient, true}, {&IID_IGXAdmin, true},
                        {&IID_IGXEventLog, true},    {&IID_IGXDBStream, false}};
  for (const Case& c : cases) {
    void* out = nullptr;
    EXPECT_EQ(module->QueryInterface(*c.iid, &out), c.answered ? GX_OK : GXE_NOINTERFACE);
    // Each interface answered carries a reference of its own.
    if (out) static_cast<IUnknown*>(out)->Release();
  }
  GXPtr<IGXObject> registered;
  EXPECT_EQ(context->GetObject(GX_DATA2_MODULE_NAME, 0, 0, 0, registered.put(), 0), GX_OK);
  // The cast goes through IGXData2Module to name which IGXObject base is meant, as the comparison
  // is by address.
  EXPECT_EQ(registered.get(), static_cast<IGXObject*>(static_cast<IGXData2Module*>(module.get())));

  // A second Init only counts: the configuration is not read again.
  std::ofstream(m_dir + "/gx.conf") << Conf().Driver(kORACLE, kPlain, "ORACLE_OCI").Text();
  // Makes the rewritten file visible, so an order that still holds only ODBC shows that Init did
  // not read it, not that the old text was served again.
  GXGDSRefresh();
  module->Init(context.get());
  EXPECT_EQ(module->Drivers().order, (std::vector<unsigned long>{kODBC}));
  // Balances the second Init, so the module is still initialized once.
  module->Uninit(context.get());

  ::testing::internal::CaptureStderr();
  unsigned long out = 5;
  EXPECT_EQ(module->RegisterResource("open", "name", 1, &out), GX_OK);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "dummy register function called \n");
  // The call succeeds without writing its output: the 5 is the preset.
  EXPECT_EQ(out, 5u);
}

TEST_F(Data2Test, TheLastUninitGivesTheDriversBack) {
  Start(Conf().Driver(kODBC, kPlain, "ODBC"));
  // No reference is taken with a null output, so the module alone holds the driver when the last
  // Uninit lets it go.
  ASSERT_EQ(module->LoadDAD(1, 0, kODBC, nullptr), GX_OK);
  module->Uninit(nullptr);
  EXPECT_EQ(module->LoadedCount(), 0u);
}

}  // namespace
}  // namespace data2test
