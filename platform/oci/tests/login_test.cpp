// Logons: the logon texts, the codes a failed logon answers, scripted answers,
// and the users table's passwords.
#include "oci_test_support.h"

#include <sqlite3.h>

using namespace oci_test;

// Calls olog directly, for the most part, and checks the code it returns negated and leaves in
// lda.rc. Each test makes its own TestDatabase, which creates scott/tiger, writes the alias file
// and points GXOCI_CONFIG at it, so it has to come before any logon. A logon that succeeds is
// ended with ologof before its lda is used again; a failed one needs no logoff.
TEST(Logon, AnswersByUserPasswordAndAlias) {
  TestDatabase db;
  struct Case {
    const char* logon;
    int code;
  } cases[] = {
      {"scott/tiger@main", 0},
      {"SCOTT/tiger@MAIN", 0},       // user names and aliases ignore case
      {"scott/TIGER@main", 1017},    // passwords do not
      {"scott/lion@main", 1017},
      {"adams/tiger@main", 1017},
      {"scott/tiger@nowhere", 12154},
      {"scott/tiger@missing", 12545},  // alias of a file that does not exist
      {"/tiger@main", 1017},
  };
  for (const auto& c : cases) {
    lda_def lda{};
    hda_def hda{};
    // With no password or alias given apart, olog splits the one text at '/' and '@'. The -1
    // lengths mean the texts end at their zero.
    const int32_t rc = olog(&lda, &hda, c.logon, -1, nullptr, -1, nullptr, -1, 0);
    EXPECT_EQ(lda.rc, c.code) << c.logon;
    EXPECT_EQ(rc, -c.code) << c.logon;
    if (rc == 0) {
      EXPECT_EQ(ologof(&lda), 0);
    }
  }
}

TEST(Logon, TakesThreeSeparateTextsAndGivesTheFixedTexts) {
  TestDatabase db;
  lda_def lda{};
  hda_def hda{};
  // Lengths may also be counted out, as here, instead of -1.
  ASSERT_EQ(olog(&lda, &hda, "scott", 5, "tiger", 5, "main", 4, 0), 0);
  ologof(&lda);
  olog(&lda, &hda, "scott", -1, "wrong", -1, "main", -1, 0);
  // The message can be asked for on an lda whose logon failed.
  EXPECT_EQ(message(&lda, 1017), "ORA-01017: invalid username/password; logon denied");
  olog(&lda, &hda, "scott", -1, "tiger", -1, "elsewhere", -1, 0);
  EXPECT_EQ(message(&lda, 12154), "ORA-12154: TNS:could not resolve service name");
}

// Texts given apart are never split: a '/' or '@' in a password or user
// name cannot name another password or database.
TEST(Logon, SeparateTextsAreTakenWhole) {
  TestDatabase db;
  ASSERT_EQ(gxoci_test::add_user(db.path(), "eve", "pw/x@missing"), 0);
  lda_def lda{};
  hda_def hda{};
  // Joined and split again, these texts would lead to the alias "missing" and answer 12545 instead
  // of 0.
  EXPECT_EQ(olog(&lda, &hda, "eve", -1, "pw/x@missing", -1, "main", -1, 0), 0);
  ologof(&lda);
  EXPECT_EQ(olog(&lda, &hda, "eve", -1, "pw", -1, "main", -1, 0), -1017);
  EXPECT_EQ(olog(&lda, &hda, "scott@missing", -1, "tiger", -1, "main", -1, 0), -1017);  // no user "scott@missing"
  EXPECT_EQ(olog(&lda, &hda, "scott/tiger", -1, "", -1, "main", -1, 0), -1017);
}

TEST(Logon, ScriptedAnswersComeFirstAndInOrder) {
  TestDatabase db;
  // Each logon uses up one answer, hence 20 twice in a row. Once the four are gone, the fifth
  // logon is checked for real and succeeds.
  gxoci_test::script_logons({20, 20, 568, 1017});
  const int expected[] = {20, 20, 568, 1017, 0};
  for (int code : expected) {
    lda_def lda{};
    hda_def hda{};
    EXPECT_EQ(olog(&lda, &hda, "scott/tiger@main", -1, nullptr, -1, nullptr, -1, 0), -code);
    if (code == 0) ologof(&lda);
  }
  // Logons answered from the script are counted too.
  EXPECT_EQ(gxoci_test::calls("olog"), 5);
}

TEST(Logon, KeepsPasswordsOnlyAsSaltedHashes) {
  TestDatabase db;
  ASSERT_EQ(gxoci_test::add_user(db.path(), "adams", "tiger"), 0);
  sqlite3* raw = nullptr;
  // Opens the file with SQLite itself, to see what is stored and not what the OCI calls show.
  ASSERT_EQ(sqlite3_open(db.path().c_str(), &raw), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT password_hash FROM gxoci_users ORDER BY username", -1, &st, nullptr), SQLITE_OK);
  std::vector<std::string> hashes;
  while (sqlite3_step(st) == SQLITE_ROW) hashes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(raw);
  // adams from this test and scott from TestDatabase.
  ASSERT_EQ(hashes.size(), 2u);
  for (const auto& h : hashes) EXPECT_EQ(h.find("tiger"), std::string::npos);
  EXPECT_NE(hashes[0], hashes[1]);  // the same password, salted apart
  // The hash must still let the right password in.
  Session adams("adams/tiger@main");
  EXPECT_EQ(adams.result(), 0);
}

TEST(Logon, EndsItsCursorsAtLogoff) {
  TestDatabase db;
  // Plain structs and not a Session, whose destructor would log off a second time.
  lda_def lda{};
  hda_def hda{};
  ASSERT_EQ(olog(&lda, &hda, "scott/tiger@main", -1, nullptr, -1, nullptr, -1, 0), 0);
  cda_def c{};
  ASSERT_EQ(oopen(&c, &lda, nullptr, -1, -1, nullptr, -1), 0);
  ASSERT_EQ(ologof(&lda), 0);
  // The cursor answers 1001 and the login 1012, even when both are at fault in oopen.
  EXPECT_EQ(oparse(&c, "SELECT 1 FROM DUAL", -1, 0, 1), -1001);
  EXPECT_EQ(ocom(&lda), -1012);
  EXPECT_EQ(oopen(&c, &lda, nullptr, -1, -1, nullptr, -1), -1012);
}
