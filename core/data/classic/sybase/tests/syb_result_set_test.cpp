// Queries through the front end to the Sybase driver on libgxct: rows in
// array fetches with the connection back in its cache after the first short
// batch, buffering and moving back within the buffer's limit, the getters by
// type, TEXT values in pieces, and the failures a caller sees.
#include <cmath>
#include <cstring>

#include "syb_front_support.h"
#include "syb_result_set.h"

namespace sybtest {
namespace {

class SybResults : public SybFrontTest {
 protected:
  // nums: n from 1 to `rows`, label "row n".
  void MakeNumbers(int rows) {
    std::string batch = "create table nums (n int, label varchar(20))";
    for (int i = 1; i <= rows; ++i)
      batch += "; insert into nums values (" + std::to_string(i) + ", 'row " + std::to_string(i) + "')";
    Run(batch);
  }
};

TEST_F(SybResults, RowsComeInBatchesAndTheShortOneGivesTheConnectionBack) {
  StartFront();
  MakeNumbers(60);
  const uint32_t made = driver->Stats().connectionsMade;

  auto props = Rows("NO", 25);
  GXPtr<IGXResultSet> sixty = Run("select n, label from nums order by n", 0, props.get());
  ASSERT_TRUE(sixty);
  EXPECT_EQ(Count(sixty.get()), 25u);
  // Full batches hold the connection: another query needs a new one.
  Run("select n from nums where n = 1");
  EXPECT_EQ(driver->Stats().connectionsMade, made + 1);
  long sum = Int(sixty.get(), 1);
  int rows = 1;
  while (sixty->FetchNext() == GX_OK) {
    ++rows;
    sum += Int(sixty.get(), 1);
    if (rows == 26) {
      EXPECT_EQ(Count(sixty.get()), 50u);
    }
    if (rows == 51) {
      EXPECT_EQ(Count(sixty.get()), 60u);  // the short batch of 10
      // ... which gave the connection back: this query takes it.
      Run("select n from nums where n = 2");
      EXPECT_EQ(driver->Stats().connectionsMade, made + 1);
    }
  }
  EXPECT_EQ(rows, 60);
  EXPECT_EQ(sum, 60 * 61 / 2);
  EXPECT_EQ(sixty->FetchNext(), GX_DA_NOMOREROWS);  // the 61st
  EXPECT_EQ(Text(sixty.get(), 2), "row 60");        // the last row stays readable
  EXPECT_EQ(sixty->MoveTo(10), GXE_NOTAVAILABLE);
  EXPECT_EQ(sixty->MoveTo(0), GXE_POINTER);

  // A write: its row count, and a result already at its end.
  auto count = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXPtr<IGXResultSet> update = Run("update nums set label = 'x' where n <= 7", 0, count.get());
  ASSERT_TRUE(update);
  int32_t changed = -1;
  EXPECT_EQ(GXGetValListInt(count.get(), "UPDATE_COUNT", &changed), GX_OK);
  EXPECT_EQ(changed, 7);
  EXPECT_EQ(update->FetchNext(), GX_DA_NOMOREROWS);
}

TEST_F(SybResults, BufferedRowsDoubleTheirSlotsWithinTheLimit) {
  // A row is 4 + 21 bytes: 25 rows a batch take 625 bytes, so 3000 bytes
  // hold four batches and 2000 only two.
  StartFront("RSBufferMaxBuffSize = 3000\n");
  MakeNumbers(60);
  const std::string sql = "select n, label from nums order by n";

  // On the driver's own connection, to see its slots.
  GXPtr<IGXDataConn> own;
  ASSERT_EQ(driver->CreateConn(0, 32, Props().get(), own.put()), GX_OK);
  GXPtr<IGXResultSet> rs;
  ASSERT_EQ(own->ExecuteQuery(0, f.Query(sql).get(), nullptr, Rows("YES", 25, 25).get(), rs.put()), GX_OK);
  auto* syb = static_cast<GXDSSYBResultSet*>(rs.get());
  EXPECT_EQ(syb->SlotCount(), 2u);
  ASSERT_EQ(rs->MoveTo(51), GX_OK);
  EXPECT_EQ(syb->SlotCount(), 4u);
  EXPECT_FALSE(syb->HoldsCommand());
  for (unsigned long row : {10ul, 1ul, 60ul, 26ul}) {
    ASSERT_EQ(rs->MoveTo(row), GX_OK) << row;
    EXPECT_EQ(Int(rs.get(), 1), static_cast<long>(row));
    EXPECT_EQ(Text(rs.get(), 2), "row " + std::to_string(row));
  }
  EXPECT_EQ(rs->MoveTo(61), GX_DA_NOMOREROWS);
  rs.reset();
  own.reset();

  // Flag 2 buffers as RS_BUFFERING does, through the front end.
  GXPtr<IGXResultSet> flagged = Run(sql, GX_DA_BUFFER_ROWS, Rows("NO", 25, 25).get());
  ASSERT_TRUE(flagged);
  ASSERT_EQ(flagged->MoveTo(40), GX_OK);
  ASSERT_EQ(flagged->MoveTo(10), GX_OK);
  EXPECT_EQ(Int(flagged.get(), 1), 10);
}

TEST_F(SybResults, ABufferBeyondItsLimitFailsTheFetch) {
  StartFront("RSBufferMaxBuffSize = 2000\n");
  MakeNumbers(60);
  GXPtr<IGXResultSet> rs = Run("select n, label from nums order by n", 0, Rows("YES", 25, 25).get());
  ASSERT_TRUE(rs);
  ASSERT_EQ(rs->MoveTo(50), GX_OK);
  EXPECT_EQ(rs->MoveTo(51), GXE_OUTOFMEMORY);  // a third batch would need four slots
  ASSERT_EQ(rs->MoveTo(3), GX_OK);
  EXPECT_EQ(Int(rs.get(), 1), 3);
  // Already the first batch can be too much.
  Run("select n, label from nums", 0, Rows("YES", 100, 100).get(), GXE_OUTOFMEMORY);
}

// One row of every bound type, and one of nulls.
class SybGetters : public SybResults {
 protected:
  void MakeTypes() {
    RunAll({"create table kinds (ti tinyint null, si smallint null, i int null, r real null, f float null, "
            "b bit null, m money null, sm smallmoney null, nu numeric(10,2) null, de decimal(8,3) null, "
            "dt datetime null, sd smalldatetime null, c char(10) null, vc varchar(20) null, bi binary(4) null)",
            "insert into kinds values (7, -300, 70000, 2.5, -1234.125, 1, 12.3456, 5.25, 123.45, -4.125, "
            "'2024-03-05 10:20:30', '2001-12-31 23:59:00', 'abc', 'a varchar', X'01020304')",
            "insert into kinds values (null, null, null, null, null, null, null, null, null, null, null, null, "
            "null, null, null)"});
  }
};

TEST_F(SybGetters, EachTypeReadsThroughTheGettersItServes) {
  StartFront();
  MakeTypes();
  GXPtr<IGXResultSet> rs = Run("select * from kinds order by i desc");
  ASSERT_TRUE(rs);
  struct Case {
    unsigned long ordinal;
    long asInt;
    double asDouble;
    const char* asString;
  };
  const Case cases[] = {
      {1, 7, 7, "7"},
      {2, -300, -300, "-300"},
      {3, 70000, 70000, "70000"},
      {4, 2, 2.5, "2.500000"},
      {5, -1234, -1234.125, "-1234.125000"},
      {6, 1, 1, "1"},
      {7, 12, 12.3456, "            12.3456"},  // money: 19 wide, 4 places
      {8, 5, 5.25, "             5.2500"},
      {9, 123, 123.45, "    123.45"},
      {10, -4, -4.125, "  -4.125"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ordinal);
    unsigned long n = 0;
    ASSERT_EQ(rs->GetValueInt(c.ordinal, &n), GX_OK);
    EXPECT_EQ(static_cast<long>(n), c.asInt);
    double d = 0;
    ASSERT_EQ(rs->GetValueDouble(c.ordinal, &d), GX_OK);
    EXPECT_DOUBLE_EQ(d, c.asDouble);
    EXPECT_EQ(Text(rs.get(), c.ordinal), c.asString);
    char isNull = 1;
    ASSERT_EQ(rs->WasNull(c.ordinal, &isNull), GX_OK);
    EXPECT_EQ(isNull, 0);
  }
  EXPECT_EQ(Text(rs.get(), 11), "Mar 05 2024 10:20:30");
  EXPECT_EQ(Text(rs.get(), 12), "Dec 31 2001 23:59:00");
  tagGXDATETIME when{};
  ASSERT_EQ(rs->GetValueByOrd(11, reinterpret_cast<char*>(&when), sizeof when), GX_OK);
  EXPECT_EQ(when.year, 2024);
  EXPECT_EQ(when.month, 3);
  EXPECT_EQ(when.second, 30);
  EXPECT_EQ(Text(rs.get(), 13), "abc");
  EXPECT_EQ(Text(rs.get(), 14), "a varchar");
  unsigned char bytes[8] = {};
  ASSERT_EQ(rs->GetValueBinary(15, bytes, sizeof bytes), GX_OK);
  EXPECT_EQ(std::memcmp(bytes, "\x01\x02\x03\x04", 4), 0);
  unsigned long size = 0;
  ASSERT_EQ(rs->GetValueSize(15, &size), GX_OK);
  EXPECT_EQ(size, 4u);

  // Bounds: the terminator and the date text stay within the caller's bytes.
  char small[8];
  std::memset(small, '#', sizeof small);
  ASSERT_EQ(rs->GetValueByOrd(14, small, 4), GX_OK);
  EXPECT_STREQ(small, "a v");
  EXPECT_EQ(small[4], '#');
  std::memset(small, '#', sizeof small);
  ASSERT_EQ(rs->GetValueDateString(11, small, 6), GX_OK);
  EXPECT_STREQ(small, "Mar 0");
  EXPECT_EQ(small[6], '#');

  // Getters a column cannot serve, and bad ordinals.
  EXPECT_EQ(rs->GetValueDateString(3, small, sizeof small), GXE_NOTAVAILABLE);
  unsigned long n = 0;
  EXPECT_EQ(rs->GetValueInt(11, &n), GXE_NOTAVAILABLE);
  EXPECT_EQ(rs->GetValueInt(16, &n), GXE_CF_POINTER);
  EXPECT_EQ(rs->GetValueInt(0, &n), GXE_CF_POINTER);
  EXPECT_EQ(rs->GetValueByOrd(16, small, sizeof small), GXE_CF_POINTER);

  // The row of nulls: each column null; with LogicalNull 0 the string
  // getter refuses a null.
  ASSERT_EQ(rs->FetchNext(), GX_OK);
  for (unsigned long ordinal = 1; ordinal <= 15; ++ordinal) {
    SCOPED_TRACE(ordinal);
    char isNull = 0;
    ASSERT_EQ(rs->WasNull(ordinal, &isNull), GX_OK);
    EXPECT_EQ(isNull, 1);
    char text[32] = "x";
    EXPECT_EQ(rs->GetValueString(ordinal, text, sizeof text), GXE_NOTAVAILABLE);
    EXPECT_STREQ(text, "");
  }
  EXPECT_EQ(rs->FetchNext(), GX_DA_NOMOREROWS);
}

TEST_F(SybGetters, LogicalNullReadsANullAsItsEmptyValue) {
  StartFront("", {{"DAE", "LogicalNull = 1\n"}});
  MakeTypes();
  GXPtr<IGXResultSet> rs = Run("select i, f, vc from kinds where i is null");
  ASSERT_TRUE(rs);
  char text[32] = "x";
  EXPECT_EQ(rs->GetValueString(1, text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "0");
  EXPECT_EQ(rs->GetValueString(3, text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "");
}

TEST_F(SybResults, ATextComesInPiecesAndKnowsWhetherItIsNull) {
  StartFront();
  const std::string body(5000, 'x');
  RunAll({"create table docs (id int, body text null)", "insert into docs values (1, '" + body + "')",
          "insert into docs values (2, null)", "insert into docs values (3, 'short')"});
  GXPtr<IGXResultSet> rs = Run("select id, body from docs order by id", 0, Rows("NO", 25).get());
  ASSERT_TRUE(rs);
  char buffer[16];
  EXPECT_EQ(rs->GetValueByOrd(2, buffer, sizeof buffer), GXE_NOTAVAILABLE);
  char isNull = 1;
  ASSERT_EQ(rs->WasNull(2, &isNull), GX_OK);
  EXPECT_EQ(isNull, 0);
  std::string read;
  unsigned long size = 0;
  for (;;) {
    GXPtr<IGXBuffer> piece;
    unsigned long length = 0;
    ASSERT_EQ(rs->GetValuePieceByOrd(2, piece.put(), 1000, &length), GX_OK);
    if (length == 0) break;
    read.append(reinterpret_cast<const char*>(piece->GetAddress()), length);
    ASSERT_EQ(rs->GetValueSize(2, &size), GX_OK);
    EXPECT_EQ(size, read.size());
  }
  EXPECT_EQ(read, body);

  ASSERT_EQ(rs->FetchNext(), GX_OK);  // one row a fetch
  ASSERT_EQ(rs->GetValueSize(2, &size), GX_OK);
  EXPECT_EQ(size, 0u);
  ASSERT_EQ(rs->WasNull(2, &isNull), GX_OK);
  EXPECT_EQ(isNull, 1);
  EXPECT_EQ(Int(rs.get(), 1), 2);

  ASSERT_EQ(rs->FetchNext(), GX_OK);
  char text[4];
  ASSERT_EQ(rs->GetValueTextPiece(2, 100, text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "sho");
  ASSERT_EQ(rs->WasNull(2, &isNull), GX_OK);
  EXPECT_EQ(isNull, 0);
  EXPECT_EQ(rs->FetchNext(), GX_DA_NOMOREROWS);
}

TEST_F(SybResults, AStatementTheServerRefusesLeavesItsMessage) {
  StartFront();
  Run("select * from no_such_table", 0, nullptr, GXE_NOTAVAILABLE);
  EXPECT_NE(ErrorMessage(f.conn.get()).find("no_such_table"), std::string::npos) << ErrorMessage(f.conn.get());
  Run("{call no_such_procedure(1, 2)}", 0, nullptr, GXE_NOTAVAILABLE);
  GXPtr<IGXError> error;
  ASSERT_EQ(f.conn->QueryInterface(IID_IGXError, error.put_void()), GX_OK);
  unsigned long code = 0;
  ASSERT_EQ(error->GetErrorCodeNum(&code), GX_OK);
  EXPECT_EQ(code, 2812u);
  bool sentAsExec = false;
  for (const std::string& text : Sent()) sentAsExec |= text.find("exec no_such_procedure 1, 2") != std::string::npos;
  EXPECT_TRUE(sentAsExec);
  // The connection still serves.
  EXPECT_TRUE(Run("select 1"));
}

}  // namespace
}  // namespace sybtest
