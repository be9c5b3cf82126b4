// Eval over each kind of data object (value list, result set, hierarchical
// result set, template data), the wanted type, what Eval does with missing
// objects, and the evaluation in a thread that has a German environment.
#include <gtest/gtest.h>

#include "eval_test_support.h"
#include "gx/template_data.h"

EVALTEST_LSAN_SUPPRESSIONS

namespace {

using evaltest::Bytes;
using evaltest::Date;
using evaltest::EvalText;
using evaltest::FakeColumnDef;
using evaltest::FakeResultSet;
using evaltest::NewList;
using evaltest::TextBytes;

// Registered during static initialisation, before any test runs. googletest owns the environment
// and deletes it, so the pointer must not be deleted here.
const auto* const g_locales = ::testing::AddGlobalTestEnvironment(new evaltest::CompiledLocales({"de_DE"}));

// The braces zero the whole value, so each helper below sets just the member that belongs to its
// type.
tagGXVAL Value(uint16_t vt) {
  tagGXVAL v{};
  v.vt = vt;
  return v;
}

// One row of the table: `value` is stored as "v", `expression` is evaluated against it, and `code`
// and `text` are what must come back. `name` becomes part of the test's name, so it must be unique
// and made of letters, digits and underscores.
struct ListCase {
  const char* name;
  tagGXVAL value;
  const char* expression;
  HRESULT code;
  const char* text;
};

tagGXVAL I2(int16_t v) { tagGXVAL x = Value(GXVT_I2); x.iVal = v; return x; }
tagGXVAL UI2(uint16_t v) { tagGXVAL x = Value(GXVT_UI2); x.uiVal = v; return x; }
tagGXVAL I4(int32_t v) { tagGXVAL x = Value(GXVT_I4); x.lVal = v; return x; }
tagGXVAL UI4(uint32_t v) { tagGXVAL x = Value(GXVT_UI4); x.ulVal = v; return x; }
tagGXVAL Code(uint32_t v) { tagGXVAL x = Value(GXVT_ERROR); x.codeVal = v; return x; }
tagGXVAL R4(float v) { tagGXVAL x = Value(GXVT_R4); x.fltVal = v; return x; }
tagGXVAL R8(double v) { tagGXVAL x = Value(GXVT_R8); x.dblVal = v; return x; }
tagGXVAL Bool(int16_t v) { tagGXVAL x = Value(GXVT_BOOL); x.boolVal = v; return x; }
// The value borrows the text. The rows pass string literals, which outlive the tests; the cast
// only fits the non-const member.
tagGXVAL Str(const char* v) { tagGXVAL x = Value(GXVT_STR); x.pstrVal = const_cast<char*>(v); return x; }
tagGXVAL Byte(uint8_t v) { tagGXVAL x = Value(GXVT_UI1); x.bVal = v; return x; }

class ValueListData : public ::testing::TestWithParam<ListCase> {};

// The text is compared on failure too, so a row that expects an error also expects an empty text.
TEST_P(ValueListData, FormatsEachType) {
  const ListCase& c = GetParam();
  GXPtr<GXEvalMgr> mgr = evaltest::MakeEvaluator();
  GXPtr<IGXValList> data = NewList();
  ASSERT_EQ(data->SetVal("v", &c.value), GX_OK);
  evaltest::EvalOutcome r = EvalText(mgr.get(), c.expression, data.get());
  EXPECT_EQ(r.hr, c.code);
  EXPECT_EQ(r.text, c.text);
}

// Rows worth knowing before a change: 2.5 without a pattern gives "3", so a tie goes away from
// zero, where ties to even would give "2". "-.5" counts as a number because a digit follows the
// optional minus and point. "abc" has a pattern but does not start like a number, so it comes back
// as it is, and "12.5" without a pattern is never converted, so it does not turn into "13".
INSTANTIATE_TEST_SUITE_P(
    Types, ValueListData,
    ::testing::Values(
        ListCase{"i4", I4(5), "v", GX_OK, "5"},
        ListCase{"i4_pattern", I4(1234567), "v, format(#,##0)", GX_OK, "1,234,567"},
        ListCase{"i2", I2(-7), "v", GX_OK, "-7"},
        ListCase{"ui2", UI2(65535), "v", GX_OK, "65535"},
        ListCase{"ui4_small", UI4(4000), "v, format(#,##0)", GX_OK, "4,000"},
        // An unsigned value above 2^31 keeps its value instead of turning negative.
        ListCase{"ui4_large", UI4(4000000000u), "v, format(#,##0)", GX_OK, "4,000,000,000"},
        ListCase{"code", Code(0x10), "v", GX_OK, "16"},
        ListCase{"r4_default_rounds", R4(2.5f), "v", GX_OK, "3"},
        ListCase{"r4_pattern", R4(2.5f), "v, format(0.00)", GX_OK, "2.50"},
        ListCase{"r8", R8(1234.5), "v, format(#,##0.00)", GX_OK, "1,234.50"},
        ListCase{"bool", Bool(1), "v", GX_OK, "1"},
        ListCase{"text", Str("hello"), "v", GX_OK, "hello"},
        ListCase{"text_not_a_number", Str("abc"), "v, format(0.00)", GX_OK, "abc"},
        ListCase{"text_number", Str("12.5"), "v, format(0.00)", GX_OK, "12.50"},
        ListCase{"text_negative_fraction", Str("-.5"), "v, format(0.00)", GX_OK, "-0.50"},
        ListCase{"text_number_unformatted", Str("12.5"), "v", GX_OK, "12.5"},
        ListCase{"empty_text", Str(""), "v", GXE_NOTAVAILABLE, ""},
        ListCase{"unformattable_type", Byte(1), "v", GXE_NOTAVAILABLE, ""},
        ListCase{"missing", I4(1), "w", GXE_NOTAVAILABLE, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// One row: qty (int), price (double, scale 2), name (text), notes (text of
// a 70,000-byte column), born (date and time).
GXPtr<FakeResultSet> SampleResultSet() {
  // The order fixes the ordinals the tests rely on, counted from 1: qty 1, price 2, name 3, notes
  // 4, born 5. A new column belongs at the end, and the test that treats ordinal 9 as missing
  // limits how many can be added.
  std::vector<FakeColumnDef> columns = {
      {"qty", GXDT_INT, 4, 10, 0, Bytes(int32_t{1234})},
      {"price", GXDT_DOUBLE, 8, 15, 2, Bytes(1234.5)},
      {"name", GXDT_TEXT, 20, 0, 0, TextBytes("Ann")},
      {"notes", GXDT_TEXT, 70000, 0, 0, TextBytes(std::string(70000, 'x'))},
      {"born", GXDT_DATETIME, 16, 0, 0, Bytes(Date(2024, 1, 1, 13, 5, 9))},
  };
  return GXPtr<FakeResultSet>::Adopt(new FakeResultSet(std::move(columns)));
}

TEST(ResultSetData, ColumnsByNameAndOrdinal) {
  GXPtr<GXEvalMgr> mgr = evaltest::MakeEvaluator();
  GXPtr<FakeResultSet> rs = SampleResultSet();
  // `read` is the one call the fake must record, with the column's ordinal and, for fixed-size
  // values, the number of bytes. "price, format(0)" also pins the rounding: 1234.5 becomes 1235,
  // where ties to even would give 1234.
  struct Case {
    const char* expression;
    const char* text;
    const char* read;
  } cases[] = {
      {"qty, format(#,##0)", "1,234", "GetValue 1 4"},
      {"2", "1234.50", "GetValueByOrd 2 8"},  // an ordinal, the column's scale
      {"price, format(0)", "1235", "GetValue 2 8"},
      {"name", "Ann", "GetValueBuffByOrd 3"},
      {"3", "Ann", "GetValueBuffByOrd 3"},
      {"born, format(DDDD h AM/PM)", "Monday 1 PM", "GetValue 5 16"},
  };
  for (const Case& c : cases) {
    // The result set is shared by all cases, so its log is emptied first; the comparison with a
    // one-element list then also catches a second, needless read.
    rs->reads.clear();
    evaltest::EvalOutcome r = EvalText(mgr.get(), c.expression, rs.get());
    EXPECT_EQ(r.hr, GX_OK) << c.expression;
    EXPECT_EQ(r.text, c.text) << c.expression;
    EXPECT_EQ(rs->reads, std::vector<std::string>{c.read}) << c.expression;
  }
  // An unknown name, an ordinal past the last column and an ordinal below the first all fail
  // alike.
  for (const char* missing : {"nothing", "9", "0"}) EXPECT_EQ(EvalText(mgr.get(), missing, rs.get()).hr, GXE_NOTAVAILABLE);
}

// The column holds 70,000 bytes but only 64 * 1024 = 65,536 come back. It is read by the piecewise
// call, unlike the short "name" column, which is read as a buffer.
TEST(ResultSetData, WideTextColumnReadsItsFirst64KiB) {
  GXPtr<GXEvalMgr> mgr = evaltest::MakeEvaluator();
  GXPtr<FakeResultSet> rs = SampleResultSet();
  evaltest::EvalOutcome r = EvalText(mgr.get(), "notes", rs.get());
  ASSERT_EQ(r.hr, GX_OK);
  EXPECT_EQ(r.text, std::string(65536, 'x'));
  EXPECT_EQ(rs->reads, std::vector<std::string>{"GetValuePieceByOrd 4"});
}

// Both nodes have a "qty" column, 1234 in "a" and 7 in the unnamed one, so the value alone shows
// which node was read. In "a.b.qty" the first part picks the node and the last part the column.
TEST(HierResultSetData, NodeAndColumnOfADottedName) {
  GXPtr<GXEvalMgr> mgr = evaltest::MakeEvaluator();
  GXPtr<evaltest::FakeHierResultSet> hier = GXPtr<evaltest::FakeHierResultSet>::Adopt(new evaltest::FakeHierResultSet);
  GXPtr<FakeResultSet> orders = SampleResultSet();
  GXPtr<FakeResultSet> root = GXPtr<FakeResultSet>::Adopt(
      new FakeResultSet({{"qty", GXDT_INT, 4, 0, 0, Bytes(int32_t{7})}}));
  hier->AddNode("a", orders.get());
  hier->AddNode("", root.get());

  EXPECT_EQ(EvalText(mgr.get(), "a.b.qty", hier.get()).text, "1234");  // column of node "a"
  EXPECT_EQ(EvalText(mgr.get(), "a.name", hier.get()).text, "Ann");
  EXPECT_EQ(EvalText(mgr.get(), "qty", hier.get()).text, "7");  // no dot: the node named ""
  // A node the set does not have: the data is no template data and no value list.
  EXPECT_EQ(EvalText(mgr.get(), "z.qty", hier.get()).hr, GXE_NOINTERFACE);
}

// A value is found by its bare name and also with the data's own name in front, as in
// "rows.total". The stored text "12.5" becomes a number only because a pattern is given.
TEST(TemplateData, ValueOfTheWholeName) {
  GXPtr<GXEvalMgr> mgr = evaltest::MakeEvaluator();
  GXPtr<GXTemplateDataBasic> td = GXPtr<GXTemplateDataBasic>::Adopt(GXCreateTemplateDataBasic("rows"));
  ASSERT_EQ(td->RowAppend("name=Ann;total=12.5"), GX_OK);
  EXPECT_EQ(EvalText(mgr.get(), "name", td.get()).text, "Ann");
  EXPECT_EQ(EvalText(mgr.get(), "rows.total, format(0.00)", td.get()).text, "12.50");
  EXPECT_EQ(EvalText(mgr.get(), "absent", td.get()).hr, GXE_NOTAVAILABLE);
}

// The evaluator marks itself as one that reads a plain name from template
// data as the data's own text (which lets the template module read such
// names itself): whatever the text looks like, it comes back as it stands,
// and a name the data lacks finds nothing.
TEST(TemplateData, APlainNameIsTheDataTextAsItStands) {
  GXPtr<GXEvalMgr> mgr = evaltest::MakeEvaluator();
  GXPtr<IGXObject> mark;
  ASSERT_EQ(mgr->QueryInterface(IID_IGXEvalPlainNames, mark.put_void()), GX_OK);
  EXPECT_TRUE(mark);
  GXPtr<GXTemplateDataBasic> td = GXPtr<GXTemplateDataBasic>::Adopt(GXCreateTemplateDataBasic("rows"));
  // Values that would change if they were read as numbers or trimmed: "007" would become 7 and
  // "1e3" 1000. The name "forms" is there for the parser: it differs from "format" at the fifth
  // letter, so it is a plain token, while "form" would be taken for a format word and fail without
  // a parenthesis.
  ASSERT_EQ(td->RowAppend("code=007;sum=1e3;pad= 5 ;u_1=x;neg=-.5;forms=f"), GX_OK);
  for (const char* name : {"code", "sum", "pad", "u_1", "neg", "forms"}) {
    SCOPED_TRACE(name);
    GXPtr<IGXBuffer> own;
    ASSERT_EQ(td->GetValue(name, own.put()), GX_OK);
    const evaltest::EvalOutcome r = EvalText(mgr.get(), name, td.get());
    EXPECT_EQ(r.hr, GX_OK);
    // Compared with what the data object itself returns, not with a literal, so the test does not
    // depend on how RowAppend treats the spaces in "pad".
    EXPECT_EQ(r.text, std::string(reinterpret_cast<const char*>(own->GetAddress())));
  }
  // Only the failure matters here, not its code.
  EXPECT_NE(EvalText(mgr.get(), "_absent", td.get()).hr, GX_OK);
}

// A missing data or output object is not an error, but a missing expression is. The calls share
// one output list, so the order matters: its count is checked before the first call that stores
// something.
TEST(Eval, MissingObjectsAndWantedTypes) {
  GXPtr<GXEvalMgr> mgr = evaltest::MakeEvaluator();
  GXPtr<IGXValList> data = NewList();
  GXSetValListInt(data.get(), "price", 5);
  GXPtr<IGXValList> out = NewList();

  EXPECT_EQ(mgr->Eval("price", 1, 0, GXVT_UNKNOWN, nullptr, out.get(), nullptr, 0, 0, 0, 0), GX_OK);
  EXPECT_EQ(mgr->Eval("price", 1, 0, GXVT_UNKNOWN, data.get(), nullptr, nullptr, 0, 0, 0, 0), GX_OK);
  EXPECT_EQ(out->GetCount(), 0u);
  EXPECT_EQ(mgr->Eval(nullptr, 1, 0, GXVT_UNKNOWN, data.get(), out.get(), nullptr, 0, 0, 0, 0), GXE_CF_POINTER);

  // Wanted type 30: the buffer's text as a text value.
  ASSERT_EQ(mgr->Eval("price, format(0.0)", 1, 0, GXVT_STR, data.get(), out.get(), nullptr, 0, 0, 0, 0), GX_OK);
  const char* text = nullptr;
  // The first result is stored under "res0". The text belongs to the list, so it must be read
  // while `out` is alive.
  ASSERT_EQ(GXGetValListString(out.get(), "res0", &text), GX_OK);
  EXPECT_STREQ(text, "5.0");
  // Any other type that the result is not: nothing stored.
  GXPtr<IGXValList> other = NewList();
  // The stored value is an integer, yet asking for one fails, because evaluation yields a text
  // buffer whatever the type of the source. The fresh list shows that nothing was stored.
  EXPECT_EQ(mgr->Eval("price", 1, 0, GXVT_I4, data.get(), other.get(), nullptr, 0, 0, 0, 0), GXE_NOTAVAILABLE);
  EXPECT_EQ(other->GetCount(), 0u);
  // An output object that is no value list.
  GXPtr<GXTemplateMapBasic> map = GXPtr<GXTemplateMapBasic>::Adopt(GXCreateTemplateMapBasic());
  EXPECT_EQ(mgr->Eval("price", 1, 0, GXVT_UNKNOWN, data.get(), map.get(), nullptr, 0, 0, 0, 0), GXE_NOINTERFACE);

  GXPtr<IGXObject> admin;
  // The two codes keep a plain refusal apart from a null output pointer.
  EXPECT_EQ(mgr->GetAdmin(nullptr, admin.put()), GXE_CF_FAIL);
  EXPECT_EQ(mgr->GetAdmin(nullptr, nullptr), GXE_CF_POINTER);
}

TEST(Eval, LocaleFunction) {
  GXPtr<GXEvalMgr> mgr = evaltest::MakeEvaluator();
  GXPtr<IGXValList> data = NewList();
  GXSetValListInt(data.get(), "price", 5);
  GXPtr<IGXValList> inputs = NewList();
  GXSetValListString(inputs.get(), "lang", "price");

  // Two lookups in a row: "lang" gives "price" from the inputs, and "price" then gives 5 from the
  // data.
  EXPECT_EQ(EvalText(mgr.get(), "locale(lang)", data.get(), inputs.get()).text, "5");
  EXPECT_EQ(EvalText(mgr.get(), "locale(lang, lang)", data.get(), inputs.get()).hr, GXE_EVAL_LOCALEARGS);
  // An empty argument list parses without error, so this code comes from the function's own count
  // check.
  EXPECT_EQ(EvalText(mgr.get(), "locale()", data.get(), inputs.get()).hr, GXE_EVAL_LOCALEARGS);
  EXPECT_EQ(EvalText(mgr.get(), "locale(lang)", data.get(), nullptr).hr, GXE_EVAL_NOINPUTS);
  // A missing key, or inputs that are no value list: an empty result, which
  // then is not the buffer the caller wants.
  EXPECT_EQ(EvalText(mgr.get(), "locale(none)", data.get(), inputs.get()).hr, GXE_NOTAVAILABLE);
  // The empty argument is enough, since Exec returns before reading it when the inputs are no
  // value list.
  tagGXVAL args[1] = {};
  tagGXVAL result{};
  // The second argument is the length of the name. The function comes with a reference that the
  // DecRef at the end gives back.
  GXEvalFunc* loc = mgr->GetFunc("locale", 6);
  GXPtr<GXTemplateMapBasic> notAList = GXPtr<GXTemplateMapBasic>::Adopt(GXCreateTemplateMapBasic());
  EXPECT_EQ(loc->Exec(args, 1, mgr.get(), data.get(), notAList.get(), &result, nullptr), GX_OK);
  EXPECT_EQ(result.vt, GXVT_EMPTY);
  loc->DecRef();
}

TEST(Eval, FmtWithoutDataCopiesItsArgument) {
  GXPtr<GXEvalMgr> mgr = evaltest::MakeEvaluator();
  GXEvalFunc* fmt = mgr->GetFunc("fmt", 3);
  tagGXVAL args[1] = {I4(42)};
  tagGXVAL result{};
  EXPECT_EQ(fmt->Exec(args, 1, mgr.get(), nullptr, nullptr, &result, nullptr), GX_OK);
  EXPECT_EQ(result.vt, GXVT_I4);
  EXPECT_EQ(result.lVal, 42);
  // Exec clears the result first, so the 42 of the call before must be gone. With a data object a
  // count of zero would fail with GXE_EVAL_FMTARGS.
  EXPECT_EQ(fmt->Exec(args, 0, mgr.get(), nullptr, nullptr, &result, nullptr), GX_OK);
  EXPECT_EQ(result.vt, GXVT_EMPTY);
  EXPECT_EQ(fmt->Exec(args, 1, mgr.get(), nullptr, nullptr, nullptr, nullptr), GXE_POINTER);
  fmt->DecRef();
}

// A thread with a German environment: separators and names follow it.
TEST(Eval, ThreadEnvironmentDrivesTheFormats) {
  GXPtr<GXEvalMgr> mgr = evaltest::MakeEvaluator();
  GXPtr<FakeResultSet> rs = SampleResultSet();
  GXPtr<IGXNLSEnvironment> env = evaltest::MakeEnvironment("de_DE");
  {
    // In force for this thread until the block ends, which is why the checks after it expect the
    // default formats again.
    evaltest::ThreadEnvironment german(env.get());
    // The pattern keeps "," for grouping and "." for decimals; only the output uses the German
    // characters.
    EXPECT_EQ(EvalText(mgr.get(), "price, format(#,##0.00)", rs.get()).text, "1.234,50");
    EXPECT_EQ(EvalText(mgr.get(), "born, format(DDDD, D. MMMM YYYY)", rs.get()).text, "Montag, 1. Januar 2024");
    EXPECT_EQ(EvalText(mgr.get(), "born", rs.get()).text, "01.01.2024");
  }
  // Same evaluator and same expression text as in the block, so anything kept from the German run,
  // such as separators held with a cached expression, would show up here.
  EXPECT_EQ(EvalText(mgr.get(), "price, format(#,##0.00)", rs.get()).text, "1,234.50");
  EXPECT_EQ(EvalText(mgr.get(), "born", rs.get()).text, "01/01/24");
}

}  // namespace
