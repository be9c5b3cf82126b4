// Transactions on SQLite and PostgreSQL through a one-resource coordinator:
// work rolled back is gone, autocommit comes back after commit and
// rollback, and a second connection in the same transaction is refused;
// the basic coordinator module with the driver's resource on PostgreSQL.
#include "gx/context_functions.h"
#include "gx/trans.h"
#include "trans_coord.h"
#include "trans_module.h"
#include "odbc_test_support.h"
#include "pg_server.h"

namespace odbctest {
namespace {

// Runs transactions over real connections and reads back what survived, mostly through a second
// connection that sees committed rows only. The parameter picks the data source, and each set-up
// makes the table moves afresh, so the counts start from zero. A statement given a transaction
// enrols its connection there; one given none runs in autocommit. The coordinator class reuses
// that set-up but takes its transactions from a GXTransModule held in a context of its own. The
// last test swaps the database for a scripted library to check return codes alone.
PgServer& g_pg = PgServer::Get();

class TransOdbc : public OdbcTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    OdbcTest::SetUp();
    if (std::string(GetParam()) != "sqlite") {
      // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, which
      // copes with a module that was never made.
      ASSERT_TRUE(g_pg.Running());
    }
    WriteSharedDataSources(g_pg.DataSource("pgbooks"));
    Start(Conf().Library(1, kDriverManager));
    first = Connect();
    // The table may be left from an earlier test on the same database. Neither result is checked
    // here; a failed CREATE shows up at the first asserted INSERT.
    Run(first.get(), "DROP TABLE IF EXISTS moves");
    Run(first.get(), "CREATE TABLE moves (id integer)");
  }
  void TearDown() override {
    // The connection came from the module, so it is released before the base class uninitialises
    // the module and lets it go.
    first.reset();
    OdbcTest::TearDown();
  }
  GXPtr<IGXDataConn> Connect() {
    auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(props.get(), "DSN", std::string(GetParam()) == "sqlite" ? "books" : "pgbooks");
    GXSetValListString(props.get(), "USER", "gxtest");
    GXPtr<IGXDataConn> conn;
    EXPECT_EQ(module->CreateConn(0x1, 1, props.get(), conn.put()), GX_OK) << AllRecords();
    return conn;
  }
  // The result set lives only for this call, so no open result is left on the connection when the
  // next statement runs. A null trans means autocommit.
  HRESULT Run(IGXDataConn* conn, const char* sql, IGXTrans* trans = nullptr) {
    GXPtr<IGXResultSet> rs;
    return conn->ExecuteQuery(0, Query(sql).get(), trans, nullptr, rs.put());
  }
  // Counts outside any transaction. A failed query is reported by the EXPECT, so the 0 returned
  // then cannot pass unnoticed.
  unsigned long Count(IGXDataConn* conn) {
    GXPtr<IGXResultSet> rs;
    EXPECT_EQ(conn->ExecuteQuery(0, Query("SELECT count(*) FROM moves").get(), nullptr, nullptr, rs.put()), GX_OK);
    unsigned long n = 0;
    if (rs) rs->GetValueInt(1, &n);
    return n;
  }
  GXPtr<IGXDataConn> first;
};

TEST_P(TransOdbc, RolledBackWorkIsGoneAndAutocommitComesBack) {
  auto trans = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
  ASSERT_EQ(Run(first.get(), "INSERT INTO moves VALUES (1)", trans.get()), GX_OK) << AllRecords();
  ASSERT_EQ(Run(first.get(), "INSERT INTO moves VALUES (2)", trans.get()), GX_OK);
  EXPECT_EQ(trans->Rollback(), GX_OK);
  // Both inserts ran on this same connection, so a zero here shows that the rollback undid the two
  // together, not only the last.
  EXPECT_EQ(Count(first.get()), 0u);

  // Autocommit again: this insert is seen at once by another connection.
  ASSERT_EQ(Run(first.get(), "INSERT INTO moves VALUES (3)"), GX_OK);
  GXPtr<IGXDataConn> second = Connect();
  EXPECT_EQ(Count(second.get()), 1u);
  second.reset();

  // A fresh transaction object on the same connection: the earlier rollback must have ended the
  // first enrolment, or this insert would be refused.
  auto committed = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
  ASSERT_EQ(Run(first.get(), "INSERT INTO moves VALUES (4)", committed.get()), GX_OK);
  EXPECT_EQ(committed->Commit(), GX_OK);
  ASSERT_EQ(Run(first.get(), "INSERT INTO moves VALUES (5)"), GX_OK);
  second = Connect();
  // Rows 3, 4 and 5 remain: one by autocommit, one by the commit, one by autocommit after it. Rows
  // 1 and 2 went with the rollback.
  EXPECT_EQ(Count(second.get()), 3u);
}

TEST_P(TransOdbc, ASecondConnectionInTheTransactionIsRefused) {
  auto trans = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
  ASSERT_EQ(Run(first.get(), "INSERT INTO moves VALUES (1)", trans.get()), GX_OK);
  GXPtr<IGXDataConn> second = Connect();
  EXPECT_EQ(Run(second.get(), "INSERT INTO moves VALUES (2)", trans.get()), 0x8024000Du);
  // The refusal must be logged exactly once, which also tells it from other failures that give the
  // same code.
  EXPECT_EQ(Records("has a connection enrolled already"), 1u) << AllRecords();
  EXPECT_EQ(trans->Rollback(), GX_OK);
  // Zero covers both rows: row 1 was rolled back, and row 2 must not have slipped in by autocommit
  // when its enrolment was refused.
  EXPECT_EQ(Count(second.get()), 0u);
}

TEST_P(TransOdbc, ARefusedRegistrationLeavesNothingBehind) {
  auto trans = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
  // With begun false the coordinator turns the registration down, so the driver has to undo
  // whatever it had prepared for the enrolment.
  trans->begun = false;
  EXPECT_EQ(Run(first.get(), "INSERT INTO moves VALUES (1)", trans.get()), 0x8024000Du);
  trans->begun = true;
  // Not in the table: the next registration goes through; and autocommit is on.
  ASSERT_EQ(Run(first.get(), "INSERT INTO moves VALUES (2)"), GX_OK);
  GXPtr<IGXDataConn> second = Connect();
  // Only row 2 is there. Row 1 was refused before it could reach the table, and row 2 is visible
  // at once because it was committed on its own.
  EXPECT_EQ(Count(second.get()), 1u);
  // The same transaction object is used again, so a leftover entry from the refused attempt would
  // show here.
  ASSERT_EQ(Run(first.get(), "INSERT INTO moves VALUES (3)", trans.get()), GX_OK);
  EXPECT_EQ(trans->Commit(), GX_OK);
  EXPECT_EQ(Count(second.get()), 2u);
}

TEST_P(TransOdbc, ATransactionLetGoUnfinishedIsRolledBack) {
  auto trans = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
  ASSERT_EQ(Run(first.get(), "INSERT INTO moves VALUES (1)", trans.get()), GX_OK) << AllRecords();
  trans.reset();  // neither Commit nor Rollback
  EXPECT_EQ(Records("let go without commit or rollback"), 1u) << AllRecords();

  GXPtr<IGXDataConn> second = Connect();
  EXPECT_EQ(Count(second.get()), 0u);
  if (std::string(GetParam()) == "postgres") {
    GXPtr<IGXResultSet> rs;
    ASSERT_EQ(second->ExecuteQuery(0,
                                   Query("SELECT count(*) FROM pg_stat_activity WHERE state LIKE 'idle in transaction%'")
                                       .get(),
                                   nullptr, nullptr, rs.put()),
              GX_OK);
    // Starts at a value other than 0, so that a failed read cannot pass for "no idle transaction".
    unsigned long idle = 9;
    rs->GetValueInt(1, &idle);
    EXPECT_EQ(idle, 0u);
    rs.reset();
    // No lock is left behind: a table change of another connection is granted.
    EXPECT_EQ(Run(second.get(), "SET lock_timeout = '5s'"), GX_OK);
    // ALTER TABLE needs an exclusive lock that conflicts with the one an unfinished INSERT holds.
    // The lock_timeout turns an endless wait into a failure after 5 seconds.
    EXPECT_EQ(Run(second.get(), "ALTER TABLE moves ADD COLUMN note integer"), GX_OK) << AllRecords();
  } else {
    // SQLite allows one writer at a time, so this insert succeeds only if the first connection has
    // given up its write lock.
    EXPECT_EQ(Run(second.get(), "INSERT INTO moves VALUES (7)"), GX_OK) << AllRecords();
  }
  // The first connection is back in auto-commit.
  ASSERT_EQ(Run(first.get(), "INSERT INTO moves VALUES (2)"), GX_OK);
  // On PostgreSQL only row 2 exists, hence 1; on SQLite row 7 from the branch above is there too,
  // hence 2.
  EXPECT_EQ(Count(second.get()), std::string(GetParam()) == "postgres" ? 1u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Databases, TransOdbc, ::testing::Values("sqlite", "postgres"));

// The basic coordinator module with the driver's resource: a committed row
// is kept; a connection the server ended before the commit makes Commit
// answer GXE_NOTAVAILABLE, the transaction rolled back, counted neither as
// committed nor as rolled back.
class TransOdbcCoordinator : public TransOdbc {
 protected:
  void SetUp() override {
    TransOdbc::SetUp();
    coordContext = GXPtr<IGXContext>::Adopt(GXCreateContext());
    coordinator = GXPtr<GXTransModule>::Adopt(new GXTransModule());
    ASSERT_EQ(coordinator->Init(coordContext.get()), GX_OK);
  }
  void TearDown() override {
    // The coordinator is shut down while the ODBC module and its connection still exist; the base
    // class takes those down next.
    coordinator->Uninit(coordContext.get());
    TransOdbc::TearDown();
  }
  GXPtr<IGXTrans> Begun() {
    GXPtr<IGXTrans> trans;
    EXPECT_EQ(coordinator->CreateTrans(trans.put()), GX_OK);
    if (trans) {
      EXPECT_EQ(trans->Begin(), GX_OK);
    }
    return trans;
  }
  static unsigned long State(IGXTrans* trans) {
    GXPtr<IGXTransCoord> coord;
    // If the interface is not offered, 99 is returned and the comparison in the test fails instead
    // of reading an unset value.
    unsigned long state = 99;
    if (trans->QueryInterface(IID_IGXTransCoord, coord.put_void()) == GX_OK) coord->GetStat(0, &state);
    return state;
  }
  uint32_t Counter(uint16_t id) {
    uint32_t value = 99;
    EXPECT_TRUE(coordinator->Statistic(id, &value));
    return value;
  }
  GXPtr<IGXContext> coordContext;
  GXPtr<GXTransModule> coordinator;
};

TEST_P(TransOdbcCoordinator, CommittedRowsStayAndALostConnectionFailsTheCommit) {
  GXPtr<IGXTrans> kept = Begun();
  ASSERT_EQ(Run(first.get(), "INSERT INTO moves VALUES (1)", kept.get()), GX_OK) << AllRecords();
  EXPECT_EQ(kept->Commit(0, nullptr), GX_OK);
  EXPECT_EQ(State(kept.get()), GX_TRANS_COMMITTED);
  GXPtr<IGXDataConn> second = Connect();
  EXPECT_EQ(Count(second.get()), 1u);
  EXPECT_EQ(Counter(30), 1u);

  GXPtr<IGXTrans> lost = Begun();
  GXPtr<IGXResultSet> rs;
  // This query already enrols the connection in the transaction, and the pid it returns is that of
  // the very session that will do the insert.
  ASSERT_EQ(first->ExecuteQuery(0, Query("SELECT pg_backend_pid()").get(), lost.get(), nullptr, rs.put()), GX_OK)
      << AllRecords();
  unsigned long pid = 0;
  ASSERT_EQ(rs->GetValueInt(1, &pid), GX_OK);
  rs.reset();
  ASSERT_EQ(Run(first.get(), "INSERT INTO moves VALUES (2)", lost.get()), GX_OK);
  // Ends the session from outside through psql, so the driver learns of the loss only when it
  // tries to commit.
  ASSERT_EQ(g_pg.Psql("SELECT pg_terminate_backend(" + std::to_string(pid) + ")"), 0);
  EXPECT_EQ(lost->Commit(0, nullptr), 0x8024000Du);
  EXPECT_EQ(State(lost.get()), GX_TRANS_ROLLEDBACK);
  // Still 1 from the first transaction: the failed commit must not add to it.
  EXPECT_EQ(Counter(30), 1u);
  EXPECT_EQ(Counter(40), 0u);
  EXPECT_EQ(Count(second.get()), 1u);
}

// PostgreSQL only, since the test needs a server session that can be ended from outside; SQLite
// runs inside the process.
INSTANTIATE_TEST_SUITE_P(Postgres, TransOdbcCoordinator, ::testing::Values("postgres"));

// The codes of the resource's Commit and Rollback, from the scripted
// library's SQLTransact: success (with information too) is 0, a failure
// GXE_NOTAVAILABLE with its record.
TEST_F(OdbcTest, CommitAndRollbackAnswerTheSystemsCodes) {
  Start(Conf().Library(1, GX_FAKE_ODBC, "FAKE"));
  Fake fake(GX_FAKE_ODBC);
  fake.Script("setconnectoption.rc", "0");
  fake.Script("execdirect.rc", "0");
  fake.Script("prepare.rc", "0");
  fake.Script("execute.rc", "0");
  auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(props.get(), "DSN", "fake");
  GXPtr<IGXDataConn> conn;
  ASSERT_EQ(module->CreateConn(0x1, 1, props.get(), conn.put()), GX_OK) << AllRecords();
  // The codes are ODBC's own: 0 success, 1 success with information, -1 error, -2 invalid handle.
  const struct {
    const char* rc;
    bool commit;
    HRESULT result;
  } cases[] = {{"0", true, GX_OK}, {"1", true, GX_OK}, {"-1", true, GXE_NOTAVAILABLE}, {"1", false, GX_OK},
               {"-1", false, GXE_NOTAVAILABLE}, {"-2", false, GXE_NOTAVAILABLE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.rc) + (c.commit ? " commit" : " rollback"));
    // Each case enrols the same connection in a new transaction, so the asserted query also shows
    // that a failed commit or rollback does not leave it tied to the old one.
    auto trans = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
    GXPtr<IGXResultSet> rs;
    ASSERT_EQ(conn->ExecuteQuery(0, Query("UPDATE t SET a = 1").get(), trans.get(), nullptr, rs.put()), GX_OK)
        << AllRecords();
    fake.Script("transact.rc", c.rc);
    EXPECT_EQ(c.commit ? trans->Commit() : trans->Rollback(), c.result);
  }
}

}  // namespace
}  // namespace odbctest
