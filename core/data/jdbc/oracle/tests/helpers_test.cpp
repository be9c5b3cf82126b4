// The driver's helpers: markers numbered, the date bytes of a text, and the
// error path without a login.
#include "orcl2_error.h"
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

}  // namespace
}  // namespace orcl2test
