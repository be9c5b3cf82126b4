// The statement wrappers over the fake driver: refusals once closed, the
// fetch size and maximum rows, row counts, parameter refusals logged by their
// reason, and the current result set.
#include "data2_test_support.h"
#include "jdbc_connection.h"
#include "fake_driver/fake_prepared.h"
#include "jdbc_statement.h"

namespace data2test {
namespace {

// Builds the whole chain for each test: a module with one configured driver, a connection to it by
// id 1, and a plain forward-only statement. Tests that need prepared or callable statements make
// them from conn.
class Data2Statement : public Data2Test {
 protected:
  void SetUp() override {
    Data2Test::SetUp();
    Conf conf;
    conf.Driver(1, kPlain, "ODBC", 1);
    Start(conf);
    // This is the record that the fake driver of class kPlain works from, so a table put in here
    // is what its statements find.
    activity = binder->Log(kPlain).activity;
    // The key is the exact SQL text; the queries below have to repeat it letter for letter. The
    // rows have the ids 1 to 25.
    activity->tables["SELECT * FROM t"] = GXFakeTable::Numbered(25);
    ASSERT_EQ(module->CreateConn(0, 1, nullptr, conn.put()), GX_OK);
    ASSERT_EQ(conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, statement.put()), GX_OK);
  }
  std::shared_ptr<GXFakeDriverActivity> activity;
  GXPtr<IGXDBConnection> conn;
  GXPtr<IGXDBStatement> statement;
};

TEST_F(Data2Statement, AClosedStatementRefusesAndNamesTheOperation) {
  EXPECT_EQ(statement->Close(), GX_OK);
  // Closing twice is allowed and logs nothing, as the single record counted below belongs to
  // GetMaxRows.
  EXPECT_EQ(statement->Close(), GX_OK);
  int rows = 0;
  EXPECT_EQ(statement->GetMaxRows(&rows), GXE_NOTAVAILABLE);
  std::vector<GXLogRecord> records = log->RecordsOf(GXM_DA2_STMT_CLOSED);
  // The records were copied before ExecuteQuery ran, so its own refusal does not count here.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_NE(records[0].text.find("GXJDBCStatement::GetMaxRows"), std::string::npos) << records[0].text;
  GXPtr<IGXDBResultSet> rs;
  EXPECT_EQ(statement->ExecuteQuery("SELECT * FROM t", rs.put()), GXE_NOTAVAILABLE);
  // The statement is closed as well, yet the code is GXE_POINTER: the null text is noticed before
  // the closed state.
  EXPECT_EQ(statement->ExecuteQuery(nullptr, rs.put()), GXE_POINTER) << "refused before the lock";

  GXPtr<IGXDBPreparedStatement> prepared;
  ASSERT_EQ(conn->PrepareStatement("SELECT * FROM t", GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY,
                                   prepared.put()),
            GX_OK);
  prepared->Close();
  EXPECT_EQ(prepared->SetInt(1, 5), GXE_NOTAVAILABLE);
  records = log->RecordsOf(GXM_DA2_PREPARED_CLOSED);
  ASSERT_EQ(records.size(), 1u);
  // A prepared statement logs under its own message id and adds its SQL text, which tells one
  // closed statement from another.
  EXPECT_NE(records[0].text.find("SELECT * FROM t"), std::string::npos);
  GXPtr<IGXDBCallableStatement> call;
  ASSERT_EQ(conn->PrepareCall("{call p(?)}", GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, call.put()), GX_OK);
  call->Close();
  unsigned long value = 0;
  EXPECT_EQ(call->GetInt(1, &value), GXE_NOTAVAILABLE);
  EXPECT_EQ(Logged(GXM_DA2_CALLABLE_CLOSED), 1u);
}

TEST_F(Data2Statement, FetchSizeOutsideItsRangeIsTenAndNegativeMaximumRowsAreRefused) {
  // The range is 1 to 32767, both ends included. 0, -1 and 40000 are not refused: SetFetchSize
  // answers GX_OK and 10 is used instead.
  struct Case {
    int given, passed;
  } cases[] = {{0, 10}, {40000, 10}, {500, 500}, {-1, 10}, {32767, 32767}, {1, 1}};
  for (const Case& c : cases) {
    ASSERT_EQ(statement->SetFetchSize(c.given), GX_OK);
    int size = 0;
    statement->GetFetchSize(&size);
    EXPECT_EQ(size, c.passed) << c.given;
  }
  // Unlike a bad fetch size, a negative maximum is an error and leaves a record naming the
  // operation.
  EXPECT_EQ(statement->SetMaxRows(-1), GXE_NOTAVAILABLE);
  std::vector<GXLogRecord> records = log->RecordsOf(GXM_DA2_MAXROWS);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_NE(records[0].text.find("GXJDBCStatement::SetMaxRows"), std::string::npos);
  EXPECT_EQ(statement->SetMaxRows(7), GX_OK);
  int rows = 0;
  statement->GetMaxRows(&rows);
  EXPECT_EQ(rows, 7);
}

TEST_F(Data2Statement, ARowCountOfMinusOneIsReportedAsZero) {
  // Preset to 9, so the 0 shows a write. The output is unsigned, and a -1 passed straight through
  // would read as the largest value it can hold.
  unsigned long count = 9;
  EXPECT_EQ(statement->ExecuteUpdate("UPDATE NOCOUNT", &count), GX_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(statement->ExecuteUpdate("UPDATE t", &count), GX_OK);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(statement->ExecuteUpdate("UPDATE t", nullptr), GXE_POINTER);
  GXPtr<IGXDBPreparedStatement> prepared;
  ASSERT_EQ(conn->PrepareStatement("UPDATE NOCOUNT", GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY,
                                   prepared.put()),
            GX_OK);
  count = 9;
  // The SQL was fixed when the statement was prepared, so null is accepted here, whereas the plain
  // statement refuses a null text.
  EXPECT_EQ(prepared->ExecuteUpdate(nullptr, &count), GX_OK);
  EXPECT_EQ(count, 0u);
}

TEST_F(Data2Statement, RefusedParametersAreLoggedByTheirReason) {
  GXPtr<IGXDBPreparedStatement> prepared;
  ASSERT_EQ(conn->PrepareStatement("INSERT INTO t VALUES (?, ?)", GX_JDBC_TYPE_FORWARD_ONLY,
                                   GX_JDBC_CONCUR_READ_ONLY, prepared.put()),
            GX_OK);
  tagGXDate date{1999, 12, 31};
  // Parameters are numbered from 1, so index 0 is refused for its index and not for the date.
  EXPECT_EQ(prepared->SetDate(0, &date), GXE_NOTAVAILABLE);
  std::vector<GXLogRecord> index = log->RecordsOf(GXM_DA2_PARAM_INDEX);
  ASSERT_EQ(index.size(), 1u);
  EXPECT_NE(index[0].text.find("PreparedStatement::SetDate"), std::string::npos) << index[0].text;
  // Reason 3: a batch row with parameters missing; reason 2: another type
  // after a batch row.
  ASSERT_EQ(prepared->SetInt(1, 5), GX_OK);
  // The cast holds because the connection's prepared statements are of this class.
  auto* wrapper = static_cast<GXJDBCPreparedStatement*>(prepared.get());
  // Only parameter 1 is set so far. The fake wants kParameters of them, whatever the number of
  // question marks in the SQL.
  EXPECT_EQ(wrapper->AddBatch(), GXE_NOTAVAILABLE);
  EXPECT_EQ(Logged(GXM_DA2_PARAM_BATCHROW), 1u);
  // Starts at 2: the refused AddBatch did not discard parameter 1, which is why the next one
  // succeeds.
  for (unsigned long p = 2; p <= GXFakePreparedStatement::kParameters; ++p) ASSERT_EQ(prepared->SetInt(p, 1), GX_OK);
  ASSERT_EQ(wrapper->AddBatch(), GX_OK);
  // The row just added holds an int as parameter 1, so a string there would change the column's
  // type in mid batch.
  EXPECT_EQ(prepared->SetString(1, "text"), GXE_NOTAVAILABLE);
  std::vector<GXLogRecord> type = log->RecordsOf(GXM_DA2_PARAM_TYPE);
  ASSERT_EQ(type.size(), 1u);
  EXPECT_NE(type[0].text.find("PreparedStatement::SetString"), std::string::npos);
  // A string is still the wrong type here, yet the answer is GXE_POINTER: the null is noticed
  // first.
  EXPECT_EQ(prepared->SetString(1, nullptr), GXE_POINTER);
}

TEST_F(Data2Statement, EachExecutionClosesTheResultSetBeforeAndGetResultSetGivesTheSameWrapper) {
  GXPtr<IGXDBResultSet> first, second, again;
  ASSERT_EQ(statement->ExecuteQuery("SELECT * FROM t", first.put()), GX_OK);
  char row = 0;
  ASSERT_EQ(first->Next(&row), GX_OK);
  ASSERT_EQ(statement->ExecuteQuery("SELECT * FROM t", second.put()), GX_OK);
  // The pointer held by the test keeps the old wrapper alive, so it can still be called and
  // refuses properly.
  EXPECT_EQ(first->Next(&row), GXE_NOTAVAILABLE) << "closed by the second execution";
  EXPECT_EQ(Logged(GXM_DA2_RS_CLOSED), 1u);
  ASSERT_EQ(statement->GetResultSet(again.put()), GX_OK);
  // Compared by address: GetResultSet must not build a second wrapper over the same rows.
  EXPECT_EQ(again.get(), second.get());
  int id = 0;
  // The new result set begins at row 1, although the first had already moved on.
  ASSERT_EQ(second->Next(&row), GX_OK);
  second->GetInt(1, &id);
  EXPECT_EQ(id, 1);
  // The plain statement closes its result set with it; a prepared one lets
  // the caller keep reading.
  statement->Close();
  EXPECT_EQ(second->Next(&row), GXE_NOTAVAILABLE);
  GXPtr<IGXDBPreparedStatement> prepared;
  ASSERT_EQ(conn->PrepareStatement("SELECT * FROM t", GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY,
                                   prepared.put()),
            GX_OK);
  GXPtr<IGXDBResultSet> kept;
  ASSERT_EQ(prepared->ExecuteQuery(nullptr, kept.put()), GX_OK);
  prepared->Close();
  // Next still works after the statement is closed, so the result set cannot depend on the wrapper
  // being open.
  EXPECT_EQ(kept->Next(&row), GX_OK);
}

TEST_F(Data2Statement, TheWrappersAnswerTheirInterfacesAndTheDriversChain) {
  GXPtr<IGXDBCallableStatement> call;
  ASSERT_EQ(conn->PrepareCall("{call p(?)}", GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, call.put()), GX_OK);
  GXPtr<IGXDBPreparedStatement> asPrepared;
  EXPECT_EQ(call->QueryInterface(IID_IGXDBPreparedStatement, asPrepared.put_void()), GX_OK);
  GXPtr<IGXDBCallableStatement> asCallable;
  // The relation holds one way only: a callable statement is also a prepared one, but a plain
  // statement is no callable one.
  EXPECT_EQ(statement->QueryInterface(IID_IGXDBCallableStatement, asCallable.put_void()), GXE_NOINTERFACE);
  GXPtr<IGXDBError> chain;
  EXPECT_EQ(statement->QueryInterface(IID_IGXDBError, chain.put_void()), GX_OK);
  ASSERT_EQ(call->SetInt(1, 42), GX_OK);
  unsigned long value = 0;
  // The value set on the wrapper comes back unchanged without an execution in between, so both
  // calls reach the same driver statement.
  EXPECT_EQ(call->GetInt(1, &value), GX_OK);
  EXPECT_EQ(value, 42u);
}

}  // namespace
}  // namespace data2test
