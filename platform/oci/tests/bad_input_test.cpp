// Data areas the library did not open, calls out of order, statements SQLite
// refuses, and the failures and delays tests can script.
#include "oci_test_support.h"

#include <chrono>
#include <cstring>

using namespace oci_test;

namespace {

// The NOT NULL column and the primary key are there for the constraint failures below; tests that
// need rows add their own.
class BadInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(s.result(), 0);
    ASSERT_EQ(s.run("CREATE TABLE t (id NUMBER PRIMARY KEY, name VARCHAR2(5) NOT NULL)"), 0);
  }
  TestDatabase db;
  Session s;
};

}  // namespace

TEST_F(BadInput, NullForeignAndClosedDataAreasAnswerCodes) {
  EXPECT_EQ(oparse(nullptr, "SELECT 1 FROM DUAL", -1, 0, 1), -1001);
  EXPECT_EQ(ofen(nullptr, 10), -1001);
  // A null login area answers 1012, while a null cursor area answers 1001.
  EXPECT_EQ(ocom(nullptr), -1012);
  EXPECT_EQ(oerhms(nullptr, 942, nullptr, 10), 0);
  // Filled with a pattern, so the area has no valid mark. The call must still put its code in
  // `rc`.
  cda_def garbage;
  std::memset(&garbage, 0x5a, sizeof garbage);
  EXPECT_EQ(oexec(&garbage), -1001);
  EXPECT_EQ(garbage.rc, 1001);
  lda_def fake = s.lda;
  fake.handle += 1000;  // right mark, unknown number
  EXPECT_EQ(ocom(&fake), -1012);
  cda_def c{};
  EXPECT_EQ(oopen(&c, &fake, nullptr, -1, -1, nullptr, -1), -1012);
  ASSERT_EQ(oopen(&c, &s.lda, nullptr, -1, -1, nullptr, -1), 0);
  ASSERT_EQ(oclose(&c), 0);
  // A closed cursor area is treated like one that was never opened, for a second oclose as well.
  EXPECT_EQ(oparse(&c, "SELECT 1 FROM DUAL", -1, 0, 1), -1001);
  EXPECT_EQ(oclose(&c), -1001);
  char small[4];
  // Three characters and the terminator fill the 4 bytes, and the result counts only the
  // characters.
  EXPECT_EQ(oerhms(&s.lda, 942, small, sizeof small), 3);
  EXPECT_STREQ(small, "ORA");
}

TEST_F(BadInput, CallsOutOfOrderAnswerCodes) {
  Cursor cur(s);
  int32_t v = 0;
  uint8_t piece;
  void* ctx;
  uint32_t len = 4;
  // Nothing has been parsed on this cursor yet, so executing, fetching and defining are each
  // refused with their own code.
  EXPECT_EQ(oexec(&cur.cda), -1003);
  EXPECT_EQ(ofen(&cur.cda, 1), -1002);
  EXPECT_EQ(odefin(&cur.cda, 1, &v, 4, 3, 0, nullptr, nullptr, 0, 0, nullptr, nullptr), -1007);
  EXPECT_EQ(ogetpi(&cur.cda, &piece, &ctx, nullptr, nullptr), -1010);
  EXPECT_EQ(osetpi(&cur.cda, 1, &v, &len), -1010);
  ASSERT_EQ(cur.parse("SELECT id FROM t"), 0);
  // The query has one column, so position 2 does not exist.
  EXPECT_EQ(odefin(&cur.cda, 2, &v, 4, 3, 0, nullptr, nullptr, 0, 0, nullptr, nullptr), -1007);
  // 77 is not among the types known_external_type accepts.
  EXPECT_EQ(odefin(&cur.cda, 1, &v, 4, 77, 0, nullptr, nullptr, 0, 0, nullptr, nullptr), -3115);
  EXPECT_EQ(odefin(&cur.cda, 1, nullptr, 4, 3, 0, nullptr, nullptr, 0, 0, nullptr, nullptr), -1010);
  EXPECT_EQ(oflng(&cur.cda, 1, &v, 4, 1, &len, 0), -1002);
}

TEST_F(BadInput, RefusedStatementsGiveCodesAndSqliteTexts) {
  ASSERT_EQ(s.run("INSERT INTO t VALUES (1, 'a')"), 0);
  struct Case {
    const char* sql;
    int code;
    const char* text;  // part of the oerhms text
  } cases[] = {
      {"INSERT INTO t VALUES (1, 'b')", 1, "UNIQUE constraint failed"},
      {"INSERT INTO t (id) VALUES (2)", 1400, "NOT NULL constraint failed"},
      {"SELECT nope FROM t", 904, "no such column"},
      {"SELECT * FROM missing_table", 942, "no such table"},
      {"SELEKT 1 FROM DUAL", 900, "ORA-00900"},
      {"PRAGMA journal_mode=DELETE", 900, "ORA-00900"},
      {"ATTACH DATABASE '/tmp/x.db' AS x", 900, "ORA-00900"},
      {"SELECT 1 FROM DUAL; DELETE FROM t", 933, "ORA-00933"},
      {"SELECT 'open FROM DUAL", 1756, "ORA-01756"},
      {"SELECT TO_DATE('2000-13-01', 'YYYY-MM-DD') FROM DUAL", 1861, "ORA-01861"},
      {"SELECT HEXTORAW('zz') FROM DUAL", 1465, "ORA-01465"},
  };
  for (const auto& c : cases) {
    // run gives the code as a positive number, while direct calls return it negated.
    EXPECT_EQ(s.run(c.sql), c.code) << c.sql;
    EXPECT_NE(s.error(c.code).find(c.text), std::string::npos) << s.error(c.code);
  }
  // Still the one row from the start: the DELETE behind the semicolon was refused with its
  // statement, and the failed inserts left nothing.
  EXPECT_EQ(s.value("SELECT count(*) FROM t"), "1");
}

TEST_F(BadInput, OversizedTextsAreRefused) {
  // 2 MiB of blanks: the statement itself is valid, so only its length can be the reason for the
  // refusal.
  const std::string huge(2u << 20, ' ');
  EXPECT_EQ(s.run("SELECT 1 FROM DUAL" + huge), 1489);
  lda_def lda{};
  // An overlong user name is answered like a failed logon, with 1017.
  const std::string long_user(5000, 'u');
  EXPECT_EQ(olog(&lda, nullptr, long_user.c_str(), -1, nullptr, -1, nullptr, -1, 0), -1017);
}

TEST_F(BadInput, ScriptedFailuresAndDelaysHitTheNextCallOnly) {
  gxoci_test::fail_next("oexec", 3113);
  EXPECT_EQ(s.run("INSERT INTO t VALUES (5, 'e')"), 3113);
  // The scripted failure must come instead of the insert and not after it, so the table is still
  // empty and the same insert works next.
  EXPECT_EQ(s.value("SELECT count(*) FROM t"), "0");
  EXPECT_EQ(s.run("INSERT INTO t VALUES (5, 'e')"), 0);
  gxoci_test::fail_next("ocom", 1012);
  EXPECT_EQ(ocom(&s.lda), -1012);
  EXPECT_EQ(ocom(&s.lda), 0);
  gxoci_test::delay_next("oparse", 150);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(s.run("SELECT 1 FROM DUAL"), 0);
  // Only a lower bound is checked, since a loaded machine may take longer. A steady clock keeps
  // time adjustments out of the measurement.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
  EXPECT_EQ(gxoci_test::calls("oexec"), 4);
}
