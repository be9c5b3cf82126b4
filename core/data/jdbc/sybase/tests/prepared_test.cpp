// Prepared statements through the front end (libdataaccess2) on the
// stand-in: values always bound (hostile texts stored as given, a literal
// holding ':' beside a marker), counts, dates, streams, the cursor of an
// updatable query, batches refused, the query time-out.
#include <string>

#include "syb2_test_support.h"

namespace syb2test {
namespace {

class Syb2Prepared : public Syb2FrontTest {
 protected:
  // Prepares on the inherited connection, forward-only and by default read-only. It reports a
  // failure with EXPECT and returns what it has, so the pointer can be empty.
  GXPtr<IGXDBPreparedStatement> Prepare(const std::string& sql, int concurrency = GX_JDBC_CONCUR_READ_ONLY) {
    GXPtr<IGXDBPreparedStatement> ps;
    EXPECT_EQ(conn->PrepareStatement(sql.c_str(), GX_JDBC_TYPE_FORWARD_ONLY, concurrency, ps.put()), GX_OK)
        << sql << "\n" << AllErrors(conn.get()) << AllRecords();
    return ps;
  }
};

TEST_F(Syb2Prepared, ValuesAreBoundNeverWrittenIntoTheText) {
  Exec("CREATE TABLE t (k int, name varchar(40), note varchar(20), d datetime)");
  GXPtr<IGXDBPreparedStatement> ps = Prepare("INSERT INTO t (k, name, note, d) VALUES (?, ?, '10:30', ?)");
  ASSERT_TRUE(ps);
  // Each text would end or change the statement if it were pasted between quotes. That the later
  // queries on t still work, and return these texts unaltered, shows they went in as values.
  const char* hostile[] = {"O'Brien", "'); DROP TABLE t; --", "--", "a \"quoted\" name"};
  int k = 0;
  for (const char* name : hostile) {
    // One prepared statement serves all four rows, with its parameters, numbered from 1, set anew
    // each time. The increment before use gives the keys 1 to 4.
    ASSERT_EQ(ps->SetInt(1, static_cast<unsigned long>(++k)), GX_OK);
    ASSERT_EQ(ps->SetString(2, name), GX_OK);
    // The last field counts nanoseconds: 250000000 is the .250 read back below.
    tagGXTimestamp when{1999, 1, 31, 7, 5, 9, 250000000};
    ASSERT_EQ(ps->SetTimestamp(3, &when), GX_OK);
    unsigned long n = 0;
    ASSERT_EQ(ps->ExecuteUpdate(nullptr, &n), GX_OK) << name << "\n" << AllErrors(ps.get()) << AllRecords();
    EXPECT_EQ(n, 1u);
  }
  EXPECT_EQ(Rows("SELECT name FROM t ORDER BY k"),
            (std::vector<std::string>{"O'Brien", "'); DROP TABLE t; --", "--", "a \"quoted\" name"}));
  EXPECT_EQ(Rows("SELECT note FROM t WHERE k = 1"), std::vector<std::string>{"10:30"});
  EXPECT_EQ(Rows("SELECT d FROM t WHERE k = 1"), std::vector<std::string>{"1999-01-31 07:05:09.250"});

  // A query with a marker, its rows read back through the front end.
  GXPtr<IGXDBPreparedStatement> q = Prepare("SELECT name FROM t WHERE k >= ? ORDER BY k");
  // Keys 3 and 4 qualify, so the last two texts of the list are expected, in that order.
  ASSERT_EQ(q->SetInt(1, 3), GX_OK);
  GXPtr<IGXDBResultSet> rs;
  ASSERT_EQ(q->ExecuteQuery(nullptr, rs.put()), GX_OK) << AllErrors(q.get());
  std::vector<std::string> names;
  // Stops at the end of the rows, when `more` is 0, and also on a failed Next; the comparison of
  // the names then shows any missing row.
  for (char more = 0; rs->Next(&more) == GX_OK && more;) {
    char name[48] = {};
    rs->GetString(1, name, sizeof name);
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"--", "a \"quoted\" name"}));
  // The first result set is let go before the statement runs again.
  rs.reset();
  // Executed again with another value.
  ASSERT_EQ(q->SetInt(1, 4), GX_OK);
  // The marker now holds 4, which leaves a single row.
  ASSERT_EQ(q->ExecuteQuery(nullptr, rs.put()), GX_OK) << AllErrors(q.get());
  char more = 0;
  ASSERT_EQ(rs->Next(&more), GX_OK);
  EXPECT_EQ(more, 1);
  rs.reset();

  // A parameter never set: refused, the statement usable after.
  GXPtr<IGXDBPreparedStatement> unset = Prepare("UPDATE t SET note = ? WHERE k = ?");
  ASSERT_EQ(unset->SetString(1, "x"), GX_OK);
  unsigned long n = 0;
  // Marker 2 has no value yet. The refusal keeps the value of marker 1: setting marker 2 alone is
  // enough for the next execution, which changes the one row with k = 2.
  EXPECT_EQ(unset->ExecuteUpdate(nullptr, &n), GXE_NOTAVAILABLE);
  ASSERT_EQ(unset->SetInt(2, 2), GX_OK);
  ASSERT_EQ(unset->ExecuteUpdate(nullptr, &n), GX_OK) << AllErrors(unset.get());
  EXPECT_EQ(n, 1u);
}

TEST_F(Syb2Prepared, CountsStreamsAndRefusals) {
  Exec("CREATE TABLE b (k int, pic image)");
  // A statement without a count: 0, while the statement's count stays -1.
  GXPtr<IGXDBPreparedStatement> create = Prepare("CREATE TABLE c (x int)");
  // Starts at 9 so that the 0 has to be written by the call.
  unsigned long n = 9;
  ASSERT_EQ(create->ExecuteUpdate(nullptr, &n), GX_OK) << AllErrors(create.get());
  EXPECT_EQ(n, 0u);
  unsigned long count = 0;
  ASSERT_EQ(create->GetUpdateCount(&count), GX_OK);
  // The count is returned in an unsigned variable, where -1 shows as the largest value; the cast
  // makes it comparable again.
  EXPECT_EQ(static_cast<long>(count), -1);

  // An IMAGE announced, its bytes in pieces, then executed.
  GXPtr<IGXDBPreparedStatement> ps = Prepare("INSERT INTO b (k, pic) VALUES (?, ?)");
  ASSERT_EQ(ps->SetInt(1, 1), GX_OK);
  // Announces 10 bytes for marker 2 without giving them. Until the value is ended, GetBlobColumn
  // names the marker that waits for its pieces.
  ASSERT_EQ(ps->SetBinaryStream(2, 10), GX_OK);
  unsigned long column = 0;
  ASSERT_EQ(ps->GetBlobColumn(&column), GX_OK);
  EXPECT_EQ(column, 2u);
  const unsigned char bytes[] = "0123456789ABC";
  ASSERT_EQ(ps->UpdateBlobPiece(bytes, 4), GX_OK);
  ASSERT_EQ(ps->UpdateBlobPiece(bytes + 4, 6), GX_OK);
  // 4 and 6 bytes have already filled the announced 10. The refused piece leaves nothing behind:
  // the hex text below ends with 39, the digit 9, with no bytes of "ABC" after it.
  EXPECT_EQ(ps->UpdateBlobPiece(bytes + 10, 3), GXE_NOTAVAILABLE) << "past its length";
  // A null pointer with length -1 ends the value; from then on GetBlobColumn answers 0 and the
  // statement can be executed.
  ASSERT_EQ(ps->UpdateBlobPiece(nullptr, -1), GX_OK);
  ASSERT_EQ(ps->GetBlobColumn(&column), GX_OK);
  EXPECT_EQ(column, 0u);
  ASSERT_EQ(ps->ExecuteUpdate(nullptr, &n), GX_OK) << AllErrors(ps.get()) << AllRecords();
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(Rows("SELECT hex(pic) FROM b"), std::vector<std::string>{"30313233343536373839"});

  // Batches are refused.
  EXPECT_EQ(ps->AddBatch(nullptr), GXE_NOTAVAILABLE);
  GXPtr<IGXValList> results;
  EXPECT_EQ(ps->ExecuteBatch(results.put()), GXE_NOTAVAILABLE);
}

TEST_F(Syb2Prepared, AnUpdatableQueryOpensACursor) {
  Exec("CREATE TABLE u (k int, v varchar(5))");
  Exec("CREATE TABLE w (k int)");
  Exec("INSERT INTO u VALUES (1, 'a')");
  Exec("INSERT INTO u VALUES (2, 'b')");
  struct Case {
    const char* sql;
    // The concurrency expected of the result set. Both statements are prepared as updatable, and
    // the one over two tables falls back to read-only without an error.
    int concurrency;
  } cases[] = {
      {"SELECT k, v FROM u WHERE k > ?", GX_JDBC_CONCUR_UPDATABLE},
      {"SELECT u.k, u.v FROM u, w WHERE u.k > ?", GX_JDBC_CONCUR_READ_ONLY},  // two tables: plainly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    GXPtr<IGXDBPreparedStatement> ps = Prepare(c.sql, GX_JDBC_CONCUR_UPDATABLE);
    ASSERT_EQ(ps->SetInt(1, 0), GX_OK);
    GXPtr<IGXDBResultSet> rs;
    ASSERT_EQ(ps->ExecuteQuery(nullptr, rs.put()), GX_OK) << AllErrors(ps.get());
    int concurrency = 0;
    rs->GetConcurrency(&concurrency);
    EXPECT_EQ(concurrency, c.concurrency);
    int rows = 0;
    for (char more = 0; rs->Next(&more) == GX_OK && more;) ++rows;
    // The join yields no rows because w is empty, while u alone has two rows with k above 0.
    EXPECT_EQ(rows, c.concurrency == GX_JDBC_CONCUR_UPDATABLE ? 2 : 0);
  }
}

TEST_F(Syb2Prepared, ATimeOutEndsTheExecution) {
  Exec("CREATE TABLE w (x int)");
  Exec("INSERT INTO w VALUES (1)");
  const std::string endless = kEndless;
  // The endless query runs once by itself and once inside an UPDATE, so that both ExecuteQuery and
  // ExecuteUpdate are ended by the time-out.
  for (const std::string& sql : {endless, "UPDATE w SET x = (" + endless + ")"}) {
    SCOPED_TRACE(sql);
    GXPtr<IGXDBPreparedStatement> ps = Prepare(sql);
    ASSERT_TRUE(ps);
    ASSERT_EQ(ps->SetQueryTimeout(2), GX_OK);
    // The lambda hands back the call's result for ExpectTimedOut to judge. Both branches must
    // return HRESULT, since its return type is deduced from them.
    ExpectTimedOut([&] {
      if (sql == endless) {
        GXPtr<IGXDBResultSet> rs;
        return ps->ExecuteQuery(nullptr, rs.put());
      }
      // Starts at 7, so the 0 checked below must have been written by the call that was cut short.
      unsigned long n = 7;
      const HRESULT hr = ps->ExecuteUpdate(nullptr, &n);
      EXPECT_EQ(n, 0u) << "no count for a cancelled update";
      return hr;
    });
  }
  // Under a time-out that does not expire: an update, and an updatable
  // query run twice (its cursor closed and opened again), rows read.
  GXPtr<IGXDBPreparedStatement> set = Prepare("UPDATE w SET x = ?");
  ASSERT_EQ(set->SetQueryTimeout(2), GX_OK);
  // Sets the single row to 2, the value that both runs of the query below read back.
  ASSERT_EQ(set->SetInt(1, 2), GX_OK);
  unsigned long n = 0;
  ASSERT_EQ(set->ExecuteUpdate(nullptr, &n), GX_OK) << AllErrors(set.get());
  EXPECT_EQ(n, 1u);
  GXPtr<IGXDBPreparedStatement> q = Prepare("SELECT x FROM w", GX_JDBC_CONCUR_UPDATABLE);
  ASSERT_EQ(q->SetQueryTimeout(2), GX_OK);
  for (int run = 0; run < 2; ++run) {
    // Declared inside the loop so that the result set of one run is released before the statement
    // is executed again.
    GXPtr<IGXDBResultSet> rs;
    ASSERT_EQ(q->ExecuteQuery(nullptr, rs.put()), GX_OK) << AllErrors(q.get());
    char more = 0;
    int x = 0;
    ASSERT_EQ(rs->Next(&more), GX_OK);
    ASSERT_EQ(more, 1);
    ASSERT_EQ(rs->GetInt(1, &x), GX_OK);
    EXPECT_EQ(x, 2);
  }
  // Neither run may leave an error on the statement, even one that its results didn't show.
  EXPECT_EQ(AllErrors(q.get()), "");
}

}  // namespace
}  // namespace syb2test
