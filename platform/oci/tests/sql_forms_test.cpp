// The SQL forms of the second driver generation: ROWIDs of fetched rows,
// blocks of DML statements, DELETE without FROM, outer joins marked "(+)",
// LIKE ... ESCAPE, SET TRANSACTION.
#include "oci_test_support.h"

#include <cstring>

using namespace oci_test;

namespace {

// Fixture of three small tables. The data leaves gaps on purpose of the joins: department 30 has
// no employee, and employee cy has no department, so an outer join has an unmatched row in either
// direction.
class SqlForms : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(s.result(), 0);
    ASSERT_EQ(s.run("CREATE TABLE dept (deptno NUMBER PRIMARY KEY, dname VARCHAR2(20), loc VARCHAR2(20))"), 0);
    ASSERT_EQ(s.run("CREATE TABLE emp (empno NUMBER PRIMARY KEY, ename VARCHAR2(20), deptno NUMBER, sal NUMBER)"), 0);
    ASSERT_EQ(s.run("CREATE TABLE bonus (ename VARCHAR2(20), amount NUMBER)"), 0);
    for (const char* sql : {"INSERT INTO dept VALUES (10, 'SALES', 'ROME')", "INSERT INTO dept VALUES (20, 'IT', 'OSLO')",
                            "INSERT INTO dept VALUES (30, 'EMPTY', 'LIMA')", "INSERT INTO emp VALUES (1, 'ann', 10, 100)",
                            "INSERT INTO emp VALUES (2, 'bob', 20, 200)", "INSERT INTO emp VALUES (3, 'cy', NULL, 300)",
                            "INSERT INTO bonus VALUES ('ann', 5)"})
      ASSERT_EQ(s.run(sql), 0);
  }
  std::string rows(const std::string& sql) { return s.rows(sql); }
  // Reads the first eight bytes of the data area's ROWID field as one integer. memcpy is used
  // because the field is a byte buffer with no promise of int64_t alignment. Zero is the value the
  // tests take as "no ROWID".
  int64_t rid_of(const cda_def& cda) {
    int64_t v;
    std::memcpy(&v, cda.rowid, 8);
    return v;
  }
  // The database is declared before the session, so it is built first and destroyed last; the
  // session never outlives the database it is logged on to.
  TestDatabase db;
  Session s;
};

}  // namespace

TEST_F(SqlForms, AFetchedRowsRowidUpdatesExactlyThatRow) {
  Cursor q(s);
  ASSERT_EQ(q.parse("SELECT ename FROM emp WHERE sal >= 200 ORDER BY sal"), 0);
  char name[2][21];  // room for a block of two
  // The buffer length is that of one row, 21 bytes, so a two-row fetch puts its second value in
  // name[1]. The define is made once and serves both executions of the query.
  ASSERT_EQ(odefin(&q.cda, 1, name, sizeof name[0], 5, 0, nullptr, nullptr, 0, 0, nullptr, nullptr), 0);
  ASSERT_EQ(oexec(&q.cda), 0);
  // Salaries 200 and 300 match, and ORDER BY puts bob first. A fetch of one row therefore leaves
  // bob's ROWID in the data area, which the UPDATE below relies on.
  ASSERT_EQ(ofen(&q.cda, 1), 0);
  ASSERT_STREQ(name[0], "bob");
  EXPECT_NE(rid_of(q.cda), 0);
  Cursor u(s);
  // The placeholders stand in reverse order in the text, so a bind made by position instead of by
  // number would put the salary where the ROWID belongs and update nothing.
  ASSERT_EQ(u.parse("UPDATE emp SET sal = :2 WHERE ROWID = :1"), 0);
  int32_t sal = 999;
  ASSERT_EQ(obndrn(&u.cda, 1, q.cda.rowid, 16, 11, -1, nullptr, nullptr, -1, -1), 0);
  ASSERT_EQ(obndrn(&u.cda, 2, &sal, 4, 3, 0, nullptr, nullptr, 0, 0), 0);
  ASSERT_EQ(oexec(&u.cda), 0);
  EXPECT_EQ(u.cda.rows_processed, 1u);
  EXPECT_EQ(rows("SELECT ename, sal FROM emp ORDER BY empno"), "ann,100 bob,999 cy,300");
  // a block of two rows leaves the last one's; the SELECT of ROWID is SQLite's rowid
  ASSERT_EQ(oexec(&q.cda), 0);
  // The rerun sees bob's new salary: the order is now cy with 300, then bob with 999. The second
  // row of the block is bob, so his ROWID must be the one left behind.
  ASSERT_EQ(ofen(&q.cda, 2), 0);
  EXPECT_EQ(std::to_string(rid_of(q.cda)), s.value("SELECT ROWID FROM emp WHERE ename = 'bob'"));
  // a 1-byte ROWID bind is refused
  EXPECT_EQ(obndrn(&u.cda, 1, q.cda.rowid, 1, 11, -1, nullptr, nullptr, -1, -1), -1410);
}

TEST_F(SqlForms, JoinsAndViewsLeaveTheRowidZero) {
  ASSERT_EQ(s.run("CREATE VIEW rich AS SELECT ename FROM emp WHERE sal > 150"), 0);
  // None of these results can be traced by ROWID to a row of one table: a join, a view, an
  // aggregate and a DISTINCT.
  for (const char* sql : {"SELECT e.ename FROM emp e, dept d WHERE e.deptno = d.deptno", "SELECT ename FROM rich",
                          "SELECT count(*) FROM emp", "SELECT DISTINCT deptno FROM emp"}) {
    SCOPED_TRACE(sql);
    Cursor ins(s);
    ASSERT_EQ(ins.parse("INSERT INTO bonus VALUES ('x', 1)"), 0);
    Cursor q(s);
    ASSERT_EQ(q.parse(sql), 0);
    char v[21];
    ASSERT_EQ(odefin(&q.cda, 1, v, sizeof v, 5, 0, nullptr, nullptr, 0, 0, nullptr, nullptr), 0);
    // Filled with ones first, so that the zero checked below must have been written by the fetch
    // and cannot be a leftover from a fresh data area.
    std::memset(q.cda.rowid, 0xff, 8);
    ASSERT_EQ(oexfet(&q.cda, 1, 0, 0), 0);
    EXPECT_EQ(rid_of(q.cda), 0);
  }
}

TEST_F(SqlForms, BlocksRunTheirStatementsAsOneUnit) {
  struct Case {
    const char* name;
    const char* block;
    // Positive error code, or 0. It may come from the parse or from the execution; the loop
    // accepts either place.
    int rc;
    // Sum over the statements of the block. In the first case one row is inserted and then two are
    // updated, which makes 3.
    uint32_t rows;
    // After a failure this is the starting content again: the second case inserts bob, fails on
    // the missing table, and must end with just "ann,5".
    const char* bonus;  // the table afterwards
  } cases[] = {
      {"both statements", "BEGIN INSERT INTO bonus VALUES ('bob', 7); UPDATE bonus SET amount = amount + 1;  END;", 0, 3,
       "ann,6 bob,8"},
      {"the second fails", "BEGIN INSERT INTO bonus VALUES ('bob', 7); INSERT INTO nowhere VALUES (1);  END;", 942, 0,
       "ann,5"},
      {"the second breaks a constraint",
       "BEGIN DELETE bonus WHERE ename = 'ann'; INSERT INTO emp VALUES (1, 'dup', 10, 0);  END;", 1, 0, "ann,5"},
      {"delete without FROM", "BEGIN DELETE bonus WHERE ename = 'ann';  END;", 0, 1, ""},
      {"a refused statement", "BEGIN DELETE FROM bonus; CREATE TABLE z (a NUMBER);  END;", 6550, 0, "ann,5"},
      {"a query without INTO", "BEGIN DELETE FROM bonus; SELECT * FROM bonus;  END;", 6550, 0, "ann,5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the single row ann,5, whatever the case before it left or deleted.
    ASSERT_EQ(s.run("DELETE FROM bonus"), 0);
    ASSERT_EQ(s.run("INSERT INTO bonus VALUES ('ann', 5)"), 0);
    Cursor cur(s);
    int rc = cur.parse(c.block);
    // Cursor::parse gives a positive code while oexec gives a negative one, so the sign is turned
    // to compare both with the same expected value. A block refused by the parse is not executed.
    if (rc == 0) rc = -oexec(&cur.cda);
    EXPECT_EQ(rc, c.rc) << s.error(rc);
    if (c.rc == 0) {
      EXPECT_EQ(cur.cda.rows_processed, c.rows);
    }
    EXPECT_EQ(rows("SELECT ename, amount FROM bonus ORDER BY ename"), c.bonus);
  }
  Cursor query(s);
  // A block with nothing but a query is refused by the parse itself, and the message for 6550 has
  // to carry the more exact PLS code.
  EXPECT_EQ(query.parse("BEGIN SELECT * FROM bonus;  END;"), 6550);
  EXPECT_NE(s.error(6550).find("PLS-00428"), std::string::npos);
  // The short DELETE also works outside a block. The last case was refused and left ann,5 in
  // place, so exactly one row goes.
  EXPECT_EQ(s.run("DELETE bonus WHERE amount = 5"), 0);
  EXPECT_EQ(s.last_rows, 1u);
}

TEST_F(SqlForms, OuterJoinsMarkedPlusRunAsLeftJoins) {
  struct Case {
    const char* name;
    // The marker stands on the side that may be missing: d.deptno = e.deptno(+) keeps each
    // department and fills in null for EMPTY.
    const char* sql;
    // Columns are joined by commas, rows by spaces, and a null shows as "-". In the last case the
    // marked test on e.sal is part of the join, so bob with 200 fails it but IT stays as "IT,-";
    // an unmarked condition such as emp.sal > 150 removes ann's row altogether.
    const char* rows;
  } cases[] = {
      {"two tables", "SELECT d.dname, e.ename FROM dept d, emp e WHERE d.deptno = e.deptno(+) ORDER BY d.deptno",
       "SALES,ann IT,bob EMPTY,-"},
      {"the marker on the left, spaced",
       "SELECT d.dname, e.ename FROM dept d, emp e WHERE e.deptno ( + ) = d.deptno ORDER BY d.deptno",
       "SALES,ann IT,bob EMPTY,-"},
      {"as the driver writes it",
       "SELECT emp.ename, dept.dname FROM  emp , dept  where  ( emp.deptno = dept.deptno ( + ) ) ORDER BY emp.empno",
       "ann,SALES bob,IT cy,-"},
      {"beside a WHERE condition",
       "SELECT emp.ename, dept.dname FROM emp, dept WHERE emp.sal > 150 and ( emp.deptno = dept.deptno ( + ) ) "
       "ORDER BY emp.empno",
       "bob,IT cy,-"},
      {"three tables",
       "SELECT d.dname, e.ename, b.amount FROM dept d, emp e, bonus b "
       "WHERE d.deptno = e.deptno (+) AND e.ename = b.ename (+) ORDER BY d.deptno",
       "SALES,ann,5 IT,bob,- EMPTY,-,-"},
      {"a marked constant and a filter on the optional side",
       "SELECT d.dname, e.ename FROM dept d, emp e WHERE d.deptno = e.deptno(+) AND e.sal(+) = 100 "
       "ORDER BY d.deptno",
       "SALES,ann IT,- EMPTY,-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rows(c.sql), c.rows);
  }
}

TEST_F(SqlForms, RefusesTheMarkerOutsideItsForm) {
  struct Case {
    const char* sql;
    // 1468 means that both sides of one comparison are marked, 1416 that two tables are each
    // optional to the other. The remaining misuses share 1719, among them OR, IN, an unqualified
    // column, a comparison other than equality, and a mix with JOIN or UNION.
    int rc;
  } cases[] = {
      {"SELECT ename FROM emp e, dept d WHERE e.deptno = d.deptno(+) OR e.sal > 1", 1719},
      {"SELECT ename FROM emp e, dept d WHERE e.deptno(+) IN (d.deptno)", 1719},
      {"SELECT ename FROM emp e, dept d WHERE e.deptno(+) = d.deptno(+)", 1468},
      {"SELECT ename FROM emp e, dept d WHERE e.deptno(+) = d.deptno AND d.loc(+) = e.ename", 1416},
      {"SELECT e.ename(+) FROM emp e, dept d WHERE e.deptno = d.deptno", 1719},
      {"SELECT ename FROM emp e, dept d WHERE e.deptno = deptno(+)", 1719},
      {"SELECT ename FROM emp e, dept d WHERE e.deptno > d.deptno(+)", 1719},
      {"SELECT ename FROM emp e JOIN dept d ON 1 = 1 WHERE e.deptno = d.deptno(+)", 1719},
      {"SELECT ename FROM emp e, dept d WHERE e.deptno = d.deptno(+) UNION SELECT 'x' FROM dual", 1719},
      {"SELECT ename FROM emp e, dept d WHERE e.deptno = (SELECT max(x.deptno(+)) FROM dept x)", 1719},
      {"SELECT ename FROM emp e WHERE e.deptno = nope.deptno(+)", 1719},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    Cursor cur(s);
    // The refusal has to come from the parse, before anything is executed.
    EXPECT_EQ(cur.parse(c.sql), c.rc);
    EXPECT_NE(s.error(c.rc).find(c.rc == 1719 ? "(+)" : "outer-joined"), std::string::npos) << s.error(c.rc);
  }
}

TEST_F(SqlForms, LikeWithAnEscapeCharacter) {
  ASSERT_EQ(s.run("INSERT INTO bonus VALUES ('a_b', 1)"), 0);
  ASSERT_EQ(s.run("INSERT INTO bonus VALUES ('axb', 1)"), 0);
  // With '!' as escape, "!_" matches a real underscore, so axb drops out. Without it, in the next
  // query, the underscore matches any one character and both rows return.
  EXPECT_EQ(rows("SELECT ename FROM bonus WHERE ename LIKE 'a!_%' ESCAPE '!'"), "a_b");
  EXPECT_EQ(rows("SELECT ename FROM bonus WHERE ename LIKE 'a_b' ORDER BY ename"), "a_b axb");
  // The escape must be a single character. rows() gives an error as its code in angle brackets.
  EXPECT_EQ(rows("SELECT ename FROM bonus WHERE ename LIKE 'a!_%' ESCAPE '!!'"), "<1425>");
}

TEST_F(SqlForms, SetTransactionLastsOneTransaction) {
  Session other;
  // Manual commit is needed here, since in auto-commit the read-only setting would end with its
  // own statement.
  ASSERT_EQ(ocof(&s.lda), 0);
  EXPECT_EQ(s.run("SET TRANSACTION READ ONLY"), 0);
  EXPECT_EQ(s.value("SELECT count(*) FROM emp"), "3");
  // Writes are refused with 1456, also inside a block, while the query above is allowed. The
  // refusals do not end the transaction, as the 1453 that follows shows.
  for (const char* write : {"INSERT INTO bonus VALUES ('z', 1)", "UPDATE emp SET sal = 0",
                            "BEGIN DELETE FROM bonus;  END;"})
    EXPECT_EQ(s.run(write), 1456) << write;
  EXPECT_EQ(s.run("SET TRANSACTION ISOLATION LEVEL SERIALIZABLE"), 1453);
  ASSERT_EQ(ocom(&s.lda), 0);
  EXPECT_EQ(s.run("INSERT INTO bonus VALUES ('z', 1)"), 0);  // the next transaction writes
  EXPECT_EQ(s.run("SET TRANSACTION READ ONLY"), 1453);       // after its first statement
  ASSERT_EQ(orol(&s.lda), 0);
  for (const char* level : {"SET TRANSACTION ISOLATION LEVEL SERIALIZABLE",
                            "SET TRANSACTION ISOLATION LEVEL READ COMMITTED", "SET TRANSACTION READ WRITE"}) {
    EXPECT_EQ(s.run(level), 0) << level;
    // Each level still permits writing. The rollback discards the row and opens the way for the
    // next SET TRANSACTION, which must come first in its transaction.
    EXPECT_EQ(s.run("INSERT INTO bonus VALUES ('w', 1)"), 0);
    ASSERT_EQ(orol(&s.lda), 0);
  }
  EXPECT_EQ(s.run("SET TRANSACTION ISOLATION LEVEL DIRTY"), 900);
  // in auto-commit the statement is its own transaction
  ASSERT_EQ(ocon(&s.lda), 0);
  EXPECT_EQ(s.run("SET TRANSACTION READ ONLY"), 0);
  EXPECT_EQ(s.run("INSERT INTO bonus VALUES ('v', 1)"), 0);
  // The two rows are ann from the setup and v from the auto-commit insert; z and w were rolled
  // back. Counting from another logon proves that v was committed.
  EXPECT_EQ(other.value("SELECT count(*) FROM bonus"), "2");
}
