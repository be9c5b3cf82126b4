// Connections: made through the shared cache (key and login, reuse, the
// busy server, the flags, the limit's wait and its record), the fail-over
// data source, global connections of the XA switch, and the connection
// object (auto-commit, isolation, read-only, close, cursor names, the
// prepare path and its refusals, the SQL trace).
#include "orcl2_test_support.h"
#include "xa.h"

namespace orcl2test {
namespace {

const std::string kForty(40, 'p');

class Orcl2Connect : public Orcl2Test {
 protected:
  unsigned long Count(const char* key, const char* user = "scott", const char* password = "tiger") {
    unsigned long n = 0;
    module->ConnCache()->ConnectionCount(key, user, password, 0, &n);
    return n;
  }
};

TEST_F(Orcl2Connect, AFreeConnectionIsTakenBackUnderItsKeyAndLogin) {
  Start();
  auto props = Props();
  GXORCL2Connection* first = nullptr;
  {
    GXPtr<GXORCL2Connection> conn = Connect(0, props.get());
    first = conn.get();
    EXPECT_EQ(conn->Login().Key(), "books/main");
    EXPECT_EQ(Count("books/main"), 1u);
    EXPECT_EQ(conn->SetAutoCommit(0), GX_OK);
    EXPECT_EQ(conn->SetTransactionIsolation(8), GX_OK);
    EXPECT_EQ(conn->SetReadOnly(1), GXE_NOTAVAILABLE);  // stored, refused after the first SET TRANSACTION
    // Given back at count 1: answered 1, kept alive in the cache.
    conn->AddRef();
    EXPECT_EQ(conn.detach()->Release(), 1u);
    EXPECT_EQ(first->Release(), 1u);
  }
  const int ocons = gxoci_test::calls("ocon");
  GXPtr<GXORCL2Connection> again = Connect(0, props.get());
  EXPECT_EQ(again.get(), first);
  EXPECT_EQ(module->Stats().connectionsMade.load(), 1u);
  EXPECT_EQ(gxoci_test::calls("olog"), 1);
  EXPECT_EQ(gxoci_test::calls("ocon"), ocons + 1);  // auto-commit on again
  char flag = 0;
  unsigned long level = 0;
  again->GetAutoCommit(&flag);
  EXPECT_EQ(flag, 1);
  again->IsReadOnly(&flag);
  EXPECT_EQ(flag, 0);  // the reuse's ocon ended the read-only transaction
  again->GetTransactionIsolation(&level);
  EXPECT_EQ(level, 2u);
  // Another user, or another connect string, is another connection.
  GXPtr<GXORCL2Connection> other = Connect(0, Props("scott", "tiger", "spare").get());
  EXPECT_EQ(other->Login().Key(), "books/spare");
  EXPECT_EQ(gxoci_test::calls("olog"), 2);
}

// A connection let go in manual mode is rolled back on its way back to the
// cache; one whose rollback fails is closed instead of kept.
TEST_F(Orcl2Connect, WorkLeftOpenIsRolledBackAtTheReturnAndAFailedRollbackClosesTheConnection) {
  Start();
  auto props = Props();
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "the rollback fails" : "the rollback succeeds");
    uint32_t made = 0;
    const int rollbacks = gxoci_test::calls("orol");
    {
      GXPtr<GXORCL2Connection> conn = Connect(0, props.get());
      ASSERT_TRUE(conn);
      made = module->Stats().connectionsMade.load();
      ASSERT_EQ(conn->SetAutoCommit(0), GX_OK);
      if (fails) gxoci_test::fail_next("orol", 1);
    }
    EXPECT_EQ(gxoci_test::calls("orol"), rollbacks + 1);
    EXPECT_EQ(Count("books/main"), fails ? 0u : 1u);
    GXPtr<GXORCL2Connection> next = Connect(0, props.get());
    ASSERT_TRUE(next);
    EXPECT_EQ(module->Stats().connectionsMade.load(), made + (fails ? 1 : 0));
  }
}

TEST_F(Orcl2Connect, ABusyServerAndTheFlags) {
  Start();
  // Flag 1: no look-up, two logons, then 0x80240019 with no record.
  gxoci_test::script_logons({20, 20});
  Connect(GX_JDBC_CONN_NOT_CACHED, Props().get(), GXE_JDBC_NOCACHEDCONN);
  EXPECT_EQ(gxoci_test::calls("olog"), 2);
  EXPECT_EQ(Records(GXM_ORCL2_CONNECTFAILED), 0u);
  // Flag 8: the first new connection's 0x80240019 ends the request.
  gxoci_test::reset();
  gxoci_test::script_logons({568, 568});
  Connect(GX_JDBC_CONN_NO_WAIT, Props().get(), GXE_JDBC_NOCACHEDCONN);
  EXPECT_EQ(gxoci_test::calls("olog"), 2);
  // Busy once: the second try logs on.
  gxoci_test::reset();
  gxoci_test::script_logons({20});
  EXPECT_TRUE(Connect(0, Props().get()));
  EXPECT_EQ(gxoci_test::calls("olog"), 2);
}

TEST_F(Orcl2Connect, LoginsAreTakenWholeAndPasswordsNeverLogged) {
  ASSERT_EQ(gxoci_test::add_user(Path("main.db"), "odd", "a/b@spare"), 0);
  ASSERT_EQ(gxoci_test::add_user(Path("main.db"), "long", kForty), 0);
  Start("CacheMaxConn = 1\nConnGiveUpTime = 1\n");
  // '/' and '@' in a password pick neither another user nor another database.
  GXPtr<GXORCL2Connection> odd = Connect(0, Props("odd", "a/b@spare").get());
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->Login().db, "main");
  odd.reset();
  // A 40-character password logs on whole; a request that waited in vain
  // shows it as 32 'x'.
  GXPtr<GXORCL2Connection> held = Connect(0, Props("long", kForty.c_str()).get());
  ASSERT_TRUE(held);
  Connect(0, Props("long", kForty.c_str()).get(), GXE_JDBC_NOCACHEDCONN);
  EXPECT_EQ(Records(GXM_ORCL2_CONNECTFAILED, "[stealing/queuing]: DSN=books,DB=main,USER=long,PASS=" +
                                                 std::string(32, 'x')),
            1u)
      << AllRecords();
  EXPECT_EQ(AllRecords().find(kForty), std::string::npos);
}

TEST_F(Orcl2Connect, BadPropertiesAndRefusedLogins) {
  Start();
  struct Case {
    GXPtr<IGXValList> props;
    HRESULT expected;
    uint32_t record;
    const char* text;
  } cases[] = {
      {Props(std::string(4096, 'u').c_str()), GXE_POINTER, GXM_ORCL2_BADPROPERTIES, ""},
      {Props("scott", "wrong"), 0x80240011, GXM_ORCL2_RECORD, "CreateConnInternal olog(): ORA-01017"},
      {Props("scott", "tiger", "nowhere"), 0x80240011, GXM_ORCL2_RECORD, "CreateConnInternal olog(): ORA-12154"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_FALSE(Connect(0, c.props.get(), c.expected));
    EXPECT_EQ(Records(c.record, c.text), 1u) << AllRecords();
  }
  EXPECT_NE(LastError(static_cast<IGXData2Module*>(module.get())).find("ORA-12154"), std::string::npos)
      << LastError(static_cast<IGXData2Module*>(module.get()));
  // A user name of 4,095 characters is read (and refused by the server).
  Connect(0, Props(std::string(4095, 'u').c_str()).get(), 0x80240011);
  IGXDBConnection* none = nullptr;
  EXPECT_EQ(module->CreateConn(0, 16, nullptr, &none), GXE_CF_POINTER);
  EXPECT_EQ(module->CreateConn(0, 16, Props().get(), nullptr), GXE_CF_POINTER);
}

TEST_F(Orcl2Connect, AGoneServerSendsTheRequestToTheFailOverDataSource) {
  const std::string alias(40, 'f');
  std::ofstream(Path("aliases.conf"), std::ios::app) << alias << " = spare.db\n";
  Start();
  auto props = Props();
  GXSetValListString(props.get(), "FODSN", "backup");
  GXSetValListString(props.get(), "FODB", alias.c_str());
  GXSetValListString(props.get(), "FOUSER", "scott");
  GXSetValListString(props.get(), "FOPSWD", "tiger");
  Connect(0, props.get()).reset();
  Connect(0, props.get()).reset();
  ASSERT_EQ(Count("books/main"), 1u);
  gxoci_test::fail_next("ocon", 3113);
  GXPtr<GXORCL2Connection> conn = Connect(0, props.get());
  ASSERT_TRUE(conn);
  EXPECT_EQ(conn->Login().Key(), "backup/" + alias);  // the 40-character alias whole
  EXPECT_EQ(Count("books/main"), 0u);  // the dead one closed
  EXPECT_EQ(Count(("backup/" + alias).c_str()), 1u);
  conn.reset();
  // The next request starts with the primary again.
  conn = Connect(0, props.get());
  EXPECT_EQ(conn->Login().Key(), "books/main");
  conn.reset();
  // A fail-over login that is refused ends the request with its reason.
  GXSetValListString(props.get(), "FOPSWD", "wrong");
  gxoci_test::fail_next("ocon", 1092);
  Connect(0, props.get(), 0x80240011);
  EXPECT_EQ(Records(GXM_ORCL2_RECORD, "ORA-01017"), 1u);
  // Another refusal of the reuse is no fail-over.
  conn = Connect(0, props.get());
  conn.reset();
  gxoci_test::fail_next("ocon", 1);
  Connect(0, props.get(), GXE_NOTAVAILABLE);
  EXPECT_EQ(Records(GXM_ORCL2_CONNECTFAILED, "[cached connection]"), 1u);
}

TEST_F(Orcl2Connect, GlobalConnectionsAreTheSwitchsLogins) {
  Start();
  unsigned long rmid = 16;
  ASSERT_EQ(module->RegisterResource("GXOCI_XA+Acc=P/scott/tiger+SqlNet=main+DB=sales", "rm1", 1, &rmid), GX_OK);
  ASSERT_EQ(manager->BeginGlobal(7), XA_OK);
  const int ocons = gxoci_test::calls("ocon"), logoffs = gxoci_test::calls("ologof");
  IGXDBConnection* raw = nullptr;
  ASSERT_EQ(module->CreateGblConn(0, 16, nullptr, "sales", &raw), GX_OK) << AllRecords();
  {
    GXPtr<GXORCL2Connection> conn = GXPtr<GXORCL2Connection>::Adopt(static_cast<GXORCL2Connection*>(raw));
    char flag = 0;
    conn->IsXaConnection(&flag);
    EXPECT_EQ(flag, 1);
    conn->GetAutoCommit(&flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(conn->SetTransactionIsolation(2), GX_OK);  // the branch's login works
  }
  EXPECT_EQ(gxoci_test::calls("ocon"), ocons);
  EXPECT_EQ(gxoci_test::calls("ologof"), logoffs);
  EXPECT_EQ(manager->CompleteGlobal(7, true), XA_OK);
  // A name this thread opened no login for.
  EXPECT_EQ(module->CreateGblConn(0, 16, nullptr, "nowhere", &raw), GXE_NOTAVAILABLE);
  EXPECT_EQ(raw, nullptr);
  EXPECT_EQ(Records(GXM_ORCL2_RECORD, "CreateConnInternal sqlld2()"), 1u) << AllRecords();
  EXPECT_EQ(module->CreateGblConn(0, 16, nullptr, nullptr, &raw), GXE_NOTAVAILABLE);
  EXPECT_EQ(module->CreateGblConn(0, 16, nullptr, "sales", nullptr), GXE_CF_POINTER);
  xaosw.xa_close_entry(const_cast<char*>(""), 1, TMNOFLAGS);
}

TEST_F(Orcl2Connect, TheConnectionSendsOnlyWhatChanges) {
  Start("SQLDebugMsgs = 5\n");
  GXPtr<GXORCL2Connection> conn = Connect(0, Props().get());
  ASSERT_TRUE(conn);
  // Auto-commit: sent on a change only.
  int ocons = gxoci_test::calls("ocon");
  EXPECT_EQ(conn->SetAutoCommit(1), GX_OK);
  EXPECT_EQ(gxoci_test::calls("ocon"), ocons);
  EXPECT_EQ(conn->SetAutoCommit(0), GX_OK);
  EXPECT_EQ(conn->SetAutoCommit(0), GX_OK);
  EXPECT_EQ(gxoci_test::calls("ocof"), 1);
  EXPECT_EQ(conn->SetAutoCommit(1), GX_OK);
  EXPECT_EQ(conn->SetAutoCommit(1), GX_OK);
  EXPECT_EQ(gxoci_test::calls("ocon"), ocons + 1);
  gxoci_test::fail_next("ocof", 3113);
  EXPECT_EQ(conn->SetAutoCommit(0), GXE_JDBC_CONNLOST);
  char flag = 0;
  conn->GetAutoCommit(&flag);
  EXPECT_EQ(flag, 1);  // unchanged
  // Isolation: 2 and 8 run, the others are refused with no call.
  const int parses = gxoci_test::calls("oparse");
  unsigned long level = 0;
  for (unsigned long refused : {0ul, 1ul, 4ul, 3ul}) EXPECT_EQ(conn->SetTransactionIsolation(refused), GXE_NOTAVAILABLE);
  EXPECT_EQ(gxoci_test::calls("oparse"), parses);
  EXPECT_EQ(Records(GXM_ORCL2_NOISOLATION, "TRANSACTION_REPEATABLE_READ"), 1u) << AllRecords();
  conn->GetTransactionIsolation(&level);
  EXPECT_EQ(level, 2u);
  EXPECT_EQ(conn->SetAutoCommit(0), GX_OK);
  EXPECT_EQ(conn->SetTransactionIsolation(8), GX_OK);
  conn->GetTransactionIsolation(&level);
  EXPECT_EQ(level, 8u);
  EXPECT_EQ(Records(GXM_ORCL2_SQLTRACE, "TID=0 SQL=SET TRANSACTION ISOLATION LEVEL SERIALIZABLE"), 1u)
      << AllRecords();
  // A SET TRANSACTION after the transaction's first statement is refused
  // by the server, with its text in the chain.
  EXPECT_EQ(conn->SetReadOnly(1), GXE_NOTAVAILABLE);
  EXPECT_NE(LastError(conn.get()).find("JDBCConnection SetReadOnly oexec(): ORA-01453"), std::string::npos)
      << LastError(conn.get());
  EXPECT_EQ(conn->Rollback(), GX_OK);
  EXPECT_EQ(conn->SetReadOnly(1), GX_OK);
  conn->IsReadOnly(&flag);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(conn->Commit(), GX_OK);
  // The catalog is empty, the whole buffer zero.
  char catalog[10];
  std::memset(catalog, 'z', sizeof catalog);
  EXPECT_EQ(conn->GetCatalog(catalog, sizeof catalog), GX_OK);
  EXPECT_EQ(std::string(catalog, sizeof catalog), std::string(10, '\0'));
  EXPECT_EQ(conn->GetCatalog(catalog, 0), GXE_POINTER);
  // Cursor names: the newest first.
  cda_def a{}, b{};
  conn->AddCursorName("c1", &a);
  conn->AddCursorName("c1", &b);
  EXPECT_EQ(conn->FindCursorName("c1"), &b);
  conn->ModifyCursorName("c1", &a);
  EXPECT_EQ(conn->FindCursorName("c1"), &a);
  EXPECT_EQ(conn->FindCursorName("c2"), nullptr);
  conn->DeleteCursorList();
  EXPECT_EQ(conn->FindCursorName("c1"), nullptr);
}

TEST_F(Orcl2Connect, PreparingParsesOnACursorOfItsOwn) {
  Start("SQLDebugMsgs = 1\n");
  GXPtr<GXORCL2Connection> conn = Connect(0, Props().get());
  ASSERT_TRUE(conn);
  GXPtr<GXCda> cda;
  std::string text;
  GXPtr<IGXValList> params;
  ASSERT_EQ(conn->DAEPrepare("SELECT '?' FROM dual WHERE 1 = ? -- ?\n AND 2 = ?", false, &cda, &text, &params),
            GX_OK);
  EXPECT_EQ(text, "SELECT '?' FROM dual WHERE 1 = :1 -- ?\n AND 2 = :2");
  EXPECT_EQ(params->GetCount(), 2u);
  ASSERT_TRUE(cda);
  EXPECT_EQ(cda->Connection(), conn.get());
  ASSERT_EQ(conn->DAEPrepare("{? = call f(?)}", true, &cda, &text, &params), GXE_NOTAVAILABLE);  // no such function
  cda.reset();
  EXPECT_EQ(gxoci_test::calls("oopen"), gxoci_test::calls("oclose"));
  // A text the server cannot parse: its reason in the chain, no cursor left open.
  IGXDBPreparedStatement* ps = nullptr;
  EXPECT_EQ(conn->PrepareStatement("SELEC nothing", 1003, 1007, &ps), GXE_NOTAVAILABLE);
  EXPECT_NE(LastError(conn.get()).find("PrepareQuery oparse(): ORA-"), std::string::npos) << LastError(conn.get());
  EXPECT_EQ(gxoci_test::calls("oopen"), gxoci_test::calls("oclose"));
  // A text over 65,535 bytes is refused before any call; one of 65,535 is parsed.
  const int opens = gxoci_test::calls("oopen");
  std::string big = "SELECT 1 FROM dual";
  big.resize(GX_ORCL2_SQL_MAX + 1, ' ');
  EXPECT_EQ(conn->PrepareStatement(big.c_str(), 1003, 1007, &ps), GXE_NOTAVAILABLE);
  EXPECT_EQ(gxoci_test::calls("oopen"), opens);
  big.resize(GX_ORCL2_SQL_MAX);
  EXPECT_EQ(conn->DAEPrepare(big.c_str(), false, &cda, &text, &params), GX_OK);
  cda.reset();
  // The trace line shows a text with '%' as unprintable.
  conn->DAEPrepare("SELECT '%' FROM dual", false, &cda, &text, &params);
  EXPECT_EQ(Records(GXM_ORCL2_SQLTRACE, "SQL=<UNPRINTABLE QUERY>"), 1u);
  cda.reset();
  // Closed: no statements, the rest still works.
  EXPECT_EQ(conn->Close(), GX_OK);
  char closed = 0;
  conn->IsClosed(&closed);
  EXPECT_EQ(closed, 1);
  IGXDBStatement* s = nullptr;
  IGXDBCallableStatement* cs = nullptr;
  EXPECT_EQ(conn->CreateStatement(1003, 1007, &s), GXE_JDBC_CONNCLOSED);
  EXPECT_EQ(conn->PrepareStatement("SELECT 1 FROM dual", 1003, 1007, &ps), GXE_JDBC_CONNCLOSED);
  EXPECT_EQ(conn->PrepareCall("{call p}", 1003, 1007, &cs), GXE_JDBC_CONNCLOSED);
  EXPECT_EQ(conn->Commit(), GX_OK);
}

}  // namespace
}  // namespace orcl2test
