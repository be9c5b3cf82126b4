// The driver module: its settings per served driver, the thread limits it
// sends its request manager, its administration commands, the libraries it
// loads, the data sources they list and what the module answers.
#include <cstring>
#include <thread>
#include <vector>

#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "gx/thread.h"
#include "odbc2_test_support.h"
#include "req_mgr.h"
#include "req_module.h"

namespace odbctest {
namespace {

class Odbc2Module : public Odbc2Test {};

// --- Settings ---------------------------------------------------------------

TEST_F(Odbc2Module, SettingsTakeTheirDefaultsAndTheirZeroRules) {
  Start(Conf2()
            .Library(1, GX_FAKE_ODBC)
            .Line("DAE2\\ODBC", "CacheFreeSlots = 0")
            .Line("DAE2\\ODBC", "CacheInitSlots = 0")
            .Line("DAE2\\ODBC", "CacheMaxGlobConn = 50")
            .Line("DAE2\\INFORMIX_CLI", "CacheMaxConn = 7")
            .Line("DAE2\\INFORMIX_CLI", "SQLDebugMsgs = 1"));
  ASSERT_EQ(initResult, GX_OK) << AllRecords();
  const dad_config_params& odbc = module->ConfigRow(0);
  EXPECT_EQ(odbc.CacheFreeSlots, 0u);   // 0 is a value here
  EXPECT_EQ(odbc.CacheInitSlots, 64u);  // and the default there
  EXPECT_EQ(odbc.ConnGiveUpTime, 60u);
  EXPECT_EQ(odbc.CacheMaxConn, 32u);
  EXPECT_EQ(odbc.CacheConnTimeOut, 120u);
  EXPECT_EQ(odbc.CacheCleanInterval, 120u);
  EXPECT_EQ(odbc.RSBufferMaxRows, 100u);
  EXPECT_EQ(odbc.RSBufferMaxSize, 32768u);
  EXPECT_EQ(odbc.RSBufferInitRows, 25u);
  EXPECT_EQ(odbc.RSBufferMaxBuffSize, 65536000u);
  EXPECT_EQ(odbc.UsersPerDb, 1u);
  EXPECT_EQ(odbc.SQLDebugMsgs, 0u);
  // Each served driver has its own record; the limit of global connections
  // is the module's, read below DAE2\ODBC (nothing below DAE2\DB2_CLI).
  EXPECT_EQ(module->ConfigRow(1).CacheMaxConn, 7u);
  EXPECT_EQ(module->ConfigRow(1).SQLDebugMsgs, 1u);
  EXPECT_EQ(module->ConfigRow(1).CacheFreeSlots, 16u);
  EXPECT_EQ(module->ConfigRow(2).CacheMaxConn, 32u);
  EXPECT_EQ(module->CacheMaxGlobConn(), 50u);
  EXPECT_EQ(module->Config(0).CacheFreeSlots, 0u);  // the loaded library of driver 1
}

TEST_F(Odbc2Module, ThreadLimitsReachTheModulesRequestManager) {
  GXPtr<IGXModuleThread> threads;
  GXPtr<GXReqModule> requests;
  beforeInit = [&](IGXContext* c) {
    GXCreateModuleThread(threads.put());
    c->SetObject("IID_IGXModuleThread", 0, 0, 0, threads.get(), 0, 0, 0);
    requests = GXPtr<GXReqModule>::Adopt(new GXReqModule());
    requests->Init(c);
  };
  afterStop = [&] {
    if (requests) requests->Uninit(nullptr);
    requests.reset();
    threads.reset();
  };
  Start(Conf2()
            .Library(1, GX_FAKE_ODBC)
            .Line("DAE2\\ODBC", "RMThreadMin = 3")
            .Line("DAE2\\ODBC", "RMThreadMax = 5")
            .Line("DAE2\\DB2_CLI", "RMThreadMin = 9"));  // read below DAE2\ODBC only
  GXPtr<IGXRequestMgr> manager = module->RequestMgr();
  ASSERT_TRUE(manager);
  GXReqSettings& settings = static_cast<GXReqMgr*>(manager.get())->Settings();
  EXPECT_EQ(settings.threadMin.load(), 3);
  EXPECT_EQ(settings.threadMax.load(), 5);
  manager.reset();
  Stop();  // while the request module and threads above still stand
  afterStop = nullptr;
}

// --- Administration -----------------------------------------------------------

class Odbc2Admin : public Odbc2Test {
 protected:
  void StartAdmin() {
    Start(Conf2().Library(1, GX_FAKE_ODBC).Line("DAE2\\ODBC", "CacheMaxConn = 5"));
    ASSERT_EQ(module->QueryInterface(IID_IGXAdmin, admin.put_void()), GX_OK);
  }
  HRESULT Command(unsigned long cmd, IGXBuffer* inbuf, size_t outSize, GXPtr<IGXBuffer>* outbuf = nullptr) {
    return AdminCommand(admin.get(), context.get(), cmd, inbuf, outSize, outbuf);
  }
  // One set entry with its type byte as given (0x28 is a 32-bit value).
  HRESULT SetOne(uint16_t id, uint8_t type, uint32_t value, uint8_t reload) {
    auto b = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    b->Alloc(10);
    const uint8_t bytes[10] = {0, 1, reload, uint8_t(id >> 8), uint8_t(id), type,
                               uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    std::memcpy(b->GetAddress(), bytes, sizeof bytes);
    return Command(GXADMIN_CMD_SET, b.get(), 0);
  }
  unsigned long Stored(const char* path, const char* name) {
    unsigned long value = 4711;
    GXGDSCurrentGetLong(context.get(), path, name, &value, 4711);
    return value;
  }
  GXPtr<IGXAdmin> admin;
};

TEST_F(Odbc2Admin, SetWritesEveryServedDriverAndReloads) {
  StartAdmin();
  EXPECT_EQ(module->ConfigRow(0).CacheMaxConn, 5u);
  ASSERT_EQ(SetOne(30, 0x28, 10, 0), GX_OK);
  for (const char* path : kOdbc2SettingPaths) EXPECT_EQ(Stored(path, "CacheMaxConn"), 10u) << path;
  for (size_t row = 0; row < 3; ++row) EXPECT_EQ(module->ConfigRow(row).CacheMaxConn, 10u) << row;

  EXPECT_EQ(SetOne(60, 0x20, 99, 0), 0x8024000Du);  // not a 32-bit value: nothing written
  EXPECT_EQ(SetOne(35, 0x28, 99, 0), 0x8024000Du);  // no such id
  for (const char* path : kOdbc2SettingPaths) EXPECT_EQ(Stored(path, "CacheConnTimeOut"), 4711u) << path;

  ASSERT_EQ(SetOne(60, 0x28, 99, 1), GX_OK);  // written, in use at the next reload
  EXPECT_EQ(module->ConfigRow(0).CacheConnTimeOut, 120u);
}

TEST_F(Odbc2Admin, GetReadsBelowOdbcAndStatisticsStartAtZero) {
  StartAdmin();
  auto in = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  const uint16_t ids[] = {30};
  ASSERT_EQ(GXAdminWriteGetRequest(in.get(), 0, ids), GX_OK);
  GXPtr<IGXBuffer> out;
  ASSERT_EQ(Command(GXADMIN_CMD_GET, in.get(), 7, &out), GX_OK);
  const uint8_t* b = out->GetAddress();
  EXPECT_EQ((std::vector<int>{b[0], b[1], b[2], b[3], b[4], b[5], b[6]}), (std::vector<int>{0, 5, 0x28, 0, 0, 0, 5}));

  const uint16_t stats[] = {10, 20, 30, 40};
  ASSERT_EQ(GXAdminWriteStatsRequest(in.get(), stats), GX_OK);
  ASSERT_EQ(Command(GXADMIN_CMD_STATS, in.get(), 16, &out), GX_OK);
  std::vector<int32_t> values;
  ASSERT_EQ(GXAdminReadStatsReply(out.get(), 4, &values), GX_OK);
  EXPECT_EQ(values, (std::vector<int32_t>{0, 0, 0, 0}));
  const uint16_t bad[] = {50};
  ASSERT_EQ(GXAdminWriteStatsRequest(in.get(), bad), GX_OK);
  EXPECT_EQ(Command(GXADMIN_CMD_STATS, in.get(), 4, &out), 0x8024000Du);
}

// --- Libraries ------------------------------------------------------------------

struct LoadCase {
  const char* name;
  std::vector<std::pair<unsigned long, std::string>> libraries;  // driver id, LIBRARY
  HRESULT init;
  std::vector<unsigned long> loaded;  // driver ids by driver index
  const char* record;                 // a record the load leaves, or null
  bool db2Switch;
};

TEST_F(Odbc2Module, LibrariesLoadByTheirEntryPoints) {
  const LoadCase cases[] = {
      {"only driver 1", {{1, GX_FAKE_ODBC}}, GX_OK, {1}, nullptr, false},
      {"only driver 256 is index 0", {{256, GX_FAKE_ODBC}}, GX_OK, {256}, nullptr, true},
      {"all three in table order", {{256, GX_FAKE_ODBC}, {1, GX_FAKE_ODBC}, {128, GX_FAKE_ODBC}}, GX_OK,
       {1, 128, 256}, nullptr, true},
      {"no SQLColAttributes: said, accepted", {{1, GX_FAKE_ODBC_NOCOLATTRIBUTES}}, GX_OK, {1},
       "entry point SQLColAttributes missing", false},
      {"no SQLBindParameter: refused", {{1, GX_FAKE_ODBC_SETPARAM_ONLY}}, GXE_NOTAVAILABLE, {},
       "entry point SQLBindParameter missing", false},
      {"a DB2 library without its switch still loads", {{256, GX_FAKE_ODBC_NOXASWITCH}}, GX_OK, {256},
       "entry point xa_switch_t missing", false},
      {"a driver without the ODBC 2 names", {{1, kPostgresDriver}}, GXE_NOTAVAILABLE, {}, "entry point SQLAllocEnv missing",
       false},
      {"a library that cannot be opened", {{1, "/nonexistent/libnone.so"}}, GXE_NOTAVAILABLE, {},
       "driver library /nonexistent/libnone.so of driver 1 cannot be opened", false},
      {"the driver manager", {{1, kDriverManager}}, GX_OK, {1}, nullptr, false},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Conf conf = Conf2();
    for (const auto& [id, path] : c.libraries) conf.Library(id, path, ("NAME" + std::to_string(id)).c_str());
    Start(conf);
    EXPECT_EQ(initResult, c.init) << AllRecords();
    ASSERT_EQ(module->LoadedDriverCount(), static_cast<long>(c.loaded.size()));
    for (size_t i = 0; i < c.loaded.size(); ++i) {
      EXPECT_EQ(module->GetInternalDriverId(c.loaded[i]), static_cast<long>(i));
      EXPECT_EQ(module->DriverName(static_cast<long>(i)), "NAME" + std::to_string(c.loaded[i]));
    }
    size_t found = 0;
    for (const GXLogRecord& r : log->Records()) found += c.record && r.text.find(c.record) != std::string::npos;
    if (c.record) {
      EXPECT_EQ(found, 1u) << AllRecords();
    }
    EXPECT_EQ(module->db2_xap() != nullptr, c.db2Switch);
    EXPECT_EQ(Records(GXM_ODBC2_NOLOADED), c.loaded.empty() ? 1u : 0u);
    Stop();
  }
}

TEST_F(Odbc2Module, DriversWithoutALibraryAreNamedAndRefused) {
  Start(Conf2().Library(1, GX_FAKE_ODBC));
  EXPECT_EQ(Records(GXM_ODBC2_NOLIBRARY, "no LIBRARY configured for driver 128"), 1u);
  EXPECT_EQ(Records(GXM_ODBC2_NOLIBRARY, "no LIBRARY configured for driver 256"), 1u);
  auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(props.get(), "DSN", "books");
  for (unsigned long driver : {128ul, 256ul, 16ul}) {
    SCOPED_TRACE(driver);
    GXPtr<IGXDBConnection> conn;
    EXPECT_EQ(module->CreateConn(0, driver, props.get(), conn.put()), 0x8024000Du);
    EXPECT_EQ(module->CreateGblConn(0, driver, props.get(), "", conn.put()), 0x8024000Du);
    EXPECT_EQ(Records(GXM_ODBC2_NODRIVER, "driver " + std::to_string(driver) + " is not loaded"), 2u);
    GXPtr<IGXValList> list;
    EXPECT_EQ(module->GetDataSources(0, driver, list.put()), 0x8024000Du);
    EXPECT_FALSE(list);
  }
}

// --- Data sources -----------------------------------------------------------------

TEST_F(Odbc2Module, DataSourcesKeepTheNumberOfEveryCall) {
  Start(Conf2().Library(1, GX_FAKE_ODBC));
  Fake fake(GX_FAKE_ODBC);
  fake.Script("datasources", "a,,b");
  GXPtr<IGXValList> list;
  ASSERT_EQ(module->GetDataSources(0, 1, list.put()), GX_OK);
  const char* text = nullptr;
  ASSERT_EQ(GXGetValListString(list.get(), "1", &text), GX_OK);
  EXPECT_STREQ(text, "a");
  EXPECT_NE(GXGetValListString(list.get(), "2", &text), GX_OK);
  ASSERT_EQ(GXGetValListString(list.get(), "3", &text), GX_OK);
  EXPECT_STREQ(text, "b");
  EXPECT_EQ(list->GetCount(), 2u);
  EXPECT_EQ(module->GetDataSources(0, 1, nullptr), 0x8024000Du);
  fake.Script("datasources.end", "-1");
  EXPECT_EQ(module->GetDataSources(0, 1, list.put()), 0x80240011u);
  EXPECT_FALSE(list);
  fake.Reset();
}

TEST_F(Odbc2Module, OneEnvironmentPerLibraryAlsoWhenFirstUsesMeet) {
  Start(Conf2().Library(1, GX_FAKE_ODBC));
  Fake fake(GX_FAKE_ODBC);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] { EXPECT_EQ(module->ValidateODBCEnvironment(0), GX_OK); });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(fake.Count("SQLAllocEnv"), 1);
  EXPECT_EQ(module->ValidateODBCEnvironment(3), 0x8024000Fu);
  Stop();
  EXPECT_EQ(fake.Count("SQLFreeEnv"), 1);
}

TEST_F(Odbc2Module, AnEnvironmentThatCannotBeMadeRefusesTheDataSources) {
  Fake fake(GX_FAKE_ODBC);
  Start(Conf2().Library(1, GX_FAKE_ODBC));
  fake.Script("allocenv", "-1");
  GXPtr<IGXValList> list;
  EXPECT_EQ(module->GetDataSources(0, 1, list.put()), 0x8024000Du);
  EXPECT_EQ(module->ValidateODBCEnvironment(0), 0x8024000Fu);
  fake.Reset();
}

TEST_F(Odbc2Module, TheDriverManagerListsTheDataSourcesOfOdbcIni) {
  WriteOdbcIni("[books]\nDriver = SQLite3\nDatabase = " + Path("books.db") + "\n\n[ledger]\nDriver = PostgreSQL\n");
  Start(Conf2().Library(1, kDriverManager));
  GXPtr<IGXValList> list;
  ASSERT_EQ(module->GetDataSources(0, 1, list.put()), GX_OK);
  std::vector<std::string> names;
  for (int n = 1; n <= 8; ++n) {
    const char* text = nullptr;
    if (GXGetValListString(list.get(), std::to_string(n).c_str(), &text) == GX_OK) names.emplace_back(text);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"books", "ledger"}));
}

// --- What the module answers ------------------------------------------------------

TEST_F(Odbc2Module, ModuleAnswers) {
  Start(Conf2().Library(1, GX_FAKE_ODBC).Library(128, GX_FAKE_ODBC));
  unsigned long yes = 9;
  for (const auto& [driver, answer] : {std::pair{1ul, 1ul}, {128ul, 0ul}, {256ul, 0ul}}) {
    EXPECT_EQ(module->DriverSupported(driver, &yes), GX_OK);
    EXPECT_EQ(yes, answer) << driver;
  }
  GXPtr<IGXValList> drivers;
  EXPECT_EQ(module->GetDrivers(drivers.put()), 0x8024000Du);
  IGXDBDriver* untouched = reinterpret_cast<IGXDBDriver*>(8);
  EXPECT_EQ(module->CreateJDBCDriver(context.get(), &untouched), GX_OK);
  EXPECT_EQ(untouched, reinterpret_cast<IGXDBDriver*>(8));

  const GUID* faces[] = {&IID_IGXData2Module, &IID_IGXModule, &IID_IGXError, &IID_IGXDBError,
                         &IID_IGXEventLogClient, &IID_IGXEventMgrClient, &IID_IGXSQLParserClient, &IID_IGXAdmin,
                         &IID_IGXMsgDB, &IID_IGXEventLog};
  for (const GUID* iid : faces) {
    GXPtr<IGXObject> face;
    EXPECT_EQ(module->QueryInterface(*iid, face.put_void()), GX_OK);
    EXPECT_TRUE(face);
  }
  GXPtr<IGXObject> none;
  EXPECT_EQ(module->QueryInterface(IID_IGXBinder, none.put_void()), 0x80240015u);
  EXPECT_EQ(module->QueryInterface(IID_IGXModule, nullptr), 0x80240014u);

  // Registered by name; the SQL parser is missing here, which is said.
  GXPtr<IGXObject> registered;
  EXPECT_EQ(GXContextGetObject(context.get(), GX_DATA2_MODULE_ODBC_NAME, IID_IGXData2Module, registered.put_void()),
            GX_OK);
  EXPECT_EQ(Records(GXM_ODBC2_NOPARSER), 1u);

  // A second Init only counts; two Uninits after it leave the count at 0.
  EXPECT_EQ(module->Init(context.get()), GX_OK);
  EXPECT_EQ(module->InitCount(), 2u);
  module->Uninit(nullptr);
  module->Uninit(nullptr);
  module->Uninit(nullptr);
  EXPECT_EQ(module->InitCount(), 0u);
}

}  // namespace
}  // namespace odbctest
