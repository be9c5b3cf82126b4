// The Sybase driver's text and value utilities as tables: markers rewritten
// (quoted texts left alone), call escapes split, literals in the safe form,
// prepared-statement ids, the argument splitter's limits and formats.
#include <gtest/gtest.h>

#include <cstring>

#include "gx/ptr.h"
#include "syb_call_text.h"
#include "syb_shared.h"
#include "syb_sql_text.h"

namespace {

std::string Text(IGXValList* list, const char* key) {
  const char* text = nullptr;
  return list && GXGetValListString(list, key, &text) == GX_OK && text ? text : "<none>";
}

TEST(SybText, MarkersAreRewrittenOutsideQuotedTexts) {
  const struct {
    const char* in;
    // Picks the resolver: plain statements get "?" for each marker, procedure texts get "@P1",
    // "@P2" in order.
    bool procedure;
    const char* out;
    // The texts expected under keys "1" and "2" of the marker list, spelled as they stood in the
    // input.
    const char* first;
    const char* second;
  } cases[] = {
      {"select * from t where a = :a and b = :b", false, "select * from t where a = ? and b = ?", ":a", ":b"},
      // Numbered in the order they stand, whatever their kind.
      {"select * from t where a = ? and b = :name", false, "select * from t where a = ? and b = ?", "?", ":name"},
      {"update t set a = :a where b = ? -- :c\n", false, "update t set a = ? where b = ? -- :c\n", ":a", "?"},
      {"insert t values (:x, ?)", true, "insert t values (@P1, @P2)", ":x", "?"},
      {"select ':not' from t where a = :a", false, "select ':not' from t where a = ?", ":a", "<none>"},
      {"select 1", false, "select 1", "<none>", "<none>"},
      // Procedure texts: markers in the order they stand, quoted texts and
      // comments not read ("10:30" is no marker), a lone ':' kept.
      {"exec p ?, :b", true, "exec p @P1, @P2", "?", ":b"},
      {"exec p '10:30', ?, \"x?\" -- :c ?\n, :d", true, "exec p '10:30', @P1, \"x?\" -- :c ?\n, @P2", "?", ":d"},
      {"exec p /* ? :e */ :f, a : b", true, "exec p /* ? :e */ @P1, a : b", ":f", "<none>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    std::string text = c.in;
    // Starts null because a text without markers may yield no list; hence the guarded release at
    // the end of the pass.
    IGXValList* markers = nullptr;
    ASSERT_EQ((c.procedure ? ResolveSYBProcParams : ResolveSYBParams)(&text, &markers), GX_OK);
    EXPECT_EQ(text, c.out);
    EXPECT_EQ(Text(markers, "1"), c.first);
    EXPECT_EQ(Text(markers, "2"), c.second);
    if (markers) markers->Release();
  }
}

TEST(SybText, CallEscapesAreSplitIntoTheProcedureAndItsArguments) {
  // Indexed from 1 like the list keys, hence the extra element.
  uint16_t positions[GX_SYB_MAX_MARKERS + 1] = {};
  IGXValList *markers = nullptr, *literals = nullptr;
  std::string text = "{:ret = call proc(:a, 5, 2.5, name)}", ret;
  // Markers and literals share one numbering, the place in the argument list: :a is 1, 5 is 2, 2.5
  // is 3 and name is 4. So the lists have gaps, and 5 is read back as an integer under "2".
  ASSERT_EQ(ResolveSYBCallableStatement(&text, &markers, &literals, false, positions, &ret), GX_OK);
  EXPECT_EQ(text, "proc");
  EXPECT_EQ(ret, ":ret");
  EXPECT_EQ(Text(markers, "1"), ":a");
  int32_t n = 0;
  EXPECT_EQ(GXGetValListInt(literals, "2", &n), GX_OK);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(Text(literals, "4"), "name");
  EXPECT_EQ(positions[1], 1u);
  markers->Release();
  literals->Release();

  // A "?" return counts the arguments from 1.
  markers = literals = nullptr;
  text = "{? = call f(?)}";
  ASSERT_EQ(ResolveSYBCallableStatement(&text, &markers, &literals, false, positions, &ret), GX_OK);
  // The return marker itself takes number 1, so the only argument is found under "2"; with the
  // named return above, the first argument stayed at "1".
  EXPECT_EQ(ret, "1");
  EXPECT_EQ(Text(markers, "2"), "?");
  markers->Release();
  literals->Release();

  // For a statement to send: "exec" and the arguments.
  text = "{call p(1, 2)}";
  // The lists and the return name may be null here, since the arguments stay in the text.
  ASSERT_EQ(ResolveSYBCallableStatement(&text, nullptr, nullptr, true, positions, nullptr), GX_OK);
  EXPECT_EQ(text, " exec p 1, 2");
  // No call: the text stays; a list without ")" or with a quote is refused.
  text = "{ select 1 }";
  ASSERT_EQ(ResolveSYBCallableStatement(&text, nullptr, nullptr, false, positions, nullptr), GX_OK);
  EXPECT_EQ(text, "{ select 1 }");
  for (const char* bad : {"{call p(1, 2", "{call p('x')}"}) {
    // Reset on each pass, as a refused call may or may not have created the lists, and a stale
    // pointer would be released twice.
    markers = literals = nullptr;
    text = bad;
    EXPECT_EQ(ResolveSYBCallableStatement(&text, &markers, &literals, false, positions, nullptr), 0x8024000Du) << bad;
    if (markers) markers->Release();
    if (literals) literals->Release();
  }
  // A 255th marker is refused.
  std::string many = "{call p(";
  // Runs from :m0 to :m254, which makes 255 markers.
  for (int i = 0; i < 255; ++i) many += ":m" + std::to_string(i) + ",";
  many += ")}";
  markers = literals = nullptr;
  EXPECT_EQ(ResolveSYBCallableStatement(&many, &markers, &literals, false, positions, nullptr), 0x8024000Du);
  // Released without a check, so this case relies on both lists existing even though the call was
  // refused.
  markers->Release();
  literals->Release();
}

TEST(SybText, LiteralsInTheirSafeForm) {
  const int32_t number = -42;
  const double real = 2.5;
  tagGXDATETIME date{2024, 3, 5, 13, 45, 7, 0, 0}, time{0, 0, 0, 8, 9, 10, 0, 0};
  const uint8_t bytes[] = {0x0A, 0xFF};
  const struct {
    const void* data;
    // Counted in bytes, not up to a terminator: that is how the zero inside "a\0b" is seen and
    // refused. A length of -1 gives NULL whatever the type.
    long length;
    int type;
    const char* out;
    HRESULT result;
  } cases[] = {
      {"O'Brien", 7, CS_CHAR_TYPE, "'O''Brien'", GX_OK},
      {"", 0, CS_VARCHAR_TYPE, "''", GX_OK},
      {"a\0b", 3, CS_CHAR_TYPE, "", GXE_NOTAVAILABLE},
      {bytes, 2, CS_BINARY_TYPE, "0x0aff", GX_OK},
      {&number, 4, CS_INT_TYPE, "-42", GX_OK},
      {&real, 8, CS_FLOAT_TYPE, "2.500000", GX_OK},
      {&date, 16, CS_DATETIME_TYPE, "'2024-03-05 13:45:07'", GX_OK},
      {&time, 16, CS_DATETIME_TYPE, "'08:09:10'", GX_OK},
      {"x", -1, CS_INT_TYPE, "NULL", GX_OK},
      {"x", 1, CS_TEXT_TYPE, "NULL", GX_OK},
      {&date, 16, CS_DATETIME4_TYPE, "", 0x80240011},
      {bytes, 2, CS_VARBINARY_TYPE, "", 0x80240011},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    // Fresh for each row, and compared after a refusal too: a refused value must append nothing.
    std::string out;
    EXPECT_EQ(AppendValue(&out, static_cast<const uint8_t*>(c.data), c.length, c.type, '\''), c.result);
    EXPECT_EQ(out, c.out);
  }
}

TEST(SybText, PreparedIdsFormatsAndConnectProperties) {
  // Letters are base 52 digits, A to Z then a to z, lowest digit last. The first number fills two
  // letters, the others three each, and the third letter is A in all three cases: 0, 5, 0 gives
  // AA, A, AAF, AAA.
  EXPECT_EQ(GXSYBGenPrepId(0, 5, 0), "AAAAAFAAA");
  // 2704 is 52 squared and 140608 is 52 cubed, each one past its range, so every part returns to
  // A. The next case uses the highest values that fit.
  EXPECT_EQ(GXSYBGenPrepId(2704, 140608, 140608), "AAAAAAAAA") << "each number wraps in its range";
  EXPECT_EQ(GXSYBGenPrepId(2703, 140607, 51), "zzAzzzAAz");

  CS_DATAFMT sql{}, c{}, db{};
  sql.datatype = CS_VARCHAR_TYPE;
  sql.maxlength = 20;
  EXPECT_EQ(SQLFmtToCFmt(sql, &c), 0);
  EXPECT_EQ(c.datatype, CS_CHAR_TYPE);
  // One more than the 20 characters of the column, while the database format below reports the 20
  // itself, as its precision.
  EXPECT_EQ(c.maxlength, 21);
  EXPECT_EQ(SQLFmtToDBFmt(sql, &db), 0);
  EXPECT_EQ(db.datatype, static_cast<CS_INT>(GXDT_TEXT));
  EXPECT_EQ(db.precision, 20);
  // Only the type changes; maxlength is still 20 from the varchar case.
  sql.datatype = CS_MONEY_TYPE;
  EXPECT_EQ(SQLFmtToDBFmt(sql, &db), 0);
  EXPECT_EQ(db.maxlength, 21);
  sql.datatype = 99;
  // An unknown type is reported by a nonzero return value, here 13, where the mapped types return
  // 0.
  EXPECT_EQ(SQLFmtToCFmt(sql, &c), 13);
  EXPECT_EQ(SQLTypeToSQLCType(CS_SMALLINT_TYPE), 7);
  EXPECT_EQ(SQLTypeToSQLCType(CS_MONEY4_TYPE), 9);

  uint8_t zero[16] = {};
  // Passed in as the room in the buffer and read back as the size used. A null source succeeds
  // with 16 bytes of room, and 8 are refused.
  unsigned int length = sizeof zero;
  EXPECT_EQ(SQLCDataToGXData(nullptr, 12, zero, &length), GX_OK);
  EXPECT_EQ(length, 16u);
  length = 8;
  EXPECT_EQ(SQLCDataToGXData(nullptr, 12, zero, &length), 0x80240001u);

  auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(props.get(), "DB", "srv1:pubs");
  const std::string longUser(100, 'u');
  GXSetValListString(props.get(), "USER", longUser.c_str());
  GXSYBConnectInfo info;
  ASSERT_EQ(SYBConnectInfo(props.get(), &info), GX_OK);
  EXPECT_EQ(info.server, "srv1");
  EXPECT_EQ(info.database, "pubs");
  EXPECT_EQ(info.user, longUser) << "kept whole";
  // Without a colon the whole value is the database. The same info is reused, so the call must
  // also clear the "srv1" left by the first one.
  GXSetValListString(props.get(), "DB", "pubs");
  ASSERT_EQ(SYBConnectInfo(props.get(), &info), GX_OK);
  EXPECT_EQ(info.server, "");
  EXPECT_EQ(info.database, "pubs");
}

}  // namespace
