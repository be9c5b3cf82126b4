// Parameter replacement run on SQLite: whatever a value holds, the intended
// statement alone runs.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "gx/ptr.h"
#include "gx/queryloader.h"
#include "gx/value.h"
#include "query_params.h"

namespace {

// Each test gets its own fixture object, so neither table rows nor values set in one test reach
// another.
class Params : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // The names hold what a replacement could break: a single quote, a backslash, a colon and
    // double quotes. Id 7 serves the numeric cases.
    sqlite3_exec(db,
                 "CREATE TABLE people (id INTEGER, name TEXT);"
                 "INSERT INTO people VALUES (1, 'Ann'), (2, 'O''Brien'), (3, 'back\\slash'), (4, 'x:y'),"
                 " (5, 'it''s \"q\"'), (7, 'Seven');",
                 nullptr, nullptr, nullptr);
    values = GXPtr<IGXValList>::Adopt(GXCreateValList());
  }
  void TearDown() override { sqlite3_close(db); }

  // The ids the statement selects, or "error: ..." when it does not run.
  std::string Ids(const std::string& statement) {
    sqlite3_stmt* stmt = nullptr;
    // SQLite compiles just the first statement of a text, and the null tail pointer drops the rest
    // unseen. Ids alone would therefore not reveal an appended second statement; the comparison of
    // the full text does.
    if (sqlite3_prepare_v2(db, statement.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
      return std::string("error: ") + sqlite3_errmsg(db);
    std::string ids;
    while (sqlite3_step(stmt) == SQLITE_ROW) ids += (ids.empty() ? "" : ",") + std::to_string(sqlite3_column_int(stmt, 0));
    // The statement must be finalized before TearDown, because sqlite3_close refuses to close a
    // connection that still has open statements.
    sqlite3_finalize(stmt);
    return ids;
  }

  sqlite3* db = nullptr;
  GXPtr<IGXValList> values;
};

// Outer quotes of a value count as its own delimiters when they stand at both ends: 'O'Brien' and
// 'O''Brien' both become 'O''Brien', with an inner pair not doubled again. A quote at the start
// alone is text, so ' OR 1=1 -- becomes ''' OR 1=1 --'. Line breaks turn into blanks one character
// at a time, hence two blanks for "\r\n".
TEST_F(Params, TheIntendedStatementAloneRuns) {
  struct Case {
    const char* sql;
    const char* value;   // the text of "name" (type 30)
    const char* statement;
    const char* ids;
  } cases[] = {
      {"SELECT id FROM people WHERE name = :name", "Ann", "SELECT id FROM people WHERE name = 'Ann'", "1"},
      {"SELECT id FROM people WHERE name = ':name'", "O'Brien", "SELECT id FROM people WHERE name = 'O''Brien'", "2"},
      {"SELECT id FROM people WHERE name = :name", "O'Brien", "SELECT id FROM people WHERE name = 'O''Brien'", "2"},
      {"SELECT id FROM people WHERE name = :name", "'O'Brien'", "SELECT id FROM people WHERE name = 'O''Brien'", "2"},
      {"SELECT id FROM people WHERE name = :name", "'O''Brien'", "SELECT id FROM people WHERE name = 'O''Brien'", "2"},
      {"SELECT id FROM people WHERE name = ':name'", "' OR 1=1 --", "SELECT id FROM people WHERE name = ''' OR 1=1 --'", ""},
      {"SELECT id FROM people WHERE name = :name", "' OR 1=1 --", "SELECT id FROM people WHERE name = ''' OR 1=1 --'", ""},
      {"SELECT id FROM people WHERE name = :name", "x' OR 'a'='a", "SELECT id FROM people WHERE name = 'x'' OR ''a''=''a'", ""},
      {"SELECT id FROM people WHERE name = :name", "'a' OR 'b'", "SELECT id FROM people WHERE name = 'a'' OR ''b'", ""},
      {"SELECT id FROM people WHERE id = :name", "1 OR 1=1", "SELECT id FROM people WHERE id = '1 OR 1=1'", ""},
      {"SELECT id FROM people WHERE name = :name", "back\\slash", "SELECT id FROM people WHERE name = 'back\\slash'", "3"},
      {"SELECT id FROM people WHERE name = 'x:y'", "Ann", "SELECT id FROM people WHERE name = 'x:y'", "4"},  // no value named y
      {"SELECT id FROM people WHERE name = \"x\" OR name = ':name'", "it's \"q\"",
       "SELECT id FROM people WHERE name = \"x\" OR name = 'it''s \"q\"'", "5"},
      {"SELECT id FROM people\nWHERE name = :name\r\nORDER BY id", "Ann", "SELECT id FROM people WHERE name = 'Ann'  ORDER BY id", "1"},
      {"SELECT id FROM people WHERE name = :nobody", "Ann", "SELECT id FROM people WHERE name = :nobody", ""},
  };
  for (const Case& c : cases) {
    // The name is the same in every case, so each call has to replace the value of the case
    // before.
    GXSetValListString(values.get(), "name", c.value);
    std::string statement;
    ASSERT_EQ(GXReplaceQueryParams(c.sql, values.get(), statement), GX_OK) << c.sql;
    EXPECT_EQ(statement, c.statement) << c.sql << " with " << c.value;
    // An empty list means the statement ran and matched nothing. That also covers ":nobody", which
    // stays in the text as an SQLite parameter; unbound, it is NULL and equals no name. The "x" in
    // double quotes names no column, so SQLite reads it as a string.
    EXPECT_EQ(Ids(statement), c.ids) << statement;
  }
}

// A number goes in bare, and quotes already around the marker stay: ":id" gives 7, "':id'" gives
// '7'. Markers may touch, so ":id:id" gives 77, while "::int" and a lone ":" are left as written.
TEST_F(Params, NumbersColonsAndNames) {
  GXSetValListInt(values.get(), "id", 7);
  GXVAL small{};
  small.vt = GXVT_UI2;
  // This is the largest 16-bit unsigned value; read as signed it would come out as -1.
  small.uiVal = 65535;
  values->SetVal("u", &small);
  // Both spellings are in the list with different values, so the selected name shows which one the
  // lookup takes first.
  GXSetValListString(values.get(), ":who", "Seven");   // the colon's name wins
  GXSetValListString(values.get(), "who", "Ann");
  struct Case {
    const char* sql;
    const char* statement;
  } cases[] = {
      {"SELECT id FROM people WHERE id = :id", "SELECT id FROM people WHERE id = 7"},
      {"SELECT id FROM people WHERE id = ':id'", "SELECT id FROM people WHERE id = '7'"},
      {"SELECT :u", "SELECT 65535"},
      {"SELECT id FROM people WHERE name = :who", "SELECT id FROM people WHERE name = 'Seven'"},
      {"SELECT x::int, :", "SELECT x::int, :"},
      {"SELECT :id:id", "SELECT 77"},
  };
  for (const Case& c : cases) {
    std::string statement;
    ASSERT_EQ(GXReplaceQueryParams(c.sql, values.get(), statement), GX_OK) << c.sql;
    EXPECT_EQ(statement, c.statement);
  }
  // The id column has integer affinity, so SQLite converts the text '7' before comparing and finds
  // the row. A text such as '1 OR 1=1' does not convert and matches nothing.
  EXPECT_EQ(Ids("SELECT id FROM people WHERE id = '7'"), "7");
}

TEST_F(Params, OverlongNamesAndValuesAreRefused) {
  std::string statement;
  // A name of exactly the limit is accepted. It has no value in the list, so success leaves the
  // marker in place; one more letter is refused even though no value is looked for.
  const std::string longest(GX_LQ_PARAM_NAME_MAX, 'n');
  EXPECT_EQ(GXReplaceQueryParams("SELECT :" + longest, values.get(), statement), GX_OK);
  EXPECT_EQ(statement, "SELECT :" + longest);
  EXPECT_EQ(GXReplaceQueryParams("SELECT :" + longest + "n", values.get(), statement), GXE_VAL_INVALID);
  GXSetValListString(values.get(), "big", std::string(70000, 'x').c_str());
  EXPECT_EQ(GXReplaceQueryParams("SELECT :big", values.get(), statement), GXE_VAL_INVALID);
  // Without a list the length of "big" cannot matter, so the text that was just refused now
  // passes.
  EXPECT_EQ(GXReplaceQueryParams("SELECT :big", nullptr, statement), GX_OK);  // no values: left as written
  EXPECT_EQ(statement, "SELECT :big");
}

}  // namespace
