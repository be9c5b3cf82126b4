// The DB2 form of outer joins runs on a real SQL engine (SQLite, which has
// LEFT and CROSS joins): each rewritten statement is valid there and selects
// the rows the portable statement means: a marked table's rows may be
// missing, and every other condition still filters the joined rows.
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
       "SELECT a.id, b.id, 0 FROM a LEFT OUTER JOIN b ON a.id = b.aid",
       {"1|10|0", "2|20|0", "3|-|0"}},
      // The table with the marker is the one outer-joined: here a.
      {"SELECT a.id, b.id, 0 FROM a, b WHERE a.id(+) = b.aid",
       "SELECT a.id, b.id, 0 FROM b LEFT OUTER JOIN a ON a.id = b.aid",
       {"-|30|0", "1|10|0", "2|20|0"}},
      // A further condition filters the joined rows: the rows b lacks are gone.
      {"SELECT a.id, b.id, 0 FROM a, b WHERE a.id = b.aid(+) AND b.id > 10",
       "SELECT a.id, b.id, 0 FROM a LEFT OUTER JOIN b ON a.id = b.aid WHERE b.id > 10",
       {"2|20|0"}},
      // A marked condition of the same table joins the ON condition.
      {"SELECT a.id, b.id, 0 FROM a, b WHERE a.id = b.aid(+) AND b.id(+) = 20",
       "SELECT a.id, b.id, 0 FROM a LEFT OUTER JOIN b ON a.id = b.aid AND b.id = 20",
       {"1|-|0", "2|20|0", "3|-|0"}},
      // Three tables, one marker: a and b inner-joined, c outer-joined to b.
      {"SELECT a.id, b.id, c.id FROM a, b, c WHERE b.id = c.bid(+) AND a.id = b.aid",
       "SELECT a.id, b.id, c.id FROM a CROSS JOIN b LEFT OUTER JOIN c ON b.id = c.bid WHERE a.id = b.aid",
       {"1|10|100", "2|20|-"}},
      {"SELECT a.id, b.id, c.id FROM a, b, c WHERE a.id = b.aid AND b.id(+) = c.bid",
       "SELECT a.id, b.id, c.id FROM a CROSS JOIN c LEFT OUTER JOIN b ON b.id = c.bid WHERE a.id = b.aid",
       {"1|10|100"}},
      // Two markers, a chain: every marker its own join, in order.
      {"SELECT a.id, b.id, c.id FROM a, b, c WHERE a.id = b.aid(+) AND b.id = c.bid(+)",
       "SELECT a.id, b.id, c.id FROM a LEFT OUTER JOIN b ON a.id = b.aid LEFT OUTER JOIN c ON b.id = c.bid",
       {"1|10|100", "2|20|-", "3|-|-"}},
      {"SELECT a.id, b.id, c.id FROM c, b, a WHERE b.id = c.bid(+) AND a.id = b.aid(+)",
       "SELECT a.id, b.id, c.id FROM a LEFT OUTER JOIN b ON a.id = b.aid LEFT OUTER JOIN c ON b.id = c.bid",
       {"1|10|100", "2|20|-", "3|-|-"}},
  };
  // What each statement means, run as the database that wrote it would.
  const char* meanings[] = {
      "SELECT a.id, b.id, 0 FROM a LEFT JOIN b ON a.id = b.aid",
      "SELECT a.id, b.id, 0 FROM b LEFT JOIN a ON a.id = b.aid",
      "SELECT a.id, b.id, 0 FROM a LEFT JOIN b ON a.id = b.aid WHERE b.id > 10",
      "SELECT a.id, b.id, 0 FROM a LEFT JOIN (SELECT * FROM b WHERE id = 20) b ON a.id = b.aid",
      "SELECT a.id, b.id, c.id FROM a JOIN b ON a.id = b.aid LEFT JOIN c ON b.id = c.bid",
      "SELECT a.id, b.id, c.id FROM c LEFT JOIN b ON b.id = c.bid JOIN a ON a.id = b.aid",
      "SELECT a.id, b.id, c.id FROM a LEFT JOIN b ON a.id = b.aid LEFT JOIN c ON b.id = c.bid",
      "SELECT a.id, b.id, c.id FROM a LEFT JOIN b ON a.id = b.aid LEFT JOIN c ON b.id = c.bid",
  };
  static_assert(std::size(meanings) == std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Rows(meanings[i]), cases[i].rows) << meanings[i];
  for (const JoinCase& c : cases) {
    const std::string converted = gx::sqlparse::ConvertStatement("DB2", c.portable);
    EXPECT_EQ(converted, c.db2);
    std::vector<std::string> expected = c.rows;
    EXPECT_EQ(Rows(converted), expected) << converted;
  }
}

}  // namespace
