// The driver's helpers: markers numbered, the date bytes of a text, and the
// error path without a login.
#include "orcl2_error.h"
#include "orcl2_statement.h"
#include "orcl2_test_support.h"
#include "orcl_sql_text.h"
#include "orcl_values.h"

namespace orcl2test {
namespace {

TEST(Orcl2Helpers, MarkersAreNumberedOutsideLiteralsAndComments) {
  struct Case {
    const char* in;
    const char* out;
    unsigned long count;
  } cases[] = {
      {"SELECT * FROM emp WHERE a = ? AND b = ?", "SELECT * FROM emp WHERE a = :1 AND b = :2", 2},
      {"SELECT '?', \"a?\" FROM t WHERE x = ?", "SELECT '?', \"a?\" FROM t WHERE x = :1", 1},
      {"SELECT 1 /* ? */ FROM t -- ?\nWHERE a=?", "SELECT 1 /* ? */ FROM t -- ?\nWHERE a=:1", 1},
      {"SELECT 'it''s ?' FROM t", "SELECT 'it''s ?' FROM t", 0},
      {"?????????????", ":1:2:3:4:5:6:7:8:9:10:11:12:13", 13},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    IGXValList* list = nullptr;
    ASSERT_EQ(orcl2::ResolveORCLParams(&text, &list), GX_OK) << c.in;
    GXPtr<IGXValList> held = GXPtr<IGXValList>::Adopt(list);
    EXPECT_EQ(text, c.out);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetCount(), c.count) << c.in;
    const char* marker = nullptr;
    if (c.count) {
      EXPECT_EQ(GXGetValListString(list, std::to_string(c.count).c_str(), &marker), GX_OK);
      EXPECT_STREQ(marker, "?");
    }
  }
  std::string text = "?";
  EXPECT_EQ(orcl2::ResolveORCLParams(&text, nullptr), GXE_POINTER);
}

TEST(Orcl2Helpers, DateTextsWriteTheDateBytesOnly) {
  struct Case {
    const char* text;
    HRESULT result;
    std::vector<uint8_t> date;
  } cases[] = {
      {"1999-12-31", GX_OK, {119, 199, 12, 31, 7, 7, 7}},
      {"{ts '2024-02-29 10:20:30'}", GX_OK, {120, 124, 2, 29, 7, 7, 7}},
      {"0000-01-01", GX_OK, {100, 100, 1, 1, 7, 7, 7}},
      {"not a date", GXE_NOTAVAILABLE, {7, 7, 7, 7, 7, 7, 7}},
      {"1999-13-01", GXE_NOTAVAILABLE, {7, 7, 7, 7, 7, 7, 7}},
  };
  for (const Case& c : cases) {
    uint8_t date[7] = {7, 7, 7, 7, 7, 7, 7};
    EXPECT_EQ(GXStringToORCLDate2(c.text, date), c.result) << c.text;
    EXPECT_EQ(std::vector<uint8_t>(date, date + 7), c.date) << c.text;
  }
}

class Orcl2Errors : public Orcl2Test {};

TEST_F(Orcl2Errors, TheErrorPathWithAndWithoutALogin) {
  Start();
  EXPECT_EQ(DSORCL2LogError(nullptr, nullptr, nullptr, nullptr, "x", nullptr), 4);
  auto error = GXPtr<GXJDBCDataError>::Adopt(new GXJDBCDataError);
  EXPECT_EQ(DSORCL2LogError(module.get(), nullptr, nullptr, nullptr, "PrepareQuery alloc cda", error.get()), 4);
  EXPECT_EQ(Records(GXM_ORCL2_RECORD, "PrepareQuery alloc cda"), 1u);
  unsigned long code = 9;
  EXPECT_EQ(LastError(error.get(), &code), "PrepareQuery alloc cda");
  EXPECT_EQ(code, 0u);
  // With a login: the code of the data area and the library's text.
  lda_def lda{};
  hda_def hda{};
  ASSERT_EQ(olog(&lda, &hda, "scott", -1, "tiger", -1, "main", -1, 0), 0);
  cda_def cursor{};
  ASSERT_EQ(oopen(&cursor, &lda, nullptr, -1, -1, nullptr, -1), 0);
  EXPECT_NE(oparse(&cursor, "SELECT * FROM missing", -1, 0, 1), 0);
  DSORCL2LogError(module.get(), &lda, &hda, &cursor, "oparse()", error.get());
  EXPECT_NE(LastError(error.get(), &code).find("oparse(): ORA-00942"), std::string::npos);
  EXPECT_EQ(code, 942u);
  oclose(&cursor);
  ologof(&lda);
}

TEST(Orcl2Helpers, AppendValueWritesSafeLiterals) {
  auto of = [](uint16_t vt) {
    tagGXVAL v{};
    v.vt = vt;
    return v;
  };
  char quoted[] = "O'Brien's \"x\"";
  char withNul[] = "ab\0cd";
  uint8_t bytes[] = {0x00, 0x0a, 0xff};
  tagGXVAL text = of(30), nul = of(30), raw = of(24), number = of(3), real = of(5), none = of(30);
  text.pstrVal = quoted;
  nul.pstrVal = withNul;
  raw.pbyteVal = bytes;
  number.lVal = -42;
  real.dblVal = 0.1 + 0.2;
  const struct {
    tagGXVAL value;
    unsigned long length;
    HRESULT result;
    const char* text;
  } cases[] = {
      {of(1), 0, GX_OK, "NULL"},
      {number, 4, GX_OK, "-42"},
      {real, 8, GX_OK, "0.30000000000000004"},
      {text, sizeof quoted, GX_OK, "'O''Brien''s \"x\"'"},
      {nul, sizeof withNul, GXE_NOTAVAILABLE, ""},
      {none, 0, GXE_NOTAVAILABLE, ""},
      {raw, sizeof bytes, GX_OK, "HEXTORAW('000aff')"},
      {raw, 0, GX_OK, "HEXTORAW('')"},
      {of(65), 0, GX_OK, ":5"},
      {of(100), 0, 0x80240011, ""},
  };
  for (const auto& c : cases) {
    std::string out = "x=";
    EXPECT_EQ(orcl2::AppendValue(&out, c.value, c.length, 3), c.result) << c.text;
    EXPECT_EQ(out, std::string("x=") + c.text);
  }
}

}  // namespace
}  // namespace orcl2test
