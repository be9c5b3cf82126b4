// The module: its settings and their zero rules, the administration
// commands on exact bytes, cursor names, and what it answers as a data
// module (data sources, drivers, the XA switch it registers).
#include <set>
#include <thread>

#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "odbc_fixtures.h"
#include "module_admin_fixture.h"
#include "syb2_test_support.h"
#include "xa.h"

namespace syb2test {
namespace {

using Syb2Module = drivertest::ModuleAdminTest<Syb2Test, GX_SYB2_SETTINGS_PATH>;

using odbctest::SetRequest;
constexpr auto Entry = odbctest::SetEntry;

TEST_F(Syb2Module, SettingsFollowTheirZeroRules) {
  // A module that was never started shows 0 here, while an empty settings text gives 65536000
  // below: the defaults come from reading the settings, not from the constructor.
  EXPECT_EQ(GXPtr<GXSYB2Module>::Adopt(new GXSYB2Module)->Config().RSBufferMaxBuffSize, 0u);  // before a read
  struct Case {
    const char* lines;
    // A pointer to member lets one table check different fields; the loop applies it to Config()
    // with `.*`.
    uint32_t dad_config_params::*field;
    // A written 0 isn't treated alike everywhere: CacheFreeSlots and EnableSQLParser keep it,
    // CacheInitSlots turns it into 64. The rows with empty text give the value used when the line
    // is absent.
    uint32_t expected;
  } cases[] = {
      {"CacheFreeSlots = 0\n", &dad_config_params::CacheFreeSlots, 0},
      {"CacheInitSlots = 0\n", &dad_config_params::CacheInitSlots, 64},
      {"EnableSQLParser = 0\n", &dad_config_params::EnableSQLParser, 0},
      {"", &dad_config_params::EnableSQLParser, 1},
      {"", &dad_config_params::RSBufferMaxBuffSize, 65536000},
      {"CacheMaxConn = 7\n", &dad_config_params::CacheMaxConn, 7},
      {"", &dad_config_params::UsersPerDb, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Start(c.lines);
    EXPECT_EQ(module->Config().*c.field, c.expected);
    // Each case is stopped before the next one starts, because an Init on a module already running
    // just raises its count.
    Stop();
  }
  // A second Init only counts; Uninit never goes below 0.
  Start();
  EXPECT_EQ(module->Init(context.get()), GX_OK);
  EXPECT_EQ(module->InitCount(), 2u);
  // The count goes 2, 1, 0 and stays 0; the surplus third call still answers GX_OK.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(module->Uninit(nullptr), GX_OK);
  EXPECT_EQ(module->InitCount(), 0u);
}

TEST_F(Syb2Module, AdministrationOnExactBytes) {
  StartAdmin();
  // An entry carries an attribute number, a type byte and a value. Attribute 30 ends up stored as
  // CacheMaxConn and 150 as EnableSQLParser, as the next two checks show.
  ASSERT_EQ(Bytes(GXADMIN_CMD_SET, SetRequest(1, {Entry(30, 0x28, 10), Entry(150, 0x28, 0)})), GX_OK);
  EXPECT_EQ(Stored("CacheMaxConn"), 10u);
  EXPECT_EQ(Stored("EnableSQLParser"), 0u);
  EXPECT_EQ(module->Config().EnableSQLParser, 1u) << "reload flag 1: nothing read again";
  EXPECT_EQ(Bytes(GXADMIN_CMD_SET, SetRequest(1, {Entry(35, 0x28, 1)})), GXE_NOTAVAILABLE);
  // With flag 0 the settings are read again as a whole: the 10 and the 0 stored by the first
  // request take effect now, although this request carries just attribute 40.
  ASSERT_EQ(Bytes(GXADMIN_CMD_SET, SetRequest(0, {Entry(40, 0x28, 3)})), GX_OK);
  EXPECT_EQ(module->Config().CacheMaxConn, 10u);
  EXPECT_EQ(module->Config().EnableSQLParser, 0u);

  GXPtr<IGXBuffer> out;
  // The request holds a two-byte count with the high byte first, one more byte, then the attribute
  // numbers in two bytes each: 150 and 30.
  ASSERT_EQ(Bytes(GXADMIN_CMD_GET, {0, 2, 0, 0, 150, 0, 30}, &out), GX_OK);
  const std::vector<uint8_t> got(out->GetAddress(), out->GetAddress() + 12);
  // The first two bytes give the length of the rest, 10 for two entries of 5 bytes. Each entry is
  // the type byte 0x28 and a four-byte value, high byte first. No attribute numbers come back, so
  // the order of the request tells them apart: 0 for 150, then 10 for 30.
  EXPECT_EQ(got, (std::vector<uint8_t>{0, 10, 0x28, 0, 0, 0, 0, 0x28, 0, 0, 0, 10}));

  // 140: 30 counts the connections made.
  for (int i = 0; i < 3; ++i) Connect(GX_JDBC_CONN_NOT_CACHED, Props().get());
  // This request has no extra byte after the count: 2, then 10 and 30. The answer is just as bare,
  // two four-byte values without length or type, so the 3 in the last byte belongs to 30.
  ASSERT_EQ(Bytes(GXADMIN_CMD_STATS, {0, 2, 0, 10, 0, 30}, &out), GX_OK);
  const std::vector<uint8_t> stats(out->GetAddress(), out->GetAddress() + 8);
  EXPECT_EQ(stats, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 3}));
  EXPECT_EQ(Bytes(GXADMIN_CMD_STATS, {0, 1, 0, 50}, &out), GXE_NOTAVAILABLE);
}

TEST_F(Syb2Module, CursorNamesAreUniqueAcrossThreads) {
  Start();
  char small[9];
  // The buffer must have at least 10 bytes whatever the name's length: 9 is refused although "c1"
  // would need 3. Neither refused call uses up a number, as the first accepted call still gets c1.
  EXPECT_EQ(module->GetCursorName(small, sizeof small), GXE_POINTER);
  EXPECT_EQ(module->GetCursorName(nullptr, 10), GXE_POINTER);
  char first[10];
  ASSERT_EQ(module->GetCursorName(first, sizeof first), GX_OK);
  EXPECT_STREQ(first, "c1");
  // Sized before the threads start, so the elements don't move. Each thread appends to its own
  // vector and needs no lock; the one thing the threads share is the module.
  std::vector<std::vector<std::string>> names(20);
  std::vector<std::thread> threads;
  // `mine` refers to the vector element, which outlives the loop step, so the thread may go on
  // using it after the loop has moved on.
  for (auto& mine : names)
    threads.emplace_back([&] {
      char name[16];
      for (int i = 0; i < 100; ++i)
        if (module->GetCursorName(name, sizeof name) == GX_OK) mine.push_back(name);
    });
  // The joins must come before `names` is read, or the reads would race with the threads'
  // push_back calls.
  for (auto& t : threads) t.join();
  std::set<std::string> all;
  for (const auto& mine : names) all.insert(mine.begin(), mine.end());
  // 20 threads with 100 names each give 2000; a repeated name or a failed call would make the set
  // smaller.
  EXPECT_EQ(all.size(), 2000u);
  EXPECT_EQ(all.count("c1"), 0u);
}

TEST_F(Syb2Module, AnswersAsADataModule) {
  Start();
  GXPtr<IGXValList> list;
  // Having no data sources is still a success, answered with an empty list rather than a null one.
  EXPECT_EQ(module->GetDataSources(0, 32, list.put()), GX_OK);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetCount(), 0u);
  EXPECT_EQ(module->GetDataSources(0, 32, nullptr), GXE_POINTER);
  unsigned long supported = 9;
  EXPECT_EQ(module->DriverSupported(32, &supported), GX_OK);
  EXPECT_EQ(supported, 1u);
  EXPECT_EQ(module->DriverSupported(16, &supported), GX_OK);
  EXPECT_EQ(supported, 0u);
  GXPtr<IGXData2Module> registered;
  ASSERT_EQ(GXContextGetObject(context.get(), GX_DATA2_MODULE_SYB_NAME, IID_IGXData2Module, registered.put_void()),
            GX_OK);
  // The module has several interfaces, and with multiple bases their addresses can differ. The
  // cast picks the IGXData2Module one, so that equal pointers mean the same object.
  EXPECT_EQ(registered.get(), static_cast<IGXData2Module*>(module.get()));
  for (const GUID* iid : {&IID_IGXMsgDB, &IID_IGXEventLog, &IID_IGXEventMgrClient, &IID_IGXSQLParserClient,
                          &IID_IGXDBError, &IID_IGXAdmin}) {
    GXPtr<IUnknown> face;
    EXPECT_EQ(module->QueryInterface(*iid, face.put_void()), GX_OK);
  }
}

TEST_F(Syb2Module, RegisterResourceHandsTheLibrarySwitchOnOrRefuses) {
  // A library that is not there: refused before the manager is called.
  Start("XALibrary = \"" + Path("none.so") + "\"\n");
  unsigned long rmid = 0;
  // The failure is checked in three places: the result, one log record naming the file, and no
  // registration at the manager.
  EXPECT_EQ(module->RegisterResource("-Usa -Psecret -Ssrv1 -Nrm1", "rm1", 1, &rmid), GXE_NOTAVAILABLE);
  EXPECT_EQ(Records(GXM_SYB2_NOXALIB, "none.so"), 1u);
  EXPECT_TRUE(manager->Registrations().empty());
  Stop();

  Start(std::string("XALibrary = \"") + GX_SYB2_XA_LIBRARY_PATH + "\"\n");
  ASSERT_EQ(module->RegisterResource("-Usa -Psecret -Ssrv1 -Nrm1", "rm1", 1, &rmid), GX_OK) << AllRecords();
  const auto regs = manager->Registrations();
  ASSERT_EQ(regs.size(), 1u);
  EXPECT_NE(regs[0].xaSwitch, nullptr);
  // The open string must reach the manager unchanged, with its options in the order given.
  EXPECT_EQ(regs[0].openInfo, "-Usa -Psecret -Ssrv1 -Nrm1");
  // The manager opened it on this thread: the global connection is found.
  IGXDBConnection* conn = nullptr;
  // The connection is looked up by the name used at registration, "rm1". It comes back as a raw
  // pointer holding a reference, hence the Release() by hand below.
  ASSERT_EQ(module->CreateGblConn(0, 32, nullptr, "rm1", &conn), GX_OK) << AllRecords();
  char xa = 0;
  conn->IsXaConnection(&xa);
  EXPECT_EQ(xa, 1);
  conn->Release();
  // No connection for another name, nor for a name of 128 characters.
  for (const std::string& name : {std::string("rm2"), std::string(128, 'r')}) {
    EXPECT_EQ(module->CreateGblConn(0, 32, nullptr, name.c_str(), &conn), GXE_NOTAVAILABLE);
    // `conn` still holds the released pointer when the loop starts, so this check shows that the
    // refused call cleared it.
    EXPECT_EQ(conn, nullptr);
  }
  EXPECT_EQ(Records(GXM_SYB2_NOXACONN), 2u);
  // Undoes the open that registration caused, on the same thread and with the same number 1. The
  // cast removes const because the XA entry takes a plain char*.
  static_cast<xa_switch_t*>(regs[0].xaSwitch)->xa_close_entry(const_cast<char*>(""), 1, TMNOFLAGS);
}

}  // namespace
}  // namespace syb2test
