// The per-thread front cache of the parse cache: a repeated cached
// evaluation finds the same expression, the shared cache's removals still
// count, and an evaluation keeps its expression while a function it calls
// evaluates enough other expressions to empty the cache.
#include <gtest/gtest.h>

#include <string>

#include "eval_test_support.h"
#include "expr_front_cache.h"

namespace {

using evaltest::EvalText;
using evaltest::NewList;

std::string Text(int i) { return "v" + std::to_string(i); }

GXEvalExpr* Parse(GXEvalMgr* mgr, const std::string& text) {
  GXEvalExpr* expr = nullptr;
  EXPECT_EQ(mgr->Parse(GX_EVAL_USECACHE, 0, text.c_str(), &expr), GX_OK) << text;
  return expr;
}

TEST(FrontCache, RepeatedParseGivesTheCachedExpression) {
  GXPtr<GXEvalMgr> mgr = evaltest::MakeEvaluator();
  GXEvalExpr* a = Parse(mgr.get(), "price");
  GXEvalExpr* b = Parse(mgr.get(), "price");
  EXPECT_EQ(a, b);
  EXPECT_EQ(mgr->Cache().Count(), 1u);
  a->DecRef();
  b->DecRef();
}

TEST(FrontCache, EvictedExpressionIsNotServedAgain) {
  GXPtr<GXEvalMgr> mgr = evaltest::MakeEvaluator();
  GXEvalExpr* first = Parse(mgr.get(), "price");
  for (int i = 0; i < 300; ++i) Parse(mgr.get(), Text(i))->DecRef();
  GXEvalExpr* again = Parse(mgr.get(), "price");
  EXPECT_NE(first, again);  // parsed anew, as the shared cache dropped it
  EXPECT_LE(mgr->Cache().Count(), GXEvalExprCache::kLimit);
  first->DecRef();
  again->DecRef();
}

// A function that answers with its argument. On its second call it first
// evaluates 300 other cached expressions (more than the cache holds) and
// then its own expression again, while the outer evaluation still runs.
class ChurningFunc : public GXEvalFunc {
 public:
  ChurningFunc() : GXEvalFunc("churn") {}
  HRESULT Exec(tagGXVAL* args, unsigned long count, GXEvalMgr* evaluator, IGXObject* data, IGXObject*,
               tagGXVAL* result, IGXNLSEnvironment*) override {
    GXVALClear(result);
    if (++m_calls == 2) {
      for (int i = 0; i < 300; ++i) EvalText(evaluator, Text(i).c_str(), data);
      nested = EvalText(evaluator, "churn(kept)", data);
    }
    return count >= 1 ? GXVALCopy(result, &args[0]) : GX_OK;
  }
  evaltest::EvalOutcome nested{GXE_NOTAVAILABLE, {}};

 private:
  int m_calls = 0;
};

TEST(FrontCache, EvaluationKeepsItsExpressionWhileANestedOneEmptiesTheCache) {
  GXPtr<GXEvalMgr> mgr = evaltest::MakeEvaluator();
  auto* churn = new ChurningFunc;
  mgr->AddFunc(nullptr, churn);
  GXPtr<IGXValList> data = NewList();
  GXSetValListString(data.get(), "kept", "yes");
  // The first evaluation parses and remembers the expression; the second
  // borrows it from the front cache and churns the shared cache.
  for (int i = 0; i < 2; ++i) {
    evaltest::EvalOutcome r = EvalText(mgr.get(), "churn(kept)", data.get());
    EXPECT_EQ(r.hr, GX_OK);
    EXPECT_EQ(r.text, "yes");
  }
  EXPECT_EQ(churn->nested.hr, GX_OK);
  EXPECT_EQ(churn->nested.text, "yes");
  churn->DecRef();
}

TEST(FrontCache, DyingCacheReleasesTheThreadsEntries) {
  GXEvalExpr* expr = nullptr;
  {
    GXPtr<GXEvalMgr> mgr = evaltest::MakeEvaluator();
    expr = Parse(mgr.get(), "price");
  }
  // Only the test's reference is left: the cache's and the front entry's went.
  EXPECT_EQ(expr->DecRef(), 0u);
}

}  // namespace
