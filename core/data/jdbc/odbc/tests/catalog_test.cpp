// Database metadata through the front end and this driver on SQLite and
// PostgreSQL: the product names and keyword lists, and on PostgreSQL the
// catalog results read by their JDBC column names, two of them read
// alternately (each on its own handle).
#include <cstring>
#include <algorithm>
#include <set>

#include "frontend_fixture.h"

namespace odbctest {
namespace {

// Holds the metadata object of the parameterised front-end connection. The two suite names used
// below are aliases of this class, so each suite can be instantiated with its own data sources.
class Odbc2Catalog : public Odbc2FrontendSource {
 protected:
  void SetUp() override {
    Odbc2FrontendSource::SetUp();
    // A fatal assertion in the base SetUp returns from the base alone, so conn may still be empty
    // here.
    if (!conn) return;
    ASSERT_EQ(conn->GetMetaData(md.put()), GX_OK) << AllRecords();
  }
  void TearDown() override {
    if (conn && Postgres()) {
      // The view goes first, because PostgreSQL refuses to drop a table that a view depends on.
      Exec("DROP VIEW IF EXISTS cat_view");
      Exec("DROP TABLE IF EXISTS cat_accounts");
    }
    // The metadata object is released before its connection, and both before the base class stops
    // the front end.
    md.reset();
    conn.reset();
    Odbc2FrontendSource::TearDown();
  }
  // The text of column `name` (by FindColumn) of each row.
  static std::vector<std::string> Column(IGXDBResultSet* rs, const char* name) {
    // The loop below reads the result to its end, so a result can be passed here once.
    std::vector<std::string> values;
    unsigned long column = 0;
    EXPECT_EQ(rs->FindColumn(name, &column), GX_OK) << name;
    char has = 0;
    while (rs->Next(&has) == GX_OK && has) {
      // Emptied for each row, so that a value GetString does not write cannot show the previous
      // row's text.
      char text[256] = "";
      rs->GetString(column, text, sizeof text);
      values.push_back(text);
    }
    return values;
  }
  GXPtr<IGXDBDatabaseMetaData> md;
};

using Odbc2CatalogSources = Odbc2Catalog;

TEST_P(Odbc2CatalogSources, ProductNameAndKeywords) {
  char text[8192] = "";
  ASSERT_EQ(md->GetDatabaseProductName(text, sizeof text), GX_OK);
  EXPECT_STREQ(text, Postgres() ? "PostgreSQL" : "SQLite");
  ASSERT_EQ(md->GetSQLKeywords(text, sizeof text), GX_OK);
  const std::string keywords = text;
  // Compares as many characters as the ODBC list has: the reported list must begin with it,
  // whatever follows.
  ASSERT_EQ(keywords.compare(0, std::strlen(SQL_ODBC_KEYWORDS), SQL_ODBC_KEYWORDS), 0);
  // The + 1 below stands for a separator, so SQLite has to add at least one more character after
  // it.
  if (Postgres())
    EXPECT_EQ(keywords.size(), std::strlen(SQL_ODBC_KEYWORDS));  // no list of its own
  else
    EXPECT_GT(keywords.size(), std::strlen(SQL_ODBC_KEYWORDS) + 1);
  ASSERT_EQ(md->GetDriverName(text, sizeof text), GX_OK);  // the front end's
  EXPECT_STRNE(text, "");
}

using Odbc2PostgresCatalog = Odbc2Catalog;

TEST_P(Odbc2PostgresCatalog, CatalogResultsAnswerTheirJdbcNames) {
  // Clears what an interrupted run may have left, since CREATE fails on a name that exists.
  Exec("DROP VIEW IF EXISTS cat_view");
  Exec("DROP TABLE IF EXISTS cat_accounts");
  // The primary key also creates the unique index that GetIndexInfo is expected to find further
  // down.
  Exec("CREATE TABLE cat_accounts (name VARCHAR(30) PRIMARY KEY, balance NUMERIC(12,2) NOT NULL)");
  Exec("CREATE VIEW cat_view AS SELECT name FROM cat_accounts");

  const char* types[] = {"TABLE", "VIEW"};
  GXPtr<IGXDBResultSet> tables;
  // In a metadata pattern '_' matches any single character, so a table named catx1 would turn up
  // here as well and break the exact comparison.
  ASSERT_EQ(md->GetTables(nullptr, nullptr, "cat_%", types, 2, tables.put()), GX_OK) << AllRecords();
  EXPECT_EQ(Column(tables.get(), "TABLE_NAME"), (std::vector<std::string>{"cat_accounts", "cat_view"}));
  const char* viewsOnly[] = {"VIEW"};
  ASSERT_EQ(md->GetTables(nullptr, nullptr, "cat_%", viewsOnly, 1, tables.put()), GX_OK);
  EXPECT_EQ(Column(tables.get(), "TABLE_TYPE"), (std::vector<std::string>{"VIEW"}));

  GXPtr<IGXDBResultSet> columns;
  ASSERT_EQ(md->GetColumns(nullptr, nullptr, "cat_accounts", nullptr, columns.put()), GX_OK) << AllRecords();
  unsigned long name = 0, size = 0, nullable = 0, table = 0;
  ASSERT_EQ(columns->FindColumn("COLUMN_NAME", &name), GX_OK);
  ASSERT_EQ(columns->FindColumn("COLUMN_SIZE", &size), GX_OK);   // PRECISION
  ASSERT_EQ(columns->FindColumn("IS_NULLABLE", &nullable), GX_OK);  // REMARKS
  ASSERT_EQ(columns->FindColumn("TABLE_NAME", &table), GX_OK);
  // PRECISION is the ODBC 2 name of COLUMN_SIZE, and both names have to lead to the same position.
  unsigned long precision = 0;
  ASSERT_EQ(columns->FindColumn("PRECISION", &precision), GX_OK);
  EXPECT_EQ(size, precision);
  std::vector<std::string> rows;
  char has = 0;
  while (columns->Next(&has) == GX_OK && has) {
    char n[64] = "", s[32] = "", t[64] = "";
    columns->GetString(name, n, sizeof n);
    columns->GetString(size, s, sizeof s);
    columns->GetString(table, t, sizeof t);
    rows.push_back(std::string(t) + "." + n + ":" + s);
  }
  // Rows come in the order the columns were declared. VARCHAR(30) reports its length, 30, and
  // NUMERIC(12,2) its precision, 12, without the scale.
  EXPECT_EQ(rows, (std::vector<std::string>{"cat_accounts.name:30", "cat_accounts.balance:12"}));

  GXPtr<IGXDBResultSet> keys;
  ASSERT_EQ(md->GetPrimaryKeys(nullptr, nullptr, "cat_accounts", keys.put()), GX_OK) << AllRecords();
  EXPECT_EQ(Column(keys.get(), "COLUMN_NAME"), (std::vector<std::string>{"name"}));
  GXPtr<IGXDBResultSet> index;
  ASSERT_EQ(md->GetIndexInfo(nullptr, nullptr, "cat_accounts", 1, 0, index.put()), GX_OK) << AllRecords();
  EXPECT_EQ(Column(index.get(), "COLUMN_NAME"), (std::vector<std::string>{"name"}));

  // GetSchemas by position 1: the owners of the tables.
  GXPtr<IGXDBResultSet> schemas;
  ASSERT_EQ(md->GetSchemas(schemas.put()), GX_OK) << AllRecords();
  // A set, because the same owner may come back for several tables.
  std::set<std::string> owners;
  while (schemas->Next(&has) == GX_OK && has) {
    char text[128] = "";
    schemas->GetString(1, text, sizeof text);
    owners.insert(text);
  }
  EXPECT_TRUE(owners.count("public")) << owners.size();

  GXPtr<IGXDBResultSet> typeInfo;
  ASSERT_EQ(md->GetTypeInfo(typeInfo.put()), GX_OK) << AllRecords();
  const std::vector<std::string> typeNames = Column(typeInfo.get(), "TYPE_NAME");
  // int4 is PostgreSQL's own name for INTEGER, so finding it shows that the server's type names
  // come through.
  EXPECT_NE(std::find(typeNames.begin(), typeNames.end(), "int4"), typeNames.end());

  // Two results read alternately, each with its own rows.
  GXPtr<IGXDBResultSet> first, second;
  ASSERT_EQ(md->GetColumns(nullptr, nullptr, "cat_accounts", nullptr, first.put()), GX_OK);
  ASSERT_EQ(md->GetColumns(nullptr, nullptr, "cat_view", nullptr, second.put()), GX_OK);
  unsigned long firstName = 0, secondName = 0;
  ASSERT_EQ(first->FindColumn("COLUMN_NAME", &firstName), GX_OK);
  ASSERT_EQ(second->FindColumn("COLUMN_NAME", &secondName), GX_OK);
  std::vector<std::string> read;
  // Round 0 reads "name" from each result. In round 1 cat_accounts still has "balance" while
  // cat_view, with its single column, is at its end and gives "-". Rows shared between the two
  // handles would change this order.
  for (int round = 0; round < 2; ++round)
    for (IGXDBResultSet* rs : {first.get(), second.get()}) {
      // An exhausted result still adds an entry, so the positions in read keep matching round and
      // result.
      if (rs->Next(&has) != GX_OK || !has) {
        read.push_back("-");
        continue;
      }
      char text[64] = "";
      rs->GetString(rs == first.get() ? firstName : secondName, text, sizeof text);
      read.push_back(text);
    }
  EXPECT_EQ(read, (std::vector<std::string>{"name", "name", "balance", "-"}));
}

INSTANTIATE_TEST_SUITE_P(Sources, Odbc2CatalogSources, ::testing::Values("books", "pgbooks"));
// PostgreSQL alone, because the test expects the schema public and the type int4.
INSTANTIATE_TEST_SUITE_P(Postgres, Odbc2PostgresCatalog, ::testing::Values("pgbooks"));

}  // namespace
}  // namespace odbctest
