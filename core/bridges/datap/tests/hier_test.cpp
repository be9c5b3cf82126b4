// com.tavoware.datap over the hierarchical query module, the front end and
// the SQLite test driver: a two-level query built through the natives, its
// levels walked, a value of 1023 characters whole, each level's classic
// result set, and the refused prepare.
#include <gtest/gtest.h>

#include <string>

#include "hier_test_support.h"
#include "java_calls.h"

namespace {

// Drives the hierarchical query module through Java objects, from building the query to reading
// its levels. The base fixture supplies the module, the connection and the tables, and GXJavaCalls
// makes the calls by native name and signature. The test is one sequence: each read depends on the
// rows the earlier moves left current.
class HierFromJava : public hiertest::HierTest, protected GXJavaCalls {
 protected:
  void SetUp() override {
    HierTest::SetUp();
    // 1023 characters and the terminator fill the 1024 of getValuenative exactly, so this is the
    // longest name it can return whole.
    Sql("INSERT INTO customers VALUES (7, '" + std::string(1023, 'n') + "', 0, '2024-01-01');");
    StartJava();
  }
  void TearDown() override {
    // The reverse of SetUp: Java ends while the base fixture's objects still exist.
    EndJava();
    HierTest::TearDown();
  }
};

TEST_F(HierFromJava, LevelsWalkedThroughTheNatives) {
  HObject* module = Keep(GXJavaConstructorCOM("com/tavoware/datap/DataPModule", static_cast<IGXModuleDataProcess*>(datap.get())));
  HObject* hq = Obj(module, "createHierQuerynative", "()Lcom/tavoware/datap/HierQuery;");
  ASSERT_NE(hq, nullptr);
  HObject* javaConn = Keep(GXJavaConstructorCOM("com/tavoware/data/DataConn", conn.get()));
  // The filter lets in customers 1 and 7 only, so the top level has two rows, Ann and the long
  // name.
  HObject* customers = Keep(GXJavaConstructorCOM("com/tavoware/data/Query", Table("customers", "id IN (1, 7)").get()));
  HObject* orders = Keep(GXJavaConstructorCOM("com/tavoware/data/Query", Table("orders", nullptr, "id").get()));
  const char* add = "(Lcom/tavoware/types/COM;Lcom/tavoware/types/COM;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)I";
  ASSERT_EQ(Int(hq, "addQuerynative", add, customers, javaConn, S("customers"), nullptr, nullptr), 0);
  // A lower level names its parent and the join condition; the top level above passed null for
  // both. The parent is added first.
  ASSERT_EQ(Int(hq, "addQuerynative", add, orders, javaConn, S("orders"), S("customers"), S("orders.cust_id = customers.id")), 0);
  EXPECT_EQ(Obj(hq, "preparenative", "(ILcom/tavoware/types/COM;)Lcom/tavoware/datap/HierPreparedQuery;", 0, nullptr), nullptr);
  HObject* rs = Obj(hq, "executenative", "(IILcom/tavoware/types/COM;)Lcom/tavoware/datap/HierResultSet;", 0, 0, nullptr);
  ASSERT_NE(rs, nullptr) << ErrorMessage(conn.get());

  // No move comes before the first read: after execute each level already stands on its first row.
  const char* value = "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;";
  EXPECT_EQ(Str(Obj(rs, "getValuenative", value, S("customers"), S("name"))), "Ann");
  EXPECT_EQ(Int(rs, "countnative", "(Ljava/lang/String;)I", S("orders")), 2);
  EXPECT_EQ(Str(Obj(rs, "getValuenative", value, S("orders"), S("what"))), "tea");
  EXPECT_EQ(Int(rs, "moveNextnative", "(Ljava/lang/String;)I", S("orders")), 0);
  EXPECT_EQ(Str(Obj(rs, "getValuenative", value, S("orders"), S("what"))), "cups");
  HObject* level = Obj(rs, "getResultSetnative", "(Ljava/lang/String;)Lcom/tavoware/data/ResultSet;", S("orders"));
  ASSERT_NE(level, nullptr);
  // The level's result set is read without any move of its own.
  EXPECT_EQ(Int(level, "getValueIntnative", "(I)I", 1), 11);

  EXPECT_EQ(Int(rs, "moveNextnative", "(Ljava/lang/String;)I", S("customers")), 0);
  EXPECT_EQ(Str(Obj(rs, "getValuenative", value, S("customers"), S("name"))), std::string(1023, 'n'));
  EXPECT_FALSE(static_cast<jboolean>(
      execute_java_dynamic_method(m_ee, rs, "isEmptynative", "(Ljava/lang/String;)Z", S("customers"))));
  // Two rows allow one successful move, so the second answers the end code. The cast brings the
  // code to the signed jint that Java returns.
  EXPECT_EQ(Int(rs, "moveNextnative", "(Ljava/lang/String;)I", S("customers")), static_cast<jint>(GX_DA_NOMOREROWS));
  // An unknown level: the module's own code.
  EXPECT_EQ(Int(rs, "moveNextnative", "(Ljava/lang/String;)I", S("nobody")), static_cast<jint>(GXE_CF_FAIL));
}

}  // namespace
