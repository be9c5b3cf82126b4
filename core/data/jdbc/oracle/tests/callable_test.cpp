// Callable statements behind the front end: a call block's outputs read back
// (also a shorter value after a longer one), the registration's directions
// and widths, nulls, a failing procedure and the refused operations.
#include "orcl2_callable.h"
#include "orcl2_test_support.h"

namespace orcl2test {
namespace {

using gxoci_test::Mode;
using gxoci_test::Value;

class Orcl2Callable : public Orcl2Test {
 protected:
  void SetUp() override {
    Orcl2Test::SetUp();
    StartFront();
    ASSERT_EQ(front->CreateConn(0, GX_JDBC_DRIVER_ORACLE_OCI, Props().get(), conn.put()), GX_OK) << AllRecords();
  }
  void TearDown() override {
    conn.reset();
    Orcl2Test::TearDown();
  }
  GXPtr<IGXDBCallableStatement> Call(const char* sql) {
    GXPtr<IGXDBCallableStatement> call;
    EXPECT_EQ(conn->PrepareCall(sql, GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, call.put()), GX_OK)
        << AllErrors(conn.get());
    return call;
  }
  std::string Text(IGXDBCallableStatement* call, unsigned long parameter) {
    char text[2100] = {};
    EXPECT_EQ(call->GetString(parameter, text, sizeof text), GX_OK);
    return text;
  }
  GXPtr<IGXDBConnection> conn;
};

TEST_F(Orcl2Callable, OutputsOfAProcedureAreReadBack) {
  gxoci_test::register_procedure("describe_book", {Mode::In, Mode::Out, Mode::Out}, [](gxoci_test::Call& c) {
    c.args[1] = Value::text(c.args[0].i == 7 ? "a long title of book seven" : "short");
    c.args[2] = Value::real(static_cast<double>(c.args[0].i) * 1.5);
    return 0;
  });
  GXPtr<IGXDBCallableStatement> call = Call("{call describe_book(?, ?, ?)}");
  ASSERT_TRUE(call);
  ASSERT_EQ(call->RegisterOutParameter(2, GX_JDBC_VARCHAR, 0), GX_OK);
  ASSERT_EQ(call->RegisterOutParameter(3, GX_JDBC_NUMERIC, 2), GX_OK);
  // Each execution: the outputs of its own call, a shorter text without the
  // tail of the longer one before it.
  const struct {
    unsigned long id;
    const char* title;
    double price;
  } runs[] = {{7, "a long title of book seven", 10.5}, {2, "short", 3.0}};
  for (const auto& run : runs) {
    ASSERT_EQ(call->SetInt(1, run.id), GX_OK);
    char has = 1;
    ASSERT_EQ(call->Execute(nullptr, &has), GX_OK) << AllErrors(call.get());
    EXPECT_EQ(has, 0);
    GXPtr<IGXDBResultSet> rs;
    ASSERT_EQ(call->GetResultSet(rs.put()), GX_OK);
    EXPECT_FALSE(rs);
    EXPECT_EQ(Text(call.get(), 2), run.title);
    double price = 0;
    ASSERT_EQ(call->GetDouble(3, &price), GX_OK);
    EXPECT_DOUBLE_EQ(price, run.price);
    char wasNull = 1;
    ASSERT_EQ(call->WasNull(&wasNull), GX_OK);
    EXPECT_EQ(wasNull, 0);
  }
  // The same through ExecuteUpdate, and the interfaces it answers to.
  unsigned long n = 0;
  EXPECT_EQ(call->ExecuteUpdate(nullptr, &n), GX_OK) << AllErrors(call.get());
  GXPtr<IGXDBCallableStatement> again;
  EXPECT_EQ(call->QueryInterface(IID_IGXDBCallableStatement, again.put_void()), GX_OK);
}

TEST_F(Orcl2Callable, RegistrationGivesDirectionsAndWidths) {
  gxoci_test::register_procedure("stamp", {Mode::InOut, Mode::Out, Mode::InOut, Mode::Out},
                                 [](gxoci_test::Call& c) {
                                   c.args[0] = Value::text(c.args[0].s + "!");
                                   c.args[1] = Value::text(std::string(1999, 'x'));  // the whole 2000-byte room
                                   c.args[2] = Value::integer(c.args[2].i + 1);
                                   c.args[3] = Value::null();
                                   return 0;
                                 });
  GXPtr<IGXDBCallableStatement> call = Call("{call stamp(?, ?, ?, ?)}");
  ASSERT_TRUE(call);
  // An input registered becomes input and output; a bare one output only;
  // registered first and then set, input and output too.
  ASSERT_EQ(call->SetString(1, "hello"), GX_OK);
  ASSERT_EQ(call->RegisterOutParameter(1, GX_JDBC_VARCHAR, 0), GX_OK);
  ASSERT_EQ(call->RegisterOutParameter(2, GX_JDBC_VARCHAR, 0), GX_OK);
  ASSERT_EQ(call->RegisterOutParameter(2, GX_JDBC_VARCHAR, 0), GX_OK);  // stays an output
  ASSERT_EQ(call->RegisterOutParameter(3, GX_JDBC_INTEGER, 0), GX_OK);
  ASSERT_EQ(call->SetInt(3, 41), GX_OK);
  ASSERT_EQ(call->RegisterOutParameter(4, GX_JDBC_INTEGER, 0), GX_OK);
  unsigned long n = 0;
  ASSERT_EQ(call->ExecuteUpdate(nullptr, &n), GX_OK) << AllErrors(call.get());
  EXPECT_EQ(Text(call.get(), 1), "hello!");
  EXPECT_EQ(Text(call.get(), 2), std::string(1999, 'x'));
  unsigned long value = 0;
  ASSERT_EQ(call->GetInt(3, &value), GX_OK);
  EXPECT_EQ(value, 42u);
  char wasNull = 0;
  call->GetInt(4, &value);
  ASSERT_EQ(call->WasNull(&wasNull), GX_OK);
  EXPECT_EQ(wasNull, 1);
  // The input goes again with the next execution.
  ASSERT_EQ(call->SetString(1, "bye"), GX_OK);
  ASSERT_EQ(call->SetInt(3, 1), GX_OK);
  ASSERT_EQ(call->ExecuteUpdate(nullptr, &n), GX_OK) << AllErrors(call.get());
  EXPECT_EQ(Text(call.get(), 1), "bye!");
  ASSERT_EQ(call->GetInt(3, &value), GX_OK);
  EXPECT_EQ(value, 2u);
}

TEST_F(Orcl2Callable, RefusalsAndAFailingProcedure) {
  gxoci_test::register_procedure("refuse", {Mode::In, Mode::Out}, [](gxoci_test::Call& c) {
    c.error = "ORA-20001: no such book";
    return 20001;
  });
  GXPtr<IGXDBCallableStatement> call = Call("{call refuse(?, ?)}");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->RegisterOutParameter(9, GX_JDBC_VARCHAR, 0), GXE_NOTAVAILABLE);  // no such parameter
  EXPECT_EQ(call->RegisterOutParameter(2, GX_JDBC_BIGINT, 0), GXE_NOTAVAILABLE);   // no bind for the type
  EXPECT_EQ(Records(0x802900DC), 1u);
  EXPECT_EQ(call->SetAsciiStream(1, 10), GXE_NOTAVAILABLE);
  unsigned long column = 0;
  EXPECT_EQ(call->GetBlobColumn(&column), GXE_NOTAVAILABLE);
  ASSERT_EQ(call->RegisterOutParameter(2, GX_JDBC_VARCHAR, 0), GX_OK);
  ASSERT_EQ(call->SetInt(1, 3), GX_OK);
  unsigned long n = 0;
  EXPECT_EQ(call->ExecuteUpdate(nullptr, &n), GXE_NOTAVAILABLE);
  EXPECT_NE(AllErrors(call.get()).find("no such book"), std::string::npos) << AllErrors(call.get());
  // Outputs are registered before batch rows, never after.
  GXPtr<IGXDBCallableStatement> batch = Call("{call refuse(?, ?)}");
  ASSERT_EQ(batch->SetInt(1, 1), GX_OK);
  ASSERT_EQ(batch->SetInt(2, 1), GX_OK);
  ASSERT_EQ(batch->AddBatch(nullptr), GX_OK);
  EXPECT_EQ(batch->RegisterOutParameter(2, GX_JDBC_VARCHAR, 0), GXE_NOTAVAILABLE);
}

}  // namespace
}  // namespace orcl2test
