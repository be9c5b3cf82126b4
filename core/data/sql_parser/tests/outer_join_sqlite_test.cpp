// The DB2 form of outer joins runs on a real SQL engine (SQLite, which has
// LEFT, RIGHT and FULL joins): each rewritten statement is valid there and
// selects the rows its text says. The conditions after WHERE become the ON
// condition, so the expected rows follow the rewritten text, not the
// original one.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "sql_convert.h"

namespace {

class OuterJoinOnSqlite : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &m_db), SQLITE_OK);
    Exec("CREATE TABLE a (id INTEGER);"
         "CREATE TABLE b (id INTEGER, aid INTEGER);"
         "CREATE TABLE c (id INTEGER, bid INTEGER);"
         "INSERT INTO a VALUES (1), (2), (3);"
         "INSERT INTO b VALUES (10, 1), (20, 2), (30, 9);"
         "INSERT INTO c VALUES (100, 10), (200, 99);");
  }
  void TearDown() override { sqlite3_close(m_db); }

  void Exec(const char* sql) { ASSERT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

  // The rows of `sql`, each as its columns joined by "|", NULL as "-",
  // ordered by their columns (NULL first).
  std::vector<std::string> Rows(const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3_stmt* stmt = nullptr;
    const std::string ordered = "SELECT * FROM (" + sql + ") ORDER BY 1, 2, 3";
    EXPECT_EQ(sqlite3_prepare_v2(m_db, ordered.c_str(), -1, &stmt, nullptr), SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(m_db);
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        const unsigned char* v = sqlite3_column_text(stmt, i);
        row += (i ? "|" : "") + (v ? std::string(reinterpret_cast<const char*>(v)) : std::string("-"));
      }
      rows.push_back(row);
    }
    sqlite3_finalize(stmt);
    return rows;
  }

  sqlite3* m_db = nullptr;
};

struct JoinCase {
  const char* portable;
  const char* db2;  // the conversion
  std::vector<std::string> rows;
};

TEST_F(OuterJoinOnSqlite, RewrittenJoinsSelectTheirRows) {
  const JoinCase cases[] = {
      {"SELECT a.id, b.id, 0 FROM a, b WHERE a.id = b.aid(+)",
       "SELECT a.id, b.id, 0 FROM a LEFT OUTER JOIN  b  ON   a.id = b.aid   ",
       {"1|10|0", "2|20|0", "3|-|0"}},
      {"SELECT a.id, b.id, 0 FROM a, b WHERE a.id(+) = b.aid",
       "SELECT a.id, b.id, 0 FROM a RIGHT OUTER JOIN  b  ON   a.id    = b.aid",
       {"-|30|0", "1|10|0", "2|20|0"}},
      // A further condition joins the ON condition: it limits b's rows only.
      {"SELECT a.id, b.id, 0 FROM a, b WHERE a.id = b.aid(+) AND b.id > 10",
       "SELECT a.id, b.id, 0 FROM a LEFT OUTER JOIN  b  ON   a.id = b.aid    AND b.id > 10",
       {"1|-|0", "2|20|0", "3|-|0"}},
      // Three tables: the comma before the marked table becomes the join.
      {"SELECT a.id, b.id, c.id FROM a, b, c WHERE b.id = c.bid(+) AND a.id = b.aid",
       "SELECT a.id, b.id, c.id FROM a, b LEFT OUTER JOIN  c  ON   b.id = c.bid    AND a.id = b.aid",
       {"1|10|100", "1|20|-", "1|30|-", "2|10|-", "2|20|-", "2|30|-", "3|10|-", "3|20|-", "3|30|-"}},
      {"SELECT a.id, b.id, c.id FROM a, b, c WHERE a.id = b.aid AND b.id(+) = c.bid",
       "SELECT a.id, b.id, c.id FROM a RIGHT OUTER JOIN  b, c  ON   a.id = b.aid AND b.id    = c.bid",
       {"1|10|100"}},
  };
  for (const JoinCase& c : cases) {
    const std::string converted = gx::sqlparse::ConvertStatement("DB2", c.portable);
    EXPECT_EQ(converted, c.db2);
    std::vector<std::string> expected = c.rows;
    EXPECT_EQ(Rows(converted), expected) << converted;
  }
}

}  // namespace
