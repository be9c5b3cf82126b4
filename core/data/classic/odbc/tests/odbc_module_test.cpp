// The module's start: its settings, the libraries it loads and refuses, the
// data sources it lists, and the records and error codes of its failures.
#include "gx/admin.h"
#include "gx/forwarding_event_mgr.h"
#include "odbc_test_support.h"

namespace odbctest {
namespace {

// Starts the module under many configurations and checks what it took from each: settings, loaded
// drivers, data source names, log records and error codes. Most tests are tables whose loop starts
// the module, compares and, where the next case needs another configuration, stops it again.
// Drivers have two numbers here, the configured one (1, 128, 256) and an internal one counted from
// 0 over the loaded drivers, and the methods differ in which they take. Fake libraries with some
// entry points left out stand beside the real driver manager and drivers.
class OdbcModule : public OdbcTest {
 protected:
  // The cast by way of IGXModuleData settles which base the IUnknown is taken from; ErrorCode and
  // ErrorMessage are given this pointer.
  IUnknown* Face() const { return static_cast<IGXModuleData*>(module.get()); }
};

// --- Settings -------------------------------------------------------------------

struct ConfigCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> lines;  // section, line
  // A pointer to member, so that one loop can check any plain uint32_t setting of the block.
  uint32_t GXDSODBCConfigBlock::*field;
  uint32_t expected;
};

TEST_F(OdbcModule, SettingsTakeTheirDefaultsAndTheirZeroRules) {
  // Zero has two meanings: CacheInitSlots, CacheCleanInterval and RSBufferInitRows fall back to
  // 16, 120 and 25, while CacheFreeSlots and EnableSQLParser keep the 0. LogicalNull is read from
  // the DAE section and ignored in a driver's own.
  const ConfigCase cases[] = {
      {"init slots default", {}, &GXDSODBCConfigBlock::cacheInitSlots, 16},
      {"init slots 0 reads as 16", {{"DAE\\ODBC", "CacheInitSlots = 0"}}, &GXDSODBCConfigBlock::cacheInitSlots, 16},
      {"init slots 4", {{"DAE\\ODBC", "CacheInitSlots = 4"}}, &GXDSODBCConfigBlock::cacheInitSlots, 4},
      {"free slots default", {}, &GXDSODBCConfigBlock::cacheFreeSlots, 16},
      {"free slots 0 is kept", {{"DAE\\ODBC", "CacheFreeSlots = 0"}}, &GXDSODBCConfigBlock::cacheFreeSlots, 0},
      {"users per data source", {}, &GXDSODBCConfigBlock::usersPerDataSource, 1},
      {"conn time-out default", {}, &GXDSODBCConfigBlock::cacheConnTimeOut, 120},
      {"clean interval 0", {{"DAE\\ODBC", "CacheCleanInterval = 0"}}, &GXDSODBCConfigBlock::cacheCleanInterval, 120},
      {"max conn default", {}, &GXDSODBCConfigBlock::cacheMaxConn, 0},
      {"max conn 3", {{"DAE\\ODBC", "CacheMaxConn = 3"}}, &GXDSODBCConfigBlock::cacheMaxConn, 3},
      {"rs max rows", {}, &GXDSODBCConfigBlock::rsBufferMaxRows, 100},
      {"rs max size", {}, &GXDSODBCConfigBlock::rsBufferMaxSize, 32768},
      {"rs init rows 0", {{"DAE\\ODBC", "RSBufferInitRows = 0"}}, &GXDSODBCConfigBlock::rsBufferInitRows, 25},
      {"rs max buff size", {}, &GXDSODBCConfigBlock::rsBufferMaxBuffSize, 0},
      {"cache debug", {{"DAE\\ODBC", "CacheDebugMsgs = 1"}}, &GXDSODBCConfigBlock::cacheDebugMsgs, 1},
      {"sql debug default", {}, &GXDSODBCConfigBlock::sqlDebugMsgs, 0},
      {"parser default on", {}, &GXDSODBCConfigBlock::enableSQLParser, 1},
      {"parser 0 turns it off", {{"DAE\\ODBC", "EnableSQLParser = 0"}}, &GXDSODBCConfigBlock::enableSQLParser, 0},
      {"logical null below DAE", {{"DAE", "LogicalNull = 1"}}, &GXDSODBCConfigBlock::logicalNull, 1},
      {"logical null not per driver", {{"DAE\\ODBC", "LogicalNull = 1"}}, &GXDSODBCConfigBlock::logicalNull, 0},
      {"another driver's block", {{"DAE\\DB2_CLI", "CacheMaxConn = 7"}}, &GXDSODBCConfigBlock::cacheMaxConn, 0},
  };
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(c.name);
    Conf conf;
    conf.Library(1, GX_FAKE_ODBC);
    for (const auto& [section, line] : c.lines) conf.Line(section, line);
    Start(conf);
    // Internal id 0 is the one driver loaded, so its block is the one read from DAE\ODBC.
    EXPECT_EQ(module->Config(0).*c.field, c.expected);
    // Each case needs its own start, because the settings under test are those read when the
    // module starts.
    Stop();
  }
}

TEST_F(OdbcModule, AGiveUpTimeOfZeroReadsAsSixty) {
  Start(Conf().Library(1, GX_FAKE_ODBC).Line("DAE\\ODBC", "ConnGiveUpTime = 0").Line("DAE\\DB2_CLI",
                                                                                        "ConnGiveUpTime = 9"));
  // giveUpTime is read with load(), so it does not fit the uint32_t table above and has a test of
  // its own.
  EXPECT_EQ(module->Config(0).giveUpTime.load(), 60u);
  // ConfigRow goes by the driver's place in the module's table, not by internal id: DB2_CLI is row
  // 2 and its block is filled although no library is configured for it.
  EXPECT_EQ(module->ConfigRow(2).giveUpTime.load(), 9u);
}

// A driver's settings are those read under its own name, whatever its place.
TEST_F(OdbcModule, OnlyDriver128ConfiguredIsInternalIdZeroWithItsOwnBlock) {
  Start(Conf()
            .Library(128, GX_FAKE_ODBC, "INFORMIX_CLI")
            .Line("DAE\\INFORMIX_CLI", "CacheMaxConn = 5")
            .Line("DAE\\ODBC", "CacheMaxConn = 2"));
  EXPECT_EQ(module->LoadedDriverCount(), 1);
  // Internal ids are given to loaded drivers only, so 128 gets 0 when it is alone, and a driver
  // that is not loaded answers -1.
  EXPECT_EQ(module->GetInternalDriverId(128), 0);
  EXPECT_EQ(module->GetInternalDriverId(1), -1);
  EXPECT_EQ(module->Config(0).cacheMaxConn, 5u);
  EXPECT_EQ(module->DriverName(0), "INFORMIX_CLI");
  EXPECT_EQ(Records("no LIBRARY configured for driver 1"), 1u);
  EXPECT_EQ(Records("no LIBRARY configured for driver 256"), 1u);
}

// --- Libraries --------------------------------------------------------------------

struct LoadCase {
  const char* name;
  std::string library;
  bool loads;
  // How many records name a missing entry point; this can be above zero for a library that still
  // loads.
  size_t missingRecords;
  const char* missingEntry;  // one of the entries named, or null
};

TEST_F(OdbcModule, LibrariesLoadOrAreRefusedByTheirMissingEntryPoints) {
  // SQLDataSources is optional, so its absence is recorded and the library is kept. Either of
  // SQLBindParameter and SQLSetParam is enough; with neither, the one record names
  // SQLBindParameter. Each missing required entry gets its own record, so three missing give three
  // records.
  const LoadCase cases[] = {
      {"every entry", GX_FAKE_ODBC, true, 0, nullptr},
      {"no SQLDataSources: said once, accepted", GX_FAKE_ODBC_NODATASOURCES, true, 1, "SQLDataSources"},
      {"SQLSetParam serves for SQLBindParameter", GX_FAKE_ODBC_SETPARAM_ONLY, true, 0, nullptr},
      {"neither SQLBindParameter nor SQLSetParam", GX_FAKE_ODBC_NOBIND, false, 1, "SQLBindParameter"},
      {"three required entries missing", GX_FAKE_ODBC_MISSING3, false, 3, "SQLTables"},
      {"a driver without the ODBC 2 calls", kPostgresDriver, false, 10, "SQLAllocEnv"},
      {"the driver manager", kDriverManager, true, 0, nullptr},
      {"the SQLite driver itself", kSqliteDriver, true, 0, nullptr},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start(Conf().Library(1, c.library));
    EXPECT_EQ(module->LoadedDriverCount(), c.loads ? 1 : 0);
    EXPECT_EQ(Records("entry point"), c.missingRecords) << AllRecords();
    if (c.missingEntry) {
      EXPECT_EQ(Records(std::string("entry point ") + c.missingEntry + " missing"), 1u);
    }
    // Written exactly when no driver is left, whatever the reason was.
    EXPECT_EQ(Records("no ODBC driver library could be loaded"), c.loads ? 0u : 1u);
    Stop();
  }
}

TEST_F(OdbcModule, ALibraryThatCannotBeOpenedIsNamedWithItsDriver) {
  // The second driver shows that one failed library does not stop the others: 256 loads and
  // becomes internal id 0.
  Start(Conf().Library(1, Path("nothing.so")).Library(256, GX_FAKE_ODBC, "DB2_CLI"));
  EXPECT_EQ(Records("driver library " + Path("nothing.so") + " of driver 1 cannot be opened"), 1u);
  EXPECT_EQ(module->GetInternalDriverId(256), 0);
}

TEST_F(OdbcModule, ModuleAnswers) {
  Start(Conf().Library(1, GX_FAKE_ODBC).Library(128, GX_FAKE_ODBC, "INFORMIX_CLI"));
  // Starts at neither 0 nor 1, so the answer must have been written by the call.
  unsigned long yes = 9;
  EXPECT_EQ(module->DriverSupported(128, &yes), GX_OK);
  EXPECT_EQ(yes, 0u);  // loaded, and still only plain ODBC is answered yes
  EXPECT_EQ(module->DriverSupported(1, &yes), GX_OK);
  EXPECT_EQ(yes, 1u);
  GXPtr<IGXQuery> query;
  EXPECT_EQ(module->CreateQuery(query.put()), 0x80240011u);
  EXPECT_FALSE(query);

  GXPtr<IGXError> error;
  ASSERT_EQ(module->QueryInterface(IID_IGXError, error.put_void()), GX_OK);
  // The module hands out its own error object for this interface, and the query below shows that
  // no way leads back from it to the module.
  EXPECT_EQ(static_cast<IGXError*>(error.get()), static_cast<IGXError*>(module->Error()));
  GXPtr<IGXModule> notModule;
  EXPECT_EQ(error->QueryInterface(IID_IGXModule, notModule.put_void()), 0x80240003u);
  GXPtr<IGXObject> none;
  EXPECT_EQ(module->QueryInterface(IID_IGXTable, none.put_void()), 0x80240015u);

  void* registered = nullptr;
  ASSERT_EQ(context->GetObject(GX_ODBC_MODULE_NAME, 0, 0, 0, reinterpret_cast<IGXObject**>(&registered), 0), GX_OK);
  // The pointer came back through a void pointer, so the comparison is of plain addresses and has
  // to name the same base the module was registered as.
  EXPECT_EQ(registered, static_cast<IGXObject*>(static_cast<IGXModuleData*>(module.get())));
  // Gives back the reference that GetObject took.
  static_cast<IGXObject*>(registered)->Release();
  EXPECT_EQ(Records("no SQL parser"), 1u);
}

// The context holds the module under its name: a module that kept the
// context past its last Uninit kept both alive for good.
TEST_F(OdbcModule, TheLastUninitLetsTheContextGo) {
  struct Case {
    const char* what;
    bool library;  // without one the start fails
    int inits, uninits;
    bool stopped;
  } cases[] = {
      {"started, one Init, one Uninit", true, 1, 1, true},
      {"started, two Inits, two Uninits", true, 2, 2, true},
      {"started, two Inits, one Uninit: still in use", true, 2, 1, false},
      {"a failed start, one Uninit", false, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.library ? Conf().Library(1, GX_FAKE_ODBC) : Conf());
    ASSERT_EQ(module->LoadedDriverCount(), c.library ? 1 : 0);
    // Counts from 1 because Start has already made the first Init.
    for (int i = 1; i < c.inits; ++i) module->Init(context.get());
    for (int i = 0; i < c.uninits; ++i) module->Uninit(nullptr);
    // AddRef returns the count with its own reference included, hence the minus 1; the Release
    // below restores the count.
    const unsigned long contextRefs = context->AddRef() - 1;
    context->Release();
    // One reference is the fixture's own; a second one is the module still holding the context.
    EXPECT_EQ(contextRefs, c.stopped ? 1u : 2u);
    Stop();
  }
}

// A start after the last Uninit and a reload start the cleaner again. The
// timer before must stop even where the event manager keeps its handle, or
// it fires on for good with its cleaner detached.
TEST_F(OdbcModule, StartingTheCleanerAgainCancelsTheTimerBefore) {
  enum class Again { None, InitAfterTheLastUninit, Reload };
  const struct {
    const char* what;
    Again again;
    size_t timersMade;
  } cases[] = {
      {"one start", Again::None, 1},
      {"Init after the last Uninit", Again::InitAfterTheLastUninit, 2},
      {"the reload command", Again::Reload, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto manual = std::make_shared<GXManualClock>();
    clock = manual;
    GXPtr<GXForwardingEventMgr> keeping;
    // The hook captures the local `keeping` by reference, so it is cleared at the end of each
    // round, before that variable goes out of scope.
    beforeInit = [&](IGXContext* made) {
      keeping = GXPtr<GXForwardingEventMgr>::Adopt(new GXForwardingEventMgr(events.get(), true));
      made->SetObject("IID_IGXEventMgr", 0, 0, 0, keeping.get(), 0, 0, 0);
    };
    Start(Conf().Library(1, GX_FAKE_ODBC).Line("DAE\\ODBC", "CacheCleanInterval = 10"));
    ASSERT_TRUE(keeping);
    if (c.again == Again::InitAfterTheLastUninit) {
      // The single Uninit matches the Init made by Start, so the module has fully stopped before
      // it is started again.
      module->Uninit(nullptr);
      module->Init(context.get());
    } else if (c.again == Again::Reload) {
      GXPtr<IGXAdmin> admin;
      ASSERT_EQ(module->QueryInterface(IID_IGXAdmin, admin.put_void()), GX_OK);
      auto in = GXPtr<IGXValList>::Adopt(GXCreateValList());
      auto out = GXPtr<IGXValList>::Adopt(GXCreateValList());
      GXSetValListInt(in.get(), GXADMIN_SPECCMD, GXADMIN_CMD_RELOAD);
      ASSERT_EQ(admin->Execute(0, in.get(), out.get(), nullptr, 0, 0, 0, context.get(), nullptr), GX_OK);
    }
    // Counts every timer ever made, so a second start shows as 2 here even though the first timer
    // must no longer run.
    EXPECT_EQ(keeping->timers.size(), c.timersMade);
    manual->Advance(std::chrono::seconds(10));
    EXPECT_EQ(keeping->TimersDue(), 1u) << "only the cleaner's last timer runs";
    // A second interval shows that the remaining timer repeats and that the cancelled one does not
    // come back.
    manual->Advance(std::chrono::seconds(10));
    EXPECT_EQ(keeping->TimersDue(), 1u);
    Stop();
    keeping.reset();
    beforeInit = nullptr;
  }
}

// --- Data sources -------------------------------------------------------------------

TEST_F(OdbcModule, DataSourcesKeepTheNumberOfEveryCallEvenForAnEmptyName) {
  Start(Conf().Library(1, GX_FAKE_ODBC).Library(256, GX_FAKE_ODBC_NODATASOURCES, "DB2_CLI"));
  Fake fake(GX_FAKE_ODBC);
  // Three names, the middle one empty: the list gets the keys "1" and "3", so it has two entries
  // and a gap at "2".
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

  struct Refused {
    const char* name;
    unsigned long driver;
    HRESULT result;
  };
  const Refused refused[] = {{"not loaded", 128, GXE_NOTAVAILABLE}, {"no SQLDataSources entry", 256, GXE_NOTAVAILABLE}};
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    GXPtr<IGXValList> none;
    EXPECT_EQ(module->GetDataSources(0, r.driver, none.put()), r.result);
    EXPECT_FALSE(none);
  }
  // The enumeration now ends with an error instead of running out of names, and the whole call
  // fails.
  fake.Script("datasources.end", "-1");
  EXPECT_EQ(module->GetDataSources(0, 1, list.put()), 0x80240011u);
  fake.Script("allocenv", "-1");
  fake.Reset();
}

TEST_F(OdbcModule, TheModulesOwnListTakesEveryNameTheLibraryGives) {
  Start(Conf().Library(1, GX_FAKE_ODBC).Library(256, GX_FAKE_ODBC_NODATASOURCES, "DB2_CLI"));
  Fake fake(GX_FAKE_ODBC);
  fake.Script("datasources", "a,,b");
  ASSERT_EQ(module->InitDataSources(0), GX_OK);
  // A null description is stored as an empty text.
  module->AddDataSourceName("extra", nullptr);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // Unlike GetDataSources, this list keeps the empty name, with the description the fake makes for
  // it.
  EXPECT_EQ(module->DataSourceNames().Entries(),
            (Pairs{{"a", "fake a"}, {"", "fake "}, {"b", "fake b"}, {"extra", ""}}));
  // Takes the internal id: 1 is driver 256 here. GetDataSources refuses the same driver with
  // GXE_NOTAVAILABLE, while this call succeeds and leaves the four entries alone.
  EXPECT_EQ(module->InitDataSources(1), GX_OK);  // a library without SQLDataSources adds nothing
  EXPECT_EQ(module->DataSourceNames().Entries().size(), 4u);
  // No driver has the internal id 7.
  EXPECT_EQ(module->InitDataSources(7), 0x80240011u);
  fake.Reset();
}

TEST_F(OdbcModule, AnEnvironmentThatCannotBeMadeRefusesTheDataSources) {
  Fake fake(GX_FAKE_ODBC);
  Start(Conf().Library(1, GX_FAKE_ODBC));
  // Scripted after the start, so the library has loaded and only the making of an environment
  // fails. The two calls below report that same failure with different codes.
  fake.Script("allocenv", "-1");
  GXPtr<IGXValList> list;
  EXPECT_EQ(module->GetDataSources(0, 1, list.put()), 0x8024000Du);
  EXPECT_EQ(module->ValidateODBCEnvironment(0), 0x8024000Fu);
}

TEST_F(OdbcModule, DriverManagerListsTheDataSourcesOfOdbcIni) {
  WriteOdbcIni("[books]\nDriver = SQLite3\nDatabase = " + Path("books.db") + "\n\n[ledger]\nDriver = PostgreSQL\n");
  Start(Conf().Library(1, kDriverManager));
  GXPtr<IGXValList> list;
  ASSERT_EQ(module->GetDataSources(0, 1, list.put()), GX_OK);
  std::vector<std::string> names;
  // Asks for more numbers than there are data sources, so an extra name would show up and fail the
  // comparison.
  for (int n = 1; n <= 8; ++n) {
    const char* text = nullptr;
    if (GXGetValListString(list.get(), std::to_string(n).c_str(), &text) == GX_OK) names.emplace_back(text);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"books", "ledger"}));
}

// --- Records and error codes ---------------------------------------------------------

struct RecordCase {
  const char* name;
  const char* error;    // the fake's diagnostic
  const char* errorRc;  // SQLError's own result
  // 4 stands for an error and 2 for a warning.
  int result;
  const char* record;   // null: no 0x801B0002 record
  const char* code;     // the error object's code afterwards
};

TEST_F(OdbcModule, DiagnosticsBecomeOneRecordAndTheErrorOfTheFailedObject) {
  // The SQLSTATE decides between error and warning: 01004 and 22003 give 2 although the call
  // reported is the same. In the last case SQLError itself returns 100, its "no data" result, so
  // the scripted diagnostic is not used.
  const RecordCase cases[] = {
      {"an error", "42S02,208,Invalid object name", "0", 4,
       "FAKE 002: ExecDirect: (42S02): Invalid object name (DB Error: 208)", "42S02 208"},
      {"truncation is a warning", "01004,0,String data right truncated", "0", 2,
       "ExecDirect: (01004): String data right truncated (DB Error: 0)", "01004 0"},
      {"out of range is a warning", "22003,5,Numeric value out of range", "0", 2, "(22003)", "22003 5"},
      {"no diagnostic to be had", "08001,1,never read", "100", 4, nullptr, "earlier 1"},
  };
  Start(Conf().Library(1, GX_FAKE_ODBC, "FAKE"));
  Fake fake(GX_FAKE_ODBC);
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    log->Clear();
    // A known earlier error shows whether the call replaced it: without a diagnostic, "earlier 1"
    // must still be there.
    module->Error()->Set("earlier 1", "earlier failure");
    fake.Script("error", c.error);
    fake.Script("error.rc", c.errorRc);
    EXPECT_EQ(DSODBCLogError(module.get(), SQL_NULL_HDBC, SQL_NULL_HSTMT, 0, "ExecDirect", module->Error()), c.result);
    if (c.record) {
      EXPECT_EQ(Records(c.record), 1u) << AllRecords();
    } else {
      EXPECT_EQ(log->RecordsOf(GXM_ODBC_RECORD).size(), 0u);
      EXPECT_EQ(log->RecordsOf(GXM_ODBC_NODIAG).size(), 1u);
    }
    EXPECT_EQ(ErrorCode(Face()), c.code);
  }
}

TEST_F(OdbcModule, OwnMessagesCarryCode002AndTheDriverName) {
  Start(Conf().Library(1, GX_FAKE_ODBC, "FAKE"));
  log->Clear();
  // The message arguments are a type followed by its value, closed by GX_MSGARG_END; here 16 is
  // filled into the text. Internal id -1 means no particular driver, and the record then begins
  // with ODBC instead of the configured name FAKE.
  EXPECT_EQ(DSODBCLogNonODBCError(module.get(), -1, GXM_ODBC_NOLIBRARY, 2, module->Error(), GX_MSGARG_NUMBER, 16L,
                                  GX_MSGARG_END),
            4);
  EXPECT_EQ(Records("ODBC 002: no LIBRARY configured for driver 16"), 1u) << AllRecords();
  EXPECT_EQ(ErrorCode(Face()), "002");
  EXPECT_EQ(ErrorMessage(Face()), "no LIBRARY configured for driver 16");
  unsigned long number = 0;
  EXPECT_EQ(module->GetErrorCodeNum(&number), GX_OK);
  // The same code is the text "002" in the error object and the number 2 here.
  EXPECT_EQ(number, 2u);

  // An id without text in the database logs nothing and changes nothing.
  EXPECT_EQ(DSODBCLogNonODBCError(module.get(), 0, 0x801B00EE, 2, module->Error(), GX_MSGARG_END), 4);
  EXPECT_EQ(log->RecordsOf(GXM_ODBC_RECORD).size(), 1u);

  // Takes the diagnostic from its arguments instead of asking the library, and names the driver by
  // its internal id 0.
  EXPECT_EQ(DSODBCLogError2(module.get(), 0, "Prepare", "HY000", 7, "syntax", SQL_ERROR, module->Error()), 4);
  EXPECT_EQ(Records("FAKE 002: Prepare: (HY000): syntax (DB Error: 7)"), 1u);
  // Without a module and an error object the call still returns 4.
  EXPECT_EQ(DSODBCLogError2(nullptr, 0, "Prepare", "01004", 7, "x", SQL_ERROR, nullptr), 4);
}

}  // namespace
}  // namespace odbctest
