// The module: its settings and their zero rules, the administration
// commands on exact bytes, the counting Init, and what it answers as a
// data module (data sources, drivers, the XA switch it registers).
#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "odbc_fixtures.h"
#include "module_admin_fixture.h"
#include "orcl2_test_support.h"
#include "xa.h"

namespace orcl2test {
namespace {

using Orcl2Module = drivertest::ModuleAdminTest<Orcl2Test, GX_ORCL2_SETTINGS_PATH>;

using odbctest::SetRequest;
constexpr auto Entry = odbctest::SetEntry;

TEST_F(Orcl2Module, SettingsFollowTheirZeroRules) {
  EXPECT_EQ(GXPtr<GXORCL2Module>::Adopt(new GXORCL2Module)->Config().RSBufferMaxBuffSize, 0u);  // before a read
  struct Case {
    const char* lines;
    uint32_t dad_config_params::*field;
    uint32_t expected;
  } cases[] = {
      {"CacheFreeSlots = 0\n", &dad_config_params::CacheFreeSlots, 0},
      {"CacheInitSlots = 0\n", &dad_config_params::CacheInitSlots, 64},
      {"SQLDebugMsgs = 5\n", &dad_config_params::SQLDebugMsgs, 5},
      {"", &dad_config_params::RSBufferMaxBuffSize, 65536000},
      {"CacheMaxConn = 7\n", &dad_config_params::CacheMaxConn, 7},
      {"", &dad_config_params::UsersPerDb, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Start(c.lines);
    EXPECT_EQ(module->Config().*c.field, c.expected);
    Stop();
  }
}

TEST_F(Orcl2Module, InitCountsAndUninitStopsAtZero) {
  Start();
  EXPECT_EQ(module->Init(context.get()), GX_OK);
  EXPECT_EQ(module->InitCount(), 2u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(module->Uninit(nullptr), GX_OK);
  EXPECT_EQ(module->InitCount(), 0u);
}

TEST_F(Orcl2Module, AdministrationOnExactBytes) {
  StartAdmin();
  // 30 written with the reload flag 1 (nothing read again), 150 accepted
  // and stored nowhere.
  ASSERT_EQ(Bytes(GXADMIN_CMD_SET, SetRequest(1, {Entry(30, 0x28, 10), Entry(150, 0x28, 0)})), GX_OK);
  EXPECT_EQ(Stored("CacheMaxConn"), 10u);
  EXPECT_EQ(Stored("EnableSQLParser"), 9999u);
  EXPECT_EQ(module->Config().CacheMaxConn, 32u);
  // 130 is in use at once.
  ASSERT_EQ(Bytes(GXADMIN_CMD_SET, SetRequest(1, {Entry(130, 0x28, 5)})), GX_OK);
  EXPECT_EQ(module->Config().ConnGiveUpTime, 5u);
  // An unknown id, or another type, stops the command; entries before stay written.
  struct Bad {
    std::vector<uint8_t> request;
  } bad[] = {{SetRequest(1, {Entry(35, 0x28, 1)})},
             {SetRequest(1, {Entry(60, 0x28, 99), Entry(70, 0x20, 1)})},
             {SetRequest(1, {Entry(30, 0x29, 1)})}};
  for (const Bad& b : bad) EXPECT_EQ(Bytes(GXADMIN_CMD_SET, b.request), GXE_NOTAVAILABLE);
  EXPECT_EQ(Stored("CacheConnTimeOut"), 99u);
  // Flag 0 reads the configuration again.
  ASSERT_EQ(Bytes(GXADMIN_CMD_SET, SetRequest(0, {Entry(40, 0x28, 3)})), GX_OK);
  EXPECT_EQ(module->Config().CacheMaxConn, 10u);
  EXPECT_EQ(module->Config().CacheFreeSlots, 3u);

  // 110: the byte count, then a type and a value per id (150 answers 1).
  GXPtr<IGXBuffer> out;
  ASSERT_EQ(Bytes(GXADMIN_CMD_GET, {0, 2, 0, 0, 150, 0, 30}, &out), GX_OK);
  const std::vector<uint8_t> got(out->GetAddress(), out->GetAddress() + 12);
  EXPECT_EQ(got, (std::vector<uint8_t>{0, 10, 0x28, 0, 0, 0, 1, 0x28, 0, 0, 0, 10}));
  EXPECT_EQ(Bytes(GXADMIN_CMD_GET, {0, 1, 0, 0, 35}, &out), GXE_NOTAVAILABLE);

  // 140: one value per id, no length; 40 counts the open connections.
  GXPtr<IGXDBConnection> conn;
  ASSERT_EQ(module->CreateConn(0, 16, Props().get(), conn.put()), GX_OK) << AllRecords();
  ASSERT_EQ(Bytes(GXADMIN_CMD_STATS, {0, 3, 0, 10, 0, 30, 0, 40}, &out), GX_OK);
  const std::vector<uint8_t> stats(out->GetAddress(), out->GetAddress() + 12);
  EXPECT_EQ(stats, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(Bytes(GXADMIN_CMD_STATS, {0, 1, 0, 50}, &out), GXE_NOTAVAILABLE);

  // 10 with the specific flag reads again.
  std::ofstream(Path("gx.conf"), std::ios::app) << "CacheInitSlots = 9\n";
  GXGDSSetConfigFile(Path("gx.conf").c_str());
  ASSERT_EQ(Bytes(GXADMIN_CMD_RELOAD, {}, nullptr, GXADMIN_FLAG_SPECIFIC), GX_OK);
  EXPECT_EQ(module->Config().CacheInitSlots, 9u);
}

TEST_F(Orcl2Module, AnswersAsADataModule) {
  Start();
  GXPtr<IGXValList> list;
  EXPECT_EQ(module->GetDataSources(0, 16, list.put()), GX_OK);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetCount(), 0u);
  EXPECT_EQ(module->GetDataSources(0, 16, nullptr), GXE_POINTER);
  EXPECT_EQ(module->GetDrivers(list.put()), GXE_NOTAVAILABLE);
  EXPECT_EQ(module->CreateJDBCDriver(context.get(), nullptr), GX_OK);
  EXPECT_EQ(module->TxnCompletion(5), GX_OK);
  GXPtr<IGXData2Module> registered;
  ASSERT_EQ(GXContextGetObject(context.get(), GX_DATA2_MODULE_ORCL_NAME, IID_IGXData2Module, registered.put_void()),
            GX_OK);
  EXPECT_EQ(registered.get(), static_cast<IGXData2Module*>(module.get()));
  for (const GUID* iid : {&IID_IGXMsgDB, &IID_IGXEventLog, &IID_IGXEventMgrClient, &IID_IGXDBError}) {
    GXPtr<IUnknown> face;
    EXPECT_EQ(module->QueryInterface(*iid, face.put_void()), GX_OK);
  }
  // RegisterResource hands the client library's switch on; the manager
  // opens it with the open string as given.
  unsigned long rmid = 16;
  ASSERT_EQ(module->RegisterResource("GXOCI_XA+Acc=P/scott/tiger+SqlNet=main+DB=sales", "rm1", 1, &rmid), GX_OK);
  const auto regs = manager->Registrations();
  ASSERT_EQ(regs.size(), 1u);
  EXPECT_EQ(regs[0].xaSwitch, &xaosw);
  EXPECT_EQ(regs[0].openInfo, "GXOCI_XA+Acc=P/scott/tiger+SqlNet=main+DB=sales");
  EXPECT_EQ(regs[0].flags, 1u);
  EXPECT_EQ(rmid, 1u);
  xaosw.xa_close_entry(const_cast<char*>(""), 1, TMNOFLAGS);
}

}  // namespace
}  // namespace orcl2test
