// Queries through the front end to the Oracle driver on libgxoci: rows in
// array fetches with the connection back in its cache once they end,
// buffering and moving back, LONG values in pieces, the getters by type, and
// the failures a caller sees.
#include <cmath>

#include "orcl_front_support.h"

namespace orcltest {
namespace {

class OrclResults : public OrclFrontTest {
 protected:
  // nums: n from 1 to `rows`, label "row n".
  void MakeNumbers(int rows) {
    // The table is made by one statement and all rows by a single PL/SQL block, so filling it
    // costs one execute however many rows are asked for.
    RunAll({"CREATE TABLE nums (n NUMBER(5), label VARCHAR2(20))"});
    std::string block = "BEGIN ";
    for (int i = 1; i <= rows; ++i)
      block += "INSERT INTO nums VALUES (" + std::to_string(i) + ", 'row " + std::to_string(i) + "'); ";
    Run(block + "END;");
  }
  static GXPtr<IGXValList> Rows(const char* buffering, long fetchSize, long maxRows = 0) {
    return GXResultSetProbe::Rows(buffering, fetchSize, maxRows);
  }
  static unsigned long Count(IGXResultSet* rs) { return GXResultSetProbe::Count(rs); }
  // Reads a number and fails the test when the getter does, so a value returned after an error
  // cannot pass for a real one.
  static long Int(IGXResultSet* rs, unsigned long ordinal) {
    HRESULT hr = GX_OK;
    const long n = GXResultSetProbe::Int(rs, ordinal, &hr);
    EXPECT_EQ(hr, GX_OK);
    return n;
  }
};

TEST_F(OrclResults, RowsComeInArrayFetchesAndTheConnectionGoesBackWhenTheyEnd) {
  StartFront();
  MakeNumbers(60);
  // Taken after the table is filled, so that later differences come from the queries below alone.
  const uint32_t made = driver->Stats().connectionsMade;

  // Ten rows at 25 a fetch: all in the first, the connection back at once,
  // so the next query runs on it.
  GXPtr<IGXResultSet> ten = Run("select n, label from nums where n <= 10 order by n", 0, Rows("NO", 25).get());
  ASSERT_TRUE(ten);
  EXPECT_EQ(Count(ten.get()), 10u);
  GXPtr<IGXResultSet> other = Run("select n from nums where n = 1");
  EXPECT_EQ(driver->Stats().connectionsMade, made) << "the ten rows kept their connection";
  other.reset();
  // The first row is current as soon as the query has run, so the loop starts at row 2: nine
  // fetches reach row 10 and the tenth finds no more.
  for (int row = 2; row <= 10; ++row) ASSERT_EQ(ten->FetchNext(), GX_OK) << row;
  EXPECT_EQ(Int(ten.get(), 1), 10);
  EXPECT_EQ(Text(ten.get(), 2), "row 10");
  EXPECT_EQ(ten->FetchNext(), GX_DA_NOMOREROWS);
  EXPECT_EQ(Count(ten.get()), 10u);

  // Sixty rows at 25: three fetches, the connection held until the last.
  auto props = Rows("NO", 25);
  // The list stays in a variable because the execute writes UPDATE_COUNT back into it, which is
  // read below.
  GXPtr<IGXResultSet> sixty = Run("select n, label from nums order by n", 0, props.get());
  ASSERT_TRUE(sixty);
  int32_t updateCount = -1;
  EXPECT_EQ(GXGetValListInt(props.get(), "UPDATE_COUNT", &updateCount), GX_OK);
  EXPECT_EQ(updateCount, 0);  // nothing fetched at the execute
  // The count is of the rows fetched so far, not of the whole result: 25 after the first array
  // fetch, 50 once row 26 is read, 60 at the end.
  EXPECT_EQ(Count(sixty.get()), 25u);
  // With the sixty rows still unfinished their connection is busy, so this query has to open one
  // more.
  Run("select n from nums where n = 1");
  EXPECT_EQ(driver->Stats().connectionsMade, made + 1) << "the sixty rows hold theirs";
  long sum = Int(sixty.get(), 1);
  int rows = 1;
  // Row 1 is already counted and summed before the loop. The total 60 * 61 / 2 = 1830 would be
  // missed if a row were skipped or read twice where one fetch ends and the next begins.
  while (sixty->FetchNext() == GX_OK) {
    ++rows;
    sum += Int(sixty.get(), 1);
    if (rows == 26) {
      EXPECT_EQ(Count(sixty.get()), 50u);
    }
  }
  EXPECT_EQ(rows, 60);
  EXPECT_EQ(sum, 60 * 61 / 2);
  EXPECT_EQ(Count(sixty.get()), 60u);
  EXPECT_EQ(sixty->FetchNext(), GX_DA_NOMOREROWS);
  EXPECT_EQ(Text(sixty.get(), 2), "row 60");  // the last row stays readable
  EXPECT_EQ(gxoci_test::calls("ofen") > 0, true);
}

TEST_F(OrclResults, MovingBackNeedsBufferingAndBufferedRowsGrowWithinTheLimit) {
  // The limit is set low on purpose, so that sixty short rows are enough to run into it.
  StartFront("RSBufferMaxBuffSize = 1200\n");
  MakeNumbers(60);
  const std::string sql = "select n, label from nums order by n";

  GXPtr<IGXResultSet> plain = Run(sql, 0, Rows("NO", 5).get());
  ASSERT_TRUE(plain);
  // Moving forward works without buffering. At 5 rows a fetch, row 12 lies in the third fetch,
  // rows 11 to 15.
  ASSERT_EQ(plain->MoveTo(12), GX_OK);
  EXPECT_EQ(Int(plain.get(), 1), 12);
  EXPECT_EQ(plain->MoveTo(3), GXE_NOTAVAILABLE);
  EXPECT_EQ(plain->MoveTo(0), GXE_POINTER);
  // Neither refused move shifts the position: row 12 is still the current one.
  EXPECT_EQ(Int(plain.get(), 1), 12);

  // Buffered (RS_BUFFERING, or flag 2), 5 rows a fetch, two blocks at first:
  // the blocks double as the rows come, every row stays.
  for (bool byFlag : {false, true}) {
    SCOPED_TRACE(byFlag ? "flag 2" : "RS_BUFFERING");
    // A row is 8 + 21 bytes: 1200 bytes allow 8 blocks of 5 rows.
    GXPtr<IGXResultSet> kept = Run("select n, label from nums where n <= 30 order by n", byFlag ? GX_DA_BUFFER_ROWS : 0,
                                   Rows(byFlag ? "NO" : "YES", 5, 5).get());
    ASSERT_TRUE(kept);
    // One block is 5 * 29 = 145 bytes. Thirty rows need 6 blocks, so doubling from 2 goes to 4 and
    // then 8, and 8 * 145 = 1160 bytes still fit in 1200.
    ASSERT_EQ(kept->MoveTo(30), GX_OK) << AllRecords();
    // The order jumps back and forth across blocks, so a row overwritten or misplaced while the
    // blocks grew would show in its number or its label.
    for (unsigned long row : {1ul, 17ul, 5ul, 30ul, 6ul}) {
      ASSERT_EQ(kept->MoveTo(row), GX_OK) << row;
      EXPECT_EQ(Int(kept.get(), 1), static_cast<long>(row));
      EXPECT_EQ(Text(kept.get(), 2), "row " + std::to_string(row));
    }
    EXPECT_EQ(kept->MoveTo(31), GX_DA_NOMOREROWS);
  }

  // Past the limit the fetch fails, logged, and what was fetched stays.
  GXPtr<IGXResultSet> big = Run(sql, GX_DA_BUFFER_ROWS, Rows("YES", 5, 5).get());
  ASSERT_TRUE(big);
  // Row 40 is the last that fits: it fills the eighth block. Row 41 would need a ninth, and 9 *
  // 145 = 1305 bytes pass the 1200 allowed.
  ASSERT_EQ(big->MoveTo(40), GX_OK);
  EXPECT_EQ(big->MoveTo(41), GXE_OUTOFMEMORY);
  EXPECT_EQ(Records(0x80290033), 1u) << AllRecords();
  // The failed fetch does not spoil the result set, so moving back to a buffered row still works.
  ASSERT_EQ(big->MoveTo(2), GX_OK);
  EXPECT_EQ(Int(big.get(), 1), 2);
}

TEST_F(OrclResults, ALongComesInPiecesAndANullLongIsNull) {
  StartFront();
  const std::string body(5000, 'x');
  RunAll({"CREATE TABLE docs (id NUMBER(5), body LONG)", "INSERT INTO docs VALUES (1, '" + body + "')",
          "INSERT INTO docs VALUES (2, NULL)", "INSERT INTO docs VALUES (3, 'short')"});
  GXPtr<IGXResultSet> rs = Run("select id, body from docs order by id");
  ASSERT_TRUE(rs);
  char buffer[16];
  // The refusal must not use up the value: the pieces read below still have to add up to the full
  // 5000 bytes.
  EXPECT_EQ(rs->GetValueByOrd(2, buffer, sizeof buffer), GXE_NOTAVAILABLE);
  char isNull = 1;
  ASSERT_EQ(rs->WasNull(2, &isNull), GX_OK);
  EXPECT_EQ(isNull, 0);
  std::string read;
  unsigned long size = 0;
  // At 1500 bytes a call, 5000 bytes take at least four pieces. The end is not an error: the call
  // returns GX_OK with no buffer, and that ends the loop.
  for (int piece = 1;; ++piece) {
    GXPtr<IGXBuffer> part;
    unsigned long length = 0;
    ASSERT_EQ(rs->GetValuePieceByOrd(2, part.put(), 1500, &length), GX_OK) << piece;
    if (!part) break;
    read.append(reinterpret_cast<char*>(part->GetAddress()), length);
    ASSERT_EQ(rs->GetValueSize(2, &size), GX_OK);
    // For a LONG read in pieces the size is what has been read so far, so it grows with each
    // piece.
    EXPECT_EQ(size, read.size()) << piece;
  }
  EXPECT_EQ(read, body);

  ASSERT_EQ(rs->FetchNext(), GX_OK);
  EXPECT_EQ(Int(rs.get(), 1), 2);
  ASSERT_EQ(rs->WasNull(2, &isNull), GX_OK);
  EXPECT_EQ(isNull, 1);
  GXPtr<IGXBuffer> none;
  // A null LONG answers just like one read to its end, GX_OK and no buffer. Only WasNull tells the
  // two apart. The length pointer may be null.
  EXPECT_EQ(rs->GetValuePieceByOrd(2, none.put(), 100, nullptr), GX_OK);
  EXPECT_FALSE(none);

  // Pieces not read are passed over by the next fetch.
  ASSERT_EQ(rs->FetchNext(), GX_OK);
  char text[32] = "";
  // A LONG that fits the caller's buffer can be read as a plain string, without pieces.
  EXPECT_EQ(rs->GetValueString(2, text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "short");
  EXPECT_EQ(rs->FetchNext(), GX_DA_NOMOREROWS);
}

TEST_F(OrclResults, GettersConvertByTheColumnsType) {
  StartFront("", {{"DAE", "LogicalNull = 0\n"}});
  RunAll({"CREATE TABLE vals (price NUMBER(10,2), qty NUMBER(5), ratio NUMBER(5,1), born DATE, note VARCHAR2(20))",
          "INSERT INTO vals VALUES (12.5, 7, 12.9, TO_DATE('2024-03-05 13:45:07', 'YYYY-MM-DD HH24:MI:SS'), 'tea')",
          "INSERT INTO vals VALUES (NULL, NULL, -12.9, NULL, NULL)"});
  GXPtr<IGXResultSet> rs = Run("select price, qty, ratio, born, note from vals order by qty");
  ASSERT_TRUE(rs);
  // The row of nulls sorts first.
  EXPECT_EQ(Int(rs.get(), 3), -12);
  // The "x" shows that a getter refusing a null still clears the caller's text, rather than
  // leaving old contents in it.
  char text[64] = "x";
  EXPECT_EQ(rs->GetValueString(5, text, sizeof text), GXE_NOTAVAILABLE);  // LogicalNull 0
  EXPECT_STREQ(text, "");
  EXPECT_EQ(rs->GetValueString(4, text, sizeof text), GXE_NOTAVAILABLE);
  EXPECT_EQ(rs->GetValueDateString(4, text, sizeof text), GXE_NOTAVAILABLE);  // a null date
  EXPECT_STREQ(text, "");
  char isNull = 0;
  EXPECT_EQ(rs->WasNull(4, &isNull), GX_OK);
  EXPECT_EQ(isNull, 1);

  ASSERT_EQ(rs->FetchNext(), GX_OK);
  // A number with two decimals comes as text padded on the left to ten characters, one without
  // decimals as bare digits, and a date in a fixed month-first form.
  const struct {
    unsigned long ordinal;
    const char* text;
  } strings[] = {{1, "     12.50"}, {2, "7"}, {4, "Mar 05 2024 13:45:07"}, {5, "tea"}};
  for (const auto& c : strings) EXPECT_EQ(Text(rs.get(), c.ordinal), c.text) << c.ordinal;
  // Fractions are cut off towards zero, not rounded: 12.9 gives 12 here and -12.9 gave -12 in the
  // row before.
  EXPECT_EQ(Int(rs.get(), 3), 12);
  double price = 0;
  EXPECT_EQ(rs->GetValueDouble(1, &price), GX_OK);
  EXPECT_DOUBLE_EQ(price, 12.5);
  unsigned long size = 0;
  EXPECT_EQ(rs->GetValueSize(5, &size), GX_OK);
  // The size is that of the value, 3 for "tea", not the 20 the column allows.
  EXPECT_EQ(size, 3u);
  GXPtr<IGXColumn> column;
  unsigned long type = 0;
  // Both price and qty are NUMBER columns, but the scale decides the type reported: 5 with
  // decimals, 6 without.
  for (auto [ordinal, expected] : {std::pair{1ul, 5ul}, {2ul, 6ul}, {4ul, 2ul}, {5ul, 7ul}}) {
    ASSERT_EQ(rs->GetColumnByOrd(ordinal, column.put()), GX_OK);
    column->GetType(&type);
    EXPECT_EQ(type, expected) << ordinal;
  }
}

// The same null that is refused with GXE_NOTAVAILABLE under LogicalNull 0 succeeds here, so a
// caller must ask WasNull to tell it from a stored text.
TEST_F(OrclResults, ALogicalNullReadsAsAnEmptyText) {
  StartFront("", {{"DAE", "LogicalNull = 1\n"}});
  RunAll({"CREATE TABLE vals (note VARCHAR2(20))", "INSERT INTO vals VALUES (NULL)"});
  GXPtr<IGXResultSet> rs = Run("select note from vals");
  ASSERT_TRUE(rs);
  char text[8] = "x";
  EXPECT_EQ(rs->GetValueString(1, text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "");
}

TEST_F(OrclResults, BadCallsAreRefusedWithTheirReason) {
  StartFront();
  RunAll({"CREATE TABLE vals (a NUMBER(5), b DATE, c VARCHAR2(5))",
          "INSERT INTO vals VALUES (1, TO_DATE('2024-01-02', 'YYYY-MM-DD'), 'x')"});
  GXPtr<IGXResultSet> rs = Run("select a, b, c from vals");
  ASSERT_TRUE(rs);
  char text[32];
  unsigned long n = 0;
  // Ordinals run from 1 to 3 here, so 4 and 0 lie just outside either end.
  EXPECT_EQ(rs->GetValueByOrd(4, text, sizeof text), GXE_CF_POINTER);
  EXPECT_EQ(rs->GetValueInt(0, &n), GXE_CF_POINTER);
  EXPECT_EQ(rs->GetValueInt(2, &n), GXE_NOTAVAILABLE);  // a date as a number
  EXPECT_NE(ErrorMessage(rs.get()).find("as a number"), std::string::npos) << ErrorMessage(rs.get());
  EXPECT_EQ(rs->GetValueDateString(3, text, sizeof text), GXE_NOTAVAILABLE);
  EXPECT_EQ(Records(0x8029004B), 1u);

  // A query without rows still succeeds and hands out a result set. Only reading a value fails, as
  // there is no row to read from.
  GXPtr<IGXResultSet> empty = Run("select a from vals where a > 1");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->GetValueInt(1, &n), GXE_NOTAVAILABLE);
  EXPECT_NE(ErrorMessage(empty.get()).find("no current row"), std::string::npos) << ErrorMessage(empty.get());

  // A statement the database refuses: its code and text for the caller,
  // the SQL in the log.
  GXPtr<IGXResultSet> none;
  EXPECT_EQ(conn->ExecuteQuery(0, Query("select * from nowhere").get(), nullptr, nullptr, none.put()), GXE_CF_FAIL);
  // No result set exists after the failure, so the error is read from the connection.
  EXPECT_NE(ErrorMessage(conn.get()).find("ORA-00942"), std::string::npos) << ErrorMessage(conn.get());
  EXPECT_EQ(Records(0x8029002F, "select * from nowhere"), 1u) << AllRecords();

  // A text over 15000 bytes is refused whole, nothing parsed.
  const size_t parsed = gxoci_test::parsed_texts().size();
  // The literal alone has 15000 characters, so the words around it carry the statement over the
  // limit.
  EXPECT_EQ(conn->ExecuteQuery(0, Query("select a from vals where c = '" + std::string(15000, 'y') + "'").get(),
                               nullptr, nullptr, none.put()),
            GXE_NOTAVAILABLE);
  EXPECT_EQ(gxoci_test::parsed_texts().size(), parsed);
}

TEST_F(OrclResults, AConnectionTheDatabaseLostIsNotUsedAgain) {
  StartFront();
  RunAll({"CREATE TABLE vals (a NUMBER(5))"});
  // Counted after the table is made, when a connection is already logged on and cached, so the
  // failing query below needs no new logon.
  const int logons = gxoci_test::calls("olog");
  // 3113 is Oracle's code for a connection cut off. Only the next execute fails with it.
  gxoci_test::fail_next("oexec", 3113);
  GXPtr<IGXResultSet> rs;
  EXPECT_EQ(conn->ExecuteQuery(0, Query("select a from vals").get(), nullptr, nullptr, rs.put()), GXE_CF_FAIL);
  // The failing call does not log on again or retry by itself: the caller gets the error, and the
  // next query makes the one new logon.
  EXPECT_EQ(gxoci_test::calls("olog"), logons);
  ASSERT_TRUE(Run("select a from vals"));
  EXPECT_EQ(gxoci_test::calls("olog"), logons + 1) << "the lost connection was handed out again";
}

}  // namespace
}  // namespace orcltest
