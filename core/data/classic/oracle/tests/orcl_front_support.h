// The Oracle driver behind the classic front end: the front end started in
// the test's context with the data source "books" routed to driver 16, whose
// module a binder makes in this process; queries built with the front end's
// query objects.
#pragma once

#include "driver_front.h"
#include "orcl_test_support.h"

namespace orcltest {

// Makes the Oracle driver module for its class id and keeps it for the test.
using OrclBinder = GXModuleBinder<GXDSORCLModule>;

class OrclFrontTest : public OrclTest {
 protected:
  void StartFront(const std::string& orclLines = "", std::map<std::string, std::string> other = {}) {
    other["DAE\\DRIVERS\\16"] +=
        "NAME = \"ORACLE_OCI\"\nGUID = \"{957B5790-E768-11D0-8BB0-00A024D18033}\"\nPRIORITY = 1\n";
    other["DAE\\DATASOURCES"] += "books = \"ORACLE_OCI\"\n";
    Start(orclLines, other, true, false);
    binder = GXPtr<OrclBinder>::Adopt(new OrclBinder(CLSID_GXModuleDataSource_ORCL_Basic));
    context->SetObject(GX_BINDER_NAME, 0, 0, 0, binder.get(), 0, 0, 0);
    front = GXPtr<GXDataModule>::Adopt(new GXDataModule);
    ASSERT_EQ(front->Init(context.get()), GX_OK);
    conn = Connect();
    ASSERT_TRUE(conn);
    driver = binder->Made();
    ASSERT_TRUE(driver);
  }
  void TearDown() override {
    conn.reset();
    driver = nullptr;
    if (front) front->Uninit(nullptr);
    front.reset();
    if (binder) binder->made.clear();
    binder.reset();
    OrclTest::TearDown();
  }

  // A connection of scott to the data source "books" on database "main".
  GXPtr<IGXDataConn> Connect(unsigned long flags = 0) {
    auto props = Props();
    GXPtr<IGXDataConn> c;
    EXPECT_EQ(front->CreateConn(flags, GX_DA_DRIVER_FROM_DSN, props.get(), c.put()), GX_OK) << AllRecords();
    return c;
  }
  GXPtr<IGXQuery> Query(const std::string& sql) {
    GXPtr<IGXQuery> query;
    EXPECT_EQ(front->CreateQuery(query.put()), GX_OK);
    query->SetSQL(sql.c_str());
    return query;
  }
  // Runs a statement; the result set (or null when it failed).
  GXPtr<IGXResultSet> Run(const std::string& sql, unsigned long flags = 0, IGXValList* props = nullptr,
                          HRESULT expect = GX_OK) {
    GXPtr<IGXResultSet> rs;
    EXPECT_EQ(conn->ExecuteQuery(flags, Query(sql).get(), nullptr, props, rs.put()), expect) << sql << AllRecords();
    return rs;
  }
  // Statements run one after another, each expected to succeed.
  void RunAll(std::initializer_list<std::string> statements) {
    for (const std::string& sql : statements) Run(sql);
  }
  static std::string Text(IGXResultSet* rs, unsigned long ordinal) {
    char text[512] = "";
    rs->GetValueString(ordinal, text, sizeof text);
    return text;
  }

  GXPtr<OrclBinder> binder;
  GXPtr<GXDataModule> front;
  GXPtr<IGXDataConn> conn;
  GXDSORCLModule* driver = nullptr;
};

}  // namespace orcltest
