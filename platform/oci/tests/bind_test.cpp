// Named and numbered binds, and anonymous blocks that call registered
// procedures and functions with IN, OUT and IN OUT binds.
#include "oci_test_support.h"

#include <cstring>

using namespace oci_test;
using gxoci_test::Mode;
using gxoci_test::Value;

namespace {

// Starts each test with an empty `people` table, whose columns take no constraints, so failures
// come from the binds and blocks.
class Binds : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(s.result(), 0);
    ASSERT_EQ(s.run("CREATE TABLE people (id NUMBER(5), name VARCHAR2(40))"), 0);
  }
  TestDatabase db;
  Session s;
};

}  // namespace

TEST_F(Binds, ByNameAndNumberWithRepeatsAndAnyCase) {
  Cursor cur(s);
  // :Name and :NAME are one placeholder, as names are compared without case; a single bind fills
  // both, giving "ann/ann".
  ASSERT_EQ(cur.parse("INSERT INTO people (id, name) SELECT :id, :Name || '/' || :NAME"), 0);
  int32_t id = 5;
  char name[] = "ann";
  ASSERT_EQ(obndra(&cur.cda, ":ID", -1, &id, 4, 3, -1, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0), 0);
  // The name may be given without its colon and with an explicit length. The value is type 1 with
  // length 3, so the terminator of the array is not sent.
  ASSERT_EQ(obndra(&cur.cda, "name", 4, name, 3, 1, -1, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0), 0);
  ASSERT_EQ(oexec(&cur.cda), 0);
  EXPECT_EQ(s.value("SELECT id || ' ' || name FROM people"), "5 ann/ann");

  Cursor num(s);
  // :2 stands before :1 in the text, so this shows that obndrn goes by the number written and not
  // by position.
  ASSERT_EQ(num.parse("UPDATE people SET name = :2 WHERE id = :1"), 0);
  char other[] = "bob";
  ASSERT_EQ(obndrn(&num.cda, 1, &id, 4, 3, 0, nullptr, nullptr, 0, 0), 0);
  ASSERT_EQ(obndrn(&num.cda, 2, other, 3, 1, 0, nullptr, nullptr, 0, 0), 0);
  ASSERT_EQ(oexec(&num.cda), 0);
  EXPECT_EQ(num.cda.rows_processed, 1u);
  EXPECT_EQ(s.value("SELECT name FROM people"), "bob");
}

TEST_F(Binds, ValuesNeverBecomeStatementText) {
  Cursor cur(s);
  ASSERT_EQ(cur.parse("INSERT INTO people (id, name) VALUES (1, :1)"), 0);
  // Would end the string and drop the table if it were pasted into the statement; bound, it has to
  // come back unchanged.
  const char evil[] = "x'); DROP TABLE people; --";
  ASSERT_EQ(obndrn(&cur.cda, 1, const_cast<char*>(evil), static_cast<int32_t>(std::strlen(evil)), 1, 0, nullptr,
                   nullptr, 0, 0),
            0);
  ASSERT_EQ(oexec(&cur.cda), 0);
  EXPECT_EQ(s.value("SELECT name FROM people"), evil);
  const auto texts = gxoci_test::parsed_texts();
  ASSERT_FALSE(texts.empty());
  // The last parsed text belongs to the SELECT just above, so the INSERT is the one before it,
  // still with its placeholder.
  EXPECT_EQ(texts[texts.size() - 2], "INSERT INTO people (id, name) VALUES (1, :1)");
}

TEST_F(Binds, RefusesUnknownUnboundAndQuestionMarkPlaceholders) {
  Cursor cur(s);
  ASSERT_EQ(cur.parse("SELECT name FROM people WHERE id = :id AND name = :name"), 0);
  int32_t id = 1;
  EXPECT_EQ(obndra(&cur.cda, ":nope", -1, &id, 4, 3, -1, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0), -1036);
  // The statement has only named placeholders, so the number 3 matches none.
  EXPECT_EQ(obndrn(&cur.cda, 3, &id, 4, 3, 0, nullptr, nullptr, 0, 0), -1036);
  ASSERT_EQ(obndra(&cur.cda, ":id", -1, &id, 4, 3, -1, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0), 0);
  // :id is bound but :name is not, and this is noticed at execution rather than at parse.
  EXPECT_EQ(oexec(&cur.cda), -1008);
  EXPECT_EQ(cur.parse("SELECT name FROM people WHERE id = ?"), 911);
}

TEST_F(Binds, BlocksCallProceduresWithInOutAndInOutBinds) {
  gxoci_test::register_procedure("greet", {Mode::In, Mode::InOut, Mode::Out}, [](gxoci_test::Call& c) {
    // Changes the second argument first, since the third is the length of the new text: "hello" +
    // ", " + "world" + "!" is 5 + 2 + 5 + 1 = 13.
    c.args[1] = Value::text(c.args[1].s + ", " + c.args[0].s + "!");
    c.args[2] = Value::integer(static_cast<int64_t>(c.args[1].s.size()));
    return 0;
  });
  // Registered in lower case and called as PKG.TWICE, so the lookup must ignore case.
  gxoci_test::register_function("pkg.twice", {Mode::In}, [](gxoci_test::Call& c) {
    c.result = Value::integer(c.args[0].i * 2);
    return 0;
  });
  Cursor cur(s);
  ASSERT_EQ(cur.parse("BEGIN greet(:1, :2, :3); :4 := PKG.TWICE(21); END;"), 0);
  // Much larger than the texts they hold, because an IN OUT value may grow: `text` receives a
  // longer string than it sent.
  char who[2000] = "world", text[2000] = "hello";
  int32_t length = 0, twice = 0;
  uint16_t text_len = 0;
  // Starts at a value that is neither null nor success, so the 0 checked later must come from the
  // call.
  int16_t length_ind = 5;
  ASSERT_EQ(obndra(&cur.cda, ":1", -1, who, 2000, 5, -1, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0), 0);
  ASSERT_EQ(obndra(&cur.cda, ":2", -1, text, 2000, 5, -1, nullptr, &text_len, nullptr, 0, nullptr, nullptr, 0, 0), 0);
  ASSERT_EQ(obndra(&cur.cda, ":3", -1, &length, 4, 3, -1, &length_ind, nullptr, nullptr, 0, nullptr, nullptr, 0, 0), 0);
  ASSERT_EQ(obndra(&cur.cda, ":4", -1, &twice, 4, 3, -1, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0), 0);
  ASSERT_EQ(oexec(&cur.cda), 0);
  EXPECT_STREQ(text, "hello, world!");
  // Type 5 reports its length without the terminator.
  EXPECT_EQ(text_len, 13);
  EXPECT_EQ(length, 13);
  EXPECT_EQ(length_ind, 0);
  EXPECT_EQ(twice, 42);
  EXPECT_STREQ(who, "world");  // an IN bind is not written back
}

// The blocks the driver makes of ODBC call escapes: "BEGIN " and what followed
// the word call, then ";END;", with the return marker and ":= " in front.
TEST_F(Binds, BlocksInTheShapesCallEscapesBecome) {
  gxoci_test::register_function("plus", {Mode::In, Mode::In}, [](gxoci_test::Call& c) {
    c.result = Value::integer(c.args[0].i + c.args[1].i);
    return 0;
  });
  gxoci_test::register_procedure("add_to", {Mode::InOut, Mode::In}, [](gxoci_test::Call& c) {
    c.args[0] = Value::integer(c.args[0].i + c.args[1].i);
    return 0;
  });
  // The shapes differ in spacing, letter case and line breaks. With :1 = 10 and :2 = 2, add_to
  // gives 12, and plus(:2, 3) gives 5 and replaces the 10.
  struct Case {
    const char* block;
    int32_t want;  // the value of :1 afterwards
  } cases[] = {
      {"BEGIN  add_to(:1, :2);END;", 12},
      {"BEGIN  add_to(:1,:2) ;END;", 12},
      {"BEGIN :1 :=  plus(:2, 3);END;", 5},
      {"BEGIN :1:=  plus(:2,3);END;", 5},
      {"begin\n  :1 := plus(:2, 3);\nend;", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    Cursor cur(s);
    ASSERT_EQ(cur.parse(c.block), 0);
    // Set anew for each case, because the block writes its result over `first`.
    int32_t first = 10, second = 2;
    ASSERT_EQ(obndra(&cur.cda, ":1", -1, &first, 4, 3, -1, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0), 0);
    ASSERT_EQ(obndra(&cur.cda, ":2", -1, &second, 4, 3, -1, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0), 0);
    ASSERT_EQ(oexec(&cur.cda), 0);
    EXPECT_EQ(first, c.want);
  }
}

TEST_F(Binds, BlockFailuresCarryTheirCodesAndTexts) {
  // Takes no parameters, so boom(1) below is a wrong argument count, found already at parse. Its
  // return value becomes the error code and `c.error` the text behind it.
  gxoci_test::register_procedure("boom", {}, [](gxoci_test::Call& c) {
    c.error = "the procedure failed";
    return 20001;
  });
  gxoci_test::register_procedure("fill", {Mode::Out}, [](gxoci_test::Call& c) {
    c.args[0] = Value::text(std::string(50, 'z'));
    return 0;
  });
  Cursor cur(s);
  // In turn: an unknown name, a wrong argument count, a literal where an OUT argument needs a
  // bind, text after END, and a DECLARE section. All are refused at parse, before a procedure
  // runs.
  struct Case {
    const char* block;
    int parse_rc;
    const char* text;  // part of the oerhms text
  } cases[] = {
      {"BEGIN nothere(1); END;", 6550, "PLS-00201: identifier 'NOTHERE' must be declared"},
      {"BEGIN boom(1); END;", 6550, "PLS-00306"},
      {"BEGIN fill('x'); END;", 6550, "PLS-00363"},
      {"BEGIN boom; END; extra", 6550, "PLS-00103"},
      {"DECLARE x NUMBER; BEGIN boom; END;", 6550, "PLS-00103"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cur.parse(c.block), c.parse_rc) << c.block;
    EXPECT_NE(s.error(c.parse_rc).find(c.text), std::string::npos) << s.error(c.parse_rc);
  }
  // The cursor is still usable after the refused parses.
  ASSERT_EQ(cur.parse("BEGIN boom; END;"), 0);
  EXPECT_EQ(oexec(&cur.cda), -20001);
  EXPECT_EQ(s.error(20001), "ORA-20001: the procedure failed");
  ASSERT_EQ(cur.parse("BEGIN fill(:1); END;"), 0);
  // The 50 characters do not fit: 9 are stored and the tenth byte is the terminator, as
  // store_chars does for type 5. The call reports the cut as an error of the block.
  char small[10];
  ASSERT_EQ(obndra(&cur.cda, ":1", -1, small, sizeof small, 5, -1, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0), 0);
  EXPECT_EQ(oexec(&cur.cda), -6502);  // written back cut to the buffer, never past it
  EXPECT_EQ(std::string(small), std::string(9, 'z'));
}
