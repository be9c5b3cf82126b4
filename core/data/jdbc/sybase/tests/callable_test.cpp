// Callable statements through the front end (libdataaccess2) on the
// stand-in: a remote procedure call with its arguments in their places
// (markers and literals), outputs and the return status read back.
#include <string>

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

class Syb2Callable : public Syb2FrontTest {
 protected:
  void SetUp() override {
    Syb2FrontTest::SetUp();
    ASSERT_EQ(gxct_register_procedure("gx_stamp", Stamp, nullptr), CS_SUCCEED);
  }
  void TearDown() override {
    gxct_unregister_procedure("gx_stamp");
    Syb2FrontTest::TearDown();
  }
};

TEST_F(Syb2Callable, ArgumentsInTheirPlacesOutputsAndTheReturnStatus) {
  struct Case {
    const char* sql;
    unsigned long stampParameter;  // the output's parameter
    bool returnValue;
  } cases[] = {
      {"{?= call gx_stamp(?, 5)}", 2, true},
      {"{call gx_stamp(?, 5)}", 1, false},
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

}  // namespace
}  // namespace syb2test
