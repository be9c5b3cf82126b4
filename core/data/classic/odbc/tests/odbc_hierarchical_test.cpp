// Hierarchical queries over the driver on SQLite: a child's parent values are
// bound to one statement, which the connection keeps from parent row to
// parent row; where a value cannot be bound the literal text runs, with the
// same rows.
#include "datap_module.h"
#include "gx/eval.h"
#include "module_library.h"
#include "odbc_test_support.h"
#include "pg_server.h"

namespace odbctest {
namespace {

constexpr int kCustomers = 40;  // more than the statement cache keeps

PgServer& g_pg = PgServer::Get();

class HierOdbc : public OdbcTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    OdbcTest::SetUp();
    const bool sqlite = std::string(GetParam()) == "sqlite";
    if (!sqlite) {
      ASSERT_TRUE(g_pg.Running());
    }
    WriteSharedDataSources(g_pg.DataSource("pgbooks"));
    Start(Conf().Library(1, kDriverManager));
    evaluator = GXTestLoadModule(GX_EXPREVAL_LIBRARY, CLSID_GXModuleEval_Basic);
    ASSERT_TRUE(evaluator);
    evaluator->Init(context.get());
    datap = GXPtr<GXDataPModule>::Adopt(new GXDataPModule);
    datap->Init(context.get());
    auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(props.get(), "DSN", sqlite ? "books" : "pgbooks");
    GXSetValListString(props.get(), "USER", "gxtest");
    ASSERT_EQ(module->CreateConn(0, 1, props.get(), conn.put()), GX_OK) << AllRecords();
    // customers 1-40, each with one order of its own (3 has another, under a
    // longer name); "code" is the id as text.
    std::string customers, orders;
    for (int i = 1; i <= kCustomers; ++i) {
      const std::string id = std::to_string(i);
      const std::string name = i == 3 ? "O''Brien" : i == 5 ? "1 OR 1=1" : "c" + id;
      customers += std::string(i > 1 ? ", " : "") + "(" + id + ", '" + name + "', '" + id + "')";
      orders += std::string(i > 1 ? ", " : "") + "(" + id + "0, " + id + ", '" + name + "', 'w" + id + "')";
    }
    for (const std::string& sql : {std::string("DROP TABLE IF EXISTS customers"), std::string("DROP TABLE IF EXISTS orders"),
                                   std::string("CREATE TABLE customers (id integer, name varchar(20), code varchar(8))"),
                                   std::string("CREATE TABLE orders (id integer, cust_id integer, cust_name varchar(20),"
                                               " what varchar(20))"),
                                   "INSERT INTO customers VALUES " + customers,
                                   "INSERT INTO orders VALUES " + orders + ", (31, 3, 'O''Brien x', 'other')"}) {
      GXPtr<IGXResultSet> rs;
      ASSERT_EQ(conn->ExecuteQuery(0, Query(sql.c_str()).get(), nullptr, nullptr, rs.put()), GX_OK) << AllRecords();
    }
  }
  void TearDown() override {
    conn.reset();
    if (datap) datap->Uninit(nullptr);
    datap.reset();
    if (evaluator) evaluator->Uninit(nullptr);
    evaluator.reset();
    OdbcTest::TearDown();
  }
  // Every customer's name with its orders' "what" values: "name:w1,w2;..."
  std::string Walk(const char* join) {
    GXPtr<IGXHierQuery> hq;
    EXPECT_EQ(datap->CreateHierQuery(hq.put()), GX_OK);
    EXPECT_EQ(hq->AddQuery(Query("SELECT id, name, code FROM customers ORDER BY id").get(), conn.get(), "customers",
                           nullptr, nullptr),
              GX_OK);
    EXPECT_EQ(hq->AddQuery(Query("SELECT id, what FROM orders ORDER BY id").get(), conn.get(), "orders",
                           "customers", join),
              GX_OK);
    GXPtr<IGXHierResultSet> rs;
    EXPECT_EQ(hq->Execute(0, 0, nullptr, rs.put()), GX_OK) << AllRecords();
    if (!rs) return "<none>";
    std::string all;
    do {
      all += Text(rs.get(), "customers", "name") + ":";
      GXPtr<IGXResultSet> orders;
      rs->GetResultSet("orders", orders.put());
      for (bool first = true; orders; first = false) {
        all += (first ? "" : ",") + Text(rs.get(), "orders", "what");
        if (rs->MoveNext("orders") != GX_OK) break;
      }
      all += ";";
    } while (rs->MoveNext("customers") == GX_OK);
    return all;
  }
  static std::string Text(IGXHierResultSet* rs, const char* node, const char* column) {
    GXPtr<IGXBuffer> value;
    if (rs->GetValueBuff(node, column, value.put()) != GX_OK || !value) return "?";
    return reinterpret_cast<const char*>(value->GetAddress());
  }
  // The walk's expected text: each customer with what the rule gives it.
  template <class Orders>
  static std::string Expected(Orders orders) {
    std::string all;
    for (int i = 1; i <= kCustomers; ++i)
      all += (i == 3 ? std::string("O'Brien") : i == 5 ? std::string("1 OR 1=1") : "c" + std::to_string(i)) + ":" +
             orders(i) + ";";
    return all;
  }

  GXPtr<IGXModule> evaluator;
  GXPtr<GXDataPModule> datap;
  GXPtr<IGXDataConn> conn;
};

TEST_P(HierOdbc, ParentValuesAreBoundToOneKeptStatement) {
  const uint32_t before = module->Stats().statementsReused;
  EXPECT_EQ(Walk("orders.cust_id = customers.id"),
            Expected([](int i) { return "w" + std::to_string(i) + (i == 3 ? ",other" : ""); }));
  // Every parent row after the first ran on the child's kept statement; as
  // literal texts, 40 of them would push each other out of the cache.
  EXPECT_GE(module->Stats().statementsReused.load() - before, kCustomers - 1u);
  // By name: the quote is a value's, and "1 OR 1=1" matches only its own.
  EXPECT_EQ(Walk("orders.cust_name = customers.name"),
            Expected([](int i) { return "w" + std::to_string(i); }));
}

TEST_P(HierOdbc, WhatCannotBeBoundRunsAsLiteralTextWithTheSameRows) {
  const auto own = [](int i) { return "w" + std::to_string(i); };
  struct Case {
    const char* join;
    std::function<std::string(int)> orders;
  } cases[] = {
      // quoted by the condition: written into the literal
      {"orders.cust_name = 'customers.name'", own},
      // a text for a number column: PostgreSQL refuses it bound, and the
      // literal ('7') is taken as the number
      {"orders.cust_id = customers.code", [](int i) { return "w" + std::to_string(i) + (i == 3 ? ",other" : ""); }},
  };
  for (const Case& c : cases) EXPECT_EQ(Walk(c.join), Expected(c.orders)) << c.join;
}

INSTANTIATE_TEST_SUITE_P(Databases, HierOdbc, ::testing::Values("sqlite", "postgres"));

}  // namespace
}  // namespace odbctest
