// Row changes of updatable result sets behind the front end: values bound
// and read back exactly, dates with their fields checked, nothing run for
// nothing changed, a LONG RAW value in pieces, the row a change acts on.
#include "orcl2_test_support.h"

namespace orcl2test {
namespace {

// Changes rows through updatable result sets and reads the table back with other statements on the
// same connection. The Update calls only collect values; UpdateRow or InsertRow then sends those
// that changed, and DeleteRow acts on the row that Next reached. A LONG RAW column is the
// exception: its length is announced first, the row is sent, and the bytes follow piece by piece
// until the value is closed. Each test starts with rows 1 to 3, in which just id and name are set.
class Orcl2Updates : public Orcl2Test {
 protected:
  void SetUp() override {
    Orcl2Test::SetUp();
    StartFront();
    ASSERT_EQ(front->CreateConn(0, GX_JDBC_DRIVER_ORACLE_OCI, Props().get(), conn.put()), GX_OK) << AllRecords();
    Exec("CREATE TABLE t (id NUMBER(10), name VARCHAR2(40), data LONG RAW, amount NUMBER, day DATE)");
    for (int i = 1; i <= 3; ++i)
      Exec("INSERT INTO t (id, name) VALUES (" + std::to_string(i) + ", 'row" + std::to_string(i) + "')");
  }
  void TearDown() override {
    conn.reset();
    Orcl2Test::TearDown();
  }
  void Exec(const std::string& sql) {
    GXPtr<IGXDBStatement> st;
    ASSERT_EQ(conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, st.put()), GX_OK);
    unsigned long n = 0;
    ASSERT_EQ(st->ExecuteUpdate(sql.c_str(), &n), GX_OK) << sql << AllErrors(st.get());
  }
  // An updatable result set of `sql`, on its first `rows` rows.
  GXPtr<IGXDBResultSet> Updatable(const char* sql, int rows = 1) {
    GXPtr<IGXDBResultSet> rs;
    // Kept in a member so that the statement is still there while the test works with the returned
    // result set. Each call replaces the one before.
    EXPECT_EQ(conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_UPDATABLE, statement.put()), GX_OK);
    EXPECT_EQ(statement->ExecuteQuery(sql, rs.put()), GX_OK) << AllErrors(statement.get());
    char more = 0;
    // Skipped when the query failed, so the test gets an empty pointer to check and not a crash in
    // here.
    for (int i = 0; rs && i < rows; ++i) EXPECT_EQ(rs->Next(&more), GX_OK);
    return rs;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    GXPtr<IGXDBStatement> st;
    conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, st.put());
    GXPtr<IGXDBResultSet> rs;
    EXPECT_EQ(st->ExecuteQuery("SELECT id, name FROM t ORDER BY id", rs.put()), GX_OK);
    for (char more = 0; rs && rs->Next(&more) == GX_OK && more;) {
      char id[16] = {}, name[64] = {};
      rs->GetString(1, id, sizeof id);
      rs->GetString(2, name, sizeof name);
      // A NULL name gives an empty text after the bar, such as "11|".
      names.push_back(std::string(id) + "|" + name);
    }
    return names;
  }
  GXPtr<IGXDBConnection> conn;
  GXPtr<IGXDBStatement> statement;
};

TEST_F(Orcl2Updates, ValuesAreBoundAndReadBackExactly) {
  GXPtr<IGXDBResultSet> rs = Updatable("SELECT id, name, amount, day FROM t WHERE id = 2");
  ASSERT_TRUE(rs);
  // Pasted into the statement, the first quote would end the literal; bound as a value, the text
  // must come back character for character.
  const char* hostile = "O'Brien said \"no\"; DROP TABLE t; --";
  ASSERT_EQ(rs->UpdateString(2, hostile), GX_OK);
  // The sum is 0.30000000000000004, which differs from the double 0.3. Rounding to 15 digits on
  // the way would be caught by the exact comparison below.
  ASSERT_EQ(rs->UpdateDouble(3, 0.1 + 0.2), GX_OK);
  // Dates passed in count years from 1900 and months from 0, so this is 31 January 1999. GetDate
  // returns the same day as 1999, 1, 31.
  tagGXDate day{99, 0, 31};
  ASSERT_EQ(rs->UpdateDate(4, &day), GX_OK);
  tagGXDate bad{99, 12, 1};  // month 12 counted from 0
  // The refused date doesn't disturb the valid one set before it, which is what UpdateRow sends.
  EXPECT_EQ(rs->UpdateDate(4, &bad), 0x80240011);
  unsigned long need = 0;
  ASSERT_EQ(rs->UpdateRow(&need), GX_OK) << AllErrors(rs.get()) << AllRecords();
  // 2 means that the change is complete; the LONG RAW insert further down gets 1, as its pieces
  // are still to come.
  EXPECT_EQ(need, 2u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"1|row1", std::string("2|") + hostile, "3|row3"}));
  GXPtr<IGXDBResultSet> back = Updatable("SELECT amount, day FROM t WHERE id = 2");
  double amount = 0;
  ASSERT_EQ(back->GetDouble(1, &amount), GX_OK);
  EXPECT_EQ(amount, 0.1 + 0.2);
  tagGXDate read{};
  ASSERT_EQ(back->GetDate(2, &read), GX_OK);
  EXPECT_EQ(read.year, 1999);
  EXPECT_EQ(read.month, 1);
  EXPECT_EQ(read.day, 31);
}

TEST_F(Orcl2Updates, ChangesActOnTheFetchedRowOnly) {
  GXPtr<IGXDBResultSet> rs = Updatable("SELECT id, name FROM t ORDER BY id", 2);
  ASSERT_TRUE(rs);
  // Nothing changed: nothing runs.
  const size_t parsed = gxoci_test::parsed_texts().size();
  unsigned long need = 0;
  ASSERT_EQ(rs->UpdateRow(&need), GX_OK);
  EXPECT_EQ(need, 2u);
  ASSERT_EQ(rs->MoveToInsertRow(), GX_OK);
  ASSERT_EQ(rs->InsertRow(&need), GX_OK);
  ASSERT_EQ(rs->MoveToCurrentRow(), GX_OK);
  EXPECT_EQ(need, 2u);
  EXPECT_EQ(gxoci_test::parsed_texts().size(), parsed);
  ASSERT_EQ(rs->UpdateString(2, "second"), GX_OK);
  ASSERT_EQ(rs->UpdateRow(&need), GX_OK) << AllErrors(rs.get());
  char more = 0;
  // Moves on to row 3, so the deletion must take that row and not row 2, which was just updated.
  ASSERT_EQ(rs->Next(&more), GX_OK);
  ASSERT_EQ(rs->DeleteRow(), GX_OK) << AllErrors(rs.get());
  EXPECT_EQ(Names(), (std::vector<std::string>{"1|row1", "2|second"}));
  // An insert of the changed columns; a cancelled change is not sent.
  ASSERT_EQ(rs->MoveToInsertRow(), GX_OK);
  ASSERT_EQ(rs->UpdateInt(1, 9), GX_OK);
  ASSERT_EQ(rs->UpdateString(2, "nine"), GX_OK);
  ASSERT_EQ(rs->InsertRow(&need), GX_OK) << AllErrors(rs.get());
  // The next row of the same columns reuses the statement, its values whole.
  ASSERT_EQ(rs->UpdateInt(1, 10), GX_OK);
  ASSERT_EQ(rs->UpdateString(2, "a longer name than the one before"), GX_OK);
  ASSERT_EQ(rs->InsertRow(&need), GX_OK) << AllErrors(rs.get());
  // A NULL after a value in the same column must not bring back the old text.
  ASSERT_EQ(rs->UpdateNull(2), GX_OK);
  ASSERT_EQ(rs->UpdateInt(1, 11), GX_OK);
  ASSERT_EQ(rs->InsertRow(&need), GX_OK) << AllErrors(rs.get());
  EXPECT_EQ(Names(), (std::vector<std::string>{"1|row1", "2|second", "9|nine",
                                               "10|a longer name than the one before", "11|"}));
  // Reading a row again is refused.
  EXPECT_EQ(rs->RefreshRow(), 0x80240004);
}

TEST_F(Orcl2Updates, ALongRawValueGoesInPieces) {
  GXPtr<IGXDBResultSet> rs = Updatable("SELECT id, name, data FROM t WHERE id = 1");
  ASSERT_TRUE(rs);
  // Only a column of a LONG type takes a stream.
  EXPECT_EQ(rs->UpdateAsciiStream(2, 10), GXE_NOTAVAILABLE);  // a VARCHAR2 column
  EXPECT_EQ(Records(0x802900D1), 1u);
  ASSERT_EQ(rs->MoveToInsertRow(), GX_OK);
  ASSERT_EQ(rs->UpdateInt(1, 7), GX_OK);
  ASSERT_EQ(rs->UpdateString(2, "long"), GX_OK);
  // Gives only the length; the bytes are sent after InsertRow.
  ASSERT_EQ(rs->UpdateBinaryStream(3, 20000), GX_OK);
  unsigned long need = 0;
  ASSERT_EQ(rs->InsertRow(&need), GX_OK) << AllErrors(rs.get());
  EXPECT_EQ(need, 1u);
  bool placeholder = false;
  // Looks through all texts parsed so far, those of SetUp included. The table name appears in
  // upper case, and the placeholders start at :2.
  for (const std::string& text : gxoci_test::parsed_texts())
    placeholder |= text.find("INSERT INTO T (") == 0 && text.find("VALUES (:2,:3,:4)") != std::string::npos;
  EXPECT_TRUE(placeholder);
  unsigned long column = 0;
  ASSERT_EQ(rs->GetBlobColumn(&column), GX_OK);
  // Names the column that is waiting for its pieces.
  EXPECT_EQ(column, 3u);
  std::string piece(8000, '\x5a');
  // The pieces add up to the 20000 bytes announced.
  for (int size : {8000, 8000, 4000})
    ASSERT_EQ(rs->UpdateBlobPiece(reinterpret_cast<const unsigned char*>(piece.data()), size), GX_OK)
        << AllErrors(rs.get());
  // A null piece with size -1 closes the value; after that no column is waiting and GetBlobColumn
  // gives 0.
  ASSERT_EQ(rs->UpdateBlobPiece(nullptr, -1), GX_OK) << AllErrors(rs.get());
  ASSERT_EQ(rs->GetBlobColumn(&column), GX_OK);
  EXPECT_EQ(column, 0u);
  GXPtr<IGXDBStatement> st;
  conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, st.put());
  GXPtr<IGXDBResultSet> length;
  ASSERT_EQ(st->ExecuteQuery("SELECT LENGTH(data) FROM t WHERE id = 7", length.put()), GX_OK);
  char more = 0;
  ASSERT_EQ(length->Next(&more), GX_OK);
  int bytes = 0;
  ASSERT_EQ(length->GetInt(1, &bytes), GX_OK);
  EXPECT_EQ(bytes, 20000);
}

}  // namespace
}  // namespace orcl2test
