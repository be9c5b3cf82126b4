// The parse cache: its limit, the order in which it drops expressions, that
// an expression in use outlives its eviction, and that two parses of one
// text racing into the cache leave one entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "eval_test_support.h"

namespace {

using evaltest::EvalText;
using evaltest::NewList;

// Distinct texts that parse as expressions, numbered so that a test can tell which entry was
// dropped.
std::string Text(int i) { return "v" + std::to_string(i); }

// Looks at the list of texts instead of calling Parse, which would add a missing text or make a
// present one the most recent and so change what is being tested.
bool Cached(GXEvalMgr* mgr, const std::string& text) {
  const std::vector<std::string> texts = mgr->Cache().TextsByRecency();
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The caller owns one reference to the result and must release it with DecRef.
GXEvalExpr* Parse(GXEvalMgr* mgr, const std::string& text, unsigned long flags = GX_EVAL_USECACHE) {
  GXEvalExpr* expr = nullptr;
  EXPECT_EQ(mgr->Parse(flags, 0, text.c_str(), &expr), GX_OK) << text;
  return expr;
}

TEST(ParseCache, HoldsAtMost256AndDropsTheLeastRecentlyUsed) {
  GXPtr<GXEvalMgr> mgr = evaltest::MakeEvaluator();
  // Releasing the caller's reference at once leaves the entries in place, since the cache keeps
  // its own.
  for (int i = 0; i < 256; ++i) Parse(mgr.get(), Text(i))->DecRef();
  EXPECT_EQ(mgr->Cache().Count(), 256u);

  Parse(mgr.get(), Text(0))->DecRef();  // v0 becomes the most recent; v1 is now the least
  Parse(mgr.get(), Text(256))->DecRef();
  EXPECT_EQ(mgr->Cache().Count(), 256u);
  EXPECT_TRUE(Cached(mgr.get(), Text(0)));
  EXPECT_FALSE(Cached(mgr.get(), Text(1)));

  // v2 is next to go, because v0 was refreshed and v1 has already been dropped.
  Parse(mgr.get(), Text(257))->DecRef();
  EXPECT_FALSE(Cached(mgr.get(), Text(2)));

  // The full order is v257, v256, v0, then v255 down to v3: 3 + 253 = 256 entries. v0 stands ahead
  // of v255 only because it was parsed again.
  const std::vector<std::string> texts = mgr->Cache().TextsByRecency();
  ASSERT_EQ(texts.size(), 256u);
  EXPECT_EQ(texts[0], Text(257));
  EXPECT_EQ(texts[1], Text(256));
  EXPECT_EQ(texts[2], Text(0));
  EXPECT_EQ(texts[3], Text(255));
  EXPECT_EQ(texts.back(), Text(3));
}

TEST(ParseCache, EvalUsesTheCacheOnlyWithItsFlag) {
  GXPtr<GXEvalMgr> mgr = evaltest::MakeEvaluator();
  GXPtr<IGXValList> data = NewList();
  GXSetValListInt(data.get(), "price", 5);

  // Without the flag the result is the same but nothing is stored, and the two flagged calls after
  // it share a single entry.
  EXPECT_EQ(EvalText(mgr.get(), "price", data.get(), nullptr, 0).text, "5");
  EXPECT_EQ(mgr->Cache().Count(), 0u);
  EXPECT_EQ(EvalText(mgr.get(), "price", data.get(), nullptr, GX_EVAL_USECACHE).text, "5");
  EXPECT_EQ(EvalText(mgr.get(), "price", data.get(), nullptr, GX_EVAL_USECACHE).text, "5");
  EXPECT_EQ(mgr->Cache().Count(), 1u);

  GXEvalExpr* a = Parse(mgr.get(), "price");
  GXEvalExpr* b = Parse(mgr.get(), "price");
  GXEvalExpr* fresh = Parse(mgr.get(), "price", 0);
  // Equal pointers show that both parses returned the one cached expression. Without the flag a
  // separate one is built even though the text is in the cache.
  EXPECT_EQ(a, b);
  EXPECT_NE(a, fresh);
  for (GXEvalExpr* e : {a, b, fresh}) e->DecRef();

  // A text that does not parse is not cached.
  GXEvalExpr* bad = nullptr;
  EXPECT_EQ(mgr->Parse(GX_EVAL_USECACHE, 0, "a b", &bad), GXE_EVAL_SEPARATOR);
  EXPECT_EQ(bad, nullptr);
  EXPECT_EQ(mgr->Cache().Count(), 1u);
  // A null text and a null result pointer are both reported as errors.
  EXPECT_EQ(mgr->Parse(GX_EVAL_USECACHE, 0, nullptr, &bad), GXE_POINTER);
  EXPECT_EQ(mgr->Parse(GX_EVAL_USECACHE, 0, "x", nullptr), GXE_POINTER);
}

TEST(ParseCache, ExpressionInUseSurvivesEviction) {
  GXPtr<GXEvalMgr> mgr = evaltest::MakeEvaluator();
  GXPtr<IGXValList> data = NewList();
  GXSetValListInt(data.get(), "price", 5);
  GXEvalExpr* held = Parse(mgr.get(), "price, format(0.00)");
  // 300 further texts exceed the limit of 256, so the held expression's entry is certain to be
  // pushed out.
  for (int i = 0; i < 300; ++i) Parse(mgr.get(), Text(i))->DecRef();
  EXPECT_FALSE(Cached(mgr.get(), "price, format(0.00)"));

  tagGXVAL result{};
  // Runs after the eviction, on the reference the test still holds, so it fails if eviction
  // destroys the expression instead of releasing it.
  ASSERT_EQ(held->Exec(mgr.get(), data.get(), nullptr, &result, nullptr), GX_OK);
  GXPtr<IGXBuffer> b;
  result.punkVal->QueryInterface(IID_IGXBuffer, b.put_void());
  EXPECT_EQ(evaltest::BufferText(b.get()), "5.00");
  // The buffer is read before the result is cleared, and b has its own reference from
  // QueryInterface.
  GXVALClear(&result);
  held->DecRef();
}

TEST(ParseCache, SecondParseOfOneTextKeepsTheFirst) {
  GXEvalExprCache cache;
  GXEvalExpr* first = nullptr;
  GXEvalExpr* second = nullptr;
  ASSERT_EQ(GXEvalExpr::Create("price", &first), GX_OK);
  ASSERT_EQ(GXEvalExpr::Create("price", &second), GX_OK);
  GXEvalExpr* a = cache.Add(first);
  GXEvalExpr* b = cache.Add(second);  // as when two threads missed at once
  EXPECT_EQ(a, first);
  EXPECT_EQ(b, first);
  EXPECT_EQ(cache.Count(), 1u);
  EXPECT_EQ(cache.TextsByRecency(), std::vector<std::string>{"price"});
  // One DecRef for each Add call, although both returned the same expression.
  a->DecRef();
  b->DecRef();
}

}  // namespace
