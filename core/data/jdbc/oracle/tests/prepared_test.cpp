// Prepared statements behind the front end: batches in one server call,
// texts bound as data, rebinding when a parameter's type changes, long
// values in pieces, queries with parameters.
#include "orcl2_prepared.h"
#include "orcl2_test_support.h"

namespace orcl2test {
namespace {

class Orcl2Prepared : public Orcl2Test {
 protected:
  void SetUp() override {
    Orcl2Test::SetUp();
    StartFront();
    ASSERT_EQ(front->CreateConn(0, GX_JDBC_DRIVER_ORACLE_OCI, Props().get(), conn.put()), GX_OK) << AllRecords();
    GXPtr<IGXDBStatement> st;
    ASSERT_EQ(conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, st.put()), GX_OK);
    unsigned long n = 0;
    ASSERT_EQ(st->ExecuteUpdate("CREATE TABLE t (id NUMBER(10), name VARCHAR2(100), notes LONG)", &n), GX_OK)
        << AllErrors(st.get());
  }
  void TearDown() override {
    conn.reset();
    Orcl2Test::TearDown();
  }
  GXPtr<IGXDBPreparedStatement> Prepare(const char* sql) {
    GXPtr<IGXDBPreparedStatement> ps;
    EXPECT_EQ(conn->PrepareStatement(sql, GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, ps.put()), GX_OK)
        << AllErrors(conn.get());
    return ps;
  }
  // Every row of `sql` as "a|b|...".
  std::vector<std::string> Rows(const char* sql) {
    std::vector<std::string> rows;
    GXPtr<IGXDBPreparedStatement> ps = Prepare(sql);
    GXPtr<IGXDBResultSet> rs;
    EXPECT_EQ(ps->ExecuteQuery(nullptr, rs.put()), GX_OK) << AllErrors(ps.get());
    if (!rs) return rows;
    unsigned long columns = 0;
    GXPtr<IGXDBResultSetMetaData> meta;
    rs->GetMetaData(meta.put());
    meta->GetColumnCount(&columns);
    for (char more = 0; rs->Next(&more) == GX_OK && more;) {
      std::string row;
      for (unsigned long c = 1; c <= columns; ++c) {
        char text[256] = {};
        rs->GetString(c, text, sizeof text);
        row += (c > 1 ? "|" : "") + std::string(text);
      }
      rows.push_back(row);
    }
    return rows;
  }
  GXPtr<IGXDBConnection> conn;
};

TEST_F(Orcl2Prepared, ABatchRunsInOneServerCall) {
  GXPtr<IGXDBPreparedStatement> ps = Prepare("INSERT INTO t (id, name) VALUES (?, ?)");
  // Without a batch: 0 and no list.
  GXPtr<IGXValList> counts;
  EXPECT_EQ(ps->ExecuteBatch(counts.put()), GX_OK);
  EXPECT_FALSE(counts);
  const char* names[] = {"O'Brien", "'); DROP TABLE t; --", "plain"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(ps->SetInt(1, i + 1), GX_OK);
    ASSERT_EQ(ps->SetString(2, names[i]), GX_OK);
    ASSERT_EQ(ps->AddBatch(nullptr), GX_OK);
  }
  const int before = gxoci_test::calls("oexn");
  ASSERT_EQ(ps->ExecuteBatch(counts.put()), GX_OK) << AllErrors(ps.get());
  EXPECT_EQ(gxoci_test::calls("oexn") - before, 1);
  ASSERT_TRUE(counts);
  EXPECT_EQ(GXGetValListInt(counts.get(), "0"), 3);
  EXPECT_EQ(GXGetValListInt(counts.get(), "1"), 0);
  EXPECT_EQ(GXGetValListInt(counts.get(), "2"), 0);
  EXPECT_EQ(Rows("SELECT id, name FROM t ORDER BY id"),
            (std::vector<std::string>{"1|O'Brien", "2|'); DROP TABLE t; --", "3|plain"}));
}

TEST_F(Orcl2Prepared, AParameterThatChangesTypeIsBoundAgain) {
  GXPtr<IGXDBPreparedStatement> ps = Prepare("INSERT INTO t (id, name) VALUES (?, ?)");
  unsigned long n = 0;
  ASSERT_EQ(ps->SetInt(1, 1), GX_OK);
  ASSERT_EQ(ps->SetInt(2, 42), GX_OK);
  ASSERT_EQ(ps->ExecuteUpdate(nullptr, &n), GX_OK) << AllErrors(ps.get());
  EXPECT_EQ(n, 1u);
  ASSERT_EQ(ps->SetInt(1, 2), GX_OK);
  ASSERT_EQ(ps->SetString(2, "a text now"), GX_OK);
  ASSERT_EQ(ps->ExecuteUpdate(nullptr, &n), GX_OK) << AllErrors(ps.get());
  ASSERT_EQ(ps->SetInt(1, 3), GX_OK);
  ASSERT_EQ(ps->SetNull(2, 12), GX_OK);
  ASSERT_EQ(ps->ExecuteUpdate(nullptr, &n), GX_OK) << AllErrors(ps.get());
  EXPECT_EQ(Rows("SELECT id, name FROM t ORDER BY id"), (std::vector<std::string>{"1|42", "2|a text now", "3|"}));
  // A query with a parameter reads its rows.
  GXPtr<IGXDBPreparedStatement> query = Prepare("SELECT name FROM t WHERE id = ?");
  ASSERT_EQ(query->SetInt(1, 2), GX_OK);
  char has = 0;
  ASSERT_EQ(query->Execute(nullptr, &has), GX_OK) << AllErrors(query.get());
  EXPECT_EQ(has, 1);
  GXPtr<IGXDBResultSet> rs;
  ASSERT_EQ(query->GetResultSet(rs.put()), GX_OK);
  ASSERT_TRUE(rs);
  char more = 0;
  ASSERT_EQ(rs->Next(&more), GX_OK);
  ASSERT_EQ(more, 1);
  char text[32] = {};
  ASSERT_EQ(rs->GetString(1, text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "a text now");
  ASSERT_EQ(ps->Execute(nullptr, &has), GX_OK);
  EXPECT_EQ(has, 0);
}

TEST_F(Orcl2Prepared, ByteBlocksOfABatchKeepTheirLengths) {
  unsigned long n = 0;
  GXPtr<IGXDBPreparedStatement> create = Prepare("CREATE TABLE b (id NUMBER(10), data RAW(16))");
  ASSERT_EQ(create->ExecuteUpdate(nullptr, &n), GX_OK) << AllErrors(create.get());
  GXPtr<IGXDBPreparedStatement> ps = Prepare("INSERT INTO b (id, data) VALUES (?, ?)");
  const std::vector<std::vector<unsigned char>> blocks = {{1, 2}, {1, 2, 3, 4, 5}, {9}};
  for (size_t i = 0; i < blocks.size(); ++i) {
    ASSERT_EQ(ps->SetInt(1, static_cast<unsigned long>(i + 1)), GX_OK);
    ASSERT_EQ(ps->SetBytes(2, blocks[i].data(), blocks[i].size()), GX_OK);
    ASSERT_EQ(ps->AddBatch(nullptr), GX_OK);
  }
  GXPtr<IGXValList> counts;
  ASSERT_EQ(ps->ExecuteBatch(counts.put()), GX_OK) << AllErrors(ps.get());
  EXPECT_EQ(Rows("SELECT id, LENGTH(data) FROM b ORDER BY id"), (std::vector<std::string>{"1|2", "2|5", "3|1"}));
  EXPECT_EQ(Rows("SELECT id FROM b WHERE data = HEXTORAW('0102030405') OR data = HEXTORAW('09') ORDER BY id"),
            (std::vector<std::string>{"2", "3"}));
}

TEST_F(Orcl2Prepared, ALongValueGoesInPieces) {
  GXPtr<IGXDBPreparedStatement> ps = Prepare("INSERT INTO t (notes, id) VALUES (?, ?)");
  ASSERT_EQ(ps->SetAsciiStream(1, 100), GX_OK);
  ASSERT_EQ(ps->SetInt(2, 7), GX_OK);
  unsigned long n = 0, column = 99;
  ASSERT_EQ(ps->ExecuteUpdate(nullptr, &n), GX_OK) << AllErrors(ps.get());
  ASSERT_EQ(ps->GetBlobColumn(&column), GX_OK) << AllErrors(ps.get());
  EXPECT_EQ(column, 1u);
  const std::string first = "first piece, ", second = "second piece";
  ASSERT_EQ(ps->UpdateBlobPiece(reinterpret_cast<const unsigned char*>(first.data()), static_cast<int>(first.size())),
            GX_OK)
      << AllErrors(ps.get());
  ASSERT_EQ(
      ps->UpdateBlobPiece(reinterpret_cast<const unsigned char*>(second.data()), static_cast<int>(second.size())),
      GX_OK)
      << AllErrors(ps.get());
  ASSERT_EQ(ps->UpdateBlobPiece(nullptr, -1), GX_OK) << AllErrors(ps.get());
  ASSERT_EQ(ps->GetBlobColumn(&column), GX_OK);
  EXPECT_EQ(column, 0u);
  EXPECT_EQ(Rows("SELECT id, SUBSTR(notes, 1, 40) FROM t"), std::vector<std::string>{"7|first piece, second piece"});
}

}  // namespace
}  // namespace orcl2test
