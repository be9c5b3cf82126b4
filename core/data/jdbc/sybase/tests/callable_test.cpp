// Callable statements through the front end (libdataaccess2) on the
// stand-in: a remote procedure call with its arguments in their places
// (markers and literals), outputs and the return status read back, the
// call's results in turn, the query time-out.
#include <string>
#include <vector>

#include "syb2_callable.h"
#include "syb2_test_support.h"

namespace syb2test {
namespace {

// What gx_stamp saw of its second argument.
CS_INT g_seen = 0;

// gx_stamp(@when datetime output, @n int): @when = 1999-01-01 01:01:00,
// returns 7 + @n.
CS_INT Stamp(gxct_call* call, void*) {
  CS_DATAFMT format{};
  format.datatype = CS_INT_TYPE;
  format.maxlength = sizeof(CS_INT);
  CS_INT outlen = 0;
  CS_SMALLINT indicator = 0;
  g_seen = -1;
  if (gxct_param_count(call) != 2 || !gxct_param_is_return(call, 1) || gxct_param_is_return(call, 2)) return -1;
  gxct_param_get(call, 2, &format, &g_seen, &outlen, &indicator);
  CS_DATAFMT date{};
  date.datatype = CS_DATETIME_TYPE;
  date.maxlength = sizeof(CS_DATETIME);
  CS_DATETIME when{36159, (60 + 1) * 60 * 300};  // 1999-01-01 is day 36,159 after 1900-01-01
  gxct_param_set(call, 1, &date, &when, sizeof when);
  return 7 + g_seen;
}

// gx_report(@total float output, @when datetime output, @low int, @scale
// float): the rows of r from @low, an UPDATE of every row, the count of r's
// rows; @total = the sum of those x times @scale, @when = 2001-02-03
// 04:05:06.250; returns 3.
CS_INT Report(gxct_call* call, void*) {
  CS_DATAFMT i{};
  i.datatype = CS_INT_TYPE;
  i.maxlength = sizeof(CS_INT);
  CS_DATAFMT f{};
  f.datatype = CS_FLOAT_TYPE;
  f.maxlength = sizeof(CS_FLOAT);
  CS_INT low = 0, outlen = 0;
  CS_FLOAT scale = 0;
  CS_SMALLINT indicator = 0;
  if (gxct_param_count(call) != 4) return -1;
  gxct_param_get(call, 3, &i, &low, &outlen, &indicator);
  gxct_param_get(call, 4, &f, &scale, &outlen, &indicator);
  gxct_call_rows(call, ("SELECT x FROM r WHERE x >= " + std::to_string(low) + " ORDER BY x").c_str());
  gxct_call_exec(call, "UPDATE r SET y = 1");
  gxct_call_rows(call, "SELECT count(*) FROM r");
  CS_FLOAT total = 0;
  for (CS_INT x = low; x <= 3; ++x) total += x * scale;
  gxct_param_set(call, 1, &f, &total, sizeof total);
  CS_DATAFMT date{};
  date.datatype = CS_DATETIME_TYPE;
  date.maxlength = sizeof(CS_DATETIME);
  CS_DATETIME when{36923, ((4 * 60 + 5) * 60 + 6) * 300 + 75};  // 2001-02-03 04:05:06.250
  gxct_param_set(call, 2, &date, &when, sizeof when);
  return 3;
}

// gx_slow: a count that runs until it is cancelled.
CS_INT Slow(gxct_call* call, void*) {
  gxct_call_rows(call, kEndless);
  return 0;
}

class Syb2Callable : public Syb2FrontTest {
 protected:
  void SetUp() override {
    Syb2FrontTest::SetUp();
    ASSERT_EQ(gxct_register_procedure("gx_stamp", Stamp, nullptr), CS_SUCCEED);
    ASSERT_EQ(gxct_register_procedure("gx_report", Report, nullptr), CS_SUCCEED);
    ASSERT_EQ(gxct_register_procedure("gx_slow", Slow, nullptr), CS_SUCCEED);
  }
  void TearDown() override {
    for (const char* name : {"gx_stamp", "gx_report", "gx_slow"}) gxct_unregister_procedure(name);
    Syb2FrontTest::TearDown();
  }
  GXPtr<IGXDBCallableStatement> Call(const char* sql) {
    GXPtr<IGXDBCallableStatement> call;
    EXPECT_EQ(conn->PrepareCall(sql, GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, call.put()), GX_OK)
        << AllErrors(conn.get()) << AllRecords();
    return call;
  }
  // The first column of every row of `rs`.
  static std::vector<int> Column1(IGXDBResultSet* rs) {
    std::vector<int> values;
    for (char more = 0; rs && rs->Next(&more) == GX_OK && more;) {
      int x = 0;
      rs->GetInt(1, &x);
      values.push_back(x);
    }
    return values;
  }
  // The report's outputs: the return status, the total, the stamp with
  // its milliseconds.
  static void ExpectReport(IGXDBCallableStatement* call) {
    unsigned long status = 0;
    ASSERT_EQ(call->GetInt(1, &status), GX_OK) << AllErrors(call);
    EXPECT_EQ(status, 3u);
    double total = 0;
    ASSERT_EQ(call->GetDouble(2, &total), GX_OK);
    EXPECT_DOUBLE_EQ(total, 7.5);  // (2 + 3) * 1.5
    tagGXTimestamp when{};
    ASSERT_EQ(call->GetTimestamp(3, &when), GX_OK);
    EXPECT_EQ(std::vector<int>({when.year, when.month, when.day, when.hour, when.minute, when.second, when.fraction}),
              std::vector<int>({2001, 2, 3, 4, 5, 6, 250000000}));
  }
  void Report3() {
    Exec("CREATE TABLE r (x int, y int)");
    for (int x = 1; x <= 3; ++x) Exec("INSERT INTO r VALUES (" + std::to_string(x) + ", 0)");
  }
};

TEST_F(Syb2Callable, ArgumentsInTheirPlacesOutputsAndTheReturnStatus) {
  struct Case {
    const char* sql;
    unsigned long stampParameter;  // the output's parameter
    bool returnValue;
    bool input;  // the stamp given a value first (input and output)
  } cases[] = {
      {"{?= call gx_stamp(?, 5)}", 2, true, false},
      {"{call gx_stamp(?, 5)}", 1, false, false},
      {"{:ret = call gx_stamp(?, 5)}", 2, true, false},  // a named return value is parameter 1 too
      {"{call gx_stamp(?, 5)}", 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    GXPtr<IGXDBCallableStatement> call;
    ASSERT_EQ(conn->PrepareCall(c.sql, GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, call.put()), GX_OK)
        << AllErrors(conn.get()) << AllRecords();
    int concurrency = 0;
    ASSERT_EQ(call->GetResultSetConcurrency(&concurrency), GX_OK);
    EXPECT_EQ(concurrency, GX_JDBC_CONCUR_READ_ONLY);
    if (c.returnValue) {
      ASSERT_EQ(call->RegisterOutParameter(1, GX_JDBC_INTEGER, 0), GX_OK);
    }
    if (c.input) {
      tagGXTimestamp given{2000, 6, 7, 8, 9, 10, 0};
      ASSERT_EQ(call->SetTimestamp(c.stampParameter, &given), GX_OK);
    }
    ASSERT_EQ(call->RegisterOutParameter(c.stampParameter, GX_JDBC_TIMESTAMP, 0), GX_OK) << AllErrors(call.get());
    // No such parameter, and a type without an output form.
    EXPECT_EQ(call->RegisterOutParameter(c.stampParameter + 1, GX_JDBC_INTEGER, 0), GXE_NOTAVAILABLE);
    EXPECT_EQ(call->RegisterOutParameter(c.stampParameter, GX_JDBC_BLOB, 0), GXE_NOTAVAILABLE);
    for (int run = 0; run < 2; ++run) {  // the output set by the first run goes again as a value
      g_seen = 0;
      char has = 1;
      ASSERT_EQ(call->Execute(nullptr, &has), GX_OK) << AllErrors(call.get()) << AllRecords();
      EXPECT_EQ(has, 0);
      EXPECT_EQ(g_seen, 5);  // the literal reached the procedure in its place
      tagGXTimestamp when{};
      ASSERT_EQ(call->GetTimestamp(c.stampParameter, &when), GX_OK) << AllErrors(call.get());
      EXPECT_EQ(when.year, 1999);
      EXPECT_EQ(when.month, 1);
      EXPECT_EQ(when.day, 1);
      EXPECT_EQ(when.hour, 1);
      EXPECT_EQ(when.minute, 1);
      EXPECT_EQ(when.second, 0);
      EXPECT_EQ(when.fraction, 0);
      char wasNull = 1;
      ASSERT_EQ(call->WasNull(&wasNull), GX_OK);
      EXPECT_EQ(wasNull, 0);
      if (c.returnValue) {
        unsigned long status = 0;
        ASSERT_EQ(call->GetInt(1, &status), GX_OK) << AllErrors(call.get());
        EXPECT_EQ(status, 12u);
      }
    }
  }
}

TEST_F(Syb2Callable, TheCallsResultsInTurnThenItsOutputs) {
  Report3();
  const unsigned long none = static_cast<unsigned long>(-1L);
  GXPtr<IGXDBCallableStatement> call = Call("{?= call gx_report(?, ?, 2, 1.5)}");
  ASSERT_TRUE(call);
  ASSERT_EQ(call->RegisterOutParameter(1, GX_JDBC_INTEGER, 0), GX_OK);
  ASSERT_EQ(call->RegisterOutParameter(2, GX_JDBC_DOUBLE, 0), GX_OK);
  ASSERT_EQ(call->RegisterOutParameter(3, GX_JDBC_TIMESTAMP, 0), GX_OK);

  // Every result in its turn: rows, a count, rows, the end; the outputs
  // read on the way.
  GXPtr<IGXDBResultSet> rs;
  ASSERT_EQ(call->ExecuteQuery(nullptr, rs.put()), GX_OK) << AllErrors(call.get()) << AllRecords();
  EXPECT_EQ(Column1(rs.get()), (std::vector<int>{2, 3}));
  rs.reset();
  char more = 1;
  unsigned long count = 0;
  ASSERT_EQ(call->GetMoreResults(&more), GX_OK) << AllErrors(call.get());
  EXPECT_EQ(more, 0);
  ASSERT_EQ(call->GetUpdateCount(&count), GX_OK);
  EXPECT_EQ(count, 3u);
  ASSERT_EQ(call->GetMoreResults(&more), GX_OK) << AllErrors(call.get());
  ASSERT_EQ(more, 1);
  ASSERT_EQ(call->GetResultSet(rs.put()), GX_OK);
  EXPECT_EQ(Column1(rs.get()), std::vector<int>{3});
  rs.reset();
  ASSERT_EQ(call->GetMoreResults(&more), GX_OK) << AllErrors(call.get());
  EXPECT_EQ(more, 0);
  ASSERT_EQ(call->GetUpdateCount(&count), GX_OK);
  EXPECT_EQ(count, none);
  ExpectReport(call.get());
  ASSERT_EQ(call->GetMoreResults(&more), GX_OK);
  EXPECT_EQ(more, 0) << "nothing after the end";

  // A getter reads what the call has pending, the rows handed out given up.
  char has = 0;
  ASSERT_EQ(call->Execute(nullptr, &has), GX_OK) << AllErrors(call.get());
  EXPECT_EQ(has, 1);
  ExpectReport(call.get());
  ASSERT_EQ(call->GetMoreResults(&more), GX_OK);
  EXPECT_EQ(more, 0);

  // An update reads every result: the count of its UPDATE, the outputs.
  ASSERT_EQ(call->ExecuteUpdate(nullptr, &count), GX_OK) << AllErrors(call.get());
  EXPECT_EQ(count, 3u);
  ExpectReport(call.get());
}

TEST_F(Syb2Callable, TheDriversOwnStepsThroughTheResults) {
  Report3();
  GXPtr<GXSYB2Connection> raw = Connect(GX_JDBC_CONN_NOT_CACHED, Props().get());
  GXPtr<IGXDBCallableStatement> face;
  ASSERT_EQ(raw->PrepareCall("{call gx_report(?, ?, 1, 1)}", GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY,
                             face.put()),
            GX_OK);
  auto* call = static_cast<GXSYB2CallableStatement*>(face.get());
  ASSERT_EQ(call->RegisterOutParameter(1, GX_JDBC_DOUBLE, 0), GX_OK);
  ASSERT_EQ(call->RegisterOutParameter(2, GX_JDBC_TIMESTAMP, 0), GX_OK);
  GXPtr<IGXDBResultSet> rs;
  ASSERT_EQ(call->ExecuteQuery(nullptr, rs.put()), GX_OK) << AllErrors(call);
  long rows = 0;
  ASSERT_EQ(call->DAEGetRowCount(&rows), GX_OK);
  EXPECT_EQ(rows, -1) << "rows are no count";
  rs.reset();  // given up unread
  // Each step: whether rows came, the count, whether a result set is made.
  struct Step {
    char more;
    long count;
    bool rows;
  } steps[] = {{0, 3, false}, {1, -1, true}, {0, -1, false}};
  for (const Step& step : steps) {
    char more = 9;
    ASSERT_EQ(call->DAEGetMoreResults(&more), GX_OK) << AllErrors(call);
    EXPECT_EQ(more, step.more);
    ASSERT_EQ(call->DAEGetRowCount(&rows), GX_OK);
    EXPECT_EQ(rows, step.count);
    ASSERT_EQ(call->DAEGetResultSet(rs.put()), GX_OK);
    EXPECT_EQ(rs.get() != nullptr, step.rows);
    if (rs) {
      EXPECT_EQ(Column1(rs.get()), std::vector<int>{3});
    }
    rs.reset();
  }
  EXPECT_EQ(call->DAEGetResultSet(nullptr), GXE_CF_POINTER);
  ASSERT_EQ(call->DAEGetParams(), GX_OK);
  double total = 0;
  ASSERT_EQ(call->GetDouble(1, &total), GX_OK);
  EXPECT_DOUBLE_EQ(total, 6);
}

TEST_F(Syb2Callable, ATimeOutEndsTheCall) {
  GXPtr<IGXDBCallableStatement> slow = Call("{call gx_slow}");
  ASSERT_TRUE(slow);
  ASSERT_EQ(slow->SetQueryTimeout(2), GX_OK);
  ExpectTimedOut([&] {
    unsigned long n = 7;
    const HRESULT hr = slow->ExecuteUpdate(nullptr, &n);
    EXPECT_EQ(n, 0u);
    return hr;
  });
  // The connection works on, a call under a time-out that does not expire
  // included.
  GXPtr<IGXDBCallableStatement> stamp = Call("{call gx_stamp(?, 5)}");
  ASSERT_EQ(stamp->SetQueryTimeout(2), GX_OK);
  ASSERT_EQ(stamp->RegisterOutParameter(1, GX_JDBC_TIMESTAMP, 0), GX_OK);
  unsigned long n = 0;
  ASSERT_EQ(stamp->ExecuteUpdate(nullptr, &n), GX_OK) << AllErrors(stamp.get());
  EXPECT_EQ(g_seen, 5);
}

}  // namespace
}  // namespace syb2test
