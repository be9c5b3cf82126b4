// The front end's connections: which drivers CreateConn tries, the wrapper's
// lazy physical connection, its checks and flags, global wrappers on the
// calling thread's transaction, and many threads on one wrapper.
#include <thread>
#include <vector>

#include "data2_test_support.h"
#include "jdbc_connection.h"

namespace data2test {
namespace {

// ODBC served by the plain fake and tried first, ORACLE_OCI by the slow one
// (a log of its own), SYBASE_CTLIB configured without a class id; data sources "sales"
// (Oracle), "orphan" (Sybase) and "stray" (a NAME nobody configured).
Conf TwoDrivers() {
  // The number after each driver name is its priority, and the highest is tried first: ODBC (3),
  // ORACLE_OCI (2), SYBASE_CTLIB (1).
  Conf conf;
  conf.Driver(1, kPlain, "ODBC", 3).Driver(16, kSlowInit, "ORACLE_OCI", 2).Driver(32, nullptr, "SYBASE_CTLIB", 1);
  conf.Line("DAE2\\DATASOURCES", "sales = \"ORACLE_OCI\"")
      .Line("DAE2\\DATASOURCES", "orphan = \"SYBASE_CTLIB\"")
      .Line("DAE2\\DATASOURCES", "stray = \"NOPE\"");
  // The last argument is IsEnabled: "orders" can be used, while "stock" is there to be refused as
  // disabled.
  conf.ResourceMgr("orders", "Oracle_XA+Acc=P/scott/tiger+SesTm=60+DB=orders+Threads=true", "oracle", "multiple", 1);
  conf.ResourceMgr("stock", "Oracle_XA+Acc=P/scott/tiger+SesTm=60+DB=stock", "oracle", "multiple", 0);
  return conf;
}

// No pairs give an empty list, not a null one.
GXPtr<IGXValList> Props(std::initializer_list<std::pair<const char*, const char*>> texts) {
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  for (auto& [name, text] : texts) GXSetValListString(list.get(), name, text);
  return list;
}

// Starts the front end with TwoDrivers for each test. What reached a driver is read from that
// driver's own log, so a test can tell which of the two was called.
class Data2Connection : public Data2Test {
 protected:
  void SetUp() override {
    // The base goes first: Start and the binder used below belong to it.
    Data2Test::SetUp();
    Start(TwoDrivers());
    odbc = &binder->Log(kPlain);
    oracle = &binder->Log(kSlowInit);
    // Gives the query that the thread test runs 25 numbered rows.
    odbc->activity->tables["SELECT * FROM t"] = GXFakeTable::Numbered(25);
  }
  // Checks the result and also that a wrapper comes back exactly when success is expected. After
  // an expected failure the returned pointer is null.
  GXPtr<IGXDBConnection> Connect(unsigned long mask, IGXValList* props, HRESULT expected = GX_OK) {
    GXPtr<IGXDBConnection> conn;
    EXPECT_EQ(module->CreateConn(0, mask, props, conn.put()), expected);
    EXPECT_EQ(static_cast<bool>(conn), expected == GX_OK);
    return conn;
  }
  GXFakeDriverLog* odbc = nullptr;
  GXFakeDriverLog* oracle = nullptr;
};

TEST_F(Data2Connection, CreateConnTriesTheDriversTheMaskAndTheDataSourceName) {
  // A mask that names drivers decides alone: 16 ignores the DSN "anything", and 64 fails although
  // "sales" would lead to Oracle. Only 0 and GX_JDBC_DRIVER_UNSPECIFIED let the DSN choose. Mask
  // 17 is 16 + 1, both drivers, and stops at ODBC because that connects.
  struct Case {
    const char* what;
    unsigned long mask;
    const char* dsn;  // null: no "DSN"
    HRESULT result;
    int odbcConnects, oracleConnects;
    unsigned long message;  // logged once, or 0
  } cases[] = {
      {"mask 0 without a DSN", 0, nullptr, GXE_NOTAVAILABLE, 0, 0, GXM_DA2_NODSN},
      {"mask 16 with a DSN: Oracle alone", 16, "anything", GX_OK, 0, 1, 0},
      {"a DSN the table does not list: ODBC", 0, "unlisted", GX_OK, 1, 0, 0},
      {"a DSN naming Oracle", GX_JDBC_DRIVER_UNSPECIFIED, "sales", GX_OK, 0, 1, 0},
      {"a DSN naming a driver without class id", 0, "orphan", GXE_NOTAVAILABLE, 0, 0, GXM_DA2_NOCONNECTION},
      {"a DSN naming an unknown driver", 0, "stray", GXE_NOTAVAILABLE, 0, 0, GXM_DA2_UNKNOWNDRIVER},
      {"a mask no driver serves", 64, "sales", GXE_NOTAVAILABLE, 0, 0, GXM_DA2_NOCONNECTION},
      {"both drivers: the first in the order", 17, nullptr, GX_OK, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one front end, so the log and both counters start afresh for each.
    log->Clear();
    odbc->connects = 0;
    oracle->connects = 0;
    GXPtr<IGXValList> props = c.dsn ? Props({{"DSN", c.dsn}}) : Props({});
    GXPtr<IGXDBConnection> conn = Connect(c.mask, props.get(), c.result);
    EXPECT_EQ(odbc->connects.load(), c.odbcConnects);
    EXPECT_EQ(oracle->connects.load(), c.oracleConnects);
    // A 0 in the table means that the log is not checked, not that it must be empty.
    if (c.message) {
      EXPECT_EQ(Logged(c.message), 1u);
    }
    if (c.message == GXM_DA2_UNKNOWNDRIVER) {
      // Finding the driver's name before the data source's also pins the order of the two message
      // arguments.
      EXPECT_NE(log->RecordsOf(c.message).at(0).text.find("\"NOPE\" named by data source \"stray\""),
                std::string::npos);
    }
  }
}

TEST_F(Data2Connection, ADriversRefusalIsCopiedAndTheNextDriverTried) {
  // ODBC comes first for mask 17, so its refusal is what sends CreateConn on to Oracle.
  binder->Script(kPlain).connectResult = GXE_NOTAVAILABLE;
  GXPtr<IGXDBConnection> conn = Connect(17, nullptr);
  EXPECT_EQ(oracle->connects.load(), 1);
  unsigned long count = 0;
  module->Error()->GetErrorCount(&count);
  // The connection was made all the same: a success does not mean that the error chain is empty.
  EXPECT_GE(count, 1u) << "the ODBC driver's error is in the front end's chain";
  binder->Script(kPlain).connectResult = GX_OK;
}

TEST_F(Data2Connection, TheWrapperConnectsAgainAtItsFirstUseAndKeepsThatConnection) {
  GXPtr<IGXDBConnection> conn = Connect(1, nullptr);
  EXPECT_EQ(odbc->connects.load(), 1);
  GXPtr<IGXDBStatement> a, b;
  ASSERT_EQ(conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, a.put()), GX_OK);
  ASSERT_EQ(conn->CreateStatement(GX_JDBC_TYPE_SCROLL_INSENSITIVE, GX_JDBC_CONCUR_READ_ONLY, b.put()), GX_OK);
  // One connect is CreateConn's own, the other came with the first statement. The second statement
  // added none.
  EXPECT_EQ(odbc->connects.load(), 2);
  unsigned long level = 0;
  EXPECT_EQ(conn->GetTransactionIsolation(&level), GX_OK);
  EXPECT_EQ(level, static_cast<unsigned long>(GX_JDBC_TRANSACTION_READ_COMMITTED));
  // Starts at neither 0 nor 1, so the check passes only if the call writes the flag.
  char xa = 9;
  conn->IsXaConnection(&xa);
  EXPECT_EQ(xa, 0);
}

TEST_F(Data2Connection, ResultSetTypesAndConcurrenciesArePairedOrRefused) {
  GXPtr<IGXDBConnection> conn = Connect(1, nullptr);
  GXPtr<IGXDBStatement> statement;
  // CreateStatement takes this pair, while PrepareCall just below refuses the same one. The
  // allowed pairs depend on the kind of statement.
  EXPECT_EQ(conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_UPDATABLE, statement.put()), GX_OK);
  GXPtr<IGXDBCallableStatement> call;
  EXPECT_EQ(conn->PrepareCall("{call p}", GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_UPDATABLE, call.put()),
            GXE_NOTAVAILABLE);
  EXPECT_FALSE(call);
  GXPtr<IGXDBStatement> sensitive;
  EXPECT_EQ(conn->CreateStatement(GX_JDBC_TYPE_SCROLL_SENSITIVE, GX_JDBC_CONCUR_READ_ONLY, sensitive.put()),
            GXE_NOTAVAILABLE);
  GXPtr<IGXDBStatement> unknown;
  EXPECT_EQ(conn->CreateStatement(GX_JDBC_TYPE_SCROLL_INSENSITIVE, GX_JDBC_CONCUR_UPDATABLE, unknown.put()),
            GXE_NOTAVAILABLE);
  std::vector<GXLogRecord> refused = log->RecordsOf(GXM_DA2_RSTYPE);
  // The three refusals are PrepareCall, the sensitive type and the insensitive updatable pair. The
  // accepted statement above logged nothing.
  ASSERT_EQ(refused.size(), 3u);
  EXPECT_NE(refused[0].text.find("TYPE_FORWARD_ONLY"), std::string::npos) << refused[0].text;
  EXPECT_NE(refused[0].text.find("CONCUR_UPDATABLE"), std::string::npos);
  EXPECT_NE(refused[1].text.find("TYPE_SCROLL_SENSITIVE"), std::string::npos);
  EXPECT_NE(refused[1].text.find("CONCUR_READ_ONLY"), std::string::npos);
}

TEST_F(Data2Connection, SwitchingAutoCommitBackOnRollsBackAndGivesTheConnectionBack) {
  GXPtr<IGXDBConnection> conn = Connect(1, nullptr);
  ASSERT_EQ(conn->SetAutoCommit(0), GX_OK);
  GXPtr<IGXDBStatement> statement;
  ASSERT_EQ(conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, statement.put()), GX_OK);
  unsigned long count = 0;
  ASSERT_EQ(statement->ExecuteUpdate("UPDATE t SET a = 1", &count), GX_OK);
  ASSERT_EQ(conn->SetAutoCommit(1), GX_OK);
  // The rollback has to come before the switch: by the JDBC rules, turning auto-commit on during a
  // transaction commits it, which would keep the UPDATE.
  EXPECT_EQ(odbc->activity->Events(),
            (std::vector<std::string>{"SetAutoCommit 0", "ExecuteUpdate UPDATE t SET a = 1", "Rollback",
                                      "SetAutoCommit 1"}));
  char on = 0;
  conn->GetAutoCommit(&on);
  EXPECT_EQ(on, 1);
  // With auto-commit on again the wrapper holds no connection, and Commit does not fetch a new
  // one.
  EXPECT_EQ(conn->Commit(), GXE_JDBC_NOPHYSCONN) << "the connection went back";
}

TEST_F(Data2Connection, IsolationLevelsOutsideTheFiveAreRefusedWithoutADriverCall) {
  GXPtr<IGXDBConnection> conn = Connect(1, nullptr);
  // The JDBC levels are 0, 1, 2, 4 and 8, so 3 lies within their range without being one. A plain
  // range check would let it through.
  EXPECT_EQ(conn->SetTransactionIsolation(3), GXE_POINTER);
  EXPECT_EQ(Logged(GXM_DA2_BADISOLATION), 1u);
  EXPECT_TRUE(odbc->activity->Events().empty());
  EXPECT_EQ(conn->SetTransactionIsolation(GX_JDBC_TRANSACTION_SERIALIZABLE), GX_OK);
  // From here the driver refuses a valid level. That has its own result and message, so the log
  // tells a bad argument from a driver's refusal.
  odbc->activity->Fail("SetTransactionIsolation", GXE_NOTAVAILABLE);
  EXPECT_EQ(conn->SetTransactionIsolation(GX_JDBC_TRANSACTION_REPEATABLE_READ), GXE_NOTAVAILABLE);
  EXPECT_EQ(Logged(GXM_DA2_ISOLATIONREFUSED), 1u);
}

TEST_F(Data2Connection, CloseRollsBackInManualModeOnceAndRefusesWhatFollows) {
  GXPtr<IGXDBConnection> unused = Connect(1, nullptr);
  // CreateConn did connect once, but the wrapper takes its own connection only at its first use.
  // Close reports that there is none and still marks the wrapper closed.
  EXPECT_EQ(unused->Close(), GXE_JDBC_NOPHYSCONN) << "never used: nothing to give back";
  char closed = 0;
  unused->IsClosed(&closed);
  EXPECT_EQ(closed, 1);

  GXPtr<IGXDBConnection> conn = Connect(1, nullptr);
  // This call counts as a first use: it reaches the driver, so the wrapper now holds a connection
  // to give back.
  ASSERT_EQ(conn->SetAutoCommit(0), GX_OK);
  EXPECT_EQ(conn->Close(), GX_OK);
  EXPECT_EQ(conn->Close(), GX_OK);
  // The second Close adds no event. SetAutoCommit 1 after the rollback returns the connection in
  // its default mode.
  EXPECT_EQ(odbc->activity->Events(), (std::vector<std::string>{"SetAutoCommit 0", "Rollback", "SetAutoCommit 1"}));
  GXPtr<IGXDBStatement> statement;
  EXPECT_EQ(conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, statement.put()),
            GXE_JDBC_CONNCLOSED);
  EXPECT_EQ(conn->Commit(), GXE_JDBC_CONNCLOSED);
  char xa = 9;
  // The flag can still be asked for after Close, unlike the calls that need the connection.
  EXPECT_EQ(conn->IsXaConnection(&xa), GX_OK);
}

TEST_F(Data2Connection, AnXaDisabledWrapperNeverClosesNorGivesItsConnectionBack) {
  GXPtr<IGXValList> props = Props({{"XADISABLED", "yes"}});
  GXPtr<IGXDBConnection> conn = Connect(1, props.get());
  GXPtr<IGXDBStatement> statement;
  ASSERT_EQ(conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, statement.put()), GX_OK);
  // Close answers as if there were no connection to give back, although the statement above made
  // the wrapper take one.
  EXPECT_EQ(conn->Close(), GXE_JDBC_NOPHYSCONN);
  // Both start with values other than those expected, so a call that writes nothing fails the
  // checks.
  char closed = 9, xa = 0;
  conn->IsClosed(&closed);
  conn->IsXaConnection(&xa);
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(xa, 1);
  EXPECT_EQ(conn->Commit(), GX_OK) << "it still holds its connection";
}

TEST_F(Data2Connection, GlobalWrappersFollowTheCallingThreadsTransaction) {
  GXPtr<IGXValList> props = Props({{"ResourceMgr", "orders"}});
  // No transaction is set on this thread yet. The two cases below fail for their resource manager
  // instead, which shows that it is checked before the transaction.
  Connect(0, props.get(), GXE_NOTAVAILABLE);
  EXPECT_EQ(Logged(GXM_DA2_NOTRANSACTION), 1u);
  GXPtr<IGXValList> disabled = Props({{"ResourceMgr", "stock"}});
  Connect(0, disabled.get(), GXE_NOTAVAILABLE);
  EXPECT_EQ(Logged(GXM_DA2_RMDISABLED), 1u);
  GXPtr<IGXValList> unknown = Props({{"ResourceMgr", "nowhere"}});
  Connect(0, unknown.get(), GXE_NOTAVAILABLE);
  EXPECT_EQ(Logged(GXM_DA2_RMUNKNOWN), 1u);
  EXPECT_EQ(oracle->globalConnects.load(), 0);

  txnMgr->SetThreadTid(5);
  GXPtr<IGXDBConnection> conn = Connect(0, props.get());
  // CreateConn writes the transaction's id into the caller's own property list.
  EXPECT_EQ(GXGetValListInt(props.get(), "Tid"), 5);
  EXPECT_EQ(oracle->globalConnects.load(), 0) << "no driver call until the first use";
  GXPtr<IGXDBStatement> first, again, second;
  ASSERT_EQ(conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, first.put()), GX_OK);
  ASSERT_EQ(conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, again.put()), GX_OK);
  txnMgr->SetThreadTid(6);
  ASSERT_EQ(conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, second.put()), GX_OK);
  {
    // The driver's log is read under its mutex, and the block releases it before the wrapper is
    // used again.
    std::lock_guard<std::mutex> hold(oracle->mutex);
    // Each statement asks the driver for a global connection with the thread's current id.
    // Transaction 5 appears twice because the wrapper does not keep the connection between calls.
    EXPECT_EQ(oracle->tids, (std::vector<int32_t>{5, 5, 6}));
  }
  EXPECT_EQ(conn->SetAutoCommit(0), GX_OK) << "nothing to do";
  // Commit and Rollback are refused even while the thread has a transaction: a global wrapper does
  // not end it.
  EXPECT_EQ(conn->Commit(), GXE_JDBC_NOPHYSCONN);
  EXPECT_EQ(conn->Rollback(), GXE_JDBC_NOPHYSCONN);
  char xa = 0;
  conn->IsXaConnection(&xa);
  EXPECT_EQ(xa, 1);
  // An id of 0 means no transaction, so a wrapper made inside one cannot create statements
  // afterwards.
  txnMgr->SetThreadTid(0);
  GXPtr<IGXDBStatement> outside;
  EXPECT_EQ(conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, outside.put()),
            GXE_JDBC_NOPHYSCONN);
  EXPECT_EQ(conn->Close(), GXE_JDBC_NOPHYSCONN);
}

TEST_F(Data2Connection, SixteenThreadsShareOneWrapperAndItsStatements) {
  GXPtr<IGXDBConnection> conn = Connect(1, nullptr);
  GXPtr<IGXDBStatement> shared;
  // Made before the threads start, so the wrapper already holds its connection and the threads do
  // not race for the first use.
  ASSERT_EQ(conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, shared.put()), GX_OK);
  // The threads only count failures, and the main thread checks the sum once after joining them.
  // The captured locals outlive the threads for the same reason.
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 16; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        GXPtr<IGXDBStatement> own;
        if (conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, own.put()) != GX_OK) ++failures;
        for (IGXDBStatement* s : {own.get(), shared.get()}) {
          GXPtr<IGXDBResultSet> rs;
          // A statement that could not be created is null here and counts as a failure a second
          // time instead of being called.
          if (!s || s->ExecuteQuery("SELECT * FROM t", rs.put()) != GX_OK) {
            ++failures;
            continue;
          }
          char row = 0;
          int id = 0;
          rs->Next(&row);
          rs->GetInt(1, &id);
          // Only the thread's own statement must show row 1. The shared one is executed by other
          // threads at the same time, so what its result set gives here is not fixed.
          if (s == own.get() && id != 1) ++failures;
        }
        unsigned long level = 0;
        // Adds a call on the wrapper itself while other threads create statements on it. Its
        // result is not checked.
        conn->GetTransactionIsolation(&level);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  // CreateConn's connect and the wrapper's own: 3,200 statements from 16 threads added no third.
  EXPECT_EQ(odbc->connects.load(), 2);
}

}  // namespace
}  // namespace data2test
