// A classic driver's fixture with the front end's query objects: `Base` is
// the driver's own fixture (it starts the driver with Start, holds `module`
// and `context` and gives the connection properties, Props, and the log,
// AllRecords) and `kDriver` the driver number its connections are made with.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "data_module.h"
#include "gx/order.h"

namespace gx::data::testing {

template <typename Base, unsigned long kDriver>
class DriverQueryTest : public Base {
 protected:
  // The driver, with or without its request manager, and the front end
  // that makes its query objects.
  void StartWith(bool requests) {
    this->Start("", {}, requests);
    front = GXPtr<GXDataModule>::Adopt(new GXDataModule);
    ASSERT_EQ(front->Init(this->context.get()), GX_OK);
  }
  void TearDown() override {
    if (front) front->Uninit(nullptr);
    front.reset();
    Base::TearDown();
  }
  GXPtr<IGXDataConn> Connect(const GXPtr<IGXValList>& props = Base::Props()) {
    GXPtr<IGXDataConn> c;
    EXPECT_EQ(this->module->CreateConn(0x1, kDriver, props.get(), c.put()), GX_OK) << this->AllRecords();
    return c;
  }
  GXPtr<IGXQuery> Query(const std::string& sql) {
    GXPtr<IGXQuery> query;
    EXPECT_EQ(front->CreateQuery(query.put()), GX_OK);
    query->SetSQL(sql.c_str());
    return query;
  }
  HRESULT Exec(IGXDataConn* c, const std::string& sql, IGXTrans* trans = nullptr, GXPtr<IGXResultSet>* out = nullptr) {
    GXPtr<IGXResultSet> rs;
    const HRESULT hr = c->ExecuteQuery(0, Query(sql).get(), trans, nullptr, rs.put());
    if (out) *out = rs;
    return hr;
  }
  // The first column of the query's first row as a number; -1 when the
  // query failed, -2 when the value could not be read.
  long Number(IGXDataConn* c, const std::string& sql) {
    GXPtr<IGXResultSet> rs;
    if (Exec(c, sql, nullptr, &rs) != GX_OK || !rs) return -1;
    unsigned long n = 0;
    if (rs->GetValueInt(1, &n) != GX_OK) return -2;
    return static_cast<long>(n);
  }
  long Count(IGXDataConn* c, const std::string& table) { return Number(c, "select count(*) from " + table); }
  static bool Wait(IGXOrder* order) {
    unsigned long index = 0;
    return GXWaitForOrder(&order, 1, &index, 10000) == GX_OK;
  }

  GXPtr<GXDataModule> front;
};

}  // namespace gx::data::testing
