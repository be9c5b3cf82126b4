// The request manager's administration commands on their exact bytes: set
// (100), get (110), statistics (140) and reload (10).
#include "req_mgr_admin.h"
#include "req_test_support.h"

using namespace reqtest;

namespace {

class AdminCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    config.Write(ReqSection("ThreadMin = 8\nThreadMax = 16\nStepMax = 50\n"));
    module = StartModule(ctx.context.get());
    manager = NamedManager(module.get());
  }
  IGXObject* Owner() { return static_cast<IGXRequestMgr*>(manager.get()); }
  HRESULT Run(unsigned long command, const std::string& inbuf, std::string* outbuf = nullptr,
              size_t outSize = 64, bool scope = false) {
    return RunAdminBytes(Owner(), ctx.context.get(), command, inbuf, outbuf, outSize, scope);
  }
  HRESULT Reload(bool specific = true) {
    auto in = NewList();
    return RunAdmin(Owner(), ctx.context.get(), GXADMIN_CMD_RELOAD, specific, in.get());
  }
  static std::string SetEntry(uint16_t id, int32_t value) { return U16(id) + "(" + S32(value); }
  unsigned long Configured(const char* name, bool engineKey) {
    unsigned long v = 12345;
    if (engineKey) GXGDSCurrentHierGetLong(nullptr, "REQ", name, &v, 12345, 0, 0x201);
    else GXGDSCurrentGetLong(nullptr, "REQ", name, &v, 12345);
    return v;
  }
  int32_t ThreadMin() { return manager->Settings().threadMin.load(); }
  int32_t ThreadMax() { return manager->Settings().threadMax.load(); }
  int32_t StepMax() { return manager->Settings().stepMax.load(); }

  ConfigFile config;
  TestContext ctx;
  GXPtr<GXReqModule> module;
  GXPtr<GXReqMgr> manager;
};

TEST_F(AdminCommands, GetAnswersTheValuesInUseOrTheConfiguredOnes) {
  manager->Settings().threadMin.store(3);
  std::string out;
  ASSERT_EQ(Run(110, U16(2) + U8(1) + U16(10) + U16(20), &out, 13), GX_OK);
  EXPECT_EQ(out, U16(10) + "(" + S32(3) + "(" + S32(16) + std::string(1, '\xEE'));

  ASSERT_EQ(Run(110, U16(3) + U8(0) + U16(30) + U16(10) + U16(20), &out, 17), GX_OK);
  EXPECT_EQ(out, U16(15) + "(" + S32(50) + "(" + S32(8) + "(" + S32(16));

  // Nothing configured below the instance key (an empty file, or one that
  // lost the instance's key, would be taken for one caught half written).
  config.Write("[" + InstanceKey() + "]\n");
  ASSERT_EQ(Run(110, U16(1) + U8(0) + U16(20), &out, 7), GX_OK);
  EXPECT_EQ(out, U16(5) + "(" + S32(64)) << "nothing configured: the default";
}

TEST_F(AdminCommands, SetKeepsThreadMaxAtOrAboveThreadMin) {
  struct Case {
    std::string entries;
    int32_t min, max, step;
  };
  const Case cases[] = {
      {SetEntry(20, 4), 8, 8, 50},                     // ThreadMax below ThreadMin: lifted to it
      {SetEntry(10, 20), 20, 20, 50},                  // ThreadMin above ThreadMax raises it
      {SetEntry(10, 2) + SetEntry(20, 4), 2, 4, 50},   // in order: min first, then max
      {SetEntry(20, 4) + SetEntry(10, 2), 2, 8, 50},   // max against the old min, then min
      {SetEntry(30, 0), 8, 16, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.entries.size() / 7 << " entries, min " << c.min);
    manager->Settings().threadMin.store(8);
    manager->Settings().threadMax.store(16);
    manager->Settings().stepMax.store(50);
    ASSERT_EQ(Run(100, U16(static_cast<uint16_t>(c.entries.size() / 7)) + U8(1) + c.entries), GX_OK);
    EXPECT_EQ(ThreadMin(), c.min);
    EXPECT_EQ(ThreadMax(), c.max);
    EXPECT_EQ(StepMax(), c.step);
  }
  EXPECT_EQ(Configured("ThreadMin", true), 8u) << "flag 1 leaves the configuration alone";
}

TEST_F(AdminCommands, SetStopsAtAnUnknownIdOrAMissingMarkKeepingEarlierEntries) {
  EXPECT_EQ(Run(100, U16(2) + U8(1) + SetEntry(30, 7) + SetEntry(40, 1)), GXE_NOTAVAILABLE);
  EXPECT_EQ(StepMax(), 7);
  EXPECT_EQ(Run(100, U16(2) + U8(1) + SetEntry(30, 9) + U16(10) + "[" + S32(1)), GXE_NOTAVAILABLE);
  EXPECT_EQ(StepMax(), 9);
  EXPECT_EQ(ThreadMin(), 8);
  EXPECT_EQ(Run(100, U16(3) + U8(1) + SetEntry(30, 11)), GXE_NOTAVAILABLE) << "shorter than its count";
  EXPECT_EQ(StepMax(), 9);
  EXPECT_EQ(Run(100, U16(0) + U8(1)), GX_OK);
}

// Every setting has bounds: a value outside them is refused with GXE_NOTAVAILABLE
// and never stored (nor written to the configuration), and a configured one
// gives way to the default when the settings are read.
TEST_F(AdminCommands, ValuesOutOfBoundsAreRefusedAndNeverStored) {
  struct Case {
    uint16_t id;
    int32_t value;
    HRESULT result;
    int32_t min, max, step;  // afterwards
  };
  const Case cases[] = {
      {30, -1, GXE_NOTAVAILABLE, 8, 16, 50},
      {10, -5, GXE_NOTAVAILABLE, 8, 16, 50},
      {20, -1, GXE_NOTAVAILABLE, 8, 16, 50},
      {20, INT32_MIN, GXE_NOTAVAILABLE, 8, 16, 50},
      {10, 0, GX_OK, 0, 16, 50},                    // the lower bound itself
      {30, INT32_MAX, GX_OK, 8, 16, INT32_MAX},     // the upper bound itself
      {10, INT32_MAX, GX_OK, INT32_MAX, INT32_MAX, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << " value " << c.value);
    manager->Settings().threadMin.store(8);
    manager->Settings().threadMax.store(16);
    manager->Settings().stepMax.store(50);
    EXPECT_EQ(Run(100, U16(1) + U8(0) + SetEntry(c.id, c.value)), c.result);
    EXPECT_EQ(ThreadMin(), c.min);
    EXPECT_EQ(ThreadMax(), c.max);
    EXPECT_EQ(StepMax(), c.step);
  }
  EXPECT_EQ(Configured("StepMax", true), static_cast<uint32_t>(INT32_MAX)) << "only accepted values are written";

  // The directory keeps 32-bit words: -3 and -1 as their two's complements.
  // (The file keeps this engine's key, which the sets made: one without it
  // would be taken for one caught half written.)
  config.Write(ReqSection("ThreadMin = 4294967293\nThreadMax = 4\nStepMax = 4294967295\n") + "[" + InstanceKey() +
               "\\ENG\\1]\n");
  ASSERT_EQ(Reload(), GX_OK);
  EXPECT_EQ(ThreadMin(), 8) << "a configured value out of bounds takes the default";
  EXPECT_EQ(ThreadMax(), 8) << "and the floor still holds";
  EXPECT_EQ(StepMax(), 200);
}

TEST_F(AdminCommands, SetWithFlagZeroWritesThisEnginesKeyOrWithScopeTheInstancesKey) {
  ASSERT_EQ(Run(100, U16(1) + U8(0) + SetEntry(30, 77)), GX_OK);
  EXPECT_EQ(StepMax(), 77);
  EXPECT_EQ(Configured("StepMax", false), 50u) << "the instance's key is unchanged";
  EXPECT_EQ(Configured("StepMax", true), 77u) << "this engine's key";

  ASSERT_EQ(Run(100, U16(1) + U8(0) + SetEntry(10, 12), nullptr, 64, true), GX_OK);
  EXPECT_EQ(Configured("ThreadMin", false), 12u);
}

TEST_F(AdminCommands, ReloadReadsTheSettingsAgain) {
  config.Write(ReqSection("ThreadMin = 10\nThreadMax = 4\nStepMax = 5\n"));
  EXPECT_EQ(Reload(false), GXE_NOTAVAILABLE) << "10 as a general command is the base class's";
  EXPECT_EQ(ThreadMin(), 8);
  ASSERT_EQ(Reload(), GX_OK);
  EXPECT_EQ(ThreadMin(), 10);
  EXPECT_EQ(ThreadMax(), 10) << "lifted to ThreadMin";
  EXPECT_EQ(StepMax(), 5);
  // Nothing configured below the instance key (an empty file, or one that
  // lost the instance's key, would be taken for one caught half written).
  config.Write("[" + InstanceKey() + "]\n");
  ASSERT_EQ(Reload(), GX_OK);
  EXPECT_EQ(ThreadMin(), 8);
  EXPECT_EQ(ThreadMax(), 64);
  EXPECT_EQ(StepMax(), 200);
}

TEST_F(AdminCommands, StatisticsAnswerOneWordPerId) {
  ASSERT_EQ(manager->Startup(), GX_OK);  // ThreadMin 8
  ASSERT_TRUE(Eventually([&] { return manager->WaitingThreadCount() == 8; }));
  GXPtr<GXRequestAdmin> suspended = NewRequest(manager.get());
  ASSERT_EQ(suspended->SetState(4), GX_OK);
  GXPtr<GXRequestAdmin> killed = NewRequest(manager.get());
  killed->Kill(0);
  GXPtr<GXRequestAdmin> alive = NewRequest(manager.get());

  std::string out;
  const std::string ids = U16(20) + U16(30) + U16(40) + U16(50) + U16(70) + U16(80);
  ASSERT_EQ(Run(140, U16(6) + ids, &out, 24), GX_OK);
  EXPECT_EQ(out, S32(3) + S32(2) + S32(1) + S32(0) + S32(8) + S32(8));

  EXPECT_EQ(Run(140, U16(2) + U16(20) + U16(90), &out, 8), GXE_NOTAVAILABLE);
  EXPECT_EQ(Run(140, U16(0), &out, 4), GX_OK);
  EXPECT_EQ(out, std::string(4, '\xEE')) << "a count of 0 writes nothing";
  suspended->Kill(0);
  alive->Kill(0);
}

TEST_F(AdminCommands, AverageRequestTimeDividesByTheEndedRequests) {
  EXPECT_EQ(Statistic(Owner(), ctx.context.get(), 60), 0) << "none ended: divided by 1";
  GXPtr<GXRequestAdmin> request = NewRequest(manager.get());
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  request->Kill(0);
  EXPECT_GE(Statistic(Owner(), ctx.context.get(), 60), 30);
  EXPECT_EQ(ComputeAvgReqTime(manager.get()), Statistic(Owner(), ctx.context.get(), 60));
}

TEST_F(AdminCommands, RefusesMissingListsAndAGoneManager) {
  GXPtr<IGXAdmin> admin;
  ASSERT_EQ(Owner()->QueryInterface(IID_IGXAdmin, admin.put_void()), GX_OK);
  auto* asAdmin = static_cast<GXAdmin*>(admin.get());
  auto in = NewList();
  EXPECT_EQ(asAdmin->ExecuteCmd(140, 0, in.get(), nullptr, ctx.context.get()), GXE_NOTAVAILABLE);
  EXPECT_EQ(asAdmin->ExecuteCmd(140, 0, in.get(), in.get(), nullptr), GXE_NOTAVAILABLE);
  EXPECT_EQ(asAdmin->ExecuteCmd(140, 0, in.get(), in.get(), ctx.context.get()), GXE_NOTAVAILABLE)
      << "no inbuf";

  manager.reset();
  // The manager "TestReqMgr" is not registered: the test's reference was its last.
  EXPECT_EQ(asAdmin->ExecuteCmd(140, 0, in.get(), in.get(), ctx.context.get()), GXE_NOTAVAILABLE);
}

}  // namespace
