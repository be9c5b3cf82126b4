// The Sybase driver behind the classic front end: the data source "books"
// routed to driver 32, whose module a binder makes in this process, and a
// connection of sa to srv1's database pubs through the front end.
#pragma once

#include "driver_front.h"
#include "syb_test_support.h"

namespace sybtest {

class SybFrontTest : public SybTest {
 protected:
  void StartFront(const std::string& lines = "", std::map<std::string, std::string> other = {}) {
    other["DAE\\DRIVERS\\32"] +=
        "NAME = \"SYBASE_CTLIB\"\nGUID = \"{C452E468-69FB-1410-81EC-0800208055C0}\"\nPRIORITY = 1\n";
    other["DAE\\DATASOURCES"] += "books = \"SYBASE_CTLIB\"\n";
    Begin("DAE\\SYBASE_CTLIB", lines, other, true);
    ASSERT_EQ(f.Start(context.get(), CLSID_GXModuleDataSource_SYB_Basic), GX_OK);
    f.conn = f.Connect(Props().get());
    ASSERT_TRUE(f.conn) << AllRecords();
    driver = f.Driver();
    ASSERT_TRUE(driver);
  }
  void TearDown() override {
    f.Stop();
    driver = nullptr;
    SybTest::TearDown();
  }

  // Runs a statement; the result set (or null when it failed).
  GXPtr<IGXResultSet> Run(const std::string& sql, unsigned long flags = 0, IGXValList* props = nullptr,
                          HRESULT expect = GX_OK) {
    GXPtr<IGXResultSet> rs;
    EXPECT_EQ(f.Execute(sql, &rs, flags, props), expect) << sql << AllRecords();
    return rs;
  }
  void RunAll(std::initializer_list<std::string> statements) {
    for (const std::string& sql : statements) Run(sql);
  }
  static std::string Text(IGXResultSet* rs, unsigned long ordinal) { return GXDriverFront<GXDSSYBModule>::Text(rs, ordinal); }
  static GXPtr<IGXValList> Rows(const char* buffering, long fetchSize, long maxRows = 0) {
    return GXResultSetProbe::Rows(buffering, fetchSize, maxRows);
  }
  static unsigned long Count(IGXResultSet* rs) { return GXResultSetProbe::Count(rs); }
  static long Int(IGXResultSet* rs, unsigned long ordinal) {
    HRESULT hr = GX_OK;
    const long n = GXResultSetProbe::Int(rs, ordinal, &hr);
    EXPECT_EQ(hr, GX_OK);
    return n;
  }

  GXDriverFront<GXDSSYBModule> f;
  GXDSSYBModule* driver = nullptr;
};

}  // namespace sybtest
