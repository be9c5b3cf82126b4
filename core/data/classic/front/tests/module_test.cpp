// The front end's driver registry: loading drivers, the order of trial,
// data-source routing and connection making.
#include <thread>

#include "data_test_support.h"

namespace datatest {
namespace {

TEST_F(DataTest, LoadDADGivesEachFailureItsCodeAndCachesASuccess) {
  Start(Conf()
            .Driver(1, kPlainDriverText)
            .Driver(16, "{not a guid}")
            .Driver(32, "{00000000-0000-0000-0000-000000000000}")
            .Driver(128, "{5A3E16FF-0000-0000-0000-0000000016FF}")  // the binder makes nothing
            .Driver(256, kNotADriverText)
            .Line("DAE\\DRIVERS\\64", "GUID = \"" + std::string(kFailingDriverText) + "\"")
            .Line("DAE\\DRIVERS\\2", "NAME = \"no GUID\""));
  struct Case {
    unsigned long id;
    HRESULT code;
  } cases[] = {
      {0, GXE_DA_DRIVERZERO},    {0x1000, GXE_DA_DRIVERZERO},  // only the low 12 bits count
      {2, GXE_DA_NOCLASSID},     {16, GXE_DA_BADCLASSID},     {32, GXE_DA_BADCLASSID},
      {128, GXE_DA_BINDFAILED},  {256, GXE_DA_NOTADRIVER},    {64, GXE_DA_DRIVERINIT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    IGXModuleData* out = reinterpret_cast<IGXModuleData*>(this);
    EXPECT_EQ(module->LoadDAD(1, 0, c.id, &out), c.code);
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_EQ(log->Count(), log->RecordsOf(GXM_DA_LOWBAND).size()) << "load failures are not logged";

  // A failed load is not remembered; a loaded driver is, without reading the
  // configuration again. 0x8001 keeps its low bits: driver 1.
  const int before = binder->binds;
  EXPECT_EQ(module->LoadDAD(1, 0, 64, nullptr), GXE_DA_DRIVERINIT);
  GXPtr<IGXModuleData> first, second;
  EXPECT_EQ(module->LoadDAD(0, 0, 1, first.put()), GXE_NOTAVAILABLE) << "not loaded, no load asked";
  ASSERT_EQ(module->LoadDAD(1, 0, 1, first.put()), GX_OK);
  std::ofstream(Path("gx.conf")) << Conf().Text();  // the driver's GUID is gone
  ASSERT_EQ(module->LoadDAD(1, 0, GX_DA_DRIVER_FROM_DSN, second.put()), GX_OK);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(binder->binds, before + 2);
  EXPECT_EQ(module->LoadedCount(), 1u);
}

TEST_F(DataTest, TwoThreadsNeedingTheSameDriverLoadItOnce) {
  Start(Conf().Driver(1, kSlowDriverText).Line("DAE\\SQLITETEST", "InitDelayMs = 100"));
  GXPtr<IGXModuleData> a, b;
  std::thread other([&] { module->LoadDAD(1, 0, 1, a.put()); });
  module->LoadDAD(1, 0, 1, b.put());
  other.join();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(binder->binds, 1);
}

TEST_F(DataTest, ADriverFailingInitIsPassedOverForTheNextOneThatServes) {
  Start(Conf().Driver(16, kFailingDriverText, "ORA", "50").Driver(1, kPlainDriverText, "ODBC", "10"));
  EXPECT_EQ(module->PriorityList(), (std::vector<unsigned long>{16, 1}));
  GXPtr<IGXDataConn> conn;
  ASSERT_EQ(module->CreateConn(0, 16 | 1, Props().get(), conn.put()), GX_OK);
  unsigned long driver = 0;
  EXPECT_EQ(conn->GetDriver(&driver), GX_OK);
  EXPECT_EQ(driver, 1u);
  EXPECT_EQ(Logged(GXM_DA_NOCONNECTION), 0u);

  // Asked for the failing driver alone: no connection, and the reason is
  // logged once as "no driver".
  EXPECT_EQ(module->CreateConn(0, 16, Props().get(), conn.put()), GXE_NOTAVAILABLE);
  EXPECT_FALSE(conn);
  EXPECT_EQ(Logged(GXM_DA_NOCONNECTION), 1u);
}

TEST_F(DataTest, DataSourcesChooseTheirDriverOrFallBackToODBC) {
  Start(Conf()
            .Driver(1, kPlainDriverText, "ODBC")
            .Driver(16, kPlainDriverText, "ORA", "50")
            .Driver(32, nullptr, "SYB")  // a name without a GUID: not in the order of trial
            .DataSource("sales", "ORA")
            .DataSource("ghost", "NOSUCH")
            .DataSource("old", "SYB"));
  struct Case {
    const char* dsn;
    HRESULT code;
    unsigned long driver;
    unsigned long message;
  } cases[] = {
      {"sales", GX_OK, 16, 0},
      {"unlisted", GX_OK, 1, GXM_DA_DSNNOTSET},
      {"ghost", GXE_NOTAVAILABLE, 0, GXM_DA_UNKNOWNDRIVER},
      {"old", GXE_NOTAVAILABLE, 0, GXM_DA_NOCONNECTION},
      {"", GXE_NOTAVAILABLE, 0, GXM_DA_NODSN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dsn);
    log->Clear();
    for (unsigned long mask : {0ul, GX_DA_DRIVER_FROM_DSN}) {
      GXPtr<IGXDataConn> conn;
      EXPECT_EQ(module->CreateConn(0, mask, Props({{"DSN", c.dsn}}).get(), conn.put()), c.code);
      unsigned long driver = 0;
      if (conn) conn->GetDriver(&driver);
      EXPECT_EQ(driver, c.driver);
    }
    if (c.message) {
      EXPECT_EQ(Logged(c.message), 2u);
    }
  }
  GXPtr<IGXDataConn> conn;
  EXPECT_EQ(module->CreateConn(0, 0, nullptr, conn.put()), GXE_NOTAVAILABLE);  // no properties: no DSN
  EXPECT_EQ(module->CreateConn(0, 0, nullptr, nullptr), GXE_POINTER);
}

TEST_F(DataTest, AFailedConnectionLeavesTheDriversErrorInTheModule) {
  StartPlain();
  GXPtr<IGXDataConn> conn;
  EXPECT_EQ(module->CreateConn(0, 1, Props({{"FAIL", "connect"}}).get(), conn.put()), GXE_NOTAVAILABLE);
  EXPECT_EQ(ErrorCode(static_cast<IGXModuleData*>(module.get())), "08001");
  unsigned long number = 0;
  module->GetErrorCodeNum(&number);
  EXPECT_EQ(number, 8001u);
  EXPECT_EQ(ErrorMessage(static_cast<IGXModuleData*>(module.get())), "connection refused");

  // No driver configured at all.
  Start(Conf());
  EXPECT_EQ(module->CreateConn(0, 1, Props().get(), conn.put()), GXE_NOTAVAILABLE);
  EXPECT_EQ(Logged(GXM_DA_NOCONNECTION), 1u);
}

TEST_F(DataTest, DriverListsAndSupportedIds) {
  Start(Conf().Driver(1, kPlainDriverText, "ODBC").Driver(32, kPlainDriverText, "SYB", "100"));
  GXPtr<IGXValList> drivers;
  ASSERT_EQ(module->GetDrivers(drivers.put()), GX_OK);
  EXPECT_EQ(drivers->GetCount(), 2u);
  uint16_t type = 0;
  GXVALUE value{};
  ASSERT_EQ(GXGetValList(drivers.get(), "SYBASE_CTLIB", &type, &value), GX_OK);
  EXPECT_EQ(type, GXVT_UI4);
  EXPECT_EQ(value.ulVal, 32u);

  for (unsigned long id : {1ul, 16ul, 32ul, 128ul, 256ul, 2ul, 64ul, 0ul}) {
    unsigned long supported = 9;
    EXPECT_EQ(module->DriverSupported(id, &supported), GX_OK);
    EXPECT_EQ(supported, GXDriverIndex(id) >= 0 ? 1u : 0u) << id;
  }
  EXPECT_EQ(module->DriverSupported(1, nullptr), GXE_POINTER);

  GXPtr<IGXValList> sources;
  ASSERT_EQ(module->GetDataSources(0, 1, sources.put()), GX_OK);
  EXPECT_EQ(sources->GetCount(), 1u);
  EXPECT_EQ(module->GetDataSources(0, 16, sources.put()), GXE_DA_NOCLASSID);
}

// The context holds the front end under its name, and a driver the front
// end loaded may hold the context too: a front end that kept the context or
// its drivers past its last Uninit kept them all alive for good.
TEST_F(DataTest, TheLastUninitGivesTheDriversTheirUninitAndLetsTheContextGo) {
  struct Case {
    const char* what;
    int inits, uninits;
    bool loadDriver;
    bool stopped;
  } cases[] = {
      {"one Init, one Uninit, a driver loaded", 1, 1, true, true},
      {"one Init, one Uninit, no driver loaded", 1, 1, false, true},
      {"two Inits, two Uninits", 2, 2, true, true},
      {"two Inits, one Uninit: still in use", 2, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartPlain();
    for (int i = 1; i < c.inits; ++i) module->Init(context.get());
    if (c.loadDriver) {
      ASSERT_EQ(module->LoadDAD(1, 0, 1, nullptr), GX_OK);
    }
    const unsigned long uninitsBefore = gx::testdriver::Count().uninits;
    for (int i = 0; i < c.uninits; ++i) module->Uninit(nullptr);

    // Only the test holds the context once the front end has let it go.
    const unsigned long contextRefs = context->AddRef() - 1;
    context->Release();
    EXPECT_EQ(contextRefs, c.stopped ? 1u : 2u);
    EXPECT_EQ(gx::testdriver::Count().uninits - uninitsBefore, c.stopped && c.loadDriver ? 1u : 0u);
    EXPECT_EQ(module->LoadedCount(), c.stopped ? 0u : 1u);
    if (c.stopped) {
      // A stopped front end loads no driver it could not give back.
      const int binds = binder->binds;
      EXPECT_EQ(module->LoadDAD(1, 0, 1, nullptr), GXE_NOTAVAILABLE);
      EXPECT_EQ(binder->binds, binds);
    }
  }
}

TEST_F(DataTest, TheModuleRegistersItselfAndAnswersItsFaces) {
  StartPlain();
  GXPtr<IGXObject> found;
  ASSERT_EQ(context->GetObject(GX_DATA_MODULE_NAME, 0, 0, 0, found.put(), 0), GX_OK);
  EXPECT_EQ(found.get(), static_cast<IGXObject*>(static_cast<IGXModuleData*>(module.get())));
  for (const GUID* iid : {&IID_IGXModuleData, &IID_IGXError, &IID_IGXBinderClient, &IID_IGXAdmin,
                          &IID_IGXEventLogClient}) {
    void* face = nullptr;
    EXPECT_EQ(module->QueryInterface(*iid, &face), GX_OK);
    if (face) static_cast<IUnknown*>(face)->Release();
  }
  // Priorities 0 are logged as the low band.
  EXPECT_EQ(Logged(GXM_DA_LOWBAND), 1u);
}

}  // namespace
}  // namespace datatest
