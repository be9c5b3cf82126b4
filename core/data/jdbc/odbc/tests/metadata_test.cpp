// Database metadata over the scripted fake library: capability answers from
// SQLGetInfo (enumerations, bitmasks, texts, failed calls leaving the
// caller's byte), function lists, the keyword list, URLs by DBMS kind, the
// codes of types and concurrencies, and DB2's upper-casing of catalog texts.
#include <cstring>
#include <functional>

#include "fake_fixture.h"

namespace odbctest {
namespace {

class Odbc2MetaData : public Odbc2Statements {
 protected:
  GXPtr<IGXDBDatabaseMetaData> MetaData(const char* dbms) {
    Connect(dbms, std::string("md") + std::to_string(source++));
    GXPtr<IGXDBDatabaseMetaData> md;
    EXPECT_EQ(conn->GetMetaData(md.put()), GX_OK) << AllRecords();
    return md;
  }
  int source = 0;
};

// Each case scripts one information type (or leaves it unscripted: the call
// fails) and reads one answer, from a byte that starts as 7.
TEST_F(Odbc2MetaData, CapabilityAnswersFollowTheInformationTypes) {
  using Ask = std::function<HRESULT(IGXDBDatabaseMetaData*, char*)>;
  struct Case {
    const char* what;
    int info;             // SQLGetInfo type scripted
    const char* answer;   // null: the call fails
    Ask ask;
    int want;             // the byte after the call (7: untouched)
    HRESULT result = GX_OK;
  };
  const Case cases[] = {
      {"nulls high", SQL_NULL_COLLATION, "0", [](auto* m, char* o) { return m->NullsAreSortedHigh(o); }, 1},
      {"nulls low", SQL_NULL_COLLATION, "0", [](auto* m, char* o) { return m->NullsAreSortedLow(o); }, 0},
      {"nulls at start", SQL_NULL_COLLATION, "0", [](auto* m, char* o) { return m->NullsAreSortedAtStart(o); }, 0},
      {"nulls at end", SQL_NULL_COLLATION, "4", [](auto* m, char* o) { return m->NullsAreSortedAtEnd(o); }, 1},
      {"nulls, call fails", SQL_NULL_COLLATION, nullptr, [](auto* m, char* o) { return m->NullsAreSortedHigh(o); },
       7},
      {"upper case", SQL_IDENTIFIER_CASE, "1", [](auto* m, char* o) { return m->StoresUpperCaseIdentifiers(o); }, 1},
      {"upper: not mixed", SQL_IDENTIFIER_CASE, "1",
       [](auto* m, char* o) { return m->SupportsMixedCaseIdentifiers(o); }, 0},
      {"sensitive: mixed", SQL_IDENTIFIER_CASE, "3",
       [](auto* m, char* o) { return m->SupportsMixedCaseIdentifiers(o); }, 1},
      {"sensitive: not upper", SQL_IDENTIFIER_CASE, "3",
       [](auto* m, char* o) { return m->StoresUpperCaseIdentifiers(o); }, 0},
      {"quoted lower", SQL_QUOTED_IDENTIFIER_CASE, "2",
       [](auto* m, char* o) { return m->StoresLowerCaseQuotedIdentifiers(o); }, 1},
      {"DDL commit: transactions", SQL_TXN_CAPABLE, "3", [](auto* m, char* o) { return m->SupportsTransactions(o); },
       1},
      {"DDL commit", SQL_TXN_CAPABLE, "3",
       [](auto* m, char* o) { return m->DataDefinitionCausesTransactionCommit(o); }, 1},
      {"DDL commit: not all", SQL_TXN_CAPABLE, "3",
       [](auto* m, char* o) { return m->SupportsDataDefinitionAndDataManipulationTransactions(o); }, 0},
      {"DDL commit: not DML only", SQL_TXN_CAPABLE, "3",
       [](auto* m, char* o) { return m->SupportsDataManipulationTransactionsOnly(o); }, 0},
      {"DDL commit: not ignored", SQL_TXN_CAPABLE, "3",
       [](auto* m, char* o) { return m->DataDefinitionIgnoredInTransactions(o); }, 0},
      {"no transactions", SQL_TXN_CAPABLE, "0", [](auto* m, char* o) { return m->SupportsTransactions(o); }, 0},
      {"versioning is serializable", SQL_TXN_ISOLATION_OPTION, "16",
       [](auto* m, char* o) { return m->SupportsTransactionIsolationLevel(8, o); }, 1},
      {"versioning: not read uncommitted", SQL_TXN_ISOLATION_OPTION, "16",
       [](auto* m, char* o) { return m->SupportsTransactionIsolationLevel(1, o); }, 0},
      {"isolation 3 is no level", SQL_TXN_ISOLATION_OPTION, "15",
       [](auto* m, char* o) { return m->SupportsTransactionIsolationLevel(3, o); }, 0},
      {"union all", SQL_UNION, "2", [](auto* m, char* o) { return m->SupportsUnionAll(o); }, 1},
      {"union all: not union", SQL_UNION, "2", [](auto* m, char* o) { return m->SupportsUnion(o); }, 0},
      {"positioned update", SQL_POSITIONED_STATEMENTS, "3",
       [](auto* m, char* o) { return m->SupportsPositionedUpdate(o); }, 1},
      {"batches", SQL_BATCH_SUPPORT, "2", [](auto* m, char* o) { return m->SupportsBatchUpdates(o); }, 1},
      {"read only", SQL_DATA_SOURCE_READ_ONLY, "Y", [](auto* m, char* o) { return m->IsReadOnly(o); }, 1},
      {"outer joins, call fails", SQL_OUTER_JOINS, nullptr, [](auto* m, char* o) { return m->SupportsOuterJoins(o); },
       1},
      {"full outer joins, call fails", SQL_OUTER_JOINS, nullptr,
       [](auto* m, char* o) { return m->SupportsFullOuterJoins(o); }, 0},
      {"limited outer joins", SQL_OUTER_JOINS, "P", [](auto* m, char* o) { return m->SupportsLimitedOuterJoins(o); },
       1},
      {"order by unrelated", SQL_ORDER_BY_COLUMNS_IN_SELECT, "N",
       [](auto* m, char* o) { return m->SupportsOrderByUnrelated(o); }, 1},
      {"read-only concurrency", SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2, "1",
       [](auto* m, char* o) { return m->SupportsResultSetConcurrency(1003, 1007, o); }, 1},
      {"lock concurrency", SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2, "1",
       [](auto* m, char* o) { return m->SupportsResultSetConcurrency(1004, 1008, o); }, 0},
      {"sensitive type", SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2, "3",
       [](auto* m, char* o) { return m->SupportsResultSetConcurrency(1005, 1007, o); }, 0},
      {"unknown concurrency", SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2, "3",
       [](auto* m, char* o) { return m->SupportsResultSetConcurrency(1003, 1009, o); }, 0, GXE_NOTAVAILABLE},
      {"own updates, forward", SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2, "64",
       [](auto* m, char* o) { return m->OwnUpdatesAreVisible(1003, o); }, 1},
      {"others' deletes, forward", SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2, "64",
       [](auto* m, char* o) { return m->OthersDeletesAreVisible(1003, o); }, 0},
      {"own updates, scrolling", SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2, "64",
       [](auto* m, char* o) { return m->OwnUpdatesAreVisible(1004, o); }, 0},
      {"own updates, no type", SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2, "64",
       [](auto* m, char* o) { return m->OwnUpdatesAreVisible(2000, o); }, 7, GXE_NOTAVAILABLE},
      {"forward-only type", SQL_SCROLL_OPTIONS, "1", [](auto* m, char* o) { return m->SupportsResultSetType(1003, o); },
       1},
      {"sensitive type is none", SQL_SCROLL_OPTIONS, "1",
       [](auto* m, char* o) { return m->SupportsResultSetType(1005, o); }, 0},
  };
  StartFake("SQLite");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake->Reset();
    fake->Script("setconnectoption.rc", "0");
    if (c.answer) fake->Script(("info." + std::to_string(c.info)).c_str(), c.answer);
    GXPtr<IGXDBDatabaseMetaData> md = MetaData("SQLite");
    ASSERT_TRUE(md);
    char out = 7;
    EXPECT_EQ(c.ask(md.get(), &out), c.result);
    EXPECT_EQ(out, c.want);
  }
}

// Numbers, function lists, isolation defaults, texts cut to the buffer,
// the keyword list, URLs by DBMS kind and the product name's refusals.
TEST_F(Odbc2MetaData, ListsNumbersTextsAndUrls) {
  StartFake("SQLite");
  GXPtr<IGXDBDatabaseMetaData> md = MetaData("SQLite");
  ASSERT_TRUE(md);
  char text[4096];
  fake->Script("info.49", std::to_string(0x100000 | 0x8000 | 0x200000 | 0x1).c_str());
  ASSERT_EQ(md->GetNumericFunctions(text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "ABS,POWER");
  fake->Script("info.49", "0");
  ASSERT_EQ(md->GetNumericFunctions(text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "");
  fake->Script("info.52", std::to_string(0x1 | 0x10000).c_str());
  ASSERT_EQ(md->GetTimeDateFunctions(text, 8), GX_OK);
  EXPECT_STREQ(text, "NOW,MON");  // cut to the buffer
  unsigned long n = 99;
  fake->Script("info.26", "16");
  ASSERT_EQ(md->GetDefaultTransactionIsolation(&n), GX_OK);
  EXPECT_EQ(n, 8u);
  fake->Script("info.26", "3");
  ASSERT_EQ(md->GetDefaultTransactionIsolation(&n), GX_OK);
  EXPECT_EQ(n, 0u);
  fake->Script("info.30", "64");  // 16 bits
  ASSERT_EQ(md->GetMaxColumnNameLength(&n), GX_OK);
  EXPECT_EQ(n, 64u);
  fake->Script("info.105", "70000");  // 32 bits
  ASSERT_EQ(md->GetMaxStatementLength(&n), GX_OK);
  EXPECT_EQ(n, 70000u);
  ASSERT_EQ(md->GetMaxRowSize(&n), GX_OK);  // not scripted: 0
  EXPECT_EQ(n, 0u);

  // Keywords: the ODBC list alone, or with the data source's after a comma.
  fake->Script("info.89", "");
  ASSERT_EQ(md->GetSQLKeywords(text, sizeof text), GX_OK);
  EXPECT_EQ(std::strlen(text), 1698u);
  EXPECT_STREQ(text, SQL_ODBC_KEYWORDS);
  fake->Script("info.89", "LIMIT,OFFSET");
  ASSERT_EQ(md->GetSQLKeywords(text, sizeof text), GX_OK);
  EXPECT_EQ(std::string(text), std::string(SQL_ODBC_KEYWORDS) + ",LIMIT,OFFSET");
  // A text answer whose call fails leaves the buffer and is logged.
  std::strcpy(text, "kept");
  ASSERT_EQ(md->GetUserName(text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "kept");
  EXPECT_NE(AllRecords().find("GetDriverDataString: SQLGetInfo"), std::string::npos);

  ASSERT_EQ(md->GetDatabaseProductName(text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "SQLite");
  EXPECT_EQ(md->GetDatabaseProductName(text, 0), GXE_POINTER);
  EXPECT_EQ(md->GetDatabaseProductVersion(nullptr, 10), GXE_POINTER);
  EXPECT_EQ(md->IsReadOnly(nullptr), GXE_POINTER);

  const std::pair<const char*, const char*> urls[] = {{"DB2/LINUXX8664", "jdbc:brevanta:DB2_CLI"},
                                                      {"Informix Dynamic Server", "jdbc:brevanta:INFORMIX_CLI"},
                                                      {"Oracle", "jdbc:brevanta:ODBC"}};
  for (const auto& [dbms, url] : urls) {
    GXPtr<IGXDBDatabaseMetaData> m = MetaData(dbms);
    ASSERT_TRUE(m);
    ASSERT_EQ(m->GetURL(text, sizeof text), GX_OK);
    EXPECT_STREQ(text, url);
  }
}

// DB2 upper-cases the catalog texts in copies (the caller's constants stay);
// other kinds pass them as given. A refused call hands out nothing.
TEST_F(Odbc2MetaData, Db2UpperCasesCatalogTextsInCopies) {
  StartFake("SQLite");
  fake->Script("columns.rc", "0");
  fake->Script("resultcols", "0");
  fake->Script("functions.59", "1");
  static const char schema[] = "sys%";
  const char* table = "tab1";
  for (const auto& [dbms, want] : {std::pair<const char*, const char*>{"DB2/LINUXX8664", "-,SYS%,TAB1,-"},
                                   {"SQLite", "-,sys%,tab1,-"}}) {
    SCOPED_TRACE(dbms);
    GXPtr<IGXDBDatabaseMetaData> md = MetaData(dbms);
    ASSERT_TRUE(md);
    GXPtr<IGXDBResultSet> rs;
    ASSERT_EQ(md->GetColumns(nullptr, schema, table, nullptr, rs.put()), GX_OK) << AllRecords();
    EXPECT_TRUE(rs);
    EXPECT_EQ(fake->Get("columns.args"), want);
    EXPECT_STREQ(schema, "sys%");
    EXPECT_STREQ(table, "tab1");
  }
  fake->Script("columns.rc", "-1");
  GXPtr<IGXDBDatabaseMetaData> md = MetaData("SQLite");
  GXPtr<IGXDBResultSet> rs;
  EXPECT_EQ(md->GetColumns(nullptr, nullptr, "t", nullptr, rs.put()), GXE_NOTAVAILABLE);
  EXPECT_FALSE(rs);
  EXPECT_NE(AllRecords().find("getColumns Error"), std::string::npos) << AllRecords();
  EXPECT_EQ(md->GetColumns(nullptr, nullptr, "t", nullptr, nullptr), GXE_POINTER);
}

}  // namespace
}  // namespace odbctest
