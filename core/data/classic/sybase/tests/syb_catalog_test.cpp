// The Sybase connection's table lists and triggers on libgxct: the lists by
// owner and pattern (bound, so a quote in a pattern is only text), triggers
// made, firing and dropped, and names that would change the statement
// refused before anything is sent.
#include <cstring>
#include <set>
#include <vector>

#include "syb_cda.h"
#include "syb_conn.h"
#include "syb_table.h"
#include "syb_test_support.h"

namespace sybtest {
namespace {

using gxsyb::GXCda;

// Checks what a connection reports about tables, views, triggers and its own properties against a
// small schema made afresh for each test. Tables, Count and Columns turn the driver's answers into
// plain values that can be compared in one line. Sent gives the statement texts that went out, and
// the tests compare its size before and after hostile names to prove that these were refused
// before sending. Records counts the log entries that such refusals leave.
class SybCatalog : public SybTest {
 protected:
  void SetUp() override {
    SybTest::SetUp();
    Start();
    ASSERT_EQ(module->CreateConn(0, 32, Props().get(), conn.put()), GX_OK);
    GXCda setup(Conn()->Handle(), Conn());
    // orderXitems is there because "_" matches any one character in a LIKE pattern: a lookup of
    // order_items by LIKE would find both tables.
    ASSERT_EQ(setup.executeDirect("CREATE TABLE orders (id INTEGER, item VARCHAR(20)); "
                                  "CREATE TABLE order_items (id INTEGER); CREATE TABLE orderXitems (id INTEGER); "
                                  "CREATE TABLE audit (what VARCHAR(20)); CREATE VIEW big_orders AS SELECT * FROM orders"),
              GX_OK);
  }
  void TearDown() override {
    // The connection is released first, ahead of whatever the base fixture takes down.
    conn.reset();
    SybTest::TearDown();
  }
  GXDSSYBConn* Conn() { return static_cast<GXDSSYBConn*>(conn.get()); }
  // The list is keyed "1", "2" and so on, and the first missing key ends the loop. A set is
  // returned, so the order of the names does not matter to the tests.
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
    // Starts at -1, which no count can be, so an answer that was never written cannot pass for a
    // real one.
    CS_INT n = -1;
    EXPECT_EQ(cda.executeWithInteger(sql, &n, 1), GX_OK);
    return n;
  }

  GXPtr<IGXDataConn> conn;
};

TEST_F(SybCatalog, TablesByOwnerAndPatternAreBound) {
  // An empty owner and an empty pattern restrict nothing, so the view is listed along with the
  // tables.
  const std::set<std::string> all = Tables("", "");
  for (const char* name : {"orders", "order_items", "orderXitems", "audit", "big_orders"})
    EXPECT_TRUE(all.count(name)) << name;
  // The pattern is anchored at the start of the name, which is why big_orders is not among the
  // matches.
  EXPECT_EQ(Tables(nullptr, "order%"), (std::set<std::string>{"orders", "order_items", "orderXitems"}));
  EXPECT_EQ(Tables("dbo", "aud%"), (std::set<std::string>{"audit"}));
  EXPECT_TRUE(Tables("nobody", "").empty());
  // A pattern is a value: its quote does not end a literal.
  EXPECT_TRUE(Tables(nullptr, "x' or '1'='1").empty());
  // The pattern's text appears in no statement sent, so it can only have travelled as a bound
  // value.
  for (const std::string& text : Sent()) EXPECT_EQ(text.find("'1'='1"), std::string::npos) << text;
}

TEST_F(SybCatalog, TriggersAreMadeAndDroppedAndHostileNamesRefused) {
  EXPECT_EQ(conn->CreateTrigger("orders", "trg1", nullptr, "FOR INSERT",
                                "INSERT INTO audit VALUES ('added')"),
            GX_OK);
  // The comparison is exact, down to the two spaces after AS.
  EXPECT_EQ(Sent().back(), "CREATE TRIGGER trg1 ON orders FOR INSERT AS  INSERT INTO audit VALUES ('added')");
  GXCda insert(Conn()->Handle(), Conn());
  ASSERT_EQ(insert.executeDirect("INSERT INTO orders VALUES (1, 'pen')"), GX_OK);
  EXPECT_EQ(Count("select count(*) from audit"), 1);
  EXPECT_EQ(conn->DropTrigger("orders", "trg1"), GX_OK);
  ASSERT_EQ(insert.executeDirect("INSERT INTO orders VALUES (2, 'ink')"), GX_OK);
  // Still 1 after a second insert: the dropped trigger added no further audit row.
  EXPECT_EQ(Count("select count(*) from audit"), 1);
  EXPECT_EQ(conn->DropTrigger("orders", "trg1"), GXE_NOTAVAILABLE);  // gone: the server's refusal
  // Enabling succeeds even though trg1 has just been dropped, while disabling is refused, so
  // neither answer says whether the trigger exists.
  EXPECT_EQ(conn->EnableTrigger("orders", "trg1"), GX_OK);
  EXPECT_EQ(conn->DisableTrigger("orders", "trg1"), GXE_NOTAVAILABLE);

  const size_t sent = Sent().size();
  struct Case {
    const char* table;
    const char* name;
    uint32_t logged;  // 0: the bad-name record
  };
  // Covers a null table, an empty trigger name, and names that would add a second statement, carry
  // a quote or move the trigger to another table.
  for (const Case& c : {Case{nullptr, "t", 0x80310044}, Case{"orders", "", 0x80310045},
                        Case{"orders; DROP TABLE audit", "t", 0}, Case{"orders", "t'x", 0},
                        Case{"orders", "t ON audit", 0}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(conn->CreateTrigger(c.table, c.name, nullptr, nullptr, "SELECT 1"), GXE_POINTER);
    EXPECT_EQ(conn->DropTrigger(c.table, c.name), GXE_POINTER);
    if (c.logged) {
      // Creating and dropping each log the record, hence at least two.
      EXPECT_GE(Records(c.logged), 2u);
    } else {
      EXPECT_GE(Records(0x80310003, "not a name"), 1u);
    }
  }
  // Unchanged after five cases of two calls each.
  EXPECT_EQ(Sent().size(), sent);  // nothing sent
}

// The columns of GetTable's table: name, value kind, size and nulls.
std::vector<std::string> Columns(IGXTable* table) {
  std::vector<std::string> out;
  unsigned long n = 0;
  table->GetNumColumns(&n);
  for (unsigned long i = 1; i <= n; ++i) {
    GXPtr<IGXColumn> column;
    if (table->GetColumnByOrd(i, column.put()) != GX_OK) break;
    char name[64] = "";
    unsigned long type = 0, size = 0;
    char nulls = 0;
    column->GetName(name, sizeof name);
    column->GetType(&type);
    column->GetSize(&size);
    column->GetNullsAllowed(&nulls);
    // One string a column, so "qty:6:2?" reads as name qty, value kind 6, size 2, nulls allowed. A
    // column without the question mark refuses nulls.
    out.push_back(std::string(name) + ":" + std::to_string(type) + ":" + std::to_string(size) + (nulls ? "?" : ""));
  }
  return out;
}

TEST_F(SybCatalog, GetTableDescribesTablesAndViewsWithoutTheirIdentity) {
  GXCda setup(Conn()->Handle(), Conn());
  // The identity column comes first, so leaving it out shifts each of the other three: Item moves
  // from place 2 to place 1.
  ASSERT_EQ(setup.executeDirect("CREATE TABLE stock (id numeric(10,0) identity, Item varchar(30) not null, "
                                "qty smallint null, at datetime null)"),
            GX_OK);
  struct Case {
    const char* name;
    unsigned long type;
    std::vector<std::string> columns;
  };
  const Case cases[] = {
      {"dbo.orders", 1, {"id:6:4?", "item:7:20?"}},
      {"big_orders", 2, {"id:6:4?", "item:7:20?"}},
      // The identity column is left out; the columns after it move down.
      {"stock", 1, {"Item:7:30", "qty:6:2?", "at:2:16?"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GXPtr<IGXTable> table;
    ASSERT_EQ(conn->GetTable(c.name, table.put()), GX_OK) << AllRecords();
    unsigned long type = 0;
    table->GetType(&type);
    EXPECT_EQ(type, c.type);
    char name[64] = "";
    table->GetName(name, sizeof name);
    // The table keeps the name it was asked for, with the owner prefix of "dbo.orders" still on
    // it.
    EXPECT_STREQ(name, c.name);
    EXPECT_EQ(Columns(table.get()), c.columns);
  }
  // Names are exact, letter case included.
  GXPtr<IGXTable> stock;
  ASSERT_EQ(conn->GetTable("stock", stock.put()), GX_OK);
  unsigned long ordinal = 0;
  EXPECT_EQ(stock->GetColumnOrdinal("Item", &ordinal), GX_OK);
  EXPECT_EQ(ordinal, 1u);
  EXPECT_EQ(stock->GetColumnOrdinal("item", &ordinal), GXE_CF_FAIL);
  // A caller holding a column holds the table.
  GXPtr<IGXColumn> held;
  ASSERT_EQ(stock->GetColumnByOrd(2, held.put()), GX_OK);
  // Drops the test's own reference, so only the held column can keep the table and its three
  // columns alive.
  stock.reset();
  GXPtr<IGXTable> back;
  ASSERT_EQ(held->GetTable(back.put()), GX_OK);
  EXPECT_EQ(Columns(back.get()).size(), 3u);

  // A column described without a name is named by its place; a second
  // column of one name is found by position only.
  auto described = GXPtr<GXDSSYBTable>::Adopt(new GXDSSYBTable(nullptr, module.get()));
  CS_DATAFMT format{};
  format.datatype = CS_INT_TYPE;
  format.maxlength = 4;
  EXPECT_EQ(described->AddColumn(format, 1), GX_OK);
  std::strcpy(format.name, "n");
  format.namelen = 1;
  EXPECT_EQ(described->AddColumn(format, 2), GX_OK);
  // The call fails because "n" is taken, yet the column is added: the list below shows all three,
  // and the name goes on leading to ordinal 2.
  EXPECT_EQ(described->AddColumn(format, 3), GXE_CF_FAIL);
  EXPECT_EQ(Records(0x8031002A), 1u);
  EXPECT_EQ(Columns(described.get()), (std::vector<std::string>{"1:6:4", "n:6:4", "n:6:4"}));
  EXPECT_EQ(described->GetColumnOrdinal("n", &ordinal), GX_OK);
  EXPECT_EQ(ordinal, 2u);

  // order_items is found exactly (no LIKE taking orderXitems for it), an
  // unknown name is refused, and hostile names never reach the server.
  EXPECT_EQ(conn->GetTable("order_items", stock.put()), GX_OK);
  EXPECT_EQ(conn->GetTable("no_such_table", stock.put()), 0x80240011);
  const size_t sent = Sent().size();
  for (const char* hostile : {"orders; DROP TABLE audit", "orders'", "orders where 1=1 --", ""}) {
    SCOPED_TRACE(hostile);
    EXPECT_EQ(conn->GetTable(hostile, stock.put()), GXE_POINTER);
    // A refused call leaves the pointer empty, although an earlier GetTable had filled it.
    EXPECT_FALSE(stock);
  }
  EXPECT_EQ(Sent().size(), sent);
}

// Sets both thresholds and reads them back through a second list, so the values must have passed
// through the connection.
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
  EXPECT_EQ(conn->ReserveResource(0, nullptr), GXE_NOTAVAILABLE);
}

}  // namespace
}  // namespace sybtest
