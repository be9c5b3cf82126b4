// Prepared queries through the front end to the Sybase driver on libgxct:
// values bound (hostile texts stored as given), looked up by marker, ":n"
// and n, a missing value refused with nothing run, and each statement
// deallocated on the server when its object goes.
#include <string>

#include "syb_front_support.h"

namespace sybtest {
namespace {

// Adds preparing through the front end and a count over the statements sent, by which the tests
// see what reached the server and what did not.
class SybStatements : public SybFrontTest {
 protected:
  // A wrong result code is only a non-fatal failure here, and the pointer may come back null, so
  // callers assert on it before they use it.
  GXPtr<IGXPreparedQuery> Prepare(const std::string& sql, HRESULT expect = GX_OK) {
    GXPtr<IGXPreparedQuery> prepared;
    EXPECT_EQ(f.conn->PrepareQuery(0, f.Query(sql).get(), nullptr, nullptr, prepared.put()), expect)
        << sql << AllRecords();
    return prepared;
  }
  // Counts the texts that contain the part, each once however often it occurs there. Earlier
  // statements count as well, so callers compare against a number taken beforehand.
  static size_t SentWith(const std::string& part) {
    size_t n = 0;
    for (const std::string& text : Sent()) n += text.find(part) != std::string::npos ? 1 : 0;
    return n;
  }
};

TEST_F(SybStatements, APreparedQueryRunsWithNewValuesEachTime) {
  StartFront();
  Run("create table people (id int, name varchar(40))");
  GXPtr<IGXPreparedQuery> insert = Prepare("insert into people values (:id, :name)");
  ASSERT_TRUE(insert);
  struct Row {
    int32_t id;
    const char* name;
    const char* key;  // the id's key: its marker, ":1" or "1"
  };
  // The names hold a quote, a text that would close the insert and drop the table, and an opened
  // comment. Pasted into the SQL they would break it; bound, they are plain data.
  const Row rows[] = {{1, "O'Brien", ":id"}, {2, "'); drop table people --", ":1"}, {3, "/* x", "1"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    auto values = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListInt(values.get(), r.key, r.id);
    GXSetValListString(values.get(), ":name", r.name);
    auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXPtr<IGXResultSet> none;
    ASSERT_EQ(insert->Execute(0, values.get(), nullptr, props.get(), none.put()), GX_OK) << AllRecords();
    // Starts at -1, so a count that was never written cannot pass for a real one.
    int32_t count = -1;
    EXPECT_EQ(GXGetValListInt(props.get(), "UPDATE_COUNT", &count), GX_OK);
    EXPECT_EQ(count, 1);
  }
  // Read back by a prepared select: exactly as given.
  GXPtr<IGXPreparedQuery> select = Prepare("select name from people where id = ?");
  ASSERT_TRUE(select);
  for (const Row& r : rows) {
    auto values = GXPtr<IGXValList>::Adopt(GXCreateValList());
    // A ? has no name to look up, so its value is found by position.
    GXSetValListInt(values.get(), "1", r.id);
    GXPtr<IGXResultSet> rs;
    ASSERT_EQ(select->Execute(0, values.get(), nullptr, nullptr, rs.put()), GX_OK) << AllRecords();
    ASSERT_TRUE(rs);
    EXPECT_EQ(Text(rs.get(), 1), r.name);
  }
  GXPtr<IGXResultSet> all = Run("select count(*) from people");
  // Three rows show that the table outlived the second name and that each run inserted exactly
  // once.
  EXPECT_EQ(Int(all.get(), 1), 3);
}

TEST_F(SybStatements, AMissingValueRunsNothingAndStatementsGoWithTheirObjects) {
  StartFront();
  Run("create table t (a int, b int)");
  GXPtr<IGXPreparedQuery> insert = Prepare("insert into t values (?, ?)");
  ASSERT_TRUE(insert);
  // Taken after Prepare, so that only texts sent by the refused runs could raise it.
  const size_t executed = SentWith("execute ");
  // The first pass gives a list that lacks the second value, the other no list at all. Together
  // they must leave one record of each of the two codes checked below.
  for (bool withList : {true, false}) {
    SCOPED_TRACE(withList);
    auto values = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListInt(values.get(), ":1", 7);  // nothing for the second
    GXPtr<IGXResultSet> rs;
    EXPECT_EQ(insert->Execute(0, withList ? values.get() : nullptr, nullptr, nullptr, rs.put()), GXE_NOTAVAILABLE);
    EXPECT_FALSE(rs);
  }
  EXPECT_EQ(Records(0x8031002C, "2"), 1u) << AllRecords();
  EXPECT_EQ(Records(0x8031002E), 1u);
  EXPECT_EQ(SentWith("execute "), executed);
  GXPtr<IGXResultSet> count = Run("select count(*) from t");
  EXPECT_EQ(Int(count.get(), 1), 0);
  count.reset();
  // The statement still runs once it has its values.
  auto values = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListInt(values.get(), "1", 7);
  GXSetValListInt(values.get(), "2", 8);
  GXPtr<IGXResultSet> rs;
  EXPECT_EQ(insert->Execute(0, values.get(), nullptr, nullptr, rs.put()), GX_OK) << AllRecords();
  // Released before the next count is taken; otherwise its own deallocation could be counted among
  // the five.
  insert.reset();

  // Five statements released: five deallocated.
  const size_t deallocated = SentWith("deallocate ");
  // The returned pointer is a temporary that dies with the statement, so each pass prepares and
  // releases one query.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Prepare("select a from t where b = ?"));
  EXPECT_EQ(SentWith("deallocate "), deallocated + 5);
  // A statement the server cannot prepare.
  EXPECT_FALSE(Prepare("select nothing from no_such_table where a = ?", GXE_NOTAVAILABLE));
  EXPECT_EQ(Records(0x80310097, "no_such_table"), 1u);
}

// Procedures of the tests, in C on libgxct.
CS_INT TwoResults(gxct_call* call, void*) {
  // The results differ in type and row count, two integers and then one text, so a test can tell
  // which one it was handed.
  gxct_call_rows(call, "select 1 as a union all select 2");
  gxct_call_rows(call, "select 'x' as b");
  return 0;
}
// Reads parameter 1 as an integer and writes it plus one to parameter 2: 41 gives 42. Parameters
// count from 1, and the 0 returned is what the caller reads as the return status.
CS_INT AddOne(gxct_call* call, void*) {
  CS_DATAFMT format{};
  format.datatype = CS_INT_TYPE;
  format.maxlength = 4;
  CS_INT in = 0, length = 0;
  CS_SMALLINT indicator = 0;
  gxct_param_get(call, 1, &format, &in, &length, &indicator);
  CS_INT result = in + 1;
  gxct_param_set(call, 2, &format, &result, 4);
  return 0;
}
// Leaves one row in seen for each run, so the rows tell how often it ran and with which value. The
// table must exist before the call.
CS_INT Record(gxct_call* call, void*) {
  CS_DATAFMT format{};
  format.datatype = CS_INT_TYPE;
  format.maxlength = 4;
  CS_INT in = 0, length = 0;
  CS_SMALLINT indicator = 0;
  gxct_param_get(call, 1, &format, &in, &length, &indicator);
  gxct_call_exec(call, ("insert into seen values (" + std::to_string(in) + ")").c_str());
  return 0;
}
// Sets n to itself: the data stays as it is, yet every row of seen counts as updated.
CS_INT Touch(gxct_call* call, void*) {
  gxct_call_exec(call, "update seen set n = n");
  return 0;
}
// Sends no message and no rows, so the status alone has to make the call fail.
CS_INT Refuse(gxct_call*, void*) { return 1; }

class SybCalls : public SybStatements {
 protected:
  // The names here and in TearDown must match: a procedure added to one list belongs in the other
  // too. Registering names no connection, so the test undoes it itself.
  void SetUp() override {
    SybStatements::SetUp();
    gxct_register_procedure("two_results", TwoResults, nullptr);
    gxct_register_procedure("add_one", AddOne, nullptr);
    gxct_register_procedure("record", Record, nullptr);
    gxct_register_procedure("touch", Touch, nullptr);
    gxct_register_procedure("refuse", Refuse, nullptr);
  }
  void TearDown() override {
    for (const char* name : {"two_results", "add_one", "record", "touch", "refuse"}) gxct_unregister_procedure(name);
    SybStatements::TearDown();
  }
  // Preparing is expected to succeed even for a procedure that will refuse; such a failure shows
  // only when the call runs.
  GXPtr<IGXCallableStmt> Call(const std::string& sql) {
    GXPtr<IGXCallableStmt> call;
    EXPECT_EQ(f.conn->PrepareCall(0, f.Query(sql).get(), nullptr, nullptr, call.put()), GX_OK) << sql << AllRecords();
    return call;
  }
};

TEST_F(SybCalls, OutputsRowsCountsAndTheReturnStatus) {
  StartFront();
  Run("create table seen (n int)");

  // An output parameter and the return status under the return marker.
  GXPtr<IGXCallableStmt> add = Call("{:ret = call add_one(41, :out)}");
  ASSERT_TRUE(add);
  auto values = GXPtr<IGXValList>::Adopt(GXCreateValList());
  // An output needs an entry in the list as well; the 0 is only a start value, which the
  // procedure's 42 replaces in the list from GetParams.
  GXSetValListInt(values.get(), ":out", 0);
  GXPtr<IGXResultSet> none;
  ASSERT_EQ(add->Execute(0, values.get(), nullptr, nullptr, none.put()), GX_OK) << AllRecords();
  EXPECT_FALSE(none);
  GXPtr<IGXValList> outputs;
  ASSERT_EQ(add->GetParams(0, outputs.put()), GX_OK) << AllRecords();
  int32_t n = 0;
  EXPECT_EQ(GXGetValListInt(outputs.get(), ":out", &n), GX_OK);
  EXPECT_EQ(n, 42);
  // n still holds 42 here, so the 0 below must have been read from :ret.
  EXPECT_EQ(GXGetValListInt(outputs.get(), ":ret", &n), GX_OK);
  EXPECT_EQ(n, 0);

  // A literal reaches the procedure with a parameter list and without one.
  GXPtr<IGXCallableStmt> record = Call("{call record(7)}");
  ASSERT_TRUE(record);
  // The list still holds only :out, which this call has no marker for; the extra entry does no
  // harm. Both runs insert the literal 7, hence two rows.
  ASSERT_EQ(record->Execute(0, values.get(), nullptr, nullptr, none.put()), GX_OK) << AllRecords();
  ASSERT_EQ(record->Execute(0, nullptr, nullptr, nullptr, none.put()), GX_OK) << AllRecords();
  GXPtr<IGXResultSet> seen = Run("select count(*) from seen where n = 7");
  EXPECT_EQ(Int(seen.get(), 1), 2);
  seen.reset();

  // Two row results: the first from Execute, the second by GetMoreResults.
  GXPtr<IGXCallableStmt> two = Call("{call two_results}");
  ASSERT_TRUE(two);
  GXPtr<IGXResultSet> first;
  ASSERT_EQ(two->Execute(0, nullptr, nullptr, nullptr, first.put()), GX_OK) << AllRecords();
  ASSERT_TRUE(first);
  EXPECT_EQ(Int(first.get(), 1), 1);
  ASSERT_EQ(first->FetchNext(), GX_OK);
  EXPECT_EQ(Int(first.get(), 1), 2);
  EXPECT_EQ(first->FetchNext(), GX_DA_NOMOREROWS);
  char more = 0;
  // GetMoreResults moves on to the next result and says whether there is one; GetResultSet then
  // hands it out. After the last result it answers 0.
  ASSERT_EQ(two->GetMoreResults(&more), GX_OK);
  EXPECT_EQ(more, 1);
  GXPtr<IGXResultSet> second;
  ASSERT_EQ(two->GetResultSet(second.put()), GX_OK);
  ASSERT_TRUE(second);
  EXPECT_EQ(Text(second.get(), 1), "x");
  ASSERT_EQ(two->GetMoreResults(&more), GX_OK);
  EXPECT_EQ(more, 0);
  // The same through ExecuteMultipleRS: the first result still pending.
  ASSERT_EQ(two->ExecuteMultipleRS(0, nullptr, nullptr, nullptr), GX_OK) << AllRecords();
  ASSERT_EQ(two->GetMoreResults(&more), GX_OK);
  EXPECT_EQ(more, 1);
  ASSERT_EQ(two->GetResultSet(second.put()), GX_OK);
  ASSERT_TRUE(second);
  EXPECT_EQ(Int(second.get(), 1), 1);
  second.reset();
  first.reset();
  EXPECT_EQ(two->Close(), GX_OK);
  // Close is final: the same object cannot be run again.
  EXPECT_EQ(two->Execute(0, nullptr, nullptr, nullptr, first.put()), GXE_NOTAVAILABLE);

  // A row count of an update-only procedure; a return status of 1 fails.
  GXPtr<IGXCallableStmt> touch = Call("{call touch}");
  ASSERT_EQ(touch->ExecuteMultipleRS(0, nullptr, nullptr, nullptr), GX_OK);
  ASSERT_EQ(touch->GetMoreResults(&more), GX_OK);
  long count = -1;
  ASSERT_EQ(touch->GetRowCount(&count), GX_OK);
  // The two rows are those that the two runs of record left in seen.
  EXPECT_EQ(count, 2);
  GXPtr<IGXCallableStmt> refuse = Call("{call refuse}");
  EXPECT_EQ(refuse->Execute(0, nullptr, nullptr, nullptr, none.put()), GXE_NOTAVAILABLE);
  // An output without a value runs nothing.
  EXPECT_EQ(add->Execute(0, GXPtr<IGXValList>::Adopt(GXCreateValList()).get(), nullptr, nullptr, none.put()),
            GXE_NOTAVAILABLE);
  // The key is 1 although :out stands after the literal 41 and the return marker: neither takes a
  // number of its own.
  EXPECT_EQ(Records(0x8031002C, "1"), 1u);  // the last key tried
}

}  // namespace
}  // namespace sybtest
