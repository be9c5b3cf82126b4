// The expression grammar: its error codes, the shape of what it parses
// (formats, calls, unclosed calls, the end of the top-level list) and how
// those shapes evaluate.
#include <gtest/gtest.h>

#include <string>

#include "eval_test_support.h"

namespace {

using evaltest::EvalText;
using evaltest::MakeEvaluator;
using evaltest::NewList;

// Parses with no flags, so the parse cache is not asked for, and gives back only the code. The
// pointer starts as null, so a parse that hands out no expression has no reference to drop.
HRESULT ParseCode(GXEvalMgr* mgr, const std::string& text) {
  GXEvalExpr* expr = nullptr;
  HRESULT hr = mgr->Parse(0, 0, text.c_str(), &expr);
  if (expr) expr->DecRef();
  return hr;
}

// Opens calls and never closes them: Nested(2) is "a(a(x". An unclosed call at the end of the text
// is accepted, so depth alone decides whether this parses.
std::string Nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "a(";
  return s + "x";
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. The text is a std::string because the deepest case is built at run time.
struct ErrorCase {
  const char* name;
  std::string text;
  HRESULT code;
};

class GrammarErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(GrammarErrors, ParseGivesItsCode) {
  GXPtr<GXEvalMgr> mgr = MakeEvaluator();
  EXPECT_EQ(ParseCode(mgr.get(), GetParam().text), GetParam().code) << GetParam().text;
}

// An ordinary call may stay open at the end, but a format may not. In format_escaped_close the
// text ends in 0\) and the backslash keeps that parenthesis from closing the format; in
// format_nested_unclosed the one close only ends the inner pair.
INSTANTIATE_TEST_SUITE_P(
    Cases, GrammarErrors,
    ::testing::Values(ErrorCase{"two_tokens", "a b", GXE_EVAL_SEPARATOR},
                      ErrorCase{"after_call", "a(b)c", GXE_EVAL_SEPARATOR},
                      ErrorCase{"inside_call", "a(b c)", GXE_EVAL_SEPARATOR},
                      ErrorCase{"double_comma", "a,,b", GXE_EVAL_EMPTYARG},
                      ErrorCase{"leading_comma", ",a", GXE_EVAL_EMPTYARG},
                      ErrorCase{"trailing_comma", "a,", GXE_EVAL_EMPTYARG},
                      ErrorCase{"empty_in_call", "a(b,)", GXE_EVAL_EMPTYARG},
                      ErrorCase{"format_alone", "format", GXE_EVAL_FORMATPAREN},
                      ErrorCase{"f_alone", "price, f", GXE_EVAL_FORMATPAREN},
                      ErrorCase{"format_blank", "format( )", GXE_EVAL_EMPTYFORMAT},
                      ErrorCase{"format_unclosed", "a, format(0.00", GXE_EVAL_UNCLOSED},
                      ErrorCase{"format_escaped_close", "a, format(0\\)", GXE_EVAL_UNCLOSED},
                      ErrorCase{"format_trailing_backslash", "a, format(0\\", GXE_EVAL_UNCLOSED},
                      ErrorCase{"format_nested_unclosed", "a, format((0)", GXE_EVAL_UNCLOSED},
                      ErrorCase{"too_deep", Nested(GX_EVAL_MAX_DEPTH + 1), GXE_EVAL_TOODEEP}),
    [](const auto& info) { return std::string(info.param.name); });

// Nested at exactly GX_EVAL_MAX_DEPTH pairs with too_deep, which is one more, so the two pin the
// limit from both sides. An empty text parses as well; it fails only when evaluated.
TEST(Grammar, AcceptedShapes) {
  GXPtr<GXEvalMgr> mgr = MakeEvaluator();
  for (const std::string& text : std::vector<std::string>{"", "  ", "a", "a,b", " a , format( 0.00 ) ", "x) anything", "fmt(x",
                                 "a(b(c), d)", "format(a\\)b)", "a\rb", Nested(GX_EVAL_MAX_DEPTH)})
    EXPECT_EQ(ParseCode(mgr.get(), text), GX_OK) << text;
}

// The top-level list becomes the arguments of an implicit call of "fmt", which is why the root is
// a call that the text never names.
TEST(Grammar, TreeOfFormatsCallsAndUnclosedCalls) {
  GXPtr<GXEvalMgr> mgr = MakeEvaluator();
  GXEvalExpr* expr = nullptr;
  ASSERT_EQ(mgr->Parse(0, 0, "v , fo( (#,##0) \\) ) , g(h, i), k(l", &expr), GX_OK);
  const GXEvalExprEl* root = expr->Root();
  EXPECT_EQ(root->kind(), GXEvalExprEl::kCall);
  EXPECT_EQ(root->Text(), "fmt");
  const auto& args = root->Children();
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(args[0]->Text(), "v");
  // The format text is trimmed, keeps its backslashes and nested parentheses.
  EXPECT_EQ(args[1]->kind(), GXEvalExprEl::kToken);
  // Of the three closing parentheses after "fo(", the first ends the nested pair, the second is
  // escaped and the third ends the format. The comma inside belongs to the format and starts no
  // new argument.
  EXPECT_EQ(args[1]->Text(), "(#,##0) \\)");
  EXPECT_EQ(args[2]->kind(), GXEvalExprEl::kCall);
  EXPECT_EQ(args[2]->Text(), "g");
  EXPECT_EQ(args[2]->Children().size(), 2u);
  // Unclosed at the end: a token that keeps its arguments.
  EXPECT_EQ(args[3]->kind(), GXEvalExprEl::kToken);
  EXPECT_EQ(args[3]->Text(), "k");
  EXPECT_EQ(args[3]->Children().size(), 1u);
  // The root and its children are reached through the expression, so its reference goes only after
  // the last check.
  expr->DecRef();
}

// Evaluations that tell the shapes apart, against data
// {price: 5, x: "price", fmt: "named fmt", j: 7}.
struct ShapeCase {
  // The expected text is compared only when the expected code is GX_OK; in the failing cases it is
  // just a filler.
  const char* name;
  const char* expression;
  HRESULT code;
  const char* text;
};

class GrammarEvaluation : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(GrammarEvaluation, EvaluatesAsParsed) {
  GXPtr<GXEvalMgr> mgr = MakeEvaluator();
  GXPtr<IGXValList> data = NewList();
  GXSetValListInt(data.get(), "price", 5);
  GXSetValListString(data.get(), "x", "price");
  GXSetValListString(data.get(), "fmt", "named fmt");
  GXSetValListInt(data.get(), "j", 7);
  // "locale" reads from this list and not from the data. For locale(locale(kk)) the inner call
  // gives "k", the outer one "price", and the implicit fmt then finds 5 in the data.
  GXPtr<IGXValList> inputs = NewList();
  GXSetValListString(inputs.get(), "k", "price");
  GXSetValListString(inputs.get(), "kk", "k");

  const ShapeCase& c = GetParam();
  evaltest::EvalOutcome r = EvalText(mgr.get(), c.expression, data.get(), inputs.get());
  EXPECT_EQ(r.hr, c.code) << c.expression;
  if (c.code == GX_OK) {
    EXPECT_EQ(r.text, c.text) << c.expression;
  }
}

// f(j) tells a format from a call by its result. As a format it is the plain text "j", which the
// implicit fmt looks up as 7. As a call of fmt it would give "7", and no value has that name. The
// cases with no argument and with three show that fmt refuses both counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, GrammarEvaluation,
    ::testing::Values(
        ShapeCase{"plain", "price", GX_OK, "5"},
        ShapeCase{"with_format", "  price ,  format( 0.00 )  ", GX_OK, "5.00"},
        ShapeCase{"short_format_word", "price, f(0.0)", GX_OK, "5.0"},
        ShapeCase{"format_with_parentheses", "price, format((0))", GX_OK, "(5)"},
        ShapeCase{"rest_after_close_ignored", "price) anything (", GX_OK, "5"},
        ShapeCase{"unclosed_call_is_a_token", "fmt(x", GX_OK, "named fmt"},
        // "fm" is a leading part of "fmt": fm(x) gives the text of x,
        // which the implicit fmt then looks up.
        ShapeCase{"leading_part_of_fmt", "fm(x)", GX_OK, "5"},
        ShapeCase{"leading_part_of_locale", "l(k)", GX_OK, "5"},
        ShapeCase{"locale_of_locale", "locale(locale(kk))", GX_OK, "5"},
        // "f" is a leading part of "format": a literal format, not a call.
        ShapeCase{"f_is_a_format_not_a_call", "f(j)", GX_OK, "7"},
        ShapeCase{"call_without_name", "(x)", GXE_EVAL_NOSPAN, ""},
        ShapeCase{"unknown_function", "zz(x)", GXE_NOTAVAILABLE, ""},
        ShapeCase{"fmt_without_arguments", "", GXE_EVAL_FMTARGS, ""},
        ShapeCase{"fmt_with_three_arguments", "price, format(0), j", GXE_EVAL_FMTARGS, ""},
        ShapeCase{"carriage_return_is_in_the_token", "price\r", GXE_NOTAVAILABLE, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Reports how many arguments it was given, as a text value.
class CountArgs final : public GXEvalFunc {
 public:
  CountArgs() : GXEvalFunc("count") {}
  HRESULT Exec(tagGXVAL*, unsigned long count, GXEvalMgr*, IGXObject*, IGXObject*, tagGXVAL* result,
               IGXNLSEnvironment*) override {
    GXVALClear(result);
    // The result only points at these characters, so they live in a member that outlasts the call;
    // a local string would be gone before the caller reads it. The next call overwrites them.
    text = std::to_string(count);
    result->vt = GXVT_STR | GXVT_BYREF;
    result->pstrVal = text.data();
    return GX_OK;
  }
  std::string text;

 private:
  // Private, so that the object can be neither deleted directly nor put on the stack: it ends with
  // its last reference.
  ~CountArgs() override = default;
};

TEST(Grammar, CallPassesAtMostTwentyArgumentsAndEvaluatesNoMore) {
  GXPtr<GXEvalMgr> mgr = MakeEvaluator();
  auto* count = new CountArgs;
  mgr->AddFunc(nullptr, count);
  // The evaluator's own reference keeps the function alive from here on.
  count->DecRef();
  GXPtr<IGXValList> data = NewList();
  // The implicit fmt looks up the count's text as a name. Twenty arguments give "20" and so
  // "twenty"; passing all 25 would give "25", which is not in the data.
  GXSetValListString(data.get(), "20", "twenty");

  // Twenty plain arguments, then five calls that would fail if evaluated.
  std::string text = "count(";
  for (int i = 1; i <= 20; ++i) text += "a" + std::to_string(i) + ",";
  // fmt without arguments is an error, so a GX_OK below also proves that nothing past the
  // twentieth argument was evaluated. The names a1 to a20 need not be in the data.
  text += "fmt(), fmt(), fmt(), fmt(), fmt())";
  evaltest::EvalOutcome r = EvalText(mgr.get(), text.c_str(), data.get());
  EXPECT_EQ(r.hr, GX_OK);
  EXPECT_EQ(r.text, "twenty");
}

}  // namespace
