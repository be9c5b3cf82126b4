// Row writes through the front end's table to the Oracle driver on
// libgxoci: values of every kind bound (hostile texts stored as given, the
// statement holding only names and placeholders), updates and deletes,
// LONG values in pieces, and the refusals that leave the table as it was.
#include <cstring>

#include "one_resource_trans.h"
#include "orcl_front_support.h"
#include "orcl_table.h"

namespace orcltest {
namespace {

class OrclRows : public OrclFrontTest {
 protected:
  void SetUp() override {
    OrclFrontTest::SetUp();
    StartFront();
    RunAll({"CREATE TABLE people (id NUMBER(10), name VARCHAR2(5000), total NUMBER(10,2), seen DATE, "
            "plain NUMBER, wide NUMBER(39,0), notes LONG)"});
  }
  GXPtr<IGXTable> Table(const char* name = "people") {
    GXPtr<IGXTable> table;
    EXPECT_EQ(conn->GetTable(name, table.put()), GX_OK) << AllRecords();
    return table;
  }
  // The rows of a query as "a|b|c" lines.
  std::vector<std::string> Rows(const std::string& sql) {
    std::vector<std::string> rows;
    GXPtr<IGXResultSet> rs = Run(sql);
    if (!rs) return rows;
    unsigned long columns = 0, count = 0;
    rs->GetNumColumns(&columns);
    rs->RowCount(&count);
    for (HRESULT hr = count ? GX_OK : GX_DA_NOMOREROWS; hr == GX_OK; hr = rs->FetchNext()) {
      std::string row;
      for (unsigned long c = 1; c <= columns; ++c) row += (c > 1 ? "|" : "") + Text(rs.get(), c);
      rows.push_back(row);
    }
    return rows;
  }
  static GXPtr<IGXBuffer> Piece(const std::string& bytes) {
    GXPtr<IGXBuffer> b = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    b->Alloc(static_cast<unsigned long>(bytes.size()));
    std::memcpy(b->GetAddress(), bytes.data(), bytes.size());
    return b;
  }
};

TEST_F(OrclRows, ValuesOfEveryKindAreBoundAndReadBackExactly) {
  GXPtr<IGXTable> table = Table();
  const std::string hostile[] = {"O'Brien", "'); DROP TABLE people; --", "/*", std::string(5000, 'x')};
  int id = 0;
  for (const std::string& name : hostile) {
    SCOPED_TRACE(name.substr(0, 30));
    ASSERT_EQ(table->AllocRow(), GX_OK);
    EXPECT_EQ(table->SetValueInt(1, ++id), GX_OK);
    EXPECT_EQ(table->SetValueString(2, name.c_str()), GX_OK);
    EXPECT_EQ(table->SetValueDouble(3, 12.5), GX_OK);
    EXPECT_EQ(table->SetValueDateString(4, "2024-03-05 13:45:07"), GX_OK);
    ASSERT_EQ(table->AddRow(0, nullptr), GX_OK) << AllRecords();
    for (const std::string& text : gxoci_test::parsed_texts())
      EXPECT_EQ(text.find(name.substr(0, 8)), std::string::npos) << "a value in the statement: " << text;
  }
  EXPECT_EQ(Rows("select id, name, total, seen from people where id = 1"),
            std::vector<std::string>{"1|O'Brien|     12.50|Mar 05 2024 13:45:07"});
  for (int n = 2; n <= 4; ++n) {
    GXPtr<IGXResultSet> rs = Run("select name from people where id = " + std::to_string(n));
    ASSERT_TRUE(rs);
    char text[6000] = "";
    rs->GetValueString(1, text, sizeof text);
    EXPECT_EQ(text, hostile[n - 1]);
  }
  EXPECT_EQ(Rows("select count(*) from people"), std::vector<std::string>{"4"}) << "the table is intact";

  // An update with a null and a hostile text, under the caller's condition.
  ASSERT_EQ(table->AllocRow(), GX_OK);
  EXPECT_EQ(table->SetValByOrd(2, "x' OR '1'='1", 12), GX_OK);
  EXPECT_EQ(table->SetValByOrd(3, nullptr, 0), GX_OK);
  ASSERT_EQ(table->UpdateRow(0, "id = 1", nullptr), GX_OK) << AllRecords();
  EXPECT_EQ(Rows("select name, total from people where id = 1"), std::vector<std::string>{"x' OR '1'='1|"});
  EXPECT_EQ(Rows("select count(*) from people where total is null"), std::vector<std::string>{"1"});

  // Deletes: the condition, then an empty one takes every row; a null one none.
  EXPECT_EQ(table->DeleteRow(0, nullptr, nullptr), 0x80240011u);
  ASSERT_EQ(table->DeleteRow(0, "id = 2", nullptr), GX_OK);
  EXPECT_EQ(Rows("select count(*) from people"), std::vector<std::string>{"3"});
  ASSERT_EQ(table->DeleteRow(0, "", nullptr), GX_OK);
  EXPECT_EQ(Rows("select count(*) from people"), std::vector<std::string>{"0"});
}

TEST_F(OrclRows, ColumnsAnswerTheirKindsSizesAndPrecisions) {
  GXPtr<IGXTable> table = Table();
  const struct {
    unsigned long position, type, size, precision;
  } columns[] = {
      {1, GXDT_INT, 8, 10}, {2, GXDT_TEXT, 5000, 5000}, {3, GXDT_DOUBLE, 8, 10},
      {4, GXDT_DATETIME, 16, 19}, {5, GXDT_INT, 8, 0},
  };
  for (const auto& c : columns) {
    SCOPED_TRACE(c.position);
    GXPtr<IGXColumn> column;
    ASSERT_EQ(table->GetColumnByOrd(c.position, column.put()), GX_OK);
    unsigned long type = 0, size = 0, precision = 0;
    column->GetType(&type);
    column->GetSize(&size);
    column->GetPrecision(&precision);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(precision, c.precision);
  }
}

TEST_F(OrclRows, ALongValueGoesInPiecesOnInsertAndOnUpdate) {
  GXPtr<IGXTable> table = Table();
  ASSERT_EQ(table->AllocRow(), GX_OK);
  EXPECT_EQ(table->SetValueInt(1, 7), GX_OK);
  for (const std::string& part : {std::string(100, 'a'), std::string(200, 'b'), std::string(50, 'c')})
    EXPECT_EQ(table->SetValPieceByOrd(7, Piece(part).get(), static_cast<unsigned long>(part.size())), GX_OK);
  gxoci_test::reset();
  ASSERT_EQ(table->AddRow(0, nullptr), GX_OK) << AllRecords();
  EXPECT_EQ(gxoci_test::calls("osetpi"), 3);
  EXPECT_EQ(Rows("select length(notes), substr(notes, 100, 2), substr(notes, 300, 2) from people where id = 7"),
            std::vector<std::string>{"350|ab|bc"});

  // The update sends its pieces too; a whole value is one last piece.
  ASSERT_EQ(table->AllocRow(), GX_OK);
  EXPECT_EQ(table->SetValPieceByOrd(7, Piece("new ").get(), 4), GX_OK);
  EXPECT_EQ(table->SetValPieceByOrd(7, Piece("text").get(), 4), GX_OK);
  ASSERT_EQ(table->UpdateRow(0, "id = 7", nullptr), GX_OK) << AllRecords();
  EXPECT_EQ(Rows("select notes from people where id = 7"), std::vector<std::string>{"new text"});
  ASSERT_EQ(table->AllocRow(), GX_OK);
  EXPECT_EQ(table->SetValByOrd(7, "whole", 5), GX_OK);
  ASSERT_EQ(table->UpdateRow(0, "id = 7", nullptr), GX_OK) << AllRecords();
  EXPECT_EQ(Rows("select notes from people where id = 7"), std::vector<std::string>{"whole"});
}

TEST_F(OrclRows, RefusedWritesLogTheirCauseAndChangeNothing) {
  GXPtr<IGXTable> table = Table();
  // A setter before AllocRow; pieces for a column that is not LONG.
  EXPECT_EQ(table->SetValByOrd(1, "1", 1), 0x80240011u);
  EXPECT_EQ(Records(0x80290028), 1u);
  ASSERT_EQ(table->AllocRow(), GX_OK);
  EXPECT_EQ(table->SetValPieceByOrd(2, Piece("x").get(), 1), 0x8024000Du);
  EXPECT_EQ(Records(0x80290041), 1u);
  EXPECT_EQ(table->SetVal("nowhere", "1", 1), 0x80240011u);
  // A date text that cannot be read; a type mismatch.
  EXPECT_EQ(table->SetValueDateString(4, "not a date"), 0x8024000Du);
  EXPECT_EQ(Records(0x8029004D), 1u);
  EXPECT_EQ(table->SetValueString(1, "text"), 0x8024000Du);
  // Nothing set: nothing to write.
  EXPECT_EQ(table->AddRow(0, nullptr), 0x80240011u);
  EXPECT_EQ(Records(0x80290026), 1u);
  // The row is used up: the next write needs AllocRow.
  EXPECT_EQ(table->AddRow(0, nullptr), 0x80240011u);
  EXPECT_EQ(Records(0x80290024), 1u);
  EXPECT_EQ(table->UpdateRow(0, "id = 1", nullptr), 0x80240011u);
  EXPECT_EQ(Records(0x80290027), 1u);

  // A value the column's type cannot take stops the write before it runs.
  ASSERT_EQ(table->AllocRow(), GX_OK);
  EXPECT_EQ(table->SetValueInt(1, 1), GX_OK);
  EXPECT_EQ(table->SetValByOrd(4, "abc", 3), GX_OK);  // no date record
  gxoci_test::reset();
  EXPECT_EQ(table->AddRow(0, nullptr), 0x80240011u);
  EXPECT_EQ(Records(0x80290025), 1u);
  EXPECT_TRUE(gxoci_test::parsed_texts().empty());

  // A statement the database refuses: its code in the error object.
  ASSERT_EQ(table->AllocRow(), GX_OK);
  EXPECT_EQ(table->SetValueInt(1, 1), GX_OK);
  RunAll({"DROP TABLE people"});
  EXPECT_EQ(table->AddRow(0, nullptr), 0x80240011u);
  EXPECT_NE(ErrorCode(table.get()), "");
  EXPECT_GE(Records(0x8029002F, "INSERT INTO"), 1u);
}

TEST_F(OrclRows, TableOpsWriteOnTheConnectionGivenAndInItsTransaction) {
  GXPtr<IGXTable> table = Table();
  auto trans = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
  ASSERT_EQ(table->AllocRow(), GX_OK);
  EXPECT_EQ(table->SetValueInt(1, 1), GX_OK);
  ASSERT_EQ(table->AddRow(0, trans.get()), GX_OK) << AllRecords();
  ASSERT_EQ(trans->Rollback(), GX_OK);
  EXPECT_EQ(Rows("select count(*) from people"), std::vector<std::string>{"0"});

  // The driver's own table writes on the driver connection it is given;
  // the front end's wrapper is no connection of the driver.
  GXPtr<IGXDataConn> physical;
  auto props = Props();
  ASSERT_EQ(driver->CreateConn(0, 16, props.get(), physical.put()), GX_OK);
  GXPtr<IGXTable> own;
  ASSERT_EQ(physical->GetTable("people", own.put()), GX_OK);
  GXPtr<IGXTableOps> ops;
  ASSERT_EQ(own->QueryInterface(IID_IGXTableOps, ops.put_void()), GX_OK);
  EXPECT_EQ(own->AddRow(0, nullptr), 0x8024000Du) << "a table of GetTable has no connection";
  ASSERT_EQ(own->AllocRow(), GX_OK);
  EXPECT_EQ(own->SetValueInt(1, 2), GX_OK);
  EXPECT_EQ(ops->AddRow(0, nullptr, conn.get()), 0x80240011u);
  ASSERT_EQ(own->AllocRow(), GX_OK);
  EXPECT_EQ(own->SetValueInt(1, 2), GX_OK);
  EXPECT_EQ(ops->AddRow(0, nullptr, physical.get()), GX_OK) << AllRecords();
  EXPECT_EQ(Rows("select id from people"), std::vector<std::string>{"2"});
}

}  // namespace
}  // namespace orcltest
