// The whole conversion of a statement for a database name: AS dropping, the
// outer-join rewrites of each family, comment removal around quoted texts and
// ODBC escapes, and statements passed on unchanged.
#include <gtest/gtest.h>

#include <string>

#include "join_on_rewrite.h"
#include "join_rewrite.h"
#include "sql_convert.h"

namespace {

using gx::sqlparse::ConvertStatement;

struct Case {
  const char* db;
  const char* in;
  const char* out;
};

void ExpectConversions(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c)
    EXPECT_EQ(ConvertStatement(c->db, c->in), c->out) << "database " << c->db << ": " << c->in;
}

TEST(SqlConversion, OuterJoinsPerFamily) {
  const Case cases[] = {
      // No family: the markers stay, also for a lower-case name.
      {"Oracle", "SELECT * FROM a, b WHERE a.x = b.y(+)", "SELECT * FROM a, b WHERE a.x = b.y(+)"},
      {"sql server", "SELECT * FROM a, b WHERE a.x = b.y(+)", "SELECT * FROM a, b WHERE a.x = b.y(+)"},
      // *= and =*: the length stays; the right rewrite runs first.
      {"Microsoft SQL Server", "SELECT * FROM a, b WHERE a.x = b.y(+) AND a.z(+) = b.w",
       "SELECT * FROM a, b WHERE a.x *= b.y   AND a.z =*   b.w"},
      {"Sybase SQL Server", "SELECT * FROM a, b WHERE a.x(+)=b.y", "SELECT * FROM a, b WHERE a.x =* b.y"},
      {"Adaptive Server (Sybase)", "SELECT * FROM a, b WHERE a.x = b.y( + )",
       "SELECT * FROM a, b WHERE a.x = b.y( + )"},  // blanks inside: not a marker for the rewrite
      // OUTER before the marked table, or its alias.
      {"Informix", "SELECT * FROM a, b WHERE a.x = b.y(+)", "SELECT * FROM a, OUTER  b WHERE a.x = b.y   "},
      {"Informix", "SELECT * FROM a, b WHERE a.x(+) = b.y", "SELECT * FROM OUTER  a, b WHERE a.x    = b.y"},
      {"Informix Dynamic Server", "SELECT * FROM t1 a, t2 b WHERE a.x = b.y(+)",
       "SELECT * FROM t1 a, OUTER  t2 b WHERE a.x = b.y   "},
      {"Informix", "SELECT * FROM a, b WHERE a.x = c.y(+)", "SELECT * FROM a, b WHERE a.x = c.y   "},
      // A LEFT OUTER JOIN ... ON for each marked table, in order; the other
      // conditions stay in the WHERE clause.
      {"DB2", "SELECT * FROM a, b WHERE a.x = b.y(+)", "SELECT * FROM a LEFT OUTER JOIN b ON a.x = b.y"},
      {"db2/6000", "SELECT a.k, b.k FROM a, b WHERE a.x(+) = b.y",
       "SELECT a.k, b.k FROM b LEFT OUTER JOIN a ON a.x = b.y"},
      {"DB2", "SELECT * FROM a, b, c WHERE a.x = b.y(+) AND a.z = c.w(+)",
       "SELECT * FROM a LEFT OUTER JOIN b ON a.x = b.y LEFT OUTER JOIN c ON a.z = c.w"},
      {"DB2", "SELECT * FROM t1 x, t2 y WHERE x.k = y.k(+) AND x.v = 1 ORDER BY x.v",
       "SELECT * FROM t1 x LEFT OUTER JOIN t2 y ON x.k = y.k WHERE x.v = 1 ORDER BY x.v"},
      {"DB2", "SELECT a.k FROM a, b WHERE a.x = b.y(+) AND a.k BETWEEN 1 AND 2",
       "SELECT a.k FROM a LEFT OUTER JOIN b ON a.x = b.y WHERE a.k BETWEEN 1 AND 2"},
      {"DB2", "SELECT * FROM a, b, c WHERE a.x = b.y(+) AND a.z = c.w",
       "SELECT * FROM a LEFT OUTER JOIN b ON a.x = b.y CROSS JOIN c WHERE a.z = c.w"},
      {"DB2", "SELECT a.k FROM s.a, b WHERE a.x = b.y(+) AND b.z(+) = 1",
       "SELECT a.k FROM s.a LEFT OUTER JOIN b ON a.x = b.y AND b.z = 1"},
      // Forms whose meaning the joins cannot keep are refused, as they came.
      {"DB2", "SELECT * FROM b WHERE a.x = b.y(+)", "SELECT * FROM b WHERE a.x = b.y(+)"},
      {"DB2", "SELECT * FROM a, b WHERE a.x(+) = b.y", "SELECT * FROM a, b WHERE a.x(+) = b.y"},
      {"DB2", "SELECT * FROM a, b WHERE a.x = b.y(+) AND a.z(+) = b.w",
       "SELECT * FROM a, b WHERE a.x = b.y(+) AND a.z(+) = b.w"},
      {"DB2", "SELECT * FROM a, b WHERE x = b.y(+)", "SELECT * FROM a, b WHERE x = b.y(+)"},
      {"DB2", "SELECT * FROM a, b WHERE a.x = b.y(+) OR a.z = 1", "SELECT * FROM a, b WHERE a.x = b.y(+) OR a.z = 1"},
      {"DB2", "SELECT * FROM a WHERE a.k IN (SELECT c.k FROM b, c WHERE b.x = c.y(+))",
       "SELECT * FROM a WHERE a.k IN (SELECT c.k FROM b, c WHERE b.x = c.y(+))"},
  };
  ExpectConversions(std::begin(cases), std::end(cases));
}

TEST(SqlConversion, AsIsDroppedForTheDatabasesThatTakeNone) {
  const Case cases[] = {
      {"sqlserver", "SELECT a AS x FROM t", "SELECT a  x FROM t"},
      {"SQL Server", "SELECT a AS x FROM t", "SELECT a AS x FROM t"},
      {"my sybase", "SELECT a as x, b AS y FROM t", "SELECT a  x, b  y FROM t"},
      {"db2", "CREATE SCHEMA AUTHORIZATION u CREATE VIEW v AS (SELECT a FROM t)",
       "CREATE SCHEMA AUTHORIZATION u CREATE VIEW v  (SELECT a FROM t)"},
      // A refused statement is copied as it came, AS and all.
      {"sqlserver", "SELECT a AS x FROM t;", "SELECT a AS x FROM t;"},
      // The DB2 family and AS dropping together.
      {"db2", "SELECT a.x AS k FROM a, b WHERE a.x = b.y(+)", "SELECT a.x  k FROM a LEFT OUTER JOIN b ON a.x = b.y"},
  };
  ExpectConversions(std::begin(cases), std::end(cases));
}

TEST(SqlConversion, CommentsGoAndTheRestStays) {
  const Case cases[] = {
      {"Oracle", "SELECT a FROM t", "SELECT a FROM t"},
      {"Oracle", "", ""},
      {"Oracle", "SELECT a FROM t WHERE x = -1", "SELECT a FROM t WHERE x = -1"},
      {"Oracle", "SELECT a /* note */ FROM t", "SELECT a  FROM t"},
      {"Oracle", "SELECT a/* one *//* two */FROM t /* open", "SELECT aFROM t /* open"},
      {"Oracle", "SELECT a -- note\nFROM t", "SELECT a FROM t"},
      {"Oracle", "SELECT a -- note\r\nFROM t -- last", "SELECT a FROM t -- last"},
      {"Oracle", "SELECT a FROM t { note }", "SELECT a FROM t "},
      {"Oracle", "{call proc(1)}", "{call proc(1)}"},
      // A brace block is the system's own comment; ODBC escapes stay, and
      // with them every later brace block.
      {"Oracle", "SELECT {fn UCASE(a)} FROM t WHERE d = {d '2026-12-26'} { note }",
       "SELECT {fn UCASE(a)} FROM t WHERE d = {d '2026-12-26'} { note }"},
      {"Oracle", "SELECT { x } a FROM {oj t LEFT OUTER JOIN u ON t.k = u.k}",
       "SELECT  a FROM {oj t LEFT OUTER JOIN u ON t.k = u.k}"},
      {"Oracle", "{ ? = CALL p(1)}", "{ ? = CALL p(1)}"},
      {"Oracle", "SELECT a FROM t WHERE s LIKE 'a\\%' {escape '\\'}", "SELECT a FROM t WHERE s LIKE 'a\\%' {escape '\\'}"},
  };
  ExpectConversions(std::begin(cases), std::end(cases));
}

// A value can neither start nor end a comment, so it can neither cut a
// statement short nor join two of them.
TEST(SqlConversion, QuotedTextsAreLeftIntact) {
  const Case cases[] = {
      {"Oracle", "UPDATE t SET a = 'a--b' WHERE k = 1", "UPDATE t SET a = 'a--b' WHERE k = 1"},
      {"Oracle", "SELECT a FROM t WHERE b = '/*' OR c = '*/'", "SELECT a FROM t WHERE b = '/*' OR c = '*/'"},
      {"Oracle", "SELECT a FROM t WHERE b = '{x}' -- note\n", "SELECT a FROM t WHERE b = '{x}' "},
      {"Oracle", "SELECT a FROM t WHERE b = 'it''s -- not a comment'", "SELECT a FROM t WHERE b = 'it''s -- not a comment'"},
      {"Oracle", "SELECT \"a--b\", \"/*\" FROM t /* c */", "SELECT \"a--b\", \"/*\" FROM t "},
      // A quote inside a comment opens no text.
      {"Oracle", "SELECT a -- it's\nFROM t /* don't */ WHERE b = '/*' OR c = '*/'",
       "SELECT a FROM t  WHERE b = '/*' OR c = '*/'"},
      // An unterminated text runs to the end: nothing after it is a comment.
      {"Oracle", "SELECT a FROM t WHERE b = 'x -- y\nAND c = 1", "SELECT a FROM t WHERE b = 'x -- y\nAND c = 1"},
      {"DB2", "SELECT 'a''b' FROM t WHERE a = '-- (+)'", "SELECT 'a''b' FROM t WHERE a = '-- (+)'"},
  };
  ExpectConversions(std::begin(cases), std::end(cases));
}

TEST(SqlConversion, TooManyMarkersPassTheStatementOnUnchanged) {
  auto statement = [](size_t markers) {
    std::string sql = "SELECT * FROM a, b WHERE a.x = b.y(+) //";
    for (size_t i = 1; i < markers; ++i) sql += " (+)";
    return sql;
  };
  const std::string within = statement(gx::sqlparse::kMaxJoinMarkers);
  EXPECT_NE(ConvertStatement("Informix", within), within);
  const std::string beyond = statement(gx::sqlparse::kMaxJoinMarkers + 1);
  EXPECT_EQ(ConvertStatement("Informix", beyond), beyond);
}

}  // namespace

namespace {

// The join rewrite on its own, for texts the grammar does not reach: quoted
// texts are values, and a marker inside brackets is refused.
TEST(SqlConversion, JoinOnReadsQuotedTextsAsValues) {
  struct {
    const char* in;
    const char* out;  // null: refused
  } cases[] = {
      {"SELECT a.k FROM a, b WHERE a.x = b.y(+) AND b.z(+) = 'x AND y(+)' AND a.t = 'it''s (+)'",
       "SELECT a.k FROM a LEFT OUTER JOIN b ON a.x = b.y AND b.z = 'x AND y(+)' WHERE a.t = 'it''s (+)'"},
      {"SELECT a.k FROM a, b WHERE (a.x = b.y(+))", nullptr},
      {"SELECT a.k FROM a, b WHERE a.x = b.y(+) UNION SELECT 1 FROM c", nullptr},
      {"SELECT a.k FROM a LEFT JOIN c ON a.k = c.k, b WHERE a.x = b.y(+)", nullptr},
      {"SELECT a.k FROM a, b WHERE a.x = b.y(+) AND b.z(+) = c.w", nullptr},
      {"SELECT count(*) FROM a, b WHERE a.x(+) = b.y", "SELECT count(*) FROM b LEFT OUTER JOIN a ON a.x = b.y"},
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    EXPECT_EQ(gx::sqlparse::RewriteJoinsOn(text), c.out != nullptr) << c.in;
    EXPECT_EQ(text, c.out ? c.out : c.in);
  }
}

}  // namespace
