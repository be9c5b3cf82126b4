// Evaluation from 16 threads at once: one evaluator, shared data, cached
// expressions that are evicted while others use them, and the first
// evaluation of a cached expression racing on its token buffers.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "eval_test_support.h"

namespace {

using evaltest::EvalText;
using evaltest::NewList;

constexpr int kThreads = 16;

TEST(Concurrency, SixteenThreadsEvaluateThroughAChurningCache) {
  GXPtr<GXEvalMgr> mgr = evaltest::MakeEvaluator();
  GXPtr<IGXValList> data = NewList();
  GXSetValListInt(data.get(), "qty", 1234567);
  tagGXVAL price{};
  price.vt = GXVT_R8;
  price.dblVal = 1234.5;
  data->SetVal("price", &price);
  GXPtr<IGXValList> inputs = NewList();
  GXSetValListString(inputs.get(), "which", "qty");

  // 400 texts with the same meaning (the spaces differ), more than the
  // cache holds, so entries are dropped while other threads evaluate them.
  struct Case {
    std::string text;
    std::string expected;
  };
  std::vector<Case> cases;
  for (int i = 0; i < 400; ++i) {
    const std::string pad(i % 100, ' ');
    switch (i / 100) {
      case 0: cases.push_back({"qty" + pad + ", format(#,##0)", "1,234,567"}); break;
      case 1: cases.push_back({"price" + pad + ", format(0.00)", "1234.50"}); break;
      case 2: cases.push_back({"locale(which)" + pad, "1234567"}); break;
      default: cases.push_back({"price," + pad + "f(#,##0.0#)", "1,234.5"}); break;
    }
  }

  std::atomic<int> failures{0};
  std::barrier start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int round = 0; round < 20; ++round) {
        for (size_t i = 0; i < cases.size(); i += 1 + t % 3) {
          const Case& c = cases[(i + t * 37) % cases.size()];
          evaltest::EvalOutcome r = EvalText(mgr.get(), c.text.c_str(), data.get(), inputs.get());
          if (r.hr != GX_OK || r.text != c.expected) ++failures;
        }
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(mgr->Cache().Count(), GXEvalExprCache::kLimit);
}

// Every thread that evaluates the freshly cached expression first gets the
// same buffer for each token: one made per node, none lost or leaked.
TEST(Concurrency, FirstEvaluationMakesEachTokenBufferOnce) {
  GXPtr<GXEvalMgr> mgr = evaltest::MakeEvaluator();
  for (int attempt = 0; attempt < 50; ++attempt) {
    GXEvalExpr* expr = nullptr;
    const std::string text = "name" + std::to_string(attempt) + ", format(0.00)";
    ASSERT_EQ(mgr->Parse(GX_EVAL_USECACHE, 0, text.c_str(), &expr), GX_OK);
    const auto& tokens = expr->Root()->Children();
    ASSERT_EQ(tokens.size(), 2u);

    std::vector<std::vector<IUnknown*>> seen(kThreads);
    std::barrier start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        for (const auto& token : tokens) {
          tagGXVAL v{};
          ASSERT_EQ(token->Exec(mgr.get(), nullptr, nullptr, &v, nullptr), GX_OK);
          seen[t].push_back(v.punkVal);
          GXVALClear(&v);
        }
      });
    }
    for (std::thread& th : threads) th.join();
    for (size_t n = 0; n < tokens.size(); ++n) {
      std::set<IUnknown*> distinct;
      for (const auto& s : seen) distinct.insert(s[n]);
      EXPECT_EQ(distinct.size(), 1u) << "token " << n;
    }
    expr->DecRef();
  }
}

}  // namespace
