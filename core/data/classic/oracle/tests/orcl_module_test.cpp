// The Oracle driver's module: its settings and administration over the
// kit's table, its answers as a data module, and its error object.
#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "module_admin_fixture.h"
#include "orcl_test_support.h"

namespace orcltest {
namespace {

using OrclModule = drivertest::ModuleAdminTest<OrclTest, GX_ORCL_SETTINGS_PATH>;

// Each case starts the module afresh with one settings line, reads one field through its member
// pointer and stops it again, so no case sees another's table. A stored 0 is not treated alike
// everywhere: CacheMaxConn and RSBufferMaxBuffSize fall back to 32 and 65536000, while
// CacheFreeSlots and CacheDebugMsgs keep the 0.
TEST_F(OrclModule, SettingsFollowTheTableAndItsZeroRules) {
  struct Case {
    const char* lines;
    uint32_t GXDriverSettings::*field;
    uint32_t expected;
  } cases[] = {
      {"", &GXDriverSettings::cacheInitSlots, 64},
      {"CacheMaxConn = 0\n", &GXDriverSettings::cacheMaxConn, 32},
      {"CacheMaxConn = 5\n", &GXDriverSettings::cacheMaxConn, 5},
      {"CacheFreeSlots = 0\n", &GXDriverSettings::cacheFreeSlots, 0},
      {"RSBufferMaxBuffSize = 0\n", &GXDriverSettings::rsBufferMaxBuffSize, 65536000},
      {"CacheDebugMsgs = 0\n", &GXDriverSettings::cacheDebugMsgs, 0},
      {"", &GXDriverSettings::rsBufferInitRows, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Start(c.lines);
    EXPECT_EQ(module->Config().*c.field, c.expected);
    Stop();
  }
  // LogicalNull comes from the shared "DAE" key, not from the driver's own lines. ConnGiveUpTime
  // is not set here, so the 60 is its default.
  Start("RMThreadMin = 0\nRMThreadMax = 0\n", {{"DAE", "LogicalNull = 1\n"}});
  EXPECT_EQ(module->ThreadMin(), 8u);  // 0 is sent as 8
  EXPECT_EQ(module->ThreadMax(), 32u);
  EXPECT_EQ(module->Config().logicalNull, 1u);
  EXPECT_EQ(module->Config().giveUpTime.load(), 60u);
}

TEST_F(OrclModule, AdministrationWritesTheDriversKeyOnly) {
  StartAdmin();
  ASSERT_EQ(Set({{130, 30}}, 1), GX_OK);  // at once, even with the apply flag 1
  EXPECT_EQ(module->Config().giveUpTime.load(), 30u);
  EXPECT_EQ(Stored("ConnGiveUpTime"), 30u);
  // Id 30 is CacheMaxConn. The 4 goes to the table, but the running configuration still holds 32.
  ASSERT_EQ(Set({{30, 4}}, 1), GX_OK);  // at the next reload
  EXPECT_EQ(module->Config().cacheMaxConn, 32u);
  // The reload reads the whole table, so the 4 stored before for id 30 takes effect together with
  // the 3 for id 40.
  ASSERT_EQ(Set({{40, 3}}, 0), GX_OK);  // flag 0: reloaded now
  EXPECT_EQ(module->Config().cacheMaxConn, 4u);
  EXPECT_EQ(module->Config().cacheFreeSlots, 3u);
  ASSERT_EQ(Set({{10, 12}}, 1), GX_OK);  // to the request manager at once
  EXPECT_EQ(module->ThreadMin(), 12u);
  unsigned long other = 0;
  // CacheMaxConn was written above, so finding it under the ODBC driver's key would mean the write
  // went to the wrong driver.
  EXPECT_NE(GXGDSCurrentGetLong(context.get(), "DAE\\ODBC", "CacheMaxConn", &other, 0), GX_OK);

  // 150 does not exist; entries before a bad one stay written.
  EXPECT_EQ(Set({{150, 1}}, 0), 0x8024000Du);
  // Id 60 is written before id 25 is refused, and nothing is rolled back: the call fails, yet 99
  // is in the table.
  EXPECT_EQ(Set({{60, 99}, {25, 1}}, 1), 0x8024000Du);
  EXPECT_EQ(Stored("CacheConnTimeOut"), 99u);

  // Get: the byte count, then a type byte and a value per id.
  auto in = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  const uint16_t ids[] = {30, 40};
  ASSERT_EQ(GXAdminWriteGetRequest(in.get(), 0, ids), GX_OK);
  GXPtr<IGXBuffer> out;
  ASSERT_EQ(Command(GXADMIN_CMD_GET, in.get(), 32, &out), GX_OK);
  const uint8_t* b = out->GetAddress();
  // The count is stored high byte first. Two ids take 2 * (1 type byte + 4 value bytes) = 10,
  // without the count itself.
  EXPECT_EQ((b[0] << 8) | b[1], 10);
  std::vector<int32_t> values;
  ASSERT_EQ(GXAdminReadGetReply(out.get(), &values), GX_OK);
  // The values come back in the order the ids were asked for: 4 for id 30, 3 for id 40.
  EXPECT_EQ(values, (std::vector<int32_t>{4, 3}));

  // Statistics 10-40; 50 is refused.
  const uint16_t good[] = {30, 40}, bad[] = {10, 50};
  auto s = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  ASSERT_EQ(GXAdminWriteStatsRequest(s.get(), good), GX_OK);
  EXPECT_EQ(Command(GXADMIN_CMD_STATS, s.get(), 16), GX_OK);
  // One bad id is enough to refuse the request, although 10 beside it is valid.
  ASSERT_EQ(GXAdminWriteStatsRequest(s.get(), bad), GX_OK);
  EXPECT_EQ(Command(GXADMIN_CMD_STATS, s.get(), 16), 0x8024000Du);
}

TEST_F(OrclModule, AnswersAsADataModuleOfDriver16) {
  Start();
  // Starting at 9 shows that the answer is written for the refused ids too, not just left alone.
  unsigned long yes = 9;
  for (unsigned long id : {16ul, 1ul, 32ul, 0ul}) {
    EXPECT_EQ(module->DriverSupported(id, &yes), GX_OK);
    EXPECT_EQ(yes, id == 16 ? 1u : 0u) << id;
  }
  GXPtr<IGXValList> list;
  EXPECT_EQ(module->GetDrivers(list.put()), GX_OK);
  EXPECT_FALSE(list);
  // A name added here does not show up: GetDataSources still hands out a list, but an empty one,
  // whereas GetDrivers succeeds with no list at all.
  module->AddDataSourceName("a", "b");
  EXPECT_EQ(module->GetDataSources(0, 16, list.put()), GX_OK);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetCount(), 0u);
  GXPtr<IGXQuery> query;
  EXPECT_EQ(module->CreateQuery(query.put()), 0x80240011u);
  GXPtr<IGXError> error;
  ASSERT_EQ(module->QueryInterface(IID_IGXError, error.put_void()), GX_OK);
  // The error is logged into the module's own error object, which the interface queried above then
  // reads. The message joins the place and the text as "place: text", and the native code 1017
  // stays a number of its own.
  DSORCLLogError2(module.get(), 1017, "logon denied", "CreateConnInternal olog()", module->Error());
  unsigned long code = 0;
  EXPECT_EQ(error->GetErrorCodeNum(&code), GX_OK);
  EXPECT_EQ(code, 1017u);
  EXPECT_EQ(ErrorMessage(static_cast<IGXModuleData*>(module.get())), "CreateConnInternal olog(): logon denied");
  char facility[32] = "";
  error->GetErrorFacility(facility, sizeof facility);
  EXPECT_STREQ(facility, "Oracle OCI DAD");
  GXPtr<IUnknown> none;
  EXPECT_EQ(module->QueryInterface(IID_IGXSQLParserClient, none.put_void()), 0x80240015u);
}

}  // namespace
}  // namespace orcltest
