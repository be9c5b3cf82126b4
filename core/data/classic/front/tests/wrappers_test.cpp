// The query, table, result-set and sequence wrappers over the test driver.
#include <cstring>

#include "data_test_support.h"
#include "gx/copy.h"

namespace datatest {
namespace {

// Reads one clause through its getter, given as a member pointer. A getter that answers GX_OK but
// leaves the out pointer alone gives "<unset>", which keeps a clause that was never set apart from
// an empty one.
std::string ClauseOf(IGXQuery* query, HRESULT (IGXQuery::*get)(IGXBuffer**)) {
  IGXBuffer* buffer = reinterpret_cast<IGXBuffer*>(0x1);  // must stay when the clause is not set
  EXPECT_EQ((query->*get)(&buffer), GX_OK);
  if (buffer == reinterpret_cast<IGXBuffer*>(0x1)) return "<unset>";
  // The getter handed over a reference; adopting it releases the buffer on return, after its text
  // has been copied into the string.
  auto held = GXPtr<IGXBuffer>::Adopt(buffer);
  return reinterpret_cast<const char*>(held->GetAddress());
}

TEST_F(DataTest, QueryClausesAndCopies) {
  StartPlain();
  GXPtr<IGXQuery> query;
  ASSERT_EQ(module->CreateQuery(query.put()), GX_OK);
  EXPECT_EQ(module->Stats().queriesAlive.load(), 1u);
  // A new query already has "*" for its fields, while its WHERE clause is unset rather than empty.
  EXPECT_EQ(ClauseOf(query.get(), &IGXQuery::GetFields), "*");
  EXPECT_EQ(ClauseOf(query.get(), &IGXQuery::GetWhere), "<unset>");
  query->SetFields("id, name");
  query->SetWhere("id > 1");
  query->SetTables("customers");
  query->SetOrderBy("id DESC");

  GXPtr<IGXObject> copied;
  ASSERT_EQ(query->Copy(0, copied.put()), GX_OK);
  auto copy = copied.as<IGXQuery>(IID_IGXQuery);
  query->SetWhere("id = 1");
  EXPECT_EQ(ClauseOf(copy.get(), &IGXQuery::GetWhere), "id > 1") << "the copy keeps its clauses";
  EXPECT_EQ(ClauseOf(query.get(), &IGXQuery::GetWhere), "id = 1");
  // Deep copies are refused through both faces, the query's own method and IGXCopy, and the out
  // pointer stays null.
  GXPtr<IGXObject> deep;
  EXPECT_EQ(copy->CopyDeep(0, deep.put()), GXE_NOTAVAILABLE);
  EXPECT_FALSE(deep);
  auto copyFace = copy.as<IGXCopy>(IID_IGXCopy);
  ASSERT_TRUE(copyFace);
  EXPECT_EQ(copyFace->CopyDeep(0, deep.put()), GXE_NOTAVAILABLE);

  // Null puts a clause back to its starting state: "*" for the fields, unset for WHERE.
  query->SetFields(nullptr);
  EXPECT_EQ(ClauseOf(query.get(), &IGXQuery::GetFields), "*");
  query->SetWhere(nullptr);
  EXPECT_EQ(ClauseOf(query.get(), &IGXQuery::GetWhere), "<unset>");

  // The driver builds its statement from the clauses and and-s the join in.
  auto conn = Connect();
  // The copy still has "id > 1", which leaves ids 2 and 3; the join then drops Bob, id 2.
  copy->SetJoin("name <> 'Bob'");
  GXPtr<IGXResultSet> rs;
  ASSERT_EQ(conn->ExecuteQuery(0, copy.get(), nullptr, nullptr, rs.put()), GX_OK);
  unsigned long count = 0;
  rs->RowCount(&count);
  EXPECT_EQ(count, 1u);  // id 3 only
  // The two are the query and its copy; the refused deep copies and the run itself add none.
  EXPECT_EQ(module->Stats().queriesAlive.load(), 2u);

  // Reading a name that was never set succeeds and leaves the caller's buffer as it was.
  char name[8] = "keep";
  EXPECT_EQ(copy->GetName(name, sizeof name), GX_OK);
  EXPECT_STREQ(name, "keep");
  copy->SetName("customer list");
  copy->GetName(name, sizeof name);
  // Eight bytes hold seven characters and the terminator, so "customer list" is cut to "custome".
  EXPECT_STREQ(name, "custome");
}

TEST_F(DataTest, ResultSetsHandOutRawValuesAndStopAfterTheLastRow) {
  StartPlain();
  auto conn = Connect();
  GXPtr<IGXResultSet> rs;
  ASSERT_EQ(conn->ExecuteQuery(0, Query("SELECT id, name, balance, since FROM customers ORDER BY id").get(),
                               nullptr, nullptr, rs.put()),
            GX_OK);
  // Rows and ordinals count from 1, and a new result set already stands on its first row without a
  // FetchNext.
  unsigned long row = 0, columns = 0;
  rs->GetRowNumber(&row);
  rs->GetNumColumns(&columns);
  EXPECT_EQ(row, 1u) << "on its first row";
  EXPECT_EQ(columns, 4u);

  // Values arrive as bytes: 4 for the integer, 8 for the double, a terminated string for text and
  // a tagGXDATETIME for the date. They are copied out with memcpy because a char array promises no
  // alignment for the wider types.
  char raw[32] = {};
  int32_t id = 0;
  ASSERT_EQ(rs->GetValueByOrd(1, raw, sizeof raw), GX_OK);
  std::memcpy(&id, raw, 4);
  EXPECT_EQ(id, 1);
  double balance = 0;
  ASSERT_EQ(rs->GetValue("balance", raw, sizeof raw), GX_OK);
  std::memcpy(&balance, raw, 8);
  EXPECT_EQ(balance, 10.5);
  ASSERT_EQ(rs->GetValueByOrd(2, raw, sizeof raw), GX_OK);
  EXPECT_STREQ(raw, "Ann");
  tagGXDATETIME since{};
  ASSERT_EQ(rs->GetValueByOrd(4, raw, sizeof raw), GX_OK);
  std::memcpy(&since, raw, sizeof since);
  EXPECT_EQ(since.year, 2020);
  EXPECT_EQ(since.day, 2);

  struct Type {
    unsigned long ordinal, type;
  } types[] = {{1, GXDT_INT}, {2, GXDT_TEXT}, {3, GXDT_DOUBLE}, {4, GXDT_DATE}};
  for (const Type& t : types) {
    GXPtr<IGXColumn> column;
    ASSERT_EQ(rs->GetColumnByOrd(t.ordinal, column.put()), GX_OK);
    unsigned long type = 0;
    column->GetType(&type);
    EXPECT_EQ(type, t.type) << t.ordinal;
  }

  // The table has three rows: two fetches go from row 1 to row 3, and the third finds no more.
  EXPECT_EQ(rs->FetchNext(), GX_OK);
  EXPECT_EQ(rs->FetchNext(), GX_OK);
  EXPECT_EQ(rs->FetchNext(), GX_DA_NOMOREROWS);
  EXPECT_EQ(ErrorCode(rs.get()), "") << "38 is no failure";
  // Running off the end does not close the result set: MoveTo can still go back to row 2, while
  // row 4 is past the end again.
  EXPECT_EQ(rs->MoveTo(2), GX_OK);
  ASSERT_EQ(rs->GetValueString(2, raw, sizeof raw), GX_OK);
  EXPECT_STREQ(raw, "Bob");
  EXPECT_EQ(rs->MoveTo(4), GX_DA_NOMOREROWS);

  // A failed driver call leaves the driver's error in the wrapper.
  unsigned long number = 0;
  // Column 2 is text, so reading it as an integer fails with 07006. The later request for ordinal
  // 9 of four columns replaces that error with 07009.
  EXPECT_EQ(rs->GetValueInt(2, &number), GXE_NOTAVAILABLE);
  EXPECT_EQ(ErrorCode(rs.get()), "07006");
  GXPtr<IGXColumn> column;
  EXPECT_EQ(rs->GetColumnByOrd(9, column.put()), GXE_NOTAVAILABLE);
  EXPECT_EQ(ErrorCode(rs.get()), "07009");
}

TEST_F(DataTest, TableRowsAreWrittenOnAPhysicalConnectionOfTheirTransaction) {
  StartPlain();
  auto conn = Connect();
  GXPtr<IGXTable> table;
  ASSERT_EQ(conn->GetTable("customers", table.put()), GX_OK);
  unsigned long columns = 0, ordinal = 0;
  table->GetNumColumns(&columns);
  EXPECT_EQ(columns, 4u);
  EXPECT_EQ(table->GetColumnOrdinal("name", &ordinal), GX_OK);
  EXPECT_EQ(ordinal, 2u);
  GXPtr<IGXColumn> column;
  // An empty column name is refused just like a null one, with GXE_POINTER.
  EXPECT_EQ(table->GetColumn("", column.put()), GXE_POINTER);
  EXPECT_EQ(table->GetColumnOrdinal(nullptr, &ordinal), GXE_POINTER);

  auto trans = GXPtr<FakeTrans>::Adopt(new FakeTrans);
  // A row is written in steps: AllocRow, then the values by ordinal, then AddRow or UpdateRow.
  // Column 4 is left without a value here.
  table->AllocRow();
  table->SetValueInt(1, 4);
  table->SetValueString(2, "Dora");
  table->SetValueDouble(3, 1.5);
  ASSERT_EQ(table->AddRow(0, trans.get()), GX_OK);
  table->AllocRow();
  // Only the name is set for this update, and the condition picks the row added above, so Dora
  // becomes Dorothy.
  table->SetValueString(2, "Dorothy");
  ASSERT_EQ(table->UpdateRow(0, "id = 4", nullptr), GX_OK);
  ASSERT_EQ(table->DeleteRow(0, "id = 1", nullptr), GX_OK);
  // The condition names an unknown column; the database's message must be readable from the table
  // wrapper itself.
  EXPECT_EQ(table->DeleteRow(0, "nosuch = 1", nullptr), GXE_NOTAVAILABLE);
  EXPECT_NE(ErrorMessage(table.get()).find("no such column"), std::string::npos) << ErrorMessage(table.get());

  // One aggregated string shows all three changes at once: Ann deleted, Dora renamed, the other
  // two rows untouched.
  GXPtr<IGXResultSet> rs;
  ASSERT_EQ(conn->ExecuteQuery(0, Query("SELECT group_concat(name, ',') FROM customers").get(), nullptr, nullptr,
                               rs.put()),
            GX_OK);
  char names[64] = {};
  rs->GetValueString(1, names, sizeof names);
  EXPECT_STREQ(names, "Bob,O'Brien,Dorothy");

  // Asynchronous row changes need the driver's IGXAsyncDAEOp, and no transaction.
  EXPECT_EQ(table->AddRow(GX_DA_EXEC_ASYNC, trans.get()), GXE_DA_ASYNCINTRANS);
  // Without a transaction the call gets as far as the missing interface; with one it was turned
  // back before that, so the order of the two checks matters.
  EXPECT_EQ(table->AddRow(GX_DA_EXEC_ASYNC, nullptr), GXE_NOINTERFACE);

  GXPtr<IGXDataConn> back;
  ASSERT_EQ(table->GetDataConn(back.put()), GX_OK);
  // The table gives back the very wrapper it was made from, not a second one around the same
  // connection.
  EXPECT_EQ(back.get(), conn.get());
}

TEST_F(DataTest, ASequenceManagerOutlivingItsConnectionAnswersNotAvailable) {
  StartPlain();
  GXPtr<IGXSequenceMgr> manager;
  {
    // The connection lives only inside this block, while the manager obtained from it is held
    // outside.
    auto conn = Connect();
    ASSERT_EQ(conn->QueryInterface(IID_IGXSequenceMgr, manager.put_void()), GX_OK);
    GXPtr<IGXSequence> sequence;
    // The test driver's connections keep no sequences: the driver's answer.
    EXPECT_EQ(manager->GetSequence("s", "id", sequence.put()), GXE_NOINTERFACE);
  }
  GXPtr<IGXSequence> sequence;
  // While the connection lived, the answer was the driver's GXE_NOINTERFACE; now the manager has
  // to answer by itself.
  EXPECT_EQ(manager->CreateSequence("s", "id", 1, 1, nullptr, sequence.put()), GXE_NOTAVAILABLE);
  // A count of zero with the manager still held shows that the manager does not keep its
  // connection alive.
  EXPECT_EQ(module->Stats().connectionsAlive.load(), 0u);
}

}  // namespace
}  // namespace datatest
