// The driver's administration commands through its IGXAdmin, with the
// byte layouts of the administration buffers.
#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "odbc_test_support.h"

namespace odbctest {
namespace {

class OdbcAdmin : public OdbcTest {
 protected:
  void StartWith(const char* line = nullptr) {
    Conf conf;
    conf.Library(1, GX_FAKE_ODBC, "FAKE");
    if (line) conf.Line("DAE\\ODBC", line);
    Start(conf);
    ASSERT_EQ(module->QueryInterface(IID_IGXAdmin, admin.put_void()), GX_OK);
  }
  // Runs general command `cmd` with `inbuf` and an outbuf of `outSize` bytes.
  HRESULT Command(unsigned long cmd, IGXBuffer* inbuf, size_t outSize, GXPtr<IGXBuffer>* outbuf = nullptr) {
    return AdminCommand(admin.get(), context.get(), cmd, inbuf, outSize, outbuf);
  }
  HRESULT Set(std::initializer_list<GXAdminValue> values, uint8_t apply) {
    auto b = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    std::vector<GXAdminValue> v(values);
    EXPECT_EQ(GXAdminWriteSetRequest(b.get(), apply, v), GX_OK);
    return Command(GXADMIN_CMD_SET, b.get(), 0);
  }
  GXPtr<IGXAdmin> admin;
};

TEST_F(OdbcAdmin, SetWritesEveryDriverAndReloadsWithFlagZero) {
  StartWith();
  ASSERT_EQ(Set({{40, 0}, {50, 0}}, 0), GX_OK);
  for (size_t row = 0; row < 3; ++row) {
    EXPECT_EQ(module->ConfigRow(row).cacheFreeSlots, 0u) << row;  // 0 is taken for this value
    EXPECT_EQ(module->ConfigRow(row).cacheInitSlots, 16u) << row;  // and read as 16 for this one
  }
  unsigned long stored = 9;
  EXPECT_EQ(GXGDSCurrentGetLong(context.get(), "DAE\\DB2_CLI", "CacheInitSlots", &stored, 9), GX_OK);
  EXPECT_EQ(stored, 0u);

  ASSERT_EQ(Set({{30, 4}}, 1), GX_OK);  // flag 1: at the next reload
  EXPECT_EQ(module->Config(0).cacheMaxConn, 0u);
  ASSERT_EQ(Set({{130, 7}}, 1), GX_OK);  // the give-up time is taken at once
  EXPECT_EQ(module->FirstBlock().giveUpTime.load(), 7u);

  EXPECT_EQ(Set({{25, 1}}, 0), 0x8024000Du);
  EXPECT_EQ(Set({{60, 99}, {26, 1}}, 1), 0x8024000Du);  // entries before the bad one stay done
  EXPECT_EQ(GXGDSCurrentGetLong(context.get(), "DAE\\ODBC", "CacheConnTimeOut", &stored, 0), GX_OK);
  EXPECT_EQ(stored, 99u);
}

TEST_F(OdbcAdmin, GetReadsTheConfigurationBelowOdbc) {
  StartWith("CacheMaxConn = 5");
  auto in = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  const uint16_t ids[] = {30};
  ASSERT_EQ(GXAdminWriteGetRequest(in.get(), 0, ids), GX_OK);
  GXPtr<IGXBuffer> out;
  ASSERT_EQ(Command(GXADMIN_CMD_GET, in.get(), 7, &out), GX_OK);
  const uint8_t* b = out->GetAddress();
  EXPECT_EQ((std::vector<int>{b[0], b[1], b[2], b[3], b[4], b[5], b[6]}), (std::vector<int>{0, 5, 0x28, 0, 0, 0, 5}));

  const uint16_t missing[] = {30, 130};  // ConnGiveUpTime is not configured
  ASSERT_EQ(GXAdminWriteGetRequest(in.get(), 0, missing), GX_OK);
  EXPECT_NE(Command(GXADMIN_CMD_GET, in.get(), 12, &out), GX_OK);
}

TEST_F(OdbcAdmin, StatisticsCountConnectionsMadeAndOpen) {
  StartWith("CacheFreeSlots = 0");  // a released connection closes at once
  auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(props.get(), "DSN", "books");
  GXPtr<IGXDataConn> a, b;
  ASSERT_EQ(module->CreateConn(0x1, 1, props.get(), a.put()), GX_OK);
  ASSERT_EQ(module->CreateConn(0x1, 1, props.get(), b.put()), GX_OK);
  b.reset();
  auto in = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  const uint16_t ids[] = {30, 40};
  ASSERT_EQ(GXAdminWriteStatsRequest(in.get(), ids), GX_OK);
  GXPtr<IGXBuffer> out;
  ASSERT_EQ(Command(GXADMIN_CMD_STATS, in.get(), 8, &out), GX_OK);
  std::vector<int32_t> values;
  ASSERT_EQ(GXAdminReadStatsReply(out.get(), 2, &values), GX_OK);
  EXPECT_EQ(values, (std::vector<int32_t>{2, 1}));
  const uint16_t bad[] = {50};
  ASSERT_EQ(GXAdminWriteStatsRequest(in.get(), bad), GX_OK);
  EXPECT_EQ(Command(GXADMIN_CMD_STATS, in.get(), 4, &out), 0x8024000Du);
}

}  // namespace
}  // namespace odbctest
