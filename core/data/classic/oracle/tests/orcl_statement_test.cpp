// Prepared queries and procedure calls through the front end to the Oracle
// driver on libgxoci: markers numbered and their values found under any of
// their keys, typed nulls, statements run without their values refused, a
// call escape run as a PL/SQL block with its IN OUT text read back.
#include "orcl_front_support.h"
#include "orcl_statement.h"

namespace orcltest {
namespace {

using gxoci_test::Mode;
using gxoci_test::Value;

class OrclStatements : public OrclFrontTest {
 protected:
  void SetUp() override {
    OrclFrontTest::SetUp();
    StartFront();
    RunAll({"CREATE TABLE items (id NUMBER(10), name VARCHAR2(40))", "INSERT INTO items VALUES (1, 'one')",
            "INSERT INTO items VALUES (2, 'two')", "INSERT INTO items VALUES (3, 'three')"});
  }
  GXPtr<IGXPreparedQuery> Prepare(const std::string& sql) {
    GXPtr<IGXPreparedQuery> statement;
    EXPECT_EQ(conn->PrepareQuery(0, Query(sql).get(), nullptr, nullptr, statement.put()), GX_OK) << AllRecords();
    return statement;
  }
  static GXPtr<IGXValList> Values(std::initializer_list<std::pair<const char*, int32_t>> ints,
                                  std::initializer_list<std::pair<const char*, const char*>> texts = {}) {
    auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
    for (const auto& [key, value] : ints) GXSetValListInt(list.get(), key, value);
    for (const auto& [key, value] : texts) GXSetValListString(list.get(), key, value);
    return list;
  }
  static std::vector<std::string> Names(IGXResultSet* rs) {
    std::vector<std::string> names;
    unsigned long count = 0;
    if (!rs) return names;
    rs->RowCount(&count);
    for (HRESULT hr = count ? GX_OK : GX_DA_NOMOREROWS; hr == GX_OK; hr = rs->FetchNext()) names.push_back(Text(rs, 1));
    return names;
  }
};

TEST_F(OrclStatements, MarkersAreNumberedAndTheirValuesFoundUnderEveryKey) {
  gxoci_test::reset();
  GXPtr<IGXPreparedQuery> statement = Prepare("select name from items where id >= :a and id <= ? order by id");
  ASSERT_TRUE(statement);
  bool parsed = false;
  for (const std::string& text : gxoci_test::parsed_texts())
    parsed |= text == "select name from items where id >= :1 and id <= :2 order by id";
  EXPECT_TRUE(parsed) << "the markers stored as :1 and :2";

  const struct {
    const char* first;
    const char* second;
  } keys[] = {{":a", "?"}, {":1", ":2"}, {"1", "2"}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.first);
    auto values = Values({{k.first, 2}, {k.second, 3}});
    GXPtr<IGXResultSet> rs;
    ASSERT_EQ(statement->Execute(0, values.get(), nullptr, nullptr, rs.put()), GX_OK) << AllRecords();
    EXPECT_EQ(Names(rs.get()), (std::vector<std::string>{"two", "three"}));
  }
  // SetParams does not read the numbers alone.
  auto numbers = Values({{"1", 2}, {"2", 3}});
  EXPECT_EQ(statement->SetParams(0, numbers.get()), 0x8024000Du);
  EXPECT_EQ(Records(0x8029002C, ":1"), 1u) << AllRecords();

  // Run again with new values: the same cursor.
  auto again = Values({{":a", 1}, {"?", 1}});
  GXPtr<IGXResultSet> rs;
  ASSERT_EQ(statement->Execute(0, again.get(), nullptr, nullptr, rs.put()), GX_OK);
  EXPECT_EQ(Names(rs.get()), std::vector<std::string>{"one"});
}

TEST_F(OrclStatements, NullsTypedNullsAndStatementsRunWithoutTheirValues) {
  GXPtr<IGXPreparedQuery> insert = Prepare("INSERT INTO items VALUES (:1, :2)");
  ASSERT_TRUE(insert);
  // A null value, then a typed null (12: VARCHAR) next to a text.
  auto nulled = Values({{":1", 10}});
  GXSetValList(nulled.get(), ":2", GXVT_NULL, GXVALUE{});
  GXPtr<IGXResultSet> rs;
  ASSERT_EQ(insert->Execute(0, nulled.get(), nullptr, nullptr, rs.put()), GX_OK) << AllRecords();
  auto typed = Values({{":1", 11}, {":2_null", 12}}, {{":2", "not stored"}});
  ASSERT_EQ(insert->Execute(0, typed.get(), nullptr, nullptr, rs.put()), GX_OK) << AllRecords();
  EXPECT_EQ(Names(Run("select id from items where name is null order by id").get()),
            (std::vector<std::string>{"10", "11"}));

  // Markers but no values: refused, nothing run.
  gxoci_test::reset();
  EXPECT_EQ(insert->Execute(0, nullptr, nullptr, nullptr, rs.put()), 0x8024000Du);
  EXPECT_EQ(Records(0x8029002E), 1u);
  EXPECT_EQ(gxoci_test::calls("oexec"), 0);
  // A value missing: its key last tried logged.
  auto half = Values({{":1", 12}});
  EXPECT_EQ(insert->Execute(0, half.get(), nullptr, nullptr, rs.put()), 0x8024000Du);
  EXPECT_EQ(Records(0x8029002C, "2"), 1u);

  // No markers: it runs without values.
  GXPtr<IGXPreparedQuery> count = Prepare("select name from items where id = 3");
  ASSERT_EQ(count->Execute(0, nullptr, nullptr, nullptr, rs.put()), GX_OK) << AllRecords();
  EXPECT_EQ(Names(rs.get()), std::vector<std::string>{"three"});

  // A text that cannot be prepared: nothing handed out.
  GXPtr<IGXPreparedQuery> bad;
  EXPECT_EQ(conn->PrepareQuery(0, Query("select nothing from nowhere").get(), nullptr, nullptr, bad.put()),
            0x80240011u);
  EXPECT_FALSE(bad);
  EXPECT_EQ(Records(0x80290030, "nowhere"), 1u);
}

TEST_F(OrclStatements, ACallEscapeRunsAsABlockAndItsInOutTextComesBack) {
  gxoci_test::register_procedure("greet", {Mode::In, Mode::InOut}, [](gxoci_test::Call& c) {
    c.args[1] = Value::text(c.args[1].s + ", " + c.args[0].s + "!");
    return 0;
  });
  GXPtr<IGXCallableStmt> call;
  ASSERT_EQ(conn->PrepareCall(0, Query("{call greet(?, :greeting)}").get(), nullptr, nullptr, call.put()), GX_OK)
      << AllRecords();
  bool block = false;
  for (const std::string& text : gxoci_test::parsed_texts()) block |= text == "BEGIN  greet(:1, :2);END;";
  std::string all;
  for (const std::string& text : gxoci_test::parsed_texts()) all += text + "\n";
  EXPECT_TRUE(block) << all;

  auto values = Values({}, {{"?", "world"}, {":greeting", "Hello"}});
  GXPtr<IGXResultSet> rs;
  ASSERT_EQ(call->Execute(0, values.get(), nullptr, nullptr, rs.put()), GX_OK) << AllRecords();
  GXPtr<IGXValList> back;
  ASSERT_EQ(call->GetParams(0, back.put()), GX_OK);
  ASSERT_TRUE(back);
  const char* text = nullptr;
  ASSERT_EQ(GXGetValListString(back.get(), ":greeting", &text), GX_OK);
  EXPECT_STREQ(text, "Hello, world!");
  ASSERT_EQ(GXGetValListString(back.get(), "2", &text), GX_OK);
  EXPECT_STREQ(text, "Hello, world!");
  ASSERT_EQ(GXGetValListString(back.get(), "1", &text), GX_OK);
  EXPECT_STREQ(text, "world");

  // The binds stay: a second run without values goes on from them.
  ASSERT_EQ(call->Execute(0, nullptr, nullptr, nullptr, rs.put()), GX_OK) << AllRecords();
  ASSERT_EQ(call->GetParams(0, back.put()), GX_OK);
  ASSERT_EQ(GXGetValListString(back.get(), "2", &text), GX_OK);
  EXPECT_STREQ(text, "Hello, world!, world!");

  // The same object answers as a prepared query; the rest is not supported.
  GXPtr<IGXPreparedQuery> asQuery;
  EXPECT_EQ(call->QueryInterface(IID_IGXPreparedQuery, asQuery.put_void()), GX_OK);
  EXPECT_EQ(static_cast<IGXPreparedQuery*>(call.get()), asQuery.get());
  char more = 0;
  long rows = 0;
  GXPtr<IGXResultSet> none;
  EXPECT_EQ(call->GetMoreResults(&more), 0x80240004u);
  EXPECT_EQ(call->GetRowCount(&rows), 0x80240004u);
  EXPECT_EQ(call->GetResultSet(none.put()), 0x80240004u);
  EXPECT_EQ(call->Close(), 0x80240004u);
  EXPECT_EQ(call->ExecuteMultipleRS(0, nullptr, nullptr, nullptr), 0x80240004u);
  // A plain prepared query is no call.
  GXPtr<IGXPreparedQuery> plain = Prepare("select 1 from dual");
  GXPtr<IGXCallableStmt> notCall;
  EXPECT_NE(plain->QueryInterface(IID_IGXCallableStmt, notCall.put_void()), GX_OK);
}

}  // namespace
}  // namespace orcltest
