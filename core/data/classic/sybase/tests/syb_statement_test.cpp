// Prepared queries through the front end to the Sybase driver on libgxct:
// values bound (hostile texts stored as given), looked up by marker, ":n"
// and n, a missing value refused with nothing run, and each statement
// deallocated on the server when its object goes.
#include <string>

#include "syb_front_support.h"

namespace sybtest {
namespace {

class SybStatements : public SybFrontTest {
 protected:
  GXPtr<IGXPreparedQuery> Prepare(const std::string& sql, HRESULT expect = GX_OK) {
    GXPtr<IGXPreparedQuery> prepared;
    EXPECT_EQ(f.conn->PrepareQuery(0, f.Query(sql).get(), nullptr, nullptr, prepared.put()), expect)
        << sql << AllRecords();
    return prepared;
  }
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
  const Row rows[] = {{1, "O'Brien", ":id"}, {2, "'); drop table people --", ":1"}, {3, "/* x", "1"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    auto values = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListInt(values.get(), r.key, r.id);
    GXSetValListString(values.get(), ":name", r.name);
    auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXPtr<IGXResultSet> none;
    ASSERT_EQ(insert->Execute(0, values.get(), nullptr, props.get(), none.put()), GX_OK) << AllRecords();
    int32_t count = -1;
    EXPECT_EQ(GXGetValListInt(props.get(), "UPDATE_COUNT", &count), GX_OK);
    EXPECT_EQ(count, 1);
  }
  // Read back by a prepared select: exactly as given.
  GXPtr<IGXPreparedQuery> select = Prepare("select name from people where id = ?");
  ASSERT_TRUE(select);
  for (const Row& r : rows) {
    auto values = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListInt(values.get(), "1", r.id);
    GXPtr<IGXResultSet> rs;
    ASSERT_EQ(select->Execute(0, values.get(), nullptr, nullptr, rs.put()), GX_OK) << AllRecords();
    ASSERT_TRUE(rs);
    EXPECT_EQ(Text(rs.get(), 1), r.name);
  }
  GXPtr<IGXResultSet> all = Run("select count(*) from people");
  EXPECT_EQ(Int(all.get(), 1), 3);
}

TEST_F(SybStatements, AMissingValueRunsNothingAndStatementsGoWithTheirObjects) {
  StartFront();
  Run("create table t (a int, b int)");
  GXPtr<IGXPreparedQuery> insert = Prepare("insert into t values (?, ?)");
  ASSERT_TRUE(insert);
  const size_t executed = SentWith("execute ");
  for (bool withList : {true, false}) {
    SCOPED_TRACE(withList);
    auto values = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListInt(values.get(), ":1", 7);  // nothing for the second
    GXPtr<IGXResultSet> rs;
    EXPECT_EQ(insert->Execute(0, withList ? values.get() : nullptr, nullptr, nullptr, rs.put()), 0x8024000D);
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
  insert.reset();

  // Five statements released: five deallocated.
  const size_t deallocated = SentWith("deallocate ");
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Prepare("select a from t where b = ?"));
  EXPECT_EQ(SentWith("deallocate "), deallocated + 5);
  // A statement the server cannot prepare.
  EXPECT_FALSE(Prepare("select nothing from no_such_table where a = ?", 0x8024000D));
  EXPECT_EQ(Records(0x80310097, "no_such_table"), 1u);
}

}  // namespace
}  // namespace sybtest
