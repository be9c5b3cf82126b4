// Statements, result sets and their metadata over the scripted fake library:
// the batch forms of each DBMS, results past the last, column attributes,
// fetch states and the settings a statement refuses.
#include "fake_fixture.h"

namespace odbctest {
namespace {

TEST_F(Odbc2Statements, EachDbmsRunsABatchInItsOwnForm) {
  struct Case {
    const char* dbms;
    const char* rowCounts;
    const char* moreResults;
    const char* ran;  // the texts SQLExecDirect received, a line each
    std::vector<std::pair<const char*, int>> counts;
  };
  const Case cases[] = {
      {"DB2/LINUXX8664", "3,1,2", nullptr, "BEGIN COMPOUND ATOMIC\nA\nB\nC\nEND COMPOUND\n",
       {{"0", 3}, {"1", 1}, {"2", 2}}},
      {"Microsoft SQL Server", "6", nullptr, "A\nB\nC\n", {{"0", -1}, {"1", -1}, {"2", -1}, {"Total", 6}}},
      {"Informix Dynamic Server", "1,2,3", "2", "A ; B ; C\n", {{"0", 1}, {"1", 2}, {"2", 3}}},
      // No batch form: one text after another, each with its count.
      {"SQLite", "1,4,0", nullptr, "A\nB\nC\n", {{"0", 1}, {"1", 4}, {"2", 0}}},
  };
  StartFake("SQLite");
  int source = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dbms);
    Connect(c.dbms, "source" + std::to_string(source++));
    GXPtr<IGXDBStatement> s = Statement();
    // An empty batch runs nothing and hands out an empty list.
    GXPtr<IGXValList> counts;
    ASSERT_EQ(s->ExecuteBatch(counts.put()), GX_OK);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->GetCount(), 0u);
    for (const char* text : {"A", "B", "C"}) ASSERT_EQ(s->AddBatch(text), GX_OK);
    fake->Script("rowcounts", c.rowCounts);
    if (c.moreResults) fake->Script("moreresults", c.moreResults);
    fake->Script("sql.log", "");
    ASSERT_EQ(s->ExecuteBatch(counts.put()), GX_OK) << AllRecords();
    EXPECT_EQ(fake->Get("sql.log"), c.ran);
    ASSERT_EQ(counts->GetCount(), c.counts.size());
    for (const auto& [key, value] : c.counts) EXPECT_EQ(GXGetValListInt(counts.get(), key), value) << key;
  }
}

TEST_F(Odbc2Statements, ABatchStopsAtTheTextThatFails) {
  StartFake("SQLite");
  GXPtr<IGXDBStatement> s = Statement();
  for (const char* text : {"A", "B", "C"}) s->AddBatch(text);
  fake->Script("execdirect.rc", "-1");
  fake->Script("sql.log", "");
  GXPtr<IGXValList> counts;
  ASSERT_EQ(s->ExecuteBatch(counts.put()), GXE_NOTAVAILABLE);
  ASSERT_TRUE(counts);
  EXPECT_EQ(fake->Get("sql.log"), "A\n");
  EXPECT_EQ(GXGetValListInt(counts.get(), "0"), -3);
  EXPECT_EQ(GXGetValListInt(counts.get(), "1"), -1);
  EXPECT_EQ(GXGetValListInt(counts.get(), "2"), -1);
}

TEST_F(Odbc2Statements, SettingsTypesAndCounts) {
  StartFake("SQLite");
  // A scroll-sensitive updatable statement is scroll-insensitive and read-only.
  GXPtr<IGXDBStatement> scroll = Statement(GX_JDBC_TYPE_SCROLL_SENSITIVE, GX_JDBC_CONCUR_UPDATABLE);
  int value = 0;
  scroll->GetResultSetType(&value);
  EXPECT_EQ(value, GX_JDBC_TYPE_SCROLL_INSENSITIVE);
  scroll->GetResultSetConcurrency(&value);
  EXPECT_EQ(value, GX_JDBC_CONCUR_READ_ONLY);
  EXPECT_EQ(scroll->SetFetchDirection(1001), GX_OK);
  GXPtr<IGXDBStatement> s = Statement();
  EXPECT_EQ(s->SetFetchDirection(1001), GXE_NOTAVAILABLE);
  EXPECT_EQ(Records(GXM_ODBC2_BADDIRECTION), 1u);
  struct Fetch {
    int maxRows, size;
    HRESULT result;
  };
  for (const Fetch& f : {Fetch{0, 0, GX_OK}, Fetch{0, 20, GX_OK}, Fetch{10, 20, GXE_NOTAVAILABLE}, Fetch{10, 10, GX_OK},
                         Fetch{0, -1, GXE_NOTAVAILABLE}}) {
    s->SetMaxRows(f.maxRows);
    EXPECT_EQ(s->SetFetchSize(f.size), f.result) << f.maxRows << " " << f.size;
  }
  EXPECT_EQ(s->GetFetchDirection(nullptr), GXE_CF_POINTER);
  // An unknown count is reported as -2; a refused statement leaves its state.
  fake->Script("rowcounts", "-1");
  unsigned long count = 0;
  ASSERT_EQ(s->ExecuteUpdate("UPDATE t SET a = 1", &count), GX_OK) << AllRecords();
  EXPECT_EQ(static_cast<long>(count), -2);
  fake->Script("execdirect.rc", "-1");
  fake->Script("error", "42S02,208,no such table");
  EXPECT_EQ(s->ExecuteUpdate("UPDATE nowhere SET a = 1", &count), GXE_NOTAVAILABLE);
  EXPECT_EQ(Records(GXM_ODBC2_RECORD, "ExecuteUpdate SQLExecDirect: (42S02): no such table"), 1u);
  // A lost connection.
  fake->Script("error", "08S01,0,link failure");
  EXPECT_EQ(s->ExecuteUpdate("UPDATE t SET a = 1", &count), GXE_JDBC_CONNLOST);
  // Past the last result: no flag, nothing logged.
  fake->Script("moreresults", "0");
  const size_t before = Records(GXM_ODBC2_RECORD);
  char more = 1;
  ASSERT_EQ(s->GetMoreResults(&more), GX_OK);
  EXPECT_EQ(more, 0);
  EXPECT_EQ(Records(GXM_ODBC2_RECORD), before);
}

TEST_F(Odbc2Statements, ColumnAttributesAnswerFreshEachTime) {
  StartFake("SQLite");
  GXPtr<IGXDBStatement> s = Statement();
  GXPtr<IGXDBResultSet> rs = Result(s.get(), {{"flag", SQL_BIT}, {"big", SQL_BIGINT}, {"", SQL_INTEGER}});
  ASSERT_TRUE(rs);
  // An unnamed, unlabelled third column is column3.
  unsigned long column = 0;
  ASSERT_EQ(rs->FindColumn("column3", &column), GX_OK);
  EXPECT_EQ(column, 3u);
  GXPtr<IGXDBResultSetMetaData> md;
  ASSERT_EQ(rs->GetMetaData(md.put()), GX_OK);
  fake->Script("colattr.1.2", std::to_string(SQL_BIT));
  fake->Script("colattr.2.2", std::to_string(SQL_BIGINT));
  fake->Script("colattr.2.8", "1");  // unsigned
  struct Case {
    const char* what;
    unsigned long column;
    HRESULT result;
    unsigned long answer;
  };
  unsigned long type = 0;
  char flag = 0;
  const Case cases[] = {
      {"type", 1, GX_OK, 10007},  {"type", 2, GX_OK, 10005},       {"signed", 1, GXE_NOTAVAILABLE, 0},
      {"signed", 2, GX_OK, 0},    {"type", 9, GXE_NOTAVAILABLE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.column));
    const bool isType = std::string(c.what) == "type";
    const HRESULT hr = isType ? md->GetColumnType(c.column, &type) : md->IsSigned(c.column, &flag);
    EXPECT_EQ(hr, c.result);
    if (hr == GX_OK) {
      EXPECT_EQ(isType ? type : static_cast<unsigned long>(flag), c.answer);
    }
  }
  // A warning answers 1, with the answer set.
  fake->Script("colattr.rc", "1");
  fake->Script("colattr.1.8", "0");
  flag = 0;
  EXPECT_EQ(md->IsSigned(1, &flag), 1);
  EXPECT_EQ(flag, 1);
}

TEST_F(Odbc2Statements, FetchStatesAndBlocks) {
  StartFake("SQLite");
  GXPtr<IGXDBStatement> s = Statement();
  s->SetFetchSize(25);
  GXPtr<IGXDBResultSet> rs = Result(s.get(), {{"id", SQL_INTEGER}, {"name", SQL_VARCHAR}});
  ASSERT_TRUE(rs);
  auto* driver = static_cast<GXODBC2ResultSet*>(rs.get());
  EXPECT_TRUE(driver->Ready());
  EXPECT_TRUE(driver->BlockFetch());
  EXPECT_EQ(driver->RowsPerBlock(), 25u);
  int rows = -1;
  fake->Script("extendedfetch.rc", "100");
  EXPECT_EQ(rs->FetchData(&rows), GX_OK);
  EXPECT_EQ(rows, 0);
  // An invalid cursor state is the end of the rows; a lost connection is not.
  fake->Script("extendedfetch.rc", "-1");
  fake->Script("error", "24000,0,invalid cursor state");
  EXPECT_EQ(rs->FetchData(&rows), GX_OK);
  EXPECT_EQ(rows, 0);
  fake->Script("error", "08S01,0,link failure");
  EXPECT_EQ(rs->FetchData(&rows), GXE_JDBC_CONNLOST);
  // A long column, or no block fetch: a row a block.
  GXPtr<IGXDBResultSet> longer = Result(s.get(), {{"id", SQL_INTEGER}, {"text", SQL_LONGVARCHAR}});
  EXPECT_EQ(static_cast<GXODBC2ResultSet*>(longer.get())->RowsPerBlock(), 1u);
  fake->Script("functions.59", "0");
  GXPtr<IGXDBResultSet> single;
  ASSERT_EQ(s->ExecuteQuery("SELECT x FROM t", single.put()), GX_OK);
  EXPECT_FALSE(static_cast<GXODBC2ResultSet*>(single.get())->BlockFetch());
}

}  // namespace
}  // namespace odbctest

namespace odbctest {
namespace {

// A prepared three-row batch in each DBMS's form: one execution over
// arrays of 3 (DB2 counts from the data source, SQL Server its total then
// zeros, others none), row by row with a count each on Informix; SQL
// Server's identity insert around an INSERT only.
TEST_F(Odbc2Statements, EachDbmsRunsAPreparedBatchInItsOwnForm) {
  struct Case {
    const char* dbms;
    const char* sql;
    long executions;
    const char* arrays;  // the array sizes SQLParamOptions took
    const char* ran;     // SQLExecDirect's texts
    std::vector<std::pair<const char*, int>> counts;
  };
  const Case cases[] = {
      {"DB2/LINUXX8664", "INSERT INTO t (a) VALUES (?)", 1, "3,1,", "", {{"0", 3}}},
      {"Informix Dynamic Server", "INSERT INTO t (a) VALUES (?)", 3, "", "", {{"0", 1}, {"1", 1}, {"2", 1}}},
      {"Microsoft SQL Server", "INSERT INTO t (a) VALUES (?)", 1, "3,1,",
       "SET IDENTITY_INSERT T ON\nSET IDENTITY_INSERT T OFF\n", {{"0", 3}, {"1", 0}, {"2", 0}}},
      {"Microsoft SQL Server", "UPDATE t SET a = ?", 1, "3,1,", "", {{"0", 3}, {"1", 0}, {"2", 0}}},
      {"SQLite", "INSERT INTO t (a) VALUES (?)", 1, "3,1,", "", {}},
  };
  StartFake("SQLite");
  int source = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dbms) + ": " + c.sql);
    Connect(c.dbms, "source" + std::to_string(source++));
    fake->Script("bindparameter.rc", "0");
    fake->Script("paramoptions.rc", "0");
    fake->Script("setconnectoption.rc", "0");
    GXPtr<IGXDBPreparedStatement> p;
    ASSERT_EQ(conn->PrepareStatement(c.sql, GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, p.put()), GX_OK)
        << AllRecords();
    EXPECT_EQ(fake->Get("last.prepared"), c.sql);
    for (unsigned long a : {5ul, 6ul, 7ul}) {
      ASSERT_EQ(p->SetInt(1, a), GX_OK);
      ASSERT_EQ(p->AddBatch(nullptr), GX_OK);
    }
    fake->Script("rowcounts", std::string(c.dbms).rfind("Informix", 0) == 0 ? "1,1,1" : "3");
    fake->Script("paramoptions.log", "");
    fake->Script("sql.log", "");
    const long before = fake->Count("SQLExecute");
    GXPtr<IGXValList> counts;
    ASSERT_EQ(p->ExecuteBatch(counts.put()), GX_OK) << AllRecords();
    EXPECT_EQ(fake->Count("SQLExecute") - before, c.executions);
    EXPECT_EQ(fake->Get("paramoptions.log"), c.arrays);
    EXPECT_EQ(fake->Get("sql.log"), c.ran);
    ASSERT_EQ(counts->GetCount(), c.counts.size());
    for (const auto& [key, value] : c.counts) EXPECT_EQ(GXGetValListInt(counts.get(), key), value) << key;
  }
}

// Where the data source takes no parameter arrays, a batch runs row by row:
// no row is left out.
TEST_F(Odbc2Statements, APreparedBatchWithoutArraysRunsEveryRow) {
  StartFake("SQLite");
  fake->Script("bindparameter.rc", "0");
  GXPtr<IGXDBPreparedStatement> p;
  ASSERT_EQ(conn->PrepareStatement("INSERT INTO t (a, b) VALUES (?, :b)", GX_JDBC_TYPE_FORWARD_ONLY,
                                   GX_JDBC_CONCUR_READ_ONLY, p.put()),
            GX_OK);
  EXPECT_EQ(fake->Get("last.prepared"), "INSERT INTO t (a, b) VALUES (?, ?)");
  for (const char* b : {"x", "y", "z"}) {
    ASSERT_EQ(p->SetInt(1, 1), GX_OK);
    ASSERT_EQ(p->SetString(2, b), GX_OK);
    ASSERT_EQ(p->AddBatch(nullptr), GX_OK);
  }
  const long before = fake->Count("SQLExecute");
  GXPtr<IGXValList> counts;
  ASSERT_EQ(p->ExecuteBatch(counts.put()), GX_OK) << AllRecords();
  EXPECT_EQ(fake->Count("SQLExecute") - before, 3);
  EXPECT_EQ(fake->Get("bind.2.text"), "z");
  // A refused execution: its state in the chain, the statement used again.
  fake->Script("execute.rc", "-1");
  fake->Script("error", "42S02,208,no such table");
  unsigned long count = 0;
  // The batch's values went with it: both set again.
  ASSERT_EQ(p->SetInt(1, 2), GX_OK);
  ASSERT_EQ(p->SetString(2, "w"), GX_OK);
  EXPECT_EQ(p->ExecuteUpdate(nullptr, &count), GXE_NOTAVAILABLE);
  GXPtr<IGXDBError> error;
  ASSERT_EQ(p->QueryInterface(IID_IGXDBError, error.put_void()), GX_OK);
  char state[16] = "";
  error->GetState(state, sizeof state);
  EXPECT_STREQ(state, "42S02");
  fake->Script("execute.rc", "0");
  fake->Script("rowcounts", "1");
  EXPECT_EQ(p->ExecuteUpdate(nullptr, &count), GX_OK) << AllRecords();
  EXPECT_EQ(count, 1u);
}

}  // namespace
}  // namespace odbctest

namespace odbctest {
namespace {

// PrepareCall: the texts prepared, the directions bound, the refusals.
TEST_F(Odbc2Statements, CallsArePreparedAndBoundByDirection) {
  struct Text {
    const char* dbms;
    const char* sql;
    const char* prepared;  // null: refused
  };
  const Text texts[] = {
      {"Informix Dynamic Server", "{call proc}", "{call proc()}"},
      {"SQLite", "{call proc}", "{call proc}"},
      {"SQLite", "{CALL sales.total(?)}", "{CALL sales.total(?)}"},
      {"SQLite", "{? = call total(:amount, 1.5)}", "{? = call total(?, 1.5)}"},
      {"SQLite", "total(1.5)", nullptr},
      {"SQLite", "exec proc", nullptr},
  };
  StartFake("SQLite");
  int source = 0;
  for (const Text& t : texts) {
    SCOPED_TRACE(std::string(t.dbms) + ": " + t.sql);
    Connect(t.dbms, "source" + std::to_string(source++));
    fake->Script("last.prepared", "");
    GXPtr<IGXDBCallableStatement> call;
    const HRESULT hr =
        conn->PrepareCall(t.sql, GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, call.put());
    if (!t.prepared) {
      EXPECT_EQ(hr, GXE_NOTAVAILABLE);
      EXPECT_FALSE(call);
      EXPECT_EQ(fake->Get("last.prepared"), "");
      continue;
    }
    ASSERT_EQ(hr, GX_OK) << AllRecords();
    EXPECT_EQ(fake->Get("last.prepared"), t.prepared);
  }
  // Directions: set is input, registered output, both input and output;
  // Informix binds every one as input.
  for (const char* dbms : {"SQLite", "Informix Dynamic Server"}) {
    SCOPED_TRACE(dbms);
    Connect(dbms, "source" + std::to_string(source++));
    fake->Script("bindparameter.rc", "0");
    GXPtr<IGXDBCallableStatement> call;
    ASSERT_EQ(conn->PrepareCall("{call p(?, ?, ?, ?)}", GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY,
                                call.put()),
              GX_OK);
    ASSERT_EQ(call->SetInt(1, 1), GX_OK);
    ASSERT_EQ(call->RegisterOutParameter(2, GX_JDBC_INTEGER, 0), GX_OK);
    ASSERT_EQ(call->SetString(3, "in"), GX_OK);
    ASSERT_EQ(call->RegisterOutParameter(3, GX_JDBC_VARCHAR, 0), GX_OK);
    // Parameter 4 neither set nor registered.
    unsigned long count = 0;
    EXPECT_EQ(call->ExecuteUpdate(nullptr, &count), GXE_NOTAVAILABLE);
    EXPECT_NE(AllRecords().find("parameter 4 was neither set nor registered"), std::string::npos);
    EXPECT_EQ(call->RegisterOutParameter(5, GX_JDBC_INTEGER, 0), GXE_NOTAVAILABLE);
    ASSERT_EQ(call->SetDouble(4, 1.5), GX_OK);
    fake->Script("rowcounts", "0");
    ASSERT_EQ(call->ExecuteUpdate(nullptr, &count), GX_OK) << AllRecords();
    const bool informix = std::string(dbms).rfind("Informix", 0) == 0;
    const std::vector<std::string> want =
        informix ? std::vector<std::string>{"1", "1", "1", "1"} : std::vector<std::string>{"1", "4", "2", "1"};
    for (int i = 1; i <= 4; ++i)
      EXPECT_EQ(fake->Get(("bind." + std::to_string(i) + ".dir").c_str()), want[i - 1]) << i;
    // No output registered in a batch.
    ASSERT_EQ(call->AddBatch(nullptr), GX_OK);
    EXPECT_EQ(call->RegisterOutParameter(1, GX_JDBC_INTEGER, 0), GXE_NOTAVAILABLE);
  }
}

// DB2: a procedure the data source does not list is refused before
// anything is bound.
TEST_F(Odbc2Statements, Db2LooksTheProcedureUp) {
  StartFake("SQLite");
  Connect("DB2/LINUXX8664", "db2");
  fake->Script("bindparameter.rc", "0");
  fake->Script("procedures.rc", "0");
  fake->Script("procedures", "KNOWN");
  for (const char* name : {"known", "unknown"}) {
    SCOPED_TRACE(name);
    GXPtr<IGXDBCallableStatement> call;
    ASSERT_EQ(conn->PrepareCall((std::string("{call ") + name + "(?)}").c_str(), GX_JDBC_TYPE_FORWARD_ONLY,
                                GX_JDBC_CONCUR_READ_ONLY, call.put()),
              GX_OK);
    ASSERT_EQ(call->SetInt(1, 1), GX_OK);
    const long binds = fake->Count("SQLBindParameter");
    fake->Script("rowcounts", "1");
    unsigned long count = 0;
    const bool known = std::string(name) == "known";
    EXPECT_EQ(call->ExecuteUpdate(nullptr, &count), known ? GX_OK : GXE_NOTAVAILABLE) << AllRecords();
    EXPECT_EQ(fake->Count("SQLBindParameter") - binds, known ? 1 : 0);
  }
  EXPECT_NE(AllRecords().find("procedure UNKNOWN not found"), std::string::npos) << AllRecords();
}

// DB2 takes a call's texts as CHAR with the terminator counted in each
// row's length; the column size covers the longest row of a batch, and the
// buffer length stays the array's stride. Other kinds bind VARCHAR as set.
TEST_F(Odbc2Statements, Db2BindsCallTextsAsCharWithTheirTerminator) {
  StartFake("SQLite");
  fake->Script("bindparameter.rc", "0");
  fake->Script("procedures.rc", "0");
  fake->Script("procedures", "P");
  fake->Script("paramoptions.rc", "0");
  struct Case {
    const char* dbms;
    std::vector<const char*> rows;  // one: a single execution
    const char* types;              // ctype,sqltype,size,digits,bufferlength,first row's length
  };
  const Case cases[] = {
      {"DB2/LINUXX8664", {"abc"}, "1,1,4,0,2000,4"},
      {"DB2/LINUXX8664", {"abc", "hello"}, "1,1,6,0,2000,4"},
      {"SQLite", {"abc"}, "1,12,2000,0,2000,3"},
  };
  int source = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dbms) + " " + std::to_string(c.rows.size()));
    Connect(c.dbms, "call" + std::to_string(source++));
    GXPtr<IGXDBCallableStatement> call;
    ASSERT_EQ(conn->PrepareCall("{call p(?)}", GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, call.put()),
              GX_OK);
    fake->Script("rowcounts", "1,1");
    if (c.rows.size() == 1) {
      ASSERT_EQ(call->SetString(1, c.rows[0]), GX_OK);
      unsigned long count = 0;
      ASSERT_EQ(call->ExecuteUpdate(nullptr, &count), GX_OK) << AllRecords();
    } else {
      for (const char* row : c.rows) {
        ASSERT_EQ(call->SetString(1, row), GX_OK);
        ASSERT_EQ(call->AddBatch(nullptr), GX_OK);
      }
      GXPtr<IGXValList> counts;
      ASSERT_EQ(call->ExecuteBatch(counts.put()), GX_OK) << AllRecords();
    }
    EXPECT_EQ(fake->Get("bind.1.types"), c.types);
  }
}

}  // namespace
}  // namespace odbctest
