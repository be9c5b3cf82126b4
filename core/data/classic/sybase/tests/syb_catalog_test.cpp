// The Sybase connection's table lists and triggers on libgxct: the lists by
// owner and pattern (bound, so a quote in a pattern is only text), triggers
// made, firing and dropped, and names that would change the statement
// refused before anything is sent.
#include <set>

#include "syb_cda.h"
#include "syb_conn.h"
#include "syb_test_support.h"

namespace sybtest {
namespace {

using gxsyb::GXCda;

class SybCatalog : public SybTest {
 protected:
  void SetUp() override {
    SybTest::SetUp();
    Start();
    ASSERT_EQ(module->CreateConn(0, 32, Props().get(), conn.put()), GX_OK);
    GXCda setup(Conn()->Handle(), Conn());
    ASSERT_EQ(setup.executeDirect("CREATE TABLE orders (id INTEGER, item VARCHAR(20)); "
                                  "CREATE TABLE order_items (id INTEGER); CREATE TABLE orderXitems (id INTEGER); "
                                  "CREATE TABLE audit (what VARCHAR(20)); CREATE VIEW big_orders AS SELECT * FROM orders"),
              GX_OK);
  }
  void TearDown() override {
    conn.reset();
    SybTest::TearDown();
  }
  GXDSSYBConn* Conn() { return static_cast<GXDSSYBConn*>(conn.get()); }
  std::set<std::string> Tables(const char* owner, const char* pattern) {
    GXPtr<IGXValList> list;
    EXPECT_EQ(conn->GetTables(nullptr, owner, pattern, list.put()), GX_OK);
    std::set<std::string> names;
    for (int n = 1; list; ++n) {
      const char* name = nullptr;
      if (GXGetValListString(list.get(), std::to_string(n).c_str(), &name) != GX_OK || !name) break;
      names.insert(name);
    }
    return names;
  }
  long Count(const char* sql) {
    GXCda cda(Conn()->Handle(), Conn());
    CS_INT n = -1;
    EXPECT_EQ(cda.executeWithInteger(sql, &n, 1), GX_OK);
    return n;
  }

  GXPtr<IGXDataConn> conn;
};

TEST_F(SybCatalog, TablesByOwnerAndPatternAreBound) {
  const std::set<std::string> all = Tables("", "");
  for (const char* name : {"orders", "order_items", "orderXitems", "audit", "big_orders"})
    EXPECT_TRUE(all.count(name)) << name;
  EXPECT_EQ(Tables(nullptr, "order%"), (std::set<std::string>{"orders", "order_items", "orderXitems"}));
  EXPECT_EQ(Tables("dbo", "aud%"), (std::set<std::string>{"audit"}));
  EXPECT_TRUE(Tables("nobody", "").empty());
  // A pattern is a value: its quote does not end a literal.
  EXPECT_TRUE(Tables(nullptr, "x' or '1'='1").empty());
  for (const std::string& text : Sent()) EXPECT_EQ(text.find("'1'='1"), std::string::npos) << text;
}

TEST_F(SybCatalog, TriggersAreMadeAndDroppedAndHostileNamesRefused) {
  EXPECT_EQ(conn->CreateTrigger("orders", "trg1", nullptr, "FOR INSERT",
                                "INSERT INTO audit VALUES ('added')"),
            GX_OK);
  EXPECT_EQ(Sent().back(), "CREATE TRIGGER trg1 ON orders FOR INSERT AS  INSERT INTO audit VALUES ('added')");
  GXCda insert(Conn()->Handle(), Conn());
  ASSERT_EQ(insert.executeDirect("INSERT INTO orders VALUES (1, 'pen')"), GX_OK);
  EXPECT_EQ(Count("select count(*) from audit"), 1);
  EXPECT_EQ(conn->DropTrigger("orders", "trg1"), GX_OK);
  ASSERT_EQ(insert.executeDirect("INSERT INTO orders VALUES (2, 'ink')"), GX_OK);
  EXPECT_EQ(Count("select count(*) from audit"), 1);
  EXPECT_EQ(conn->DropTrigger("orders", "trg1"), 0x8024000D);  // gone: the server's refusal
  EXPECT_EQ(conn->EnableTrigger("orders", "trg1"), GX_OK);
  EXPECT_EQ(conn->DisableTrigger("orders", "trg1"), 0x8024000D);

  const size_t sent = Sent().size();
  struct Case {
    const char* table;
    const char* name;
    uint32_t logged;  // 0: the bad-name record
  };
  for (const Case& c : {Case{nullptr, "t", 0x80310044}, Case{"orders", "", 0x80310045},
                        Case{"orders; DROP TABLE audit", "t", 0}, Case{"orders", "t'x", 0},
                        Case{"orders", "t ON audit", 0}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(conn->CreateTrigger(c.table, c.name, nullptr, nullptr, "SELECT 1"), 0x80240002);
    EXPECT_EQ(conn->DropTrigger(c.table, c.name), 0x80240002);
    if (c.logged) {
      EXPECT_GE(Records(c.logged), 2u);
    } else {
      EXPECT_GE(Records(0x80310003, "not a name"), 1u);
    }
  }
  EXPECT_EQ(Sent().size(), sent);  // nothing sent
}

TEST_F(SybCatalog, ConnectionPropertiesAreTheVendorAndTheCacheThresholds) {
  auto set = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListInt(set.get(), "cache_free_entries", 7);
  GXSetValListInt(set.get(), "cache_alloc_size", 100);  // the slot array only grows
  ASSERT_EQ(conn->SetConnProps(set.get()), GX_OK);
  GXPtr<IGXValList> props;
  ASSERT_EQ(conn->GetConnProps(props.put()), GX_OK);
  const char* vendor = nullptr;
  EXPECT_EQ(GXGetValListString(props.get(), "conn_db_vendor", &vendor), GX_OK);
  EXPECT_STREQ(vendor, "Sybase CTLIB");
  int32_t size = -1, free = -1;
  EXPECT_EQ(GXGetValListInt(props.get(), "cache_alloc_size", &size), GX_OK);
  EXPECT_EQ(size, 100);
  EXPECT_EQ(GXGetValListInt(props.get(), "cache_free_entries", &free), GX_OK);
  EXPECT_EQ(free, 7);
  EXPECT_EQ(conn->ReserveResource(0, nullptr), 0x8024000D);
}

}  // namespace
}  // namespace sybtest
