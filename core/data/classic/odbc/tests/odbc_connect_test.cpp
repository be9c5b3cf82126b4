// The connect cascade on the scripted fake library: busy data sources, the
// labels of the steps that end it, the flags that stop it early, the masked
// password, the DSN that could carry attributes; and what a connection
// learns of its database (DBMS kind, literal quote) and the trigger
// statements it writes for it.
#include "gx/clock.h"
#include "odbc_test_support.h"

namespace odbctest {
namespace {

// Scripts a fake ODBC library to refuse, accept or describe a connection, then checks the result
// codes, the library calls counted and the records logged. Each fixture test starts the module
// first, with StartFake or its own Start, and then scripts the library through a Fake opened on
// the same path. Requests reach the module's CreateConn with a list built by Props, mostly by way
// of Connect. Released connections go to a cache shared by the requests of one test, so tests that
// need a freshly made connection pass flag 0x1.
class OdbcConnect : public OdbcTest {
 protected:
  void StartFake() { Start(Conf().Library(1, GX_FAKE_ODBC, "FAKE")); }
  // The caller owns the list. Used as a temporary in a call, it lives until that call has
  // returned, so `.get()` on it is valid there.
  GXPtr<IGXValList> Props(const char* dsn = "books", const char* user = "ann", const char* password = "s3cr3t") {
    auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(list.get(), "DSN", dsn);
    GXSetValListString(list.get(), "DB", "main");
    GXSetValListString(list.get(), "USER", user);
    GXSetValListString(list.get(), "PSWD", password);
    return list;
  }
  // Data source and user are fixed, so two calls in one test ask for the same cached connection;
  // tests that need another data source or user call CreateConn themselves.
  HRESULT Connect(unsigned long flags, GXPtr<IGXDataConn>* conn, const char* password = "s3cr3t") {
    return module->CreateConn(flags, 1, Props("books", "ann", password).get(), conn->put());
  }
};

struct BusyCase {
  const char* name;
  // Scripted as SQLSTATE, native error and message, separated by commas.
  const char* error;
  unsigned long flags;
  HRESULT result;
  // SQLConnect calls over the whole cascade: 6 is three steps of two tries, 2 is one step tried
  // twice, 1 is no second try.
  long connects;
  const char* label;
};

TEST_F(OdbcConnect, BusyDataSourcesAreTriedTwicePerStepAndOtherRefusalsEndAtOnce) {
  // For S1000 the native error decides: 20 and 568 count as busy and are tried again, 21 ends the
  // connect at its first try. Either flag, 0x1 or 0x8, keeps a busy connect from going past its
  // first step.
  const BusyCase cases[] = {
      {"busy S1000 20, no cache item", "S1000,20,busy", 0, 0x80240019, 6, "[stealing/queuing]"},
      {"busy 08004 any", "08004,77,rejected", 0, 0x80240019, 6, "[stealing/queuing]"},
      {"busy S1T00 any", "S1T00,1,timeout", 0, 0x80240019, 6, "[stealing/queuing]"},
      {"busy with flag 0x1", "S1000,568,busy", 0x1, 0x80240019, 2, "[new connection]"},
      {"busy with flag 0x8", "08000,6,busy", 0x8, 0x80240019, 2, "[new connection]"},
      {"S1000 with another native error", "S1000,21,no", 0, 0x80240011, 1, "[new connection]"},
      {"a wrong password", "28000,1,password authentication failed", 0, 0x80240011, 1, "[new connection]"},
  };
  StartFake();
  Fake fake(GX_FAKE_ODBC);
  for (const BusyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The counts below are exact for one case, so they must start from zero here.
    fake.Reset();
    log->Clear();
    fake.Script("connect.rc", "-1");
    fake.Script("error", c.error);
    GXPtr<IGXDataConn> conn;
    EXPECT_EQ(Connect(c.flags, &conn), c.result);
    EXPECT_FALSE(conn);
    EXPECT_EQ(fake.Count("SQLConnect"), c.connects);
    // Both tries of a step share one connection handle: six connects free three handles, and a
    // single step frees one however often it tried.
    EXPECT_EQ(fake.Count("SQLFreeConnect"), c.connects == 6 ? 3 : 1);
    // However many tries were made, one record is written, and it names the step that ended the
    // cascade. The six characters of the password show as six x.
    EXPECT_EQ(Records(std::string("connect failed: ") + c.label + ": DSN=books,DB=main,USER=ann,PASS=xxxxxx"), 1u)
        << AllRecords();
    EXPECT_EQ(AllRecords().find("s3cr3t"), std::string::npos);
  }
  EXPECT_EQ(module->Stats().connectionsMade.load(), 0u);
}

TEST_F(OdbcConnect, PasswordsShowAsOneXPerCharacterAtMost32) {
  StartFake();
  Fake fake(GX_FAKE_ODBC);
  fake.Script("connect.rc", "-1");
  fake.Script("error", "28000,1,refused");
  // The last case is longer than the limit: 40 characters go in and 32 x come out.
  const std::pair<std::string, std::string> cases[] = {
      {"", "PASS="}, {"abcde", "PASS=xxxxx"}, {std::string(40, 'p'), "PASS=" + std::string(32, 'x')}};
  for (const auto& [password, shown] : cases) {
    log->Clear();
    GXPtr<IGXDataConn> conn;
    Connect(0, &conn, password.c_str());
    // Stops the test when there is no record, because back() below needs one.
    ASSERT_EQ(Records("connect failed"), 1u);
    const std::string record = log->RecordsOf(GXM_ODBC_RECORD).back().text;
    // The text is compared from PASS= to its end, so a single x too many fails as well.
    EXPECT_EQ(record.substr(record.find("PASS=")), shown);
  }
}

TEST_F(OdbcConnect, ADataSourceNameThatCouldCarryAttributesIsRefused) {
  StartFake();
  Fake fake(GX_FAKE_ODBC);
  for (const char* dsn : {"a;Database=/tmp/x.db", "a{b}", "DSN=a"}) {
    SCOPED_TRACE(dsn);
    GXPtr<IGXDataConn> conn;
    EXPECT_EQ(module->CreateConn(0, 1, Props(dsn).get(), conn.put()), 0x80240002u);
  }
  // The names are refused before the library is asked to connect at all.
  EXPECT_EQ(fake.Count("SQLConnect"), 0);
}

TEST_F(OdbcConnect, ReleasedConnectionsAreReusedByTheirUserOnly) {
  StartFake();
  Fake fake(GX_FAKE_ODBC);
  GXPtr<IGXDataConn> first;
  ASSERT_EQ(Connect(0, &first), GX_OK);
  // Kept only to compare addresses; it holds no reference once `first` is reset.
  IGXDataConn* raw = first.get();
  first.reset();
  GXPtr<IGXDataConn> again;
  ASSERT_EQ(Connect(0, &again), GX_OK);
  EXPECT_EQ(again.get(), raw);
  GXPtr<IGXDataConn> other;
  // Same data source, other user: the user alone makes this a second connection.
  ASSERT_EQ(module->CreateConn(0, 1, Props("books", "bob").get(), other.put()), GX_OK);
  EXPECT_NE(other.get(), raw);
  EXPECT_EQ(module->Stats().connectionsMade.load(), 2u);
  GXPtr<IGXDataConn> uncached;
  ASSERT_EQ(Connect(0x1, &uncached), GX_OK);  // flag 0x1: no cached connection taken
  EXPECT_EQ(module->Stats().connectionsMade.load(), 3u);
  // Four requests succeeded with three connects, since `again` was served from the cache.
  EXPECT_EQ(fake.Count("SQLConnect"), 3);

  unsigned long driver = 0;
  EXPECT_EQ(again->GetDriver(&driver), GX_OK);
  EXPECT_EQ(driver, 1u);
  GXPtr<IGXValList> info;
  ASSERT_EQ(again->GetConnInfo(info.put()), GX_OK);
  // The caller's driver number is 1, while the module's internal number for the same driver counts
  // from 0.
  EXPECT_EQ(GXGetValListInt(info.get(), "INTERNAL_DRVID"), 0);
  EXPECT_EQ(again->ReserveResource(0, nullptr), 0x8024000Du);
}

TEST_F(OdbcConnect, CacheMaxConnStopsAFlag8ConnectAfterItsFirstStep) {
  // `held` takes up the only connection allowed, so the second request is refused as busy although
  // no error is scripted for the library.
  Start(Conf().Library(1, GX_FAKE_ODBC, "FAKE").Line("DAE\\ODBC", "CacheMaxConn = 1"));
  GXPtr<IGXDataConn> held;
  ASSERT_EQ(Connect(0, &held), GX_OK);
  log->Clear();
  GXPtr<IGXDataConn> second;
  EXPECT_EQ(Connect(0x8, &second), 0x80240019u);
  EXPECT_EQ(Records("connect failed: [new connection]"), 1u);
}

TEST_F(OdbcConnect, AnUnknownDriverIsRefused) {
  StartFake();
  GXPtr<IGXDataConn> conn;
  // Driver 128 has no library in this configuration. A null property list gets a different code
  // from an unknown driver.
  EXPECT_EQ(module->CreateConn(0, 128, Props().get(), conn.put()), 0x8024000Du);
  EXPECT_EQ(module->CreateConn(0, 1, nullptr, conn.put()), 0x80240014u);
}

// --- What a connection learns of its database --------------------------------------

TEST(OdbcDbmsKind, NamesAndVersionsGiveTheirKinds) {
  const std::tuple<const char*, const char*, int32_t, int32_t> cases[] = {
      {"Oracle", "", 1, 0},
      {"Ingres II", "", 2, 0},
      {"INFORMIX-OnLine", "", 3, 0},
      {"Microsoft SQL Server", "", 6, 0},
      {"SQLServer", "", 6, 0},
      {"Sybase SQL Server", "", 4, 0},  // sybase is looked for first
      {"ACCESS", "", 5, 0},
      {"DB2/6000", "02.01.0000", 7, 7},
      {"DB2/NT", "05.00.0000", 7, 8},
      {"DB2", "06.01", 7, 0},
      {"PostgreSQL", "15.0", 0, 0},
      {"SQLite", "3.40.1", 0, 0},
  };
  for (const auto& [name, version, kind, versionKind] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(GXDSODBCDbmsKindOf(name), kind);
    // The version kind is worked out from the kind and the version text alone: for kind 7,
    // "02.01.0000" gives 7, "05.00.0000" gives 8 and "06.01" gives 0. The expected kind is passed
    // in, so a wrong name match does not spoil this check.
    EXPECT_EQ(GXDSODBCDbmsVersionKindOf(kind, version), versionKind);
  }
}

TEST_F(OdbcConnect, TheLiteralQuoteFollowsTheIdentifierQuote) {
  StartFake();
  Fake fake(GX_FAKE_ODBC);
  // Double quote, backquote, blank and apostrophe all lead to an apostrophe for literals; only the
  // unusual # is taken over as reported.
  const std::pair<const char*, char> cases[] = {{"\"", '\''}, {"`", '\''}, {" ", '\''}, {"'", '\''}, {"#", '#'}};
  for (const auto& [reported, literal] : cases) {
    SCOPED_TRACE(reported);
    fake.Script("quote", reported);
    GXPtr<IGXDataConn> conn;
    // Flag 0x1 is needed in the loop: a connection taken from the cache would still have the quote
    // learned in an earlier round.
    ASSERT_EQ(Connect(0x1, &conn), GX_OK);
    EXPECT_EQ(static_cast<GXDSODBCConn*>(conn.get())->LiteralQuote(), literal);
  }
  // When the quote cannot be read the connect still succeeds and the literal quote is a double
  // quote, not the # still scripted from the last case.
  fake.Script("quote.rc", "-1");
  GXPtr<IGXDataConn> conn;
  ASSERT_EQ(Connect(0x1, &conn), GX_OK);
  EXPECT_EQ(static_cast<GXDSODBCConn*>(conn.get())->LiteralQuote(), '"');
}

struct TriggerCase {
  const char* dbms;
  const char* op;
  HRESULT result;
  const char* sql;  // null: nothing run
};

TEST_F(OdbcConnect, TriggerStatementsFollowTheDatabase) {
  // The arguments are the same in each create case, so the rows show what each database does with
  // them: "FOR EACH ROW" appears for Oracle only, the others get AS before the body, and Sybase
  // and SQL Server want the table ahead of the time.
  const TriggerCase cases[] = {
      {"Oracle", "create", GX_OK, "CREATE TRIGGER trg BEFORE INSERT ON orders FOR EACH ROW BEGIN NULL; END;"},
      {"INFORMIX", "create", GX_OK, "CREATE TRIGGER trg BEFORE INSERT ON orders AS BEGIN NULL; END;"},
      {"Sybase", "create", GX_OK, "CREATE TRIGGER trg ON orders BEFORE INSERT AS BEGIN NULL; END;"},
      {"SQL Server", "create", GX_OK, "CREATE TRIGGER trg ON orders BEFORE INSERT AS BEGIN NULL; END;"},
      {"Oracle", "enable", GX_OK, "ALTER TABLE orders ENABLE ALL TRIGGERS"},
      {"Oracle", "disable", GX_OK, "ALTER TABLE orders DISABLE ALL TRIGGERS"},
      {"Oracle", "drop", GX_OK, "DROP TRIGGER trg"},
      {"Sybase", "enable", GXE_NOTAVAILABLE, nullptr},
      {"INFORMIX", "disable", GXE_NOTAVAILABLE, nullptr},
      {"DB2", "create", GXE_NOTAVAILABLE, nullptr},
      {"PostgreSQL", "drop", GXE_NOTAVAILABLE, nullptr},
  };
  StartFake();
  Fake fake(GX_FAKE_ODBC);
  for (const TriggerCase& c : cases) {
    SCOPED_TRACE(std::string(c.dbms) + " " + c.op);
    fake.Script("dbms", c.dbms);
    // Emptied so that a refused case does not find the statement of the case before it.
    fake.Script("last.sql", "");
    GXPtr<IGXDataConn> conn;
    // The database is learned at connect, so each case needs a new connection after its name is
    // scripted.
    ASSERT_EQ(module->CreateConn(0x1, 1, Props(c.dbms).get(), conn.put()), GX_OK);
    const std::string op = c.op;
    HRESULT hr = op == "create"   ? conn->CreateTrigger("orders", "trg", "FOR EACH ROW", "BEFORE INSERT", "BEGIN NULL; END;")
                 : op == "enable" ? conn->EnableTrigger("orders", "trg")
                 : op == "disable" ? conn->DisableTrigger("orders", "trg")
                                   : conn->DropTrigger("orders", "trg");
    EXPECT_EQ(hr, c.result);
    EXPECT_EQ(fake.Get("last.sql"), c.sql ? c.sql : "");
  }
}

TEST_F(OdbcConnect, TriggerNamesMustBeIdentifiers) {
  StartFake();
  Fake fake(GX_FAKE_ODBC);
  // Oracle accepts these operations, so the refusals below come from the names and not from the
  // database.
  fake.Script("dbms", "Oracle");
  GXPtr<IGXDataConn> conn;
  ASSERT_EQ(Connect(0x1, &conn), GX_OK);
  EXPECT_EQ(conn->DropTrigger("orders", "t; DROP TABLE orders"), 0x80240002u);
  EXPECT_EQ(conn->EnableTrigger("", "trg"), 0x80240002u);
  // A name qualified with a dot passes. The table is checked too, although the DROP statement
  // names only the trigger.
  EXPECT_EQ(conn->DropTrigger("sales.orders", "sales.trg"), GX_OK);
  EXPECT_EQ(fake.Get("last.sql"), "DROP TRIGGER sales.trg");
  EXPECT_EQ(fake.Count("SQLExecDirect"), 1);
}

// --- The module's own cleaner --------------------------------------------------

TEST_F(OdbcConnect, TheCleanerTimerClosesIdleConnectionsAndDropsTheirItem) {
  auto manual = std::make_shared<GXManualClock>();
  clock = manual;
  // The time-out falls between two passes, so a connection idle since the start is closed at 20 s,
  // not at 15 s.
  Start(Conf()
            .Library(1, GX_FAKE_ODBC, "FAKE")
            .Line("DAE\\ODBC", "CacheCleanInterval = 10")
            .Line("DAE\\ODBC", "CacheConnTimeOut = 15"));
  Fake fake(GX_FAKE_ODBC);
  GXPtr<IGXDataConn> idle, busy;
  ASSERT_EQ(Connect(0, &idle), GX_OK);
  // Another data source gives the busy connection a cache item of its own, which makes two items
  // to count.
  ASSERT_EQ(module->CreateConn(0, 1, Props("orders").get(), busy.put()), GX_OK);
  idle.reset();  // free from now on; `busy` stays in use
  manual->Advance(std::chrono::seconds(10));  // first pass: idle 10 s of 15
  EXPECT_EQ(fake.Count("SQLDisconnect"), 0);
  EXPECT_EQ(module->ConnCache().Count(), 2u);
  manual->Advance(std::chrono::seconds(10));  // second pass: idle 20 s
  EXPECT_EQ(fake.Count("SQLDisconnect"), 1);
  EXPECT_EQ(module->ConnCache().Count(), 1u);  // the emptied item is gone, the busy one stays
  EXPECT_EQ(module->Stats().connectionsOpen.load(), 1u);
  // The busy connection is now 50 s old, far past the time-out of 15 s.
  manual->Advance(std::chrono::seconds(30));
  EXPECT_EQ(fake.Count("SQLDisconnect"), 1);  // a connection in use is never closed
  GXPtr<IGXDataConn> again;
  ASSERT_EQ(Connect(0, &again), GX_OK);  // a new connection for the dropped item
  EXPECT_EQ(module->Stats().connectionsMade.load(), 3u);
}

}  // namespace
}  // namespace odbctest
