// Transactions on SQLite and PostgreSQL through a one-resource coordinator:
// work rolled back is gone, autocommit comes back after commit and
// rollback, and a second connection in the same transaction is refused.
#include "gx/trans.h"
#include "odbc_test_support.h"
#include "pg_server.h"

namespace odbctest {
namespace {

PgServer& g_pg = PgServer::Get();

class TransOdbc : public OdbcTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    OdbcTest::SetUp();
    if (std::string(GetParam()) != "sqlite") {
      ASSERT_TRUE(g_pg.Running());
    }
    WriteSharedDataSources(g_pg.DataSource("pgbooks"));
    Start(Conf().Library(1, kDriverManager));
    first = Connect();
    Run(first.get(), "DROP TABLE IF EXISTS moves");
    Run(first.get(), "CREATE TABLE moves (id integer)");
  }
  void TearDown() override {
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
  HRESULT Run(IGXDataConn* conn, const char* sql, IGXTrans* trans = nullptr) {
    GXPtr<IGXResultSet> rs;
    return conn->ExecuteQuery(0, Query(sql).get(), trans, nullptr, rs.put());
  }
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
  EXPECT_EQ(Count(first.get()), 0u);

  // Autocommit again: this insert is seen at once by another connection.
  ASSERT_EQ(Run(first.get(), "INSERT INTO moves VALUES (3)"), GX_OK);
  GXPtr<IGXDataConn> second = Connect();
  EXPECT_EQ(Count(second.get()), 1u);
  second.reset();

  auto committed = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
  ASSERT_EQ(Run(first.get(), "INSERT INTO moves VALUES (4)", committed.get()), GX_OK);
  EXPECT_EQ(committed->Commit(), GX_OK);
  ASSERT_EQ(Run(first.get(), "INSERT INTO moves VALUES (5)"), GX_OK);
  second = Connect();
  EXPECT_EQ(Count(second.get()), 3u);
}

TEST_P(TransOdbc, ASecondConnectionInTheTransactionIsRefused) {
  auto trans = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
  ASSERT_EQ(Run(first.get(), "INSERT INTO moves VALUES (1)", trans.get()), GX_OK);
  GXPtr<IGXDataConn> second = Connect();
  EXPECT_EQ(Run(second.get(), "INSERT INTO moves VALUES (2)", trans.get()), 0x8024000Du);
  EXPECT_EQ(Records("has a connection enrolled already"), 1u) << AllRecords();
  EXPECT_EQ(trans->Rollback(), GX_OK);
  EXPECT_EQ(Count(second.get()), 0u);
}

TEST_P(TransOdbc, ARefusedRegistrationLeavesNothingBehind) {
  auto trans = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
  trans->begun = false;
  EXPECT_EQ(Run(first.get(), "INSERT INTO moves VALUES (1)", trans.get()), 0x8024000Du);
  trans->begun = true;
  // Not in the table: the next registration goes through; and autocommit is on.
  ASSERT_EQ(Run(first.get(), "INSERT INTO moves VALUES (2)"), GX_OK);
  GXPtr<IGXDataConn> second = Connect();
  EXPECT_EQ(Count(second.get()), 1u);
  ASSERT_EQ(Run(first.get(), "INSERT INTO moves VALUES (3)", trans.get()), GX_OK);
  EXPECT_EQ(trans->Commit(), GX_OK);
  EXPECT_EQ(Count(second.get()), 2u);
}

INSTANTIATE_TEST_SUITE_P(Databases, TransOdbc, ::testing::Values("sqlite", "postgres"));

}  // namespace
}  // namespace odbctest
