// The driver over the scripted fake library of the classic driver's tests:
// connections to a DBMS of a chosen name, statements, and results the fake
// describes.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "odbc2_connection.h"
#include "odbc2_result_set.h"
#include "odbc2_test_support.h"

namespace odbctest {

class Odbc2Statements : public Odbc2Test {
 protected:
  void StartFake(const char* dbms) {
    Start(Conf2().Library(1, GX_FAKE_ODBC, "FAKE"));
    fake = std::make_unique<Fake>(GX_FAKE_ODBC);
    fake->Script("setconnectoption.rc", "0");
    Connect(dbms, "books");
  }
  // A new connection (its own data source name) to a DBMS of that name.
  void Connect(const char* dbms, const std::string& dsn) {
    fake->Script("dbms", dbms);
    auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(props.get(), "DSN", dsn.c_str());
    IGXDBConnection* c = nullptr;
    ASSERT_EQ(module->CreateConn(0, 1, props.get(), &c), GX_OK) << AllRecords();
    conn = GXPtr<IGXDBConnection>::Adopt(c);
  }
  void TearDown() override {
    conn.reset();
    if (fake) fake->Reset();
    Odbc2Test::TearDown();
  }
  GXPtr<IGXDBStatement> Statement(int type = GX_JDBC_TYPE_FORWARD_ONLY, int concurrency = GX_JDBC_CONCUR_READ_ONLY) {
    GXPtr<IGXDBStatement> s;
    EXPECT_EQ(conn->CreateStatement(type, concurrency, s.put()), GX_OK) << AllRecords();
    return s;
  }
  // A result of `columns` (name, SQL type) that the fake describes and binds.
  GXPtr<IGXDBResultSet> Result(IGXDBStatement* s, const std::vector<std::pair<std::string, int>>& columns,
                               const char* sql = "SELECT x FROM t") {
    fake->Script("resultcols", std::to_string(columns.size()));
    for (size_t i = 0; i < columns.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      fake->Script(("column." + n).c_str(), columns[i].first + "," + std::to_string(columns[i].second));
      fake->Script(("colattr." + n + ".3").c_str(), "4");  // SQL_COLUMN_LENGTH
    }
    fake->Script("functions.59", "1");
    fake->Script("bindcol.rc", "0");
    GXPtr<IGXDBResultSet> rs;
    EXPECT_EQ(s->ExecuteQuery(sql, rs.put()), GX_OK) << AllRecords();
    return rs;
  }
  std::unique_ptr<Fake> fake;
  GXPtr<IGXDBConnection> conn;
};

}  // namespace odbctest
