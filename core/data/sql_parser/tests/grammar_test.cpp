// The grammar and the scanner: which statements are accepted, with how many
// outer-join markers of each kind, and the parser's stack limit.
#include <gtest/gtest.h>

#include <string>

#include "sql_parse.h"

namespace {

using gx::sqlparse::ParseStatement;
using gx::sqlparse::SqlParse;

// One row of the table: a statement, whether the grammar takes it, and the marker counts expected
// after an accepted parse. The counts default to 0, so an accepted row that leaves them out still
// asserts that no marker was counted.
struct Case {
  const char* sql;
  bool accepted;
  // Markers on the operand before the operator: "a(+) = b" gives right 1, left 0.
  unsigned right = 0;
  // Markers on the operand after the operator: "t.a = u.b(+)" gives right 0, left 1.
  unsigned left = 0;
};

// Rows are independent, since each gets its own parser, so they can be added or moved freely. In
// the third row a.z(+) is the one right marker, while b.y(+) and c.q( + ) make the two left ones;
// blanks inside the brackets do not stop the grammar from counting a marker.
const Case kCases[] = {
    // Queries and outer-join markers.
    {"SELECT t.a, u.b FROM t, u WHERE t.a = u.b(+) AND t.c = 5", true, 0, 1},
    {"SELECT a FROM t WHERE a(+) = b", true, 1, 0},
    {"SELECT * FROM a, b, c WHERE a.x = b.y(+) AND a.z(+) = c.w AND b.q = c.q( + )", true, 1, 2},
    {"select * from t", true},
    {"sElEcT a FROM t", true},
    {"SELECT selection FROM t", true},  // a name that begins with a keyword
    {"SELECT a FROM t WHERE name = 'abc'", true},
    {"SELECT a FROM t WHERE a = :p", true},
    {"SELECT MAX(a) FROM t", true},
    {"SELECT COUNT(DISTINCT a), SUM(ALL b + 1) FROM t", true},
    {"SELECT a FROM t WHERE b IN (SELECT c FROM u)", true},
    {"SELECT a FROM t WHERE b IN 1, 2", true},
    {"SELECT a FROM t HAVING COUNT(*) > 1", true},
    {"SELECT a FROM t GROUP BY a ORDER BY a DESC HAVING a > 1", true},
    {"SELECT a AS x, b FROM s.t y WHERE a BETWEEN 1 AND 2 OR NOT (b LIKE c ESCAPE d)", true},
    {"SELECT a FROM t WHERE a IS NOT NULL AND EXISTS (SELECT b FROM u)", true},
    {"SELECT a FROM t WHERE a = 12. AND b = 1.5", true},
    {"SELECT a FROM t WHERE a = 1e5", false},  // INTEGER_CONST then the name e5
    {"SELECT a FROM t WHERE a = .5", false},   // DOT then INTEGER_CONST
    {"SELECT a FROM t WHERE a > ALL (SELECT b FROM u)", true},
    {"SELECT DISTINCT a INTO x, y FROM t", true},
    {"SELECT a FROM t # a note\nWHERE b = 1", false},  // "#" counts only at a line start
    {"SELECT a FROM t\n# a note ( ;\nWHERE b = 1 // and more ;", true},
    {"  # a note ( ;\nSELECT a FROM t", true},
    {"SELECT a FROM t\n  # the blanks before it went with the line end", false},
    {"SELECT a FROM t WHERE b = '.*'", true},
    {"SELECT a FROM t WHERE b = $eot$", true},
    {"SELECT a FROM t { note }", true},
    // Other statements.
    {"COMMIT WORK", true},
    {"ROLLBACK WORK", true},
    {"UPDATE t SET a = NULL", true},
    {"UPDATE t SET a = 1, b = c + 2 WHERE CURRENT OF k", true},
    {"DELETE FROM t WHERE a = 1", true},
    {"INSERT INTO t (a, b) VALUES (1, 'x')", true},
    {"INSERT INTO t VALUES (NULL, 2)", true},
    {"INSERT INTO t (a) SELECT b FROM u", true},
    {"FETCH c INTO a, b", true},
    {"CREATE SCHEMA AUTHORIZATION u CREATE TABLE t (a INTEGER, b CHAR(10)) GRANT SELECT ON t TO PUBLIC", true},
    {"CREATE SCHEMA AUTHORIZATION u CREATE VIEW v AS (SELECT a FROM t)", true},
    {"CREATE SCHEMA AUTHORIZATION u CREATE TABLE t (a NUMBER(5, 2) DEFAULT 0 NOT NULL, "
     "CONSTRAINT k PRIMARY KEY (a) USING INDEX PCTFREE 10 STORAGE (INITIAL 4 NEXT 2)) "
     "PCTUSED 40 ENABLE ALL TRIGGERS AS (SELECT b FROM u)",
     true},
    {"CREATE SCHEMA AUTHORIZATION u GRANT INSERT (a, b), DELETE ON t TO x, y z WITH GRANT OPTION", true},
    {"CREATE PACKAGE p IS PROCEDURE q (a INTEGER b DATE); x EXCEPTION; END p", true},
    {"CREATE PACKAGE BODY p AS PROCEDURE q (a INTEGER) IS BEGIN COMMIT WORK END; END p", true},
    {"MODULE m LANGUAGE PASCAL DECLARE c CURSOR FOR SELECT a FROM t UNION SELECT b FROM u "
     "PROCEDURE q SQLCODE; OPEN c CLOSE c;",
     true},
    // Refused.
    {"", false},
    {"CREATE VIEW v AS (SELECT a FROM t)", false},
    {"CREATE TABLE t (a INTEGER)", false},
    {"SELECT a FROM t;", false},
    {"SELECT a FROM t WHERE a IN (1, 2)", false},
    {"SELECT a FROM t ORDER BY 1", false},
    {"SELECT a FROM t UNION SELECT b FROM u", false},
    {"SELECT a FROM t WHERE name = 'a b'", false},
    {"SELECT a FROM t WHERE x = -1", false},
    {"SELECT a FROM t WHERE a = ?", false},
    {"SELECT a FROM t GROUP BY a HAVING a > 1 ORDER BY a", false},
    {"SELECT a FROM t WHERE a NOT BETWEEN 1 AND 2", false},  // a column then NOT reads as NOT LIKE
    {"SELECT a FROM t WHERE a + 0 NOT BETWEEN 1 AND 2", true},
    {"SELECT a AS FROM t", false},
    {"{call proc(1)}", false},
    {"SELECT a /* note */ FROM t", false},
    {"DELETE FROM t", false},
};

TEST(SqlGrammar, AcceptsAndCountsMarkers) {
  for (const Case& c : kCases) {
    // A new parse for each row, because the scanner inside it keeps its position and its list of
    // dropped keywords as it reads.
    SqlParse parse(c.sql, false);
    EXPECT_EQ(ParseStatement(parse), c.accepted) << c.sql;
    // Counts are compared only after acceptance: a refused parse can stop before it has read every
    // marker.
    if (c.accepted) {
      EXPECT_EQ(parse.rightMarkers, c.right) << c.sql;
      EXPECT_EQ(parse.leftMarkers, c.left) << c.sql;
    }
  }
}

TEST(SqlGrammar, ScannerRecordsAsOnlyWhenAskedToDropIt) {
  // The scanner only views its text, so the string is a named local that outlives both parses; a
  // temporary here would leave them reading freed memory.
  const std::string sql = "SELECT a AS x, b as y FROM t";
  SqlParse keep(sql, false);
  // The scanner fills its list as the parser draws tokens, so an empty list proves something only
  // once the whole statement has been read.
  ASSERT_TRUE(ParseStatement(keep));
  EXPECT_TRUE(keep.scanner.Dropped().empty());
  SqlParse drop(sql, true);
  ASSERT_TRUE(ParseStatement(drop));
  // An assertion that ends the test, since the next line indexes the second entry.
  ASSERT_EQ(drop.scanner.Dropped().size(), 2u);
  // The second range begins at offset 17, the lower-case "as" before y. This checks both that
  // keywords match in any case and that the ranges come in text order.
  EXPECT_EQ(sql.substr(drop.scanner.Dropped()[1].begin, 2), "as");
}

// Nesting drives the parser's stacks, never the C stack: deep input is
// refused at 500 entries, and 10,000 open brackets are no more than that.
TEST(SqlGrammar, StackLimitRefusesDeepNesting) {
  // Builds a balanced expression, so depth alone can cause a refusal: nested(2) ends in "((1))".
  auto nested = [](int depth) {
    return "SELECT a FROM t WHERE a = " + std::string(depth, '(') + "1" + std::string(depth, ')');
  };
  // An open bracket holds its stack entry until it is closed. 480 of them leave room below the
  // limit of 500 for the statement around them, while 500 use up the limit by themselves.
  const std::string shallow = nested(480), deep = nested(500), huge = nested(10000);
  SqlParse accepted(shallow, false);
  EXPECT_TRUE(ParseStatement(accepted));
  // Pointers let the loop visit both strings without copying them, and the parser views the
  // originals, which live to the end of the test.
  for (const std::string* sql : {&deep, &huge}) {
    SqlParse refused(*sql, false);
    EXPECT_FALSE(ParseStatement(refused));
  }
}

}  // namespace
