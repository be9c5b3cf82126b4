// Connections: made through the shared cache (reuse with auto-commit on
// again, the flags, the limit and its waiters, refused logins and data
// source names), the connection object over the fake library (DBMS kinds,
// the calls it sends or spares), local transactions and the registration of
// XA resource managers.
#include <chrono>
#include <thread>

#include "login_props.h"
#include "driver_kit/sql_values.h"
#include "fake_txn_mgr.h"
#include "odbc2_connection.h"
#include "odbc2_pg_switch.h"
#include "odbc2_test_support.h"
#include "one_resource_trans.h"

namespace odbctest {
namespace {

// Calls the driver module directly, without the front end. Most tests script the fake library's
// return codes and then count the ODBC calls that reached it, which is how reuse of a cached
// connection is told from a new login.
class Odbc2Connect : public Odbc2Test {
 protected:
  // Puts the fake library in as driver 1 on top of the settings in more, and scripts option
  // changes and transaction ends to succeed. Tests that need a failure script another code
  // afterwards.
  void StartFake(const Conf& more = Conf2()) {
    Conf conf = more;
    Start(conf.Library(1, GX_FAKE_ODBC, "FAKE"));
    fake = std::make_unique<Fake>(GX_FAKE_ODBC);
    fake->Script("setconnectoption.rc", "0");
    fake->Script("transact.rc", "0");
  }
  void TearDown() override {
    // Tests that call Start instead of StartFake have no fake to reset.
    if (fake) fake->Reset();
    Odbc2Test::TearDown();
  }
  // The database comes last here so that it can be left out, while GXLoginProps takes it second.
  static GXPtr<IGXValList> Props(const char* dsn, const char* user = "alice", const char* password = "secret",
                                 const char* db = "") {
    return GXLoginProps(dsn, db, user, password);
  }
  // Returns an owning pointer, so a caller that ignores the result gives the connection back at
  // once. The cast relies on this module making its connections as GXODBC2Connection.
  GXPtr<GXODBC2Connection> Connect(unsigned long flags, IGXValList* props, HRESULT expect = GX_OK) {
    IGXDBConnection* conn = nullptr;
    EXPECT_EQ(module->CreateConn(flags, 1, props, &conn), expect) << AllRecords();
    return GXPtr<GXODBC2Connection>::Adopt(static_cast<GXODBC2Connection*>(conn));
  }
  unsigned long Count(const char* key) {
    unsigned long n = 0;
    module->ConnCache()->ConnectionCount(key, 0, &n);
    return n;
  }
  std::unique_ptr<Fake> fake;
};

TEST_F(Odbc2Connect, AFreeConnectionIsTakenBackWithAutoCommitOnAgain) {
  StartFake();
  auto props = Props("books");
  GXODBC2Connection* first = nullptr;
  {
    GXPtr<GXODBC2Connection> conn = Connect(0, props.get());
    // Kept as a bare address for the comparison below. The pointer's own reference ends with this
    // block, which hands the connection back to the cache.
    first = conn.get();
    EXPECT_EQ(conn->SetAutoCommit(0), GX_OK);
  }
  // Taken after auto-commit went off, so the one further call counted below can come only from
  // taking the connection back.
  const long before = fake->Count("SQLSetConnectOption");
  GXPtr<GXODBC2Connection> again = Connect(0, props.get());
  EXPECT_EQ(again.get(), first);  // the same, not a new one
  EXPECT_EQ(fake->Count("SQLConnect"), 1);
  EXPECT_EQ(fake->Count("SQLSetConnectOption"), before + 1);  // auto-commit sent on again
  char on = 0;
  again->GetAutoCommit(&on);
  EXPECT_EQ(on, 1);
  // Another login, or the same DSN with another DB, is another connection.
  GXPtr<GXODBC2Connection> other = Connect(0, Props("books", "bob").get());
  GXPtr<GXODBC2Connection> east = Connect(0, Props("books", "alice", "secret", "east").get());
  // Three logins in all: books for alice, books for bob, and books with the database east for
  // alice. The second request for alice added none.
  EXPECT_EQ(fake->Count("SQLConnect"), 3);
}

TEST_F(Odbc2Connect, FlagOneOpensANewConnectionThatStillReturnsToTheCache) {
  StartFake();
  auto props = Props("books");
  // Leaves a free connection in the cache, which the flagged request below has to pass over.
  Connect(0, props.get()).reset();
  GXPtr<GXODBC2Connection> fresh = Connect(GX_JDBC_CONN_NOT_CACHED, props.get());
  EXPECT_EQ(fake->Count("SQLConnect"), 2);
  fresh.reset();
  // The key joins the data source name and the database with a slash; the database is empty here.
  EXPECT_EQ(Count("0|books/"), 2u);  // both kept
  EXPECT_EQ(fake->Count("SQLDisconnect"), 0);
}

TEST_F(Odbc2Connect, TheLimitRefusesAtOnceWithFlagEightAndHandsOverAReturnedConnection) {
  // With two connections allowed, a and b use up the limit, and the third request has to be
  // refused or wait.
  StartFake(Conf2().Line("DAE2\\ODBC", "CacheMaxConn = 2").Line("DAE2\\ODBC", "ConnGiveUpTime = 20"));
  auto props = Props("books");
  GXPtr<GXODBC2Connection> a = Connect(0, props.get());
  GXPtr<GXODBC2Connection> b = Connect(0, props.get());
  Connect(GX_JDBC_CONN_NO_WAIT, props.get(), GXE_JDBC_NOCACHEDCONN);
  // The log shows six x's for the six letters of "secret".
  EXPECT_EQ(Records(GXM_ODBC2_CONNECTFAILED, "[new connection]: DSN=books,DB=,USER=alice,PASS=xxxxxx"), 1u)
      << AllRecords();
  GXODBC2Connection* handedOver = b.get();
  // Gives b back while the main thread is waiting in Connect. The lambda holds b by reference, so
  // the main thread leaves b alone until the join.
  std::thread giver([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    b.reset();
  });
  const auto start = std::chrono::steady_clock::now();
  GXPtr<GXODBC2Connection> third = Connect(0, props.get());
  giver.join();
  EXPECT_EQ(third.get(), handedOver);
  // A loose bound: b comes back after about 300 milliseconds, so a request that was handed the
  // connection ends far sooner.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  // Still the logins of a and b; the third request opened nothing.
  EXPECT_EQ(fake->Count("SQLConnect"), 2);
}

TEST_F(Odbc2Connect, RefusedLoginsAndNamesAreLoggedWithoutThePassword) {
  StartFake();
  fake->Script("connect.rc", "-1");
  fake->Script("error", "28P01,7,password authentication failed");
  // Forty characters, longer than the 32 x's looked for below, so a long password is tested
  // against the mask as well.
  const std::string password(40, 'p');
  Connect(0, Props("books", "alice", password.c_str()).get(), GXE_CF_FAIL);
  EXPECT_EQ(Records(GXM_ODBC2_RECORD, "DriverConnect: (28P01): password authentication failed (DB Error: 7)"), 1u)
      << AllRecords();
  EXPECT_EQ(Records(GXM_ODBC2_CONNECTFAILED, "PASS=" + std::string(32, 'x')), 1u);
  EXPECT_EQ(AllRecords().find(password), std::string::npos);
  // The connection handle allocated for the refused login is freed again.
  EXPECT_EQ(fake->Count("SQLFreeConnect"), 1);

  // A busy data source is tried twice, then the request gives up (flag 8).
  fake->Script("error", "S1000,20,busy");
  // The refused login above is already in the count, so the next checks are relative to it.
  const long connects = fake->Count("SQLConnect");
  Connect(GX_JDBC_CONN_NO_WAIT, Props("books").get(), GXE_JDBC_NOCACHEDCONN);
  EXPECT_EQ(fake->Count("SQLConnect"), connects + 2);

  // A name that could carry more connect attributes never reaches the library.
  for (const char* dsn : {"a;Database=other", "a{b}", "x=y"}) {
    Connect(0, Props(dsn).get(), GXE_POINTER);
    EXPECT_EQ(Records(GXM_ODBC2_BADPROPERTIES), 1u);
    // Cleared after each name, so that the count of one holds for every name in turn.
    log->Clear();
  }
  Connect(0, Props(std::string(256, 'd').c_str()).get(), GXE_POINTER);  // never cut to another name
  // Unchanged since the busy source: neither the three names with special characters nor the one
  // of 256 characters led to a connect call.
  EXPECT_EQ(fake->Count("SQLConnect"), connects + 2);
  IGXDBConnection* none = nullptr;
  // Missing properties answer GXE_CF_POINTER, unlike an unusable name, which answers GXE_POINTER.
  EXPECT_EQ(module->CreateConn(0, 1, nullptr, &none), GXE_CF_POINTER);
}

TEST_F(Odbc2Connect, ALostConnectionMarksItsEntryAndTheNextRequestOpensAnew) {
  StartFake();
  auto props = Props("books");
  GXODBC2Connection* lost = nullptr;
  {
    GXPtr<GXODBC2Connection> conn = Connect(0, props.get());
    lost = conn.get();
    // A failed commit with state 08S01 is a lost connection: Commit answers GXE_JDBC_CONNLOST and
    // the cache entry is marked dead while the connection is still held.
    fake->Script("transact.rc", "-1");
    fake->Script("error", "08S01,0,server closed the connection");
    EXPECT_EQ(conn->Commit(), GXE_JDBC_CONNLOST);
    char dead = 0;
    module->ConnCache()->IsConnectionDead(conn->Login().key.c_str(), "alice", "secret", 0, &dead);
    EXPECT_EQ(dead, 1);
  }
  GXPtr<GXODBC2Connection> next = Connect(0, props.get());
  // The dead entry is not handed out again, so the same login connects a second time.
  EXPECT_EQ(fake->Count("SQLConnect"), 2);
  EXPECT_EQ(fake->Count("SQLDisconnect"), 1);  // the lost one closed
  (void)lost;
  // Starts at 1, so the check below fails unless the cache really writes 0 for the new entry.
  char dead = 1;
  module->ConnCache()->IsConnectionDead(next->Login().key.c_str(), "alice", "secret", 0, &dead);
  EXPECT_EQ(dead, 0);
}

// --- The connection object --------------------------------------------------------

TEST_F(Odbc2Connect, TheDbmsIsLearntAtConstruction) {
  struct Case {
    const char* dbms;
    const char* version;
    const char* quote;
    // Db2VersionKind() is 0 for every DBMS in the table that is not DB2, and also for the DB2
    // version 02.01.0000.
    int32_t kind, db2Version;
    // The character expected from QuoteChar(). A reported quote of '"', blank, '`' or a single
    // quote leads to a single quote, while '[' is kept.
    char literalQuote;
  };
  // Two names are recognised by their beginning: "DB2/LINUX" counts as DB2 and "Informix Dynamic
  // Server" as Informix. Version 2.1.2 gives 7 and 05.00.0000 gives 8. PostgreSQL has no kind of
  // its own and stays GX_DBMS_UNKNOWN.
  const Case cases[] = {
      {"Microsoft SQL Server", "09.00", "\"", GX_DBMS_SQLSERVER, 0, '\''},
      {"Informix Dynamic Server", "9.4", " ", GX_DBMS_INFORMIX, 0, '\''},
      {"DB2/LINUX", "2.1.2", "`", GX_DBMS_DB2, 7, '\''},
      {"DB2", "05.00.0000", "'", GX_DBMS_DB2, 8, '\''},
      {"DB2", "02.01.0000", "[", GX_DBMS_DB2, 0, '['},
      {"PostgreSQL", "15.0", "\"", GX_DBMS_UNKNOWN, 0, '\''},
      {"Oracle", "5.0", "\"", GX_DBMS_ORACLE, 0, '\''},
  };
  StartFake();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dbms);
    fake->Script("dbms", c.dbms);
    fake->Script("dbmsver", c.version);
    fake->Script("quote", c.quote);
    // The login is the same in each case, so without this flag a cached connection with an earlier
    // case's DBMS could be returned. The script has to be in place before this call, because the
    // names are read while connecting.
    GXPtr<GXODBC2Connection> conn = Connect(GX_JDBC_CONN_NOT_CACHED, Props("books").get());
    ASSERT_TRUE(conn);
    EXPECT_EQ(conn->DbmsKind(), c.kind);
    EXPECT_EQ(conn->Db2VersionKind(), c.db2Version);
    EXPECT_EQ(conn->QuoteChar(), c.literalQuote);
    EXPECT_EQ(conn->DbmsName(), c.dbms);
  }
}

TEST_F(Odbc2Connect, ModesSendWhatChangesAndAnswerTheirCodes) {
  StartFake();
  GXPtr<GXODBC2Connection> conn = Connect(0, Props("books").get());
  // Later checks compare with this count to show that a call was spared.
  const long sent = fake->Count("SQLSetConnectOption");
  EXPECT_EQ(conn->SetAutoCommit(1), GX_OK);  // on already: nothing sent
  EXPECT_EQ(fake->Count("SQLSetConnectOption"), sent);
  EXPECT_EQ(conn->SetTransactionIsolation(0), GXE_NOTAVAILABLE);  // no call for TRANSACTION_NONE
  EXPECT_EQ(fake->Count("SQLSetConnectOption"), sent);
  EXPECT_EQ(Records(GXM_ODBC2_NOISOLATION, "TRANSACTION_NONE"), 1u);
  // 8 is JDBC's TRANSACTION_SERIALIZABLE.
  EXPECT_EQ(conn->SetTransactionIsolation(8), GX_OK);
  unsigned long level = 0;
  conn->GetTransactionIsolation(&level);
  EXPECT_EQ(level, 8u);

  // From here on the library refuses option changes. The connection has to go on reporting the
  // last values it accepted: level 8 and auto-commit on.
  fake->Script("setconnectoption.rc", "-1");
  fake->Script("error", "HYC00,0,not capable");
  EXPECT_EQ(conn->SetTransactionIsolation(4), GXE_NOTAVAILABLE);
  conn->GetTransactionIsolation(&level);
  EXPECT_EQ(level, 8u);  // kept
  EXPECT_EQ(conn->SetAutoCommit(0), GXE_NOTAVAILABLE);  // refused: the flag stays
  char on = 0;
  conn->GetAutoCommit(&on);
  EXPECT_EQ(on, 1);
  EXPECT_EQ(conn->SetReadOnly(1), GX_OK);  // logged only
  conn->IsReadOnly(&on);
  EXPECT_EQ(on, 1);

  // 1 is SQL_SUCCESS_WITH_INFO and -1 is SQL_ERROR. The rollback below still meets the scripted
  // state HYC00 and so answers GXE_NOTAVAILABLE.
  fake->Script("transact.rc", "1");  // with information: success
  EXPECT_EQ(conn->Commit(), GX_OK);
  fake->Script("transact.rc", "-1");
  EXPECT_EQ(conn->Rollback(), GXE_NOTAVAILABLE);

  // Filled beforehand, so the empty string below proves that GetCatalog wrote its terminator. With
  // a size of 0 there is no room even for that, and the call is refused.
  char catalog[4] = "xyz";
  EXPECT_EQ(conn->GetCatalog(catalog, sizeof catalog), GX_OK);
  EXPECT_STREQ(catalog, "");
  EXPECT_EQ(conn->GetCatalog(catalog, 0), GXE_POINTER);
  EXPECT_EQ(conn->Close(), GX_OK);
  conn->IsClosed(&on);
  EXPECT_EQ(on, 1);
  IGXDBStatement* statement = nullptr;
  EXPECT_EQ(conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, &statement),
            GXE_JDBC_CONNCLOSED);
  // Interfaces can still be asked for after Close, while making a statement is refused.
  GXPtr<IGXDBError> chain;
  EXPECT_EQ(conn->QueryInterface(IID_IGXDBError, chain.put_void()), GX_OK);
  GXPtr<IGXObject> none;
  EXPECT_EQ(conn->QueryInterface(IID_IGXBinder, none.put_void()), GXE_NOINTERFACE);
}

// --- Transactions ------------------------------------------------------------------

TEST_F(Odbc2Connect, ALocalTransactionEndsOnItsConnection) {
  StartFake();
  GXPtr<GXODBC2Connection> conn = Connect(0, Props("books").get());
  // Stands in for a transaction manager, so that the test can end the transaction by calling
  // Commit or Rollback on it.
  auto trans = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
  ASSERT_EQ(module->RegisterTrans(0, trans.get(), conn.get()), GX_OK);
  // A repeated registration succeeds without enlisting the connection twice, which the single
  // commit counted below confirms.
  EXPECT_EQ(module->RegisterTrans(0, trans.get(), conn.get()), GX_OK);  // once
  char on = 1;
  conn->GetAutoCommit(&on);
  EXPECT_EQ(on, 0);
  EXPECT_TRUE(module->InTrans(conn.get()));
  ASSERT_EQ(trans->Commit(), GX_OK);
  EXPECT_EQ(fake->Count("SQLTransact.commit"), 1);
  // Ending the transaction turns auto-commit on again and takes the connection out of InTrans.
  conn->GetAutoCommit(&on);
  EXPECT_EQ(on, 1);
  EXPECT_FALSE(module->InTrans(conn.get()));

  // The same transaction object again registers anew; a refused auto-commit leaves no entry.
  auto again = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
  // Registration has to turn auto-commit off. When the library refuses that, the error is passed
  // on and no entry may stay behind, or the second attempt below would not be a fresh one.
  fake->Script("setconnectoption.rc", "-1");
  EXPECT_EQ(module->RegisterTrans(0, again.get(), conn.get()), GXE_NOTAVAILABLE);
  EXPECT_FALSE(module->InTrans(conn.get()));
  fake->Script("setconnectoption.rc", "0");
  ASSERT_EQ(module->RegisterTrans(0, again.get(), conn.get()), GX_OK);
  ASSERT_EQ(again->Rollback(), GX_OK);
  EXPECT_EQ(fake->Count("SQLTransact.rollback"), 1);
  // Without a transaction there is nothing to join, and the call succeeds.
  EXPECT_EQ(module->RegisterTrans(0, nullptr, conn.get()), GX_OK);
}

TEST_F(Odbc2Connect, ResourceManagersRegisterWithTheLibrarysSwitch) {
  auto manager = GXPtr<FakeTxnMgr>::Adopt(new FakeTxnMgr);
  // Has to be set before StartFake, so that the manager is in the context when the module is
  // initialised.
  beforeInit = [&](IGXContext* c) { c->SetObject(GX_TXNMGR_MODULE_NAME, 0, 0, 0, static_cast<IGXTxnMgrModule*>(manager.get()), 0, 0, 0); };
  StartFake(Conf2().Library(256, GX_FAKE_ODBC, "DB2"));
  // The variable works both ways: it carries the driver type in and the manager's id out. That is
  // why it is set again before the second registration.
  unsigned long type = GX_JDBC_DRIVER_DB2_CLI;
  ASSERT_EQ(module->RegisterResource("db=sample", "rm1", 1, &type), GX_OK);
  ASSERT_EQ(manager->Registrations().size(), 1u);
  EXPECT_EQ(manager->Registrations()[0].xaSwitch, module->db2_xap());
  EXPECT_NE(module->db2_xap(), nullptr);
  EXPECT_EQ(type, 1u);  // the manager's id
  // Driver 1 registers the driver's own PostgreSQL switch.
  type = GX_JDBC_DRIVER_ODBC;
  ASSERT_EQ(module->RegisterResource("DSN=x", "rm2", 1, &type), GX_OK);
  ASSERT_EQ(manager->Registrations().size(), 2u);
  EXPECT_EQ(manager->Registrations()[1].xaSwitch, &gxodbc2_pg_switch);
}

TEST_F(Odbc2Connect, ANullSwitchIsNeverHandedOn) {
  auto manager = GXPtr<FakeTxnMgr>::Adopt(new FakeTxnMgr);
  beforeInit = [&](IGXContext* c) {
    c->SetObject(GX_TXNMGR_MODULE_NAME, 0, 0, 0, static_cast<IGXTxnMgrModule*>(manager.get()), 0, 0, 0);
  };
  // This library offers no XA switch for the DB2 driver, so registration has to fail before the
  // manager hears of it.
  Start(Conf2().Library(256, GX_FAKE_ODBC_NOXASWITCH, "DB2"));
  unsigned long type = GX_JDBC_DRIVER_DB2_CLI;
  EXPECT_EQ(module->RegisterResource("db=sample", "rm1", 1, &type), GXE_NOTAVAILABLE);
  EXPECT_TRUE(manager->Registrations().empty());
  Stop();
}

// --- Over the driver manager and SQLite ----------------------------------------------

TEST_F(Odbc2Connect, SqliteThroughTheDriverManager) {
  WriteSharedDataSources("");
  Start(Conf2().Library(1, kDriverManager));
  // SQLite needs no login, so user and password are empty.
  auto props = Props("books", "", "");
  GXODBC2Connection* first = nullptr;
  {
    GXPtr<GXODBC2Connection> conn = Connect(0, props.get());
    ASSERT_TRUE(conn);
    first = conn.get();
    // A search rather than an equality, because the name comes from the installed SQLite driver.
    EXPECT_NE(conn->DbmsName().find("SQLite"), std::string::npos) << conn->DbmsName();
    EXPECT_EQ(conn->SetAutoCommit(0), GX_OK);
    // Commit leaves auto-commit off, so the value 1 read further down shows that taking the
    // connection from the cache turned it on again with a real driver as well.
    EXPECT_EQ(conn->Commit(), GX_OK);
  }
  GXPtr<GXODBC2Connection> again = Connect(0, props.get());
  EXPECT_EQ(again.get(), first);
  char on = 0;
  again->GetAutoCommit(&on);
  EXPECT_EQ(on, 1);
  Connect(0, Props("nosuchsource", "", "").get(), GXE_CF_FAIL);
  // IM002 is the driver manager's state for a data source name it cannot find.
  EXPECT_EQ(Records(GXM_ODBC2_RECORD, "DriverConnect: (IM002)"), 1u) << AllRecords();
}

}  // namespace
}  // namespace odbctest
