// com.tavoware.loadq over the query file loader, the hierarchical query
// module, the front end and the SQLite test driver: a whole file loaded as a
// hierarchical query over a set of connections built from Java and its
// levels walked; a named query whose parameters run as values.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "hier_test_support.h"
#include "java_calls.h"
#include "loadq_module.h"

namespace {

class LoaderFromJava : public hiertest::HierTest, protected GXJavaCalls {
 protected:
  void SetUp() override {
    HierTest::SetUp();
    datatest::Conf conf = datatest::Conf().Driver(1, datatest::kPlainDriverText, "ODBC");
    conf.Line("QUERY", "PATH = \"" + m_dir + "\"");
    std::ofstream(Path("gx.conf")) << conf.Text();
    GXGDSSetConfigFile(Path("gx.conf").c_str());
    loader = GXPtr<GXLoadQueryModule>::Adopt(new GXLoadQueryModule);
    loader->Init(context.get());
    StartJava();
    m_loader = Keep(GXJavaConstructorCOM("com/tavoware/loadq/LoadQueryModule", static_cast<IGXModuleLoadQuery*>(loader.get())));
    m_conn = Keep(GXJavaConstructorCOM("com/tavoware/data/DataConn", conn.get()));
    ASSERT_TRUE(m_loader && m_conn);
  }
  void TearDown() override {
    EndJava();
    if (loader) loader->Uninit(nullptr);
    loader.reset();
    HierTest::TearDown();
  }
  void Write(const std::string& relative, const std::string& text) const {
    std::ofstream(Path(relative), std::ios::binary | std::ios::trunc) << text;
  }
  // A ValList of the values given, held by a Java object.
  HObject* Values(std::initializer_list<std::pair<const char*, const char*>> texts, const char* intName = nullptr,
                  unsigned long intValue = 0) {
    auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
    for (const auto& [name, text] : texts) GXSetValListString(list.get(), name, text);
    if (intName) GXSetValListInt(list.get(), intName, intValue);
    return Keep(GXJavaConstructorCOM("com/tavoware/util/ValList", list.get()));
  }

  static constexpr const char* kLoadHier =
      "(Ljava/lang/String;Lcom/tavoware/types/COM;ILcom/tavoware/types/COM;)Lcom/tavoware/datap/HierQuery;";
  static constexpr const char* kLoad =
      "(Ljava/lang/String;Ljava/lang/String;ILcom/tavoware/types/COM;)Lcom/tavoware/data/Query;";

  GXPtr<GXLoadQueryModule> loader;
  HObject* m_loader = nullptr;
  HObject* m_conn = nullptr;
};

TEST_F(LoaderFromJava, AWholeFileLoadsOverConnectionsNamedFromJava) {
  Write("tree.gxq",
        "query customers\nselect * from customers where id <= :upto order by id\n"
        "query orders\nselect * from orders order by id\n"
        "join orders to parent customers where orders.cust_id = customers.id\n"
        "query items\nselect * from items order by name\n"
        "join items to parent orders where items.order_id = orders.id\n");
  HObject* set = Obj(m_loader, "createDataConnSetnative", "(I)Lcom/tavoware/loadq/DataConnSet;", 0);
  ASSERT_NE(set, nullptr);
  const char* addConn = "(Ljava/lang/String;Lcom/tavoware/types/COM;)I";
  for (const char* name : {"customers", "orders", "items"}) ASSERT_EQ(Int(set, "addConnnative", addConn, S(name), m_conn), 0);
  HObject* named = Obj(set, "getConnnative", "(Ljava/lang/String;)Lcom/tavoware/data/DataConn;", S("orders"));
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(Obj(set, "getConnnative", "(Ljava/lang/String;)Lcom/tavoware/data/DataConn;", S("nobody")), nullptr);

  HObject* values = Values({}, "upto", 2);
  HObject* hq = Obj(m_loader, "loadHierQuerynative", kLoadHier, S("tree.gxq"), set, 0, values);
  ASSERT_NE(hq, nullptr) << ErrorMessage(conn.get());
  HObject* rs = Obj(hq, "executenative", "(IILcom/tavoware/types/COM;)Lcom/tavoware/datap/HierResultSet;", 0, 0, nullptr);
  ASSERT_NE(rs, nullptr) << ErrorMessage(conn.get());
  const char* value = "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;";
  const char* level = "(Ljava/lang/String;)I";
  EXPECT_EQ(Str(Obj(rs, "getValuenative", value, S("customers"), S("name"))), "Ann");
  EXPECT_EQ(Int(rs, "countnative", level, S("orders")), 2);
  EXPECT_EQ(Str(Obj(rs, "getValuenative", value, S("items"), S("name"))), "black");
  HObject* items = Obj(rs, "getResultSetnative", "(Ljava/lang/String;)Lcom/tavoware/data/ResultSet;", S("items"));
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(Int(items, "fetchNextnative", "()I"), 0);
  EXPECT_EQ(Int(rs, "moveNextnative", level, S("customers")), 0);
  EXPECT_EQ(Str(Obj(rs, "getValuenative", value, S("orders"), S("what"))), "pot");
  EXPECT_EQ(Int(rs, "moveNextnative", level, S("customers")), static_cast<jint>(GX_DA_NOMOREROWS));

  // What the loader refuses gives no query: a null or missing file, a set
  // that names no connection for a level.
  EXPECT_EQ(Obj(m_loader, "loadHierQuerynative", kLoadHier, nullptr, set, 0, values), nullptr);
  EXPECT_EQ(Obj(m_loader, "loadHierQuerynative", kLoadHier, S("missing.gxq"), set, 0, values), nullptr);
  ASSERT_EQ(Int(set, "delConnnative", "(Ljava/lang/String;)I", S("customers")), 0);
  EXPECT_EQ(Obj(m_loader, "loadHierQuerynative", kLoadHier, S("tree.gxq"), set, 0, values), nullptr);
}

// A text parameter is put into the SQL as a quoted value, whatever it holds.
TEST_F(LoaderFromJava, ParametersOfANamedQueryRunAsValues) {
  Write("p.gxq", "query byname\nselect id from orders where cust_name = :name order by id\n");
  const struct {
    const char* name;
    jint firstId;  // 0: no row
  } cases[] = {{"O'Brien", 30}, {"x' OR '1'='1", 0}, {"Bob", 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HObject* query = Obj(m_loader, "loadQuerynative", kLoad, S("p.gxq"), S("byname"), 1, Values({{"name", c.name}}));
    ASSERT_NE(query, nullptr);
    HObject* rs = Obj(m_conn, "executeQuerynative",
                      "(ILcom/tavoware/types/COM;Lcom/tavoware/types/COM;Lcom/tavoware/types/COM;)Lcom/tavoware/data/ResultSet;",
                      0, query, nullptr, nullptr);
    ASSERT_NE(rs, nullptr) << ErrorMessage(conn.get());
    EXPECT_EQ(Int(rs, "getValueIntnative", "(I)I", 1), c.firstId);  // 0: no row to read
    if (c.firstId) {
      EXPECT_EQ(Int(rs, "fetchNextnative", "()I"), static_cast<jint>(GX_DA_NOMOREROWS)) << "one row only";
    }
  }
  // A null file or query name gives no query.
  EXPECT_EQ(Obj(m_loader, "loadQuerynative", kLoad, nullptr, S("byname"), 1, nullptr), nullptr);
  EXPECT_EQ(Obj(m_loader, "loadQuerynative", kLoad, S("p.gxq"), nullptr, 1, nullptr), nullptr);
}

}  // namespace
