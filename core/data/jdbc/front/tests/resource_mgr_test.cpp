// The resource managers: the configuration read and checked, each valid and
// enabled one registered through its driver, and transaction completion
// passed to those drivers.
#include "data2_test_support.h"

namespace data2test {
namespace {

// Seven entries, each for one outcome. "ora" and "syb" are usable, "bad" has an unknown type,
// "off" is disabled by the final 0, and "nomode" has a type but no known thread mode. "cut" has no
// thread mode line at all, which ends the reading, so "after" is never seen.
Conf ResourceMgrConf() {
  return Conf()
      .Driver(GX_JDBC_DRIVER_ORACLE_OCI, kPlain, "ORACLE_OCI", 10)
      .Driver(GX_JDBC_DRIVER_SYBASE_CTLIB, kSlowInit, "SYBASE_CTLIB", 20)
      .ResourceMgr("ora", "Oracle_XA+Acc=P/scott/tiger+DB=sales+SesTm=30", "ORACLE", "serialize_all multiple", 1)
      .ResourceMgr("syb", "-Usa -Nconn1 -Lxa.log", "Sybase", "single serialize_start", 1)
      .ResourceMgr("bad", "x", "oracle1", "multiple", 1)
      .ResourceMgr("off", "DB=x", "db2", "SINGLE", 0)
      .ResourceMgr("nomode", "y", "mssql", "whatever", 1)
      .ResourceMgr("cut", "z", "oracle", nullptr, 1)
      .ResourceMgr("after", "DB=w", "oracle", "multiple", 1);
}

TEST_F(Data2Test, ResourceManagersAreReadCheckedAndRegistered) {
  // Set before Start, because the managers are registered during Start.
  binder->Script(kSlowInit).registerResult = GXE_NOTAVAILABLE;
  ::testing::internal::CaptureStderr();
  Start(ResourceMgrConf());
  // Exactly two lines, in configured order: entries that are invalid or disabled are not offered
  // to a driver and print nothing here.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Registered ResourceManager ora with thread mode = 3\n"
            "Failed to Register syb + thread mode = 1\n");

  struct Row {
    const char* name;
    bool valid;
    bool enabled;
    unsigned long driver;
    unsigned long mode;
    const char* connStr;  // null: none
  };
  // "sales" comes from the DB= part of the open string and "conn1" from its -N option. "nomode"
  // keeps the type found for mssql although its mode was refused, while "bad" never got one and
  // stays at 0.
  const Row rows[] = {
      {"ora", true, true, GX_JDBC_DRIVER_ORACLE_OCI, 3, "sales"},
      {"syb", true, true, GX_JDBC_DRIVER_SYBASE_CTLIB, 1, "conn1"},
      {"bad", false, true, 0, 0, nullptr},
      {"off", true, false, GX_JDBC_DRIVER_DB2_CLI, 2, nullptr},
      {"nomode", false, true, GX_JDBC_DRIVER_ODBC, 0, nullptr},
  };
  GXResourceMgrLst* list = module->ResourceMgrs();
  // Stops the test on a wrong count, since the loop fetches entries by index.
  ASSERT_EQ(list->Count(), std::size(rows)) << "the entry without ThreadMode ends the list";
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(r.name);
    const GXResourceMgr* rm = list->GetResourceMgr(i);
    EXPECT_EQ(rm->GetName(), r.name);
    EXPECT_EQ(rm->IsValid(), r.valid);
    EXPECT_EQ(rm->IsEnabled(), r.enabled);
    EXPECT_EQ(rm->GetDriverType(), r.driver);
    // The mode of an invalid entry is not checked; the zeros in those rows are placeholders.
    if (r.valid) {
      EXPECT_EQ(rm->GetThreadMode(), r.mode);
    }
    // A null string is shown as "(none)" on both sides, which keeps it apart from an empty one.
    EXPECT_STREQ(rm->GetConnStr() ? rm->GetConnStr() : "(none)", r.connStr ? r.connStr : "(none)");
  }
  EXPECT_EQ(Logged(GXM_DA2_BADDBTYPE), 1u);
  EXPECT_NE(log->RecordsOf(GXM_DA2_BADDBTYPE).at(0).text.find("oracle1"), std::string::npos);
  EXPECT_EQ(Logged(GXM_DA2_BADTHREADMODE), 1u);

  // The drivers were handed the open string, an empty name and the mode;
  // the entry keeps its driver type and the id the registration gave.
  auto& oracle = binder->Log(kPlain);
  // Of the Oracle entries only "ora" got this far, so one registration is right.
  ASSERT_EQ(oracle.registrations.size(), 1u);
  EXPECT_EQ(oracle.registrations[0].openString, "Oracle_XA+Acc=P/scott/tiger+DB=sales+SesTm=30");
  EXPECT_EQ(oracle.registrations[0].closeInfo, "");
  EXPECT_EQ(oracle.registrations[0].threadMode, 3u);
  EXPECT_EQ(oracle.registrations[0].driverIn, GX_JDBC_DRIVER_ORACLE_OCI);
  EXPECT_EQ(list->GetResourceMgr(0)->GetRmId(), 77u);
  EXPECT_EQ(list->GetResourceMgr(0)->GetDriverType(), GX_JDBC_DRIVER_ORACLE_OCI);
  // The refused registration was tried once and not repeated.
  EXPECT_EQ(binder->Log(kSlowInit).registrations.size(), 1u);
  char message[64] = {};
  module->Error()->GetErrorMessage(nullptr, message, sizeof message);
  EXPECT_STREQ(message, "registration refused") << "the failed driver's chain is kept";
  binder->Script(kSlowInit).registerResult = GX_OK;
}

TEST_F(Data2Test, TxnCompletionTellsTheDriverOfEveryUsableResourceManager) {
  // One driver refuses the completion. The call as a whole must still answer GX_OK and the other
  // driver must still be told.
  binder->Script(kSlowInit).completionResult = GXE_NOTAVAILABLE;
  Start(ResourceMgrConf().ResourceMgr("ora2", "DB=more", "oracle", "multiple", 1));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(module->TxnCompletion(42), GX_OK);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed to inform the driver about completion of tid42\n");
  // "cut" ended the list, so ora2 is not read: the Oracle driver is told once.
  EXPECT_EQ(binder->Log(kPlain).completions, (std::vector<unsigned long>{42}));
  EXPECT_EQ(binder->Log(kSlowInit).completions, (std::vector<unsigned long>{42}));
  binder->Script(kSlowInit).completionResult = GX_OK;

  // Here both entries have a thread mode, so both are read and the one Oracle driver is told once
  // for each: 7 and 7.
  Start(Conf().ResourceMgr("ora", "DB=a", "oracle", "multiple", 1).ResourceMgr("ora2", "DB=b", "oracle", "multiple", 1)
            .Driver(GX_JDBC_DRIVER_ORACLE_OCI, kPlain, "ORACLE_OCI", 10));
  // The log is kept by class id across Start and still holds the 42 from above.
  binder->Log(kPlain).completions.clear();
  EXPECT_EQ(module->TxnCompletion(7), GX_OK);
  EXPECT_EQ(binder->Log(kPlain).completions, (std::vector<unsigned long>{7, 7})) << "one driver, two managers";

  Start(Conf());
  EXPECT_EQ(module->ResourceMgrs()->Count(), 0u);
  // With no managers there is nobody to tell, and that is a success.
  EXPECT_EQ(module->TxnCompletion(7), GX_OK);
}

TEST(ResourceMgrLst, DriverTypesAndThreadModes) {
  struct Type {
    std::string text;
    HRESULT result;
    unsigned long driver;
  };
  // The whole text must match, in any case: a trailing digit or a leading space is refused.
  // "MsSql" gives 1, the ODBC driver's id.
  for (Type t : {Type{"ORACLE", GX_OK, 16}, Type{"Sybase", GX_OK, 32}, Type{"db2", GX_OK, 256}, Type{"MsSql", GX_OK, 1},
                 Type{"oracle1", GXE_NOTAVAILABLE, 0}, Type{" oracle", GXE_NOTAVAILABLE, 0}, Type{"", GXE_NOTAVAILABLE, 0}}) {
    unsigned long driver = 0;
    EXPECT_EQ(GXResourceMgrLst::SetDriverType(t.text, &driver), t.result) << t.text;
    EXPECT_EQ(driver, t.driver) << t.text;
  }
  struct Mode {
    std::string text;
    HRESULT result;
    unsigned long mode;
  };
  // Words are found anywhere in the text and in any case, so "xsinglex" is still 2. Modes are not
  // added up: "single" with "serialize_start" gives 1, not 3. In both rows with two words the
  // later word decides. A refused text leaves the preset 99 alone.
  for (Mode m : {Mode{"serialize_all multiple", GX_OK, 3}, Mode{"single serialize_start", GX_OK, 1},
                 Mode{"SERIALIZE_ALL", GX_OK, 0}, Mode{"xsinglex", GX_OK, 2}, Mode{"serial", GXE_NOTAVAILABLE, 99}}) {
    unsigned long mode = 99;
    EXPECT_EQ(GXResourceMgrLst::SetThreadMode(m.text, &mode), m.result) << m.text;
    EXPECT_EQ(mode, m.mode) << m.text;
  }
}

}  // namespace
}  // namespace data2test
