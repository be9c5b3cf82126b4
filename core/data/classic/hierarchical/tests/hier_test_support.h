// Fixtures of the hierarchical query tests: the data-access front end over
// the SQLite test driver with customers, their orders and the orders' items,
// the evaluator and (on request) the template module loaded from their
// libraries, and the hierarchical query module initialised in the same
// context.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "data_test_support.h"
#include "datap_module.h"
#include "gx/eval.h"
#include "gx/hierdata.h"
#include "gx/template_module.h"
#include "../../../testing/module_library.h"

namespace hiertest {

inline GXPtr<IGXModule> LoadModule(const char* library, const GUID& classId) {
  return GXTestLoadModule(library, classId);
}

class HierTest : public datatest::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    Sql("INSERT INTO customers VALUES (42, 'Dora', 1, '2023-01-01'), (5, '1 OR 1=1', 0, '2023-01-01');"
        "CREATE TABLE orders (id INTEGER, cust_id INTEGER, cust_name TEXT, what TEXT);"
        "INSERT INTO orders VALUES (10, 1, 'Ann', 'tea'), (11, 1, 'Ann', 'cups'), (20, 2, 'Bob', 'pot'),"
        " (30, 3, 'O''Brien', 'jam'), (31, 3, 'O''Brien x', 'bread'), (420, 42, 'Dora', 'milk');"
        "CREATE TABLE items (order_id INTEGER, name TEXT);"
        "INSERT INTO items VALUES (10, 'green'), (10, 'black'), (11, 'blue'), (20, 'brown');");
    StartPlain();
    evaluator = LoadModule(GX_EXPREVAL_LIBRARY, CLSID_GXModuleEval_Basic);
    ASSERT_TRUE(evaluator);
    evaluator->Init(context.get());
    datap = GXPtr<GXDataPModule>::Adopt(new GXDataPModule);
    datap->Init(context.get());
    conn = Connect();
  }
  void TearDown() override {
    conn.reset();
    if (datap) datap->Uninit(nullptr);
    datap.reset();
    if (templates) templates->Uninit(nullptr);
    templates.reset();
    if (evaluator) evaluator->Uninit(nullptr);
    evaluator.reset();
    DataTest::TearDown();
  }

  // A query over one table with its fields, condition and order.
  GXPtr<IGXQuery> Table(const char* table, const char* where = nullptr, const char* order = "1") {
    GXPtr<IGXQuery> query;
    EXPECT_EQ(module->CreateQuery(query.put()), GX_OK);
    query->SetTables(table);
    if (where) query->SetWhere(where);
    if (order) query->SetOrderBy(order);
    return query;
  }
  GXPtr<IGXHierQuery> NewHierQuery() {
    GXPtr<IGXHierQuery> hq;
    EXPECT_EQ(datap->CreateHierQuery(hq.put()), GX_OK);
    return hq;
  }
  // customers (with an optional condition) -> orders -> items.
  GXPtr<IGXHierQuery> ThreeLevels(const char* customers = nullptr) {
    GXPtr<IGXHierQuery> hq = NewHierQuery();
    EXPECT_EQ(hq->AddQuery(Table("customers", customers).get(), conn.get(), "customers", nullptr, nullptr), GX_OK);
    EXPECT_EQ(hq->AddQuery(Table("orders", nullptr, "id").get(), conn.get(), "orders", "customers",
                           "orders.cust_id = customers.id"),
              GX_OK);
    EXPECT_EQ(hq->AddQuery(Table("items", nullptr, "name").get(), conn.get(), "items", "orders",
                           "items.order_id = orders.id"),
              GX_OK);
    return hq;
  }
  GXPtr<IGXHierResultSet> Run(IGXHierQuery* hq) {
    GXPtr<IGXHierResultSet> rs;
    EXPECT_EQ(hq->Execute(0, 0, nullptr, rs.put()), GX_OK);
    return rs;
  }
  // The text of a column of a node's current row, or "<code>".
  static std::string Text(IGXHierResultSet* rs, const char* node, const char* column) {
    GXPtr<IGXBuffer> value;
    HRESULT hr = rs->GetValueBuff(node, column, value.put());
    if (hr != GX_OK || !value) return "<" + std::to_string(hr) + ">";
    return reinterpret_cast<const char*>(value->GetAddress());
  }
  // Every value of a column over a node's rows from its current one on.
  static std::string Column(IGXHierResultSet* rs, const char* node, const char* column) {
    std::string all;
    GXPtr<IGXResultSet> nodeRS;
    rs->GetResultSet(node, nodeRS.put());
    if (!nodeRS) return "-";
    for (;;) {
      all += (all.empty() ? "" : ",") + Text(rs, node, column);
      if (rs->MoveNext(node) != GX_OK) break;
    }
    return all;
  }
  static unsigned long Queries() { return gx::testdriver::Count().queries.load(); }

  GXPtr<IGXModule> evaluator, templates;
  GXPtr<GXDataPModule> datap;
  GXPtr<IGXDataConn> conn;
};

}  // namespace hiertest
