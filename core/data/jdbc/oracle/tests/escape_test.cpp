// The JDBC escapes in Oracle's SQL: the translations as texts, the
// outer-join, LIKE-escape and date forms run on the stand-in, and NativeSQL.
#include "orcl2_escape.h"
#include "orcl2_result_set.h"
#include "orcl2_test_support.h"

namespace orcl2test {
namespace {

// Checks the escape translation twice: first as exact texts, with no server, then by running
// translated queries against small tables and comparing the rows. The text comparison covers
// blanks too, so a change in the translator's spacing fails here even where the SQL means the
// same. The second test needs its tables created and filled before the first query, and reads rows
// through the result set class.
TEST(Orcl2Escape, Translations) {
  // The expected texts fix several rules: an unknown function name passes through, braces inside
  // quotes stay, and an unclosed {fn is still translated. The outer join moves its condition into
  // WHERE with ( + ), and an existing WHERE is put in parentheses first; without them, a = 1 OR b
  // = 2 followed by "and" would bind the join to b = 2 only.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"SELECT {fn UCASE(name)} FROM emp", "SELECT UCASE(name) FROM emp"},
      {"SELECT {fn ABS(x)}, {fn YEAR(d)} FROM t", "SELECT ABS(x), YEAR(d) FROM t"},
      {"SELECT {fn nosuch(x)} FROM t", "SELECT nosuch(x) FROM t"},
      {"SELECT a\nFROM t\n-- note\nWHERE b = 'x\ny'", "SELECT a FROM t -- note\nWHERE b = 'x\ny'"},
      {"SELECT * FROM {oj emp LEFT OUTER JOIN dept ON emp.deptno = dept.deptno}",
       "SELECT * FROM  emp  , dept  where  ( emp.deptno = dept.deptno ( + ) ) "},
      {"SELECT * FROM {oj emp LEFT OUTER JOIN dept ON emp.d = dept.d} WHERE a = 1 OR b = 2 ORDER BY 1",
       "SELECT * FROM  emp  , dept  WHERE ( a = 1 OR b = 2  ) and  ( emp.d = dept.d ( + ) ) ORDER BY 1"},
      {"SELECT * FROM t WHERE n LIKE 'a!%' {escape '!'} ORDER BY n", "SELECT * FROM t WHERE n LIKE 'a!%'  ESCAPE '!' ORDER BY n"},
      {"SELECT {dt '1999-12-31'} FROM dual",
       "SELECT TO_DATE('1999-12-31 00:00:00','YYYY-MM-DD HH24:MI:SS') FROM dual"},
      {"SELECT {dt '10:20:30'} FROM dual", "SELECT TO_DATE('10:20:30','HH24:MI:SS') FROM dual"},
      {"SELECT {d '1999-12-31'}, {t '10:20:30'}, {ts '1999-12-31 10:20:30'} FROM dual",
       "SELECT {d '1999-12-31'}, {t '10:20:30'}, {ts '1999-12-31 10:20:30'} FROM dual"},
      {"SELECT '{fn UCASE(x)}' FROM t", "SELECT '{fn UCASE(x)}' FROM t"},
      {"SELECT {fn UCASE(x) FROM t", "SELECT UCASE(x) FROM t"},
      {"no braces at all", "no braces at all"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(orcl2::EscapeSql(c.in, &out), GX_OK) << c.in;
    EXPECT_EQ(out, c.out) << c.in;
  }
  // Outer joins that cannot be read, or beyond the bounds.
  std::string many = "SELECT * FROM {oj t0";
  // With t0 this makes 101 tables in one join.
  for (int i = 1; i <= 100; ++i) many += " LEFT OUTER JOIN t" + std::to_string(i);
  many += " ON a = b}";
  for (const std::string& bad : {std::string("SELECT * FROM {oj emp}"), std::string("SELECT * FROM {oj a ON x = y"),
                                 many, "SELECT * FROM {oj " + std::string(100, 'n') + " ON a = b}",
                                 "SELECT * FROM {oj a ON " + std::string(254, 'c') + "}"}) {
    std::string out;
    // Only the first 60 characters are shown, which keeps the long inputs out of a failure
    // message.
    EXPECT_EQ(orcl2::EscapeSql(bad, &out), GXE_NOTAVAILABLE) << bad.substr(0, 60);
  }
  std::string native;
  // The look-up is case-sensitive: "ABS" is found, "abs" is not.
  EXPECT_TRUE(orcl2::GetNativeFunction("ABS", &native));
  EXPECT_EQ(native, "ABS");
  EXPECT_FALSE(orcl2::GetNativeFunction("abs", &native));
}

// Adds nothing to its base; it gives these tests a suite name of their own.
class Orcl2EscapeRows : public Orcl2Test {};

TEST_F(Orcl2EscapeRows, TranslatedTextsRunOnTheServer) {
  Start();
  GXPtr<GXORCL2Connection> conn = Connect(0, Props().get());
  ASSERT_TRUE(conn);
  // A failed ASSERT leaves only this lambda, so the test body goes on after it.
  auto run = [&](const std::string& sql) {
    GXPtr<GXCda> cda;
    std::string text;
    GXPtr<IGXValList> params;
    ASSERT_EQ(conn->DAEPrepare(sql.c_str(), false, &cda, &text, &params), GX_OK) << LastError(conn.get());
    ASSERT_EQ(oexec(cda->Cursor()), 0) << sql;
  };
  // Every row of a translated query, its columns as text joined by ','.
  auto rows = [&](const std::string& sql) {
    char native[1024];
    EXPECT_EQ(conn->NativeSQL(sql.c_str(), native, sizeof native), GX_OK) << sql;
    GXPtr<GXCda> cda;
    std::string text;
    GXPtr<IGXValList> params;
    // EXPECT and not ASSERT, because ASSERT needs a function returning void and this one returns a
    // string; the null check on the cursor below stops it instead.
    EXPECT_EQ(conn->DAEPrepare(native, false, &cda, &text, &params), GX_OK) << native << LastError(conn.get());
    std::string all;
    if (!cda) return all;
    oexec(cda->Cursor());
    auto rs = GXPtr<GXORCL2ResultSet>::Adopt(new GXORCL2ResultSet(conn.get(), nullptr, cda.get(), "", ""));
    unsigned long columns = 0;
    rs->GetColumnCount(&columns);
    // `n` is the size of the latest fetch, `seen` the row number across all of them: fetches of 2
    // and then 1 select rows 1, 2 and 3.
    int n = 0, seen = 0;
    while (rs->FetchData(&n) == GX_OK && n > 0)
      for (int r = 1; r <= n; ++r) {
        rs->SetRow(++seen);
        for (unsigned long c = 1; c <= columns; ++c) {
          char value[64];
          rs->GetString(c, value, sizeof value);
          // A null column reads as empty text, so a row of 'bob' and null becomes "bob,;".
          all += (c > 1 ? "," : "") + std::string(value);
        }
        all += ";";
      }
    return all;
  };
  run("CREATE TABLE emp (ename VARCHAR2(10), deptno NUMBER)");
  run("CREATE TABLE dept (deptno NUMBER, dname VARCHAR2(10))");
  run("INSERT INTO emp VALUES ('ann', 1)");
  run("INSERT INTO emp VALUES ('bob', 2)");
  run("INSERT INTO emp VALUES ('c!d', 1)");
  run("INSERT INTO dept VALUES (1, 'sales')");
  // Department 2 does not exist, so bob appears only if the join is really an outer one.
  EXPECT_EQ(rows("SELECT ename, dname FROM {oj emp LEFT OUTER JOIN dept ON emp.deptno = dept.deptno} ORDER BY ename"),
            "ann,sales;bob,;c!d,sales;");
  // The query's own WHERE must survive beside the join condition: bob goes, the other two stay.
  EXPECT_EQ(rows("SELECT ename FROM {oj emp LEFT OUTER JOIN dept ON emp.deptno = dept.deptno} "
                 "WHERE ename <> 'bob' ORDER BY ename"),
            "ann;c!d;");
  // With '!' as escape character, '!!' stands for one '!', so the pattern matches 'c!d'. The
  // literal 'x!y' must come back untouched.
  EXPECT_EQ(rows("SELECT ename, 'x!y' FROM emp WHERE ename LIKE 'c!!%' {escape '!'} ORDER BY ename"), "c!d,x!y;");
  // A time alone is on the first day of the current month, as TO_DATE has it.
  const std::string dates = rows("SELECT {dt '1999-12-31'}, {dt '10:20:30'} FROM dual");
  // 19 characters of date and time plus the comma.
  EXPECT_EQ(dates.substr(0, 20), "1999-12-31 00:00:00,");
  // The last 13 characters start at the day; year and month depend on when the test runs and are
  // not compared.
  EXPECT_EQ(dates.substr(dates.size() - 13), "-01 10:20:30;") << dates;
  // NativeSQL: a translation that does not fit is refused.
  char small[10];
  // The translation "SELECT ABS(x) FROM t" has 20 characters and the buffer 10; "SELECT 1" needs 9
  // with its terminator and fits.
  EXPECT_EQ(conn->NativeSQL("SELECT {fn ABS(x)} FROM t", small, sizeof small), 0x80240006u);
  EXPECT_EQ(conn->NativeSQL("SELECT 1", small, sizeof small), GX_OK);
  EXPECT_STREQ(small, "SELECT 1");
  EXPECT_EQ(conn->NativeSQL(nullptr, small, sizeof small), GXE_POINTER);
}

}  // namespace
}  // namespace orcl2test
