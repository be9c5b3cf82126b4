// The connection's dictionary answers and trigger DDL on libgxoci: table
// kinds and columns, table lists by owner and pattern with the caller's
// values bound (never pasted), names that cannot stand in SQL refused with
// nothing run, and triggers switched only when they need it.
#include <algorithm>
#include <cstring>

#include "orcl_conn.h"
#include "orcl_front_support.h"

namespace orcltest {
namespace {

// Every test starts with the same five tables and one view. `conn` goes through the front end,
// while DriverConn opens a connection on the driver itself.
class OrclCatalog : public OrclFrontTest {
 protected:
  void SetUp() override {
    OrclFrontTest::SetUp();
    StartFront();
    // The tests depend on these names: two tables begin with "ord" for the pattern search, one has
    // a quote in its name, and `audit` receives the rows of the trigger.
    RunAll({"CREATE TABLE orders (id NUMBER(10), total NUMBER(10,2), item VARCHAR2(20) NOT NULL, placed DATE)",
            "CREATE TABLE order_lines (id NUMBER(10))", "CREATE TABLE customers (id NUMBER(10))",
            "CREATE TABLE \"o'brien\" (id NUMBER(10))", "CREATE VIEW big_orders AS SELECT id FROM orders",
            "CREATE TABLE audit (id NUMBER(10))"});
  }
  // Reads the keys "1", "2" and so on until one is missing or null. The result is sorted, so the
  // tests do not depend on the order in which the dictionary returns the names.
  static std::vector<std::string> Names(IGXValList* list) {
    std::vector<std::string> names;
    for (int n = 1;; ++n) {
      const char* text = nullptr;
      if (GXGetValListString(list, std::to_string(n).c_str(), &text) != GX_OK || !text) break;
      names.push_back(text);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // Counts statements, not occurrences: a text that holds the part twice adds one. The count grows
  // through a test, so an unchanged number after a call means that the call parsed no such
  // statement.
  size_t Parsed(const std::string& part) {
    size_t n = 0;
    for (const std::string& text : gxoci_test::parsed_texts()) n += text.find(part) != std::string::npos;
    return n;
  }
  // A connection of the driver itself, for what the front end does not pass on.
  GXPtr<GXDSORCLConn> DriverConn() {
    GXPtr<IGXDataConn> c;
    // EXPECT is used because the fatal ASSERT form cannot stand in a function that returns a
    // value; callers check the pointer themselves. The detached reference passes to the returned
    // pointer, so it is released once.
    EXPECT_EQ(driver->CreateConn(0, 16, Props().get(), c.put()), GX_OK);
    return GXPtr<GXDSORCLConn>::Adopt(static_cast<GXDSORCLConn*>(c.detach()));
  }
};

TEST_F(OrclCatalog, GetTableGivesTheKindAndTheColumnsAsDescribed) {
  GXPtr<IGXTable> table;
  ASSERT_EQ(conn->GetTable("Orders", table.put()), GX_OK) << AllRecords();
  unsigned long kind = 0, count = 0;
  EXPECT_EQ(table->GetType(&kind), GX_OK);
  EXPECT_EQ(kind, 1u);
  EXPECT_EQ(table->GetNumColumns(&count), GX_OK);
  EXPECT_EQ(count, 4u);
  // NUMBER(10) has no decimals and becomes an integer, while the scale of 2 makes NUMBER(10,2) a
  // double. The text size is the declared 20, without the extra byte the driver's describe adds,
  // and a date has the 16 bytes of tagGXDATETIME.
  const struct {
    const char* name;  // as asked, in any case
    unsigned long type, size, precision, scale;
    char nulls;
  } columns[] = {
      {"id", GXDT_INT, 8, 10, 0, 1},
      {"TOTAL", GXDT_DOUBLE, 8, 10, 2, 1},
      {"Item", GXDT_TEXT, 20, 20, 0, 0},
      {"placed", GXDT_DATETIME, 16, 19, 0, 1},
  };
  for (const auto& c : columns) {
    SCOPED_TRACE(c.name);
    GXPtr<IGXColumn> column;
    ASSERT_EQ(table->GetColumn(c.name, column.put()), GX_OK);
    unsigned long type = 0, size = 0, precision = 0, scale = 0;
    // Neither expected answer is 9, so a getter that writes nothing is noticed.
    char nulls = 9;
    column->GetType(&type);
    column->GetSize(&size);
    column->GetPrecision(&precision);
    column->GetScale(&scale);
    column->GetNullsAllowed(&nulls);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(precision, c.precision);
    EXPECT_EQ(scale, c.scale);
    EXPECT_EQ(nulls, c.nulls);
  }

  // A view is found by the same call and differs from a table by its kind, 2 instead of 1.
  ASSERT_EQ(conn->GetTable("big_orders", table.put()), GX_OK);
  EXPECT_EQ(table->GetType(&kind), GX_OK);
  EXPECT_EQ(kind, 2u);

  // A missing table fails, and its 942 is no record.
  const size_t records = log->Records().size();
  EXPECT_EQ(conn->GetTable("nowhere", table.put()), GXE_CF_FAIL);
  EXPECT_EQ(log->Records().size(), records) << AllRecords();
}

TEST_F(OrclCatalog, ANameThatCannotStandInSqlRunsNothing) {
  // Taken before the loop and compared after it, so one parsed statement from any of the fifteen
  // calls would fail the test.
  const size_t parsed = gxoci_test::parsed_texts().size();
  GXPtr<IGXTable> table;
  // The names try a second statement, a condition with a comment, a quote, an empty part between
  // dots, and no name at all.
  for (const char* name : {"orders; drop table customers", "orders where 1=1 --", "x'y", "a..b", ""}) {
    EXPECT_EQ(conn->GetTable(name, table.put()), GXE_POINTER) << name;
    EXPECT_EQ(conn->CreateTrigger(name, "t1", nullptr, "AFTER INSERT", "BEGIN SELECT 1; END"), GXE_POINTER) << name;
    EXPECT_EQ(conn->DropTrigger("orders", name), GXE_POINTER) << name;
  }
  EXPECT_EQ(gxoci_test::parsed_texts().size(), parsed);
  // The refusals leave the connection usable.
  EXPECT_EQ(conn->GetTable("customers", table.put()), GX_OK);
}

TEST_F(OrclCatalog, GetTablesBindsOwnerAndPatternAndLeavesTheCallersTexts) {
  // Writable arrays, so that a change made in place would show in the comparisons below. The names
  // found are upper case although the pattern is not, so the folding must happen on a copy.
  char owner[] = "scott", pattern[] = "ord%";
  GXPtr<IGXValList> list;
  ASSERT_EQ(conn->GetTables(nullptr, owner, pattern, list.put()), GX_OK) << AllRecords();
  EXPECT_EQ(Names(list.get()), (std::vector<std::string>{"ORDERS", "ORDER_LINES"}));
  EXPECT_STREQ(owner, "scott");
  EXPECT_STREQ(pattern, "ord%");
  // Searched in upper case because that is the form in which the pattern matches the names.
  EXPECT_EQ(Parsed("'ORD%'"), 0u) << "the pattern was pasted into the text";

  // A quote in the pattern is plain data and finds its table. The second pattern would be true for
  // every table if it were pasted into the statement, but bound it matches none. An unknown owner
  // gives an empty list and no error, and an empty owner does not narrow the search.
  const struct {
    const char* owner;
    const char* pattern;
    std::vector<std::string> names;
  } cases[] = {
      {nullptr, "o'brien", {"O'BRIEN"}},
      {nullptr, "x' or '1'='1", {}},
      {"nobody", nullptr, {}},
      {"", "cust%", {"CUSTOMERS"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern ? c.pattern : "(none)");
    ASSERT_EQ(conn->GetTables(nullptr, c.owner, c.pattern, list.put()), GX_OK) << AllRecords();
    EXPECT_EQ(Names(list.get()), c.names);
  }
  ASSERT_EQ(conn->GetTables(nullptr, nullptr, nullptr, list.put()), GX_OK);
  // All five tables without a filter; the view is not counted.
  EXPECT_EQ(Names(list.get()).size(), 5u);
}

TEST_F(OrclCatalog, TriggersAreSwitchedOnlyWhenTheyNeedIt) {
  GXPtr<GXDSORCLConn> c = DriverConn();
  ASSERT_TRUE(c);
  ASSERT_EQ(c->CreateTrigger("orders", "orders_audit", "FOR EACH ROW", "AFTER INSERT",
                             "BEGIN INSERT INTO audit VALUES (:new.id); END"),
            GX_OK)
      << AllRecords();
  // Room for a 30-character Oracle name and for "DISABLED", each with its terminator.
  char table[31], status[9];
  ASSERT_EQ(c->GetTriggerInfo("ORDERS_audit", table, sizeof table, status, sizeof status), GX_OK);
  EXPECT_STREQ(table, "ORDERS");
  EXPECT_STREQ(status, "ENABLED");

  // Enabling an enabled trigger runs nothing; disabling runs the table's DDL.
  EXPECT_EQ(c->EnableTrigger("orders", "orders_audit"), GX_OK);
  EXPECT_EQ(Parsed("ALTER TABLE"), 0u);
  EXPECT_EQ(c->DisableTrigger("Orders", "orders_audit"), GX_OK) << AllRecords();
  // The statement names the table as the caller wrote it and switches all of its triggers, not
  // just the one asked for.
  EXPECT_EQ(Parsed("ALTER TABLE Orders DISABLE ALL TRIGGERS"), 1u);
  ASSERT_EQ(c->GetTriggerInfo("orders_audit", table, sizeof table, status, sizeof status), GX_OK);
  EXPECT_STREQ(status, "DISABLED");
  EXPECT_EQ(c->DisableTrigger("orders", "orders_audit"), GX_OK);
  // Still one: the second call found the trigger disabled and ran nothing.
  EXPECT_EQ(Parsed("DISABLE ALL TRIGGERS"), 1u);
  EXPECT_EQ(c->EnableTrigger("orders", "orders_audit"), GX_OK);
  EXPECT_EQ(c->EnableTrigger("orders", "orders_audit"), GX_OK);
  // Two calls, one statement, since the first had already enabled the trigger.
  EXPECT_EQ(Parsed("ENABLE ALL TRIGGERS"), 1u);

  // Another table's trigger, and one that does not exist.
  EXPECT_EQ(c->EnableTrigger("customers", "orders_audit"), GXE_NOTAVAILABLE);
  EXPECT_EQ(c->DropTrigger("customers", "orders_audit"), GXE_NOTAVAILABLE);
  // A trigger that does not exist is no error here: the call succeeds with empty texts, so a
  // caller has to look at the table name and not at the code.
  ASSERT_EQ(c->GetTriggerInfo("no_such", table, sizeof table, status, sizeof status), GX_OK);
  EXPECT_STREQ(table, "");
  EXPECT_STREQ(status, "");
  // A buffer too small for the name keeps its terminator.
  char shortTable[4];
  ASSERT_EQ(c->GetTriggerInfo("orders_audit", shortTable, sizeof shortTable, status, sizeof status), GX_OK);
  EXPECT_STREQ(shortTable, "ORD");

  EXPECT_EQ(c->DropTrigger("orders", "orders_audit"), GX_OK) << AllRecords();
  // The empty table name shows that the drop took effect.
  ASSERT_EQ(c->GetTriggerInfo("orders_audit", table, sizeof table, status, sizeof status), GX_OK);
  EXPECT_STREQ(table, "");
  EXPECT_EQ(c->EnableTrigger("orders", nullptr), GXE_POINTER);
  EXPECT_EQ(Records(0x80290045), 1u);
}

TEST_F(OrclCatalog, TheConnectionTellsItsVendorAndItsCacheThresholds) {
  GXPtr<GXDSORCLConn> c = DriverConn();
  ASSERT_TRUE(c);
  GXPtr<IGXValList> props;
  ASSERT_EQ(c->GetConnProps(props.put()), GX_OK);
  const char* vendor = nullptr;
  EXPECT_EQ(GXGetValListString(props.get(), "conn_db_vendor", &vendor), GX_OK);
  EXPECT_STREQ(vendor, "Oracle OCI");
  int32_t free = -1;
  // Only the presence of an integer under the key is checked, not its value.
  EXPECT_EQ(GXGetValListInt(props.get(), "cache_free_entries", &free), GX_OK);
  unsigned long id = 0;
  EXPECT_EQ(c->GetDriver(&id), GX_OK);
  // The same number that DriverConn passes to CreateConn.
  EXPECT_EQ(id, 16u);
  GXPtr<IGXValList> info;
  // These two calls give the driver's fixed refusals, each with its own code.
  EXPECT_EQ(c->GetConnInfo(info.put()), GXE_CF_FAIL);
  EXPECT_EQ(c->ReserveResource(0, nullptr), GXE_NOTAVAILABLE);
}

}  // namespace
}  // namespace orcltest
