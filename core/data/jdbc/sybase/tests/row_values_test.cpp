// What the updatable rows write into their statements (a parameter name or
// NULL, never the value) and the one integer they read back.
#include <string>

#include "syb2_row_values.h"
#include "syb2_test_support.h"

namespace syb2test {
namespace {

// Checks two functions. AppendValue is driven from a table of type codes with no server behind it:
// it adds to a string and reports through a flag whether a parameter is to be bound.
// ExecuteWithInteger runs on a connection and a command that the fixture makes before the test and
// releases after it, and its calls read into one shared long, so the expected numbers follow from
// the rows inserted first.
TEST(Syb2RowValues, AValueBecomesItsParameterOrNull) {
  char text[] = "it's \"x\"";
  struct Case {
    uint16_t type;
    const char* appended;
    bool bound;
    HRESULT result;
  } cases[] = {
      {3, "@p7", true, GX_OK},    {4, "@p7", true, GX_OK},     {5, "@p7", true, GX_OK},
      {24, "@p7", true, GX_OK},   {30, "@p7", true, GX_OK},    {100, "@p7", true, GX_OK},
      {101, "@p7", true, GX_OK},  {102, "@p7", true, GX_OK},   {1, "NULL", false, GX_OK},
      {65, "NULL", false, GX_OK}, {103, "NULL", false, GX_OK}, {13, "", false, 0x80240011},
      {0, "", false, 0x80240011},
  };
  for (const Case& c : cases) {
    tagGXVAL v{};
    v.vt = c.type;
    v.pstrVal = text;
    std::string out = "VALUES (";
    // The flag starts as the opposite of the expected answer, so a call that leaves it alone
    // fails: for type 3 it starts false and must come back true.
    bool bound = !c.bound;
    EXPECT_EQ(syb2::AppendValue(&out, v, 7, &bound), c.result) << c.type;
    // The text already there must survive. Type 3 with number 7 gives "VALUES (@p7", and a refused
    // type such as 13 leaves "VALUES (" as it was.
    EXPECT_EQ(out, std::string("VALUES (") + c.appended) << c.type;
    if (c.result == GX_OK) {
      EXPECT_EQ(bound, c.bound) << c.type;
    }
  }
  tagGXVAL v{};
  v.vt = 3;
  bool bound = false;
  EXPECT_EQ(syb2::AppendValue(nullptr, v, 1, &bound), GXE_POINTER);
}

class Syb2RowInteger : public Syb2Test {
 protected:
  void SetUp() override {
    Syb2Test::SetUp();
    Start("SQLDebugMsgs = 1\n");
    conn = Connect(GX_JDBC_CONN_NOT_CACHED, Props().get());
    ASSERT_TRUE(conn);
    cda = GXPtr<gxsyb::GXCda>::Adopt(new gxsyb::GXCda(conn->Handle(), conn.get()));
  }
  void TearDown() override {
    // The command was built on the connection's handle, so it goes first, and both go before the
    // base class stops the module.
    cda.reset();
    conn.reset();
    Syb2Test::TearDown();
  }
  GXPtr<GXSYB2Connection> conn;
  GXPtr<gxsyb::GXCda> cda;
};

TEST_F(Syb2RowInteger, TheLastRowsIntegerWidenedAndFailuresInTheChain) {
  ASSERT_EQ(conn->Run("CREATE TABLE t (id numeric(10,0) identity, n int)", "test"), GX_OK) << AllRecords();
  ASSERT_EQ(conn->Run("INSERT t (n) VALUES (-5)", "test"), GX_OK);
  ASSERT_EQ(conn->Run("INSERT t (n) VALUES (-7)", "test"), GX_OK);
  // Four bytes of -7 written into a long whose upper half is zero would
  // read 4294967289: only a widened read gives -7.
  long value = 0x12345678L;
  ASSERT_EQ(syb2::ExecuteWithInteger(conn.get(), cda.get(), "select n from t order by id", &value, "row lookup"), GX_OK)
      << AllRecords();
  EXPECT_EQ(value, -7);
  // Two rows went into the identity column, so the last number given out is 2.
  ASSERT_EQ(syb2::ExecuteWithInteger(conn.get(), cda.get(), "select @@identity", &value, "row lookup"), GX_OK);
  EXPECT_EQ(value, 2);
  // Counts the two successful calls above; another call placed before this line would change the
  // number.
  EXPECT_EQ(Records(GXM_SYB2_SQLTRACE, "row lookup"), 2u) << AllRecords();
  // The command is usable again after each call, a failed one included.
  EXPECT_EQ(syb2::ExecuteWithInteger(conn.get(), cda.get(), "select n from missing", &value, "row lookup"),
            GXE_NOTAVAILABLE);
  EXPECT_NE(AllErrors(conn.get()).find("missing"), std::string::npos) << AllErrors(conn.get());
  ASSERT_EQ(syb2::ExecuteWithInteger(conn.get(), cda.get(), "select count(*) from t", &value, "row lookup"), GX_OK);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(syb2::ExecuteWithInteger(conn.get(), nullptr, "select 1", &value, "row lookup"), GXE_NOTAVAILABLE);
  EXPECT_EQ(syb2::ExecuteWithInteger(conn.get(), cda.get(), "select 1", nullptr, "row lookup"), GXE_POINTER);
}

}  // namespace
}  // namespace syb2test
