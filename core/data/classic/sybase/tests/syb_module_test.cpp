// The Sybase driver's module: settings and administration over the kit's
// table (ids 10 to 130), its answers as a data module, its Client-Library
// context, and the exported message callbacks.
#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "syb_sql_text.h"
#include "module_admin_fixture.h"
#include "syb_test_support.h"

extern "C" {
// Declared here by hand, so the tests can call the callbacks directly with messages they fill in
// themselves. C linkage carries no parameter types: if the driver's signatures change, these lines
// must change too, or the mismatch still links.
CS_RETCODE clientMessageCb(CS_CONTEXT*, CS_CONNECTION*, CS_CLIENTMSG*);
CS_RETCODE serverMessageCb(CS_CONTEXT*, CS_CONNECTION*, CS_SERVERMSG*);
}

namespace sybtest {
namespace {

using SybModule = drivertest::ModuleAdminTest<SybTest, GX_SYB_SETTINGS_PATH>;

TEST_F(SybModule, SettingsAndAdministrationFollowTheTable) {
  struct Case {
    const char* lines;
    // A pointer to member lets one loop check a different setting in each case. giveUpTime is read
    // with load() and is no plain uint32_t, so it is checked on its own below.
    uint32_t GXDriverSettings::*field;
    uint32_t expected;
  } cases[] = {
      {"", &GXDriverSettings::cacheInitSlots, 64},
      {"CacheMaxConn = 0\n", &GXDriverSettings::cacheMaxConn, 32},
      {"CacheMaxConn = 5\n", &GXDriverSettings::cacheMaxConn, 5},
      {"CacheFreeSlots = 0\n", &GXDriverSettings::cacheFreeSlots, 0},
      {"RSBufferMaxBuffSize = 0\n", &GXDriverSettings::rsBufferMaxBuffSize, 65536000},
      {"SQLDebugMsgs = 1\n", &GXDriverSettings::sqlDebugMsgs, 1},
  };
  // Each case starts the module afresh, so no line carries over into the next. A zero is not
  // treated alike everywhere: CacheMaxConn = 0 reads as 32 and RSBufferMaxBuffSize = 0 as
  // 65536000, while CacheFreeSlots = 0 stays 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Start(c.lines);
    EXPECT_EQ(module->Config().*c.field, c.expected);
    Stop();
  }
  Start();
  EXPECT_EQ(module->Config().giveUpTime.load(), 60u);
  ASSERT_EQ(Set({{130, 30}}, 1), GX_OK);  // at once, even with the apply flag 1
  EXPECT_EQ(module->Config().giveUpTime.load(), 30u);
  EXPECT_EQ(Stored("DAE\\SYBASE_CTLIB", "ConnGiveUpTime"), 30u);
  ASSERT_EQ(Set({{40, 3}}, 0), GX_OK);  // flag 0: reloaded now
  EXPECT_EQ(module->Config().cacheFreeSlots, 3u);
  EXPECT_EQ(Stored("DAE\\ORACLE_OCI", "CacheFreeSlots"), 9999u) << "the driver's own key only";
  // 140 and 150 are no ids of this driver.
  EXPECT_EQ(Set({{140, 1}}, 0), 0x8024000Du);
  EXPECT_EQ(Set({{150, 1}}, 0), 0x8024000Du);
  auto in = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  const uint16_t ids[] = {40, 130};
  ASSERT_EQ(GXAdminWriteGetRequest(in.get(), 0, ids), GX_OK);
  GXPtr<IGXBuffer> out;
  ASSERT_EQ(Command(GXADMIN_CMD_GET, in.get(), 32, &out), GX_OK);
  std::vector<int32_t> values;
  ASSERT_EQ(GXAdminReadGetReply(out.get(), &values), GX_OK);
  // The reply follows the order of the requested ids: 3 was set for id 40 and 30 for id 130 above.
  EXPECT_EQ(values, (std::vector<int32_t>{3, 30}));
  const uint16_t stats[] = {10, 20, 30, 40};
  auto s = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  ASSERT_EQ(GXAdminWriteStatsRequest(s.get(), stats), GX_OK);
  EXPECT_EQ(Command(GXADMIN_CMD_STATS, s.get(), 32), GX_OK);
}

TEST_F(SybModule, AnswersAsADataModuleOfDriver32) {
  Start();
  // 9 is neither answer, so the first call must write 1, and the call for 16 must then write 0
  // over it.
  unsigned long yes = 9;
  for (unsigned long id : {32ul, 16ul, 1ul, 0ul}) {
    EXPECT_EQ(module->DriverSupported(id, &yes), GX_OK);
    EXPECT_EQ(yes, id == 32 ? 1u : 0u) << id;
  }
  module->AddDataSourceName("a", "b");
  GXPtr<IGXValList> list;
  EXPECT_EQ(module->GetDataSources(0, 32, list.put()), GX_OK);
  ASSERT_TRUE(list);
  // The name added above does not show up: the answer is an empty list, not a null one.
  EXPECT_EQ(list->GetCount(), 0u);
  GXPtr<IGXQuery> query;
  EXPECT_EQ(module->CreateQuery(query.put()), 0x80240011u);
  EXPECT_TRUE(module->ClientContext());
  EXPECT_EQ(GlobalMod, module.get());
  EXPECT_EQ(GlobalContext, module->ClientContext());
  char facility[32] = "";
  GXPtr<IGXError> error;
  ASSERT_EQ(module->QueryInterface(IID_IGXError, error.put_void()), GX_OK);
  error->GetErrorFacility(facility, sizeof facility);
  EXPECT_STREQ(facility, "Sybase Ctlib DAD");
}

TEST_F(SybModule, TheCallbacksLogUntilTheModuleGoes) {
  Start();
  CS_CLIENTMSG client{};
  // Client-Library packs layer, origin, severity and number into one byte each, here 1, 2, 3 and
  // 4.
  client.msgnumber = (1 << 24) | (2 << 16) | (3 << 8) | 4;
  std::strcpy(client.msgstring, "client says");
  client.msgstringlen = 11;
  EXPECT_EQ(clientMessageCb(nullptr, nullptr, &client), CS_SUCCEED);
  EXPECT_EQ(Records(0x80310070, "None"), 1u) << AllRecords();
  CS_SERVERMSG server{};
  server.msgnumber = 5701;
  EXPECT_EQ(serverMessageCb(nullptr, nullptr, &server), CS_SUCCEED);
  EXPECT_EQ(Records(0x80310071), 0u) << "5701 is ignored";
  server.msgnumber = 208;
  std::strcpy(server.text, "no such table");
  server.textlen = 13;
  EXPECT_EQ(serverMessageCb(nullptr, nullptr, &server), CS_SUCCEED);
  EXPECT_EQ(Records(0x80310071, "no such table"), 1u);
  // The test's own reference keeps the capture readable, whatever Stop() does with the fixture's.
  GXPtr<GXEventLogCapture> kept = log;
  Stop();
  EXPECT_EQ(GlobalMod, nullptr);
  EXPECT_EQ(GlobalContext, nullptr);
  // Counted after Stop(), so records of the shutdown itself do not matter. The message is still
  // 208, which was logged above; that nothing is added now is due to the missing module and not to
  // an ignored number.
  const size_t before = kept->Records().size();
  EXPECT_EQ(serverMessageCb(nullptr, nullptr, &server), CS_SUCCEED);
  EXPECT_EQ(kept->Records().size(), before);
}

TEST_F(SybModule, ADatetimeBecomesADateRecordInTheModulesContext) {
  Start();
  CS_DATAFMT from{}, to{};
  from.datatype = CS_CHAR_TYPE;
  from.maxlength = 19;
  to.datatype = CS_DATETIME_TYPE;
  to.maxlength = sizeof(CS_DATETIME);
  // Converted in place: the CS_DATETIME goes in and the 16-byte date record comes out over it, so
  // the buffer has the size of the larger one.
  uint8_t data[16] = {};
  CS_INT made = 0;
  ASSERT_EQ(cs_convert(module->ClientContext(), &from, const_cast<char*>("2024-01-05 13:45:07"), &to, data, &made),
            CS_SUCCEED);
  unsigned int length = sizeof data;
  ASSERT_EQ(SQLCDataToGXData(nullptr, 12, data, &length), GX_OK);
  tagGXDATETIME when;
  // Copied rather than cast, since a byte array need not be aligned for the structure.
  std::memcpy(&when, data, sizeof when);
  EXPECT_EQ(length, 16u);
  EXPECT_EQ(when.year, 2024);
  EXPECT_EQ(when.month, 1) << "months count from 1";
  EXPECT_EQ(when.day, 5);
  EXPECT_EQ(when.hour, 13);
  EXPECT_EQ(when.second, 7);
}

}  // namespace
}  // namespace sybtest
