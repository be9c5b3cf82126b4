// The evaluator's locales: found by the input's "locale" name, made once,
// bounded however many names clients send, applied per thread and never to
// the whole process.
#include <gtest/gtest.h>

#include <langinfo.h>

#include <string>
#include <thread>

#include "eval_module.h"
#include "eval_test_support.h"
#include "gx/context_functions.h"

EVALTEST_LSAN_SUPPRESSIONS

namespace {

using evaltest::NewList;

// The variable exists only so that the registration runs during static initialization, before the
// tests start. GoogleTest owns the environment and deletes it.
const auto* const g_locales = ::testing::AddGlobalTestEnvironment(new evaltest::CompiledLocales({"de_DE"}));

GXPtr<IGXValList> Inputs(const std::string& locale) {
  GXPtr<IGXValList> inputs = NewList();
  GXSetValListString(inputs.get(), "locale", locale.c_str());
  return inputs;
}

// A null name only asks setlocale for the current setting and changes nothing. A program starts in
// "C", so another answer would mean that the process locale had been changed.
std::string ProcessLocale() { return setlocale(LC_ALL, nullptr); }

TEST(Locales, FoundByNameAndMadeOnce) {
  GXPtr<GXEvalMgr> mgr = evaltest::MakeEvaluator();
  const GXLocale* byDefault = mgr->Locale(nullptr);
  ASSERT_NE(byDefault, nullptr);
  EXPECT_EQ(byDefault->Name(), "default");
  EXPECT_EQ(byDefault->Text(), "");
  EXPECT_EQ(mgr->Locale(NewList().get()), byDefault);  // no "locale" value

  const GXLocale* german = mgr->Locale(Inputs("de_DE.UTF-8").get());
  ASSERT_NE(german, nullptr);
  EXPECT_EQ(german->Name(), "de_DE.UTF-8");
  // Reads the decimal separator through the handle, without applying the locale to the thread.
  EXPECT_STREQ(nl_langinfo_l(RADIXCHAR, german->Handle()), ",");
  EXPECT_EQ(mgr->Locale(Inputs("de_DE.UTF-8").get()), german);
  // The default and the German locale: repeated requests added nothing.
  EXPECT_EQ(mgr->Locales().Count(), 2u);
  EXPECT_EQ(ProcessLocale(), "C");
}

TEST(Locales, BadUnknownAndSurplusNamesGiveTheDefault) {
  GXPtr<GXEvalMgr> mgr = evaltest::MakeEvaluator();
  const GXLocale* byDefault = mgr->Locale(nullptr);
  for (const std::string& name : {std::string("../../etc/passwd"), std::string("de DE"), std::string("/tmp/x"),
                                 std::string(".hidden"), std::string(200, 'a'), std::string("xx_XX.UTF-8"),
                                 std::string("de_DE.UTF-8;rm")})
    EXPECT_EQ(mgr->Locale(Inputs(name).get()), byDefault) << name;
  // Refused names leave no entry behind, so the bound below is still untouched but for the
  // default.
  EXPECT_EQ(mgr->Locales().Count(), 1u);

  // glibc takes any modifier of an installed locale, so a client could name
  // new locales without end; the list stops growing at its bound.
  for (int i = 0; i < 100; ++i) {
    const GXLocale* l = mgr->Locale(Inputs("de_DE.UTF-8@m" + std::to_string(i)).get());
    ASSERT_NE(l, nullptr);
    // The default already takes one place, hence the + 1. With a bound of 8, say, i = 0 to 6 would
    // get locales of their own and i = 7 the default. The loop must run past the bound for the
    // second branch to be tested.
    if (static_cast<size_t>(i) + 1 < GXLocaleList::kMaxLocales)
      EXPECT_EQ(l->Name(), "de_DE.UTF-8@m" + std::to_string(i));
    else
      EXPECT_EQ(l, byDefault) << i;
  }
  EXPECT_EQ(mgr->Locales().Count(), GXLocaleList::kMaxLocales);
  EXPECT_EQ(ProcessLocale(), "C");
}

TEST(Locales, AppliedToOneThreadOnly) {
  GXPtr<GXEvalMgr> mgr = evaltest::MakeEvaluator();
  const GXLocale* german = mgr->Locale(Inputs("de_DE.UTF-8").get());
  std::string other;
  {
    GXThreadLocale scope(german);
    EXPECT_STREQ(nl_langinfo(RADIXCHAR), ",");
    // A new thread starts with the process locale, so it must still see the point while this one
    // sees the comma. The join makes the result ready to read.
    std::thread([&] { other = nl_langinfo(RADIXCHAR); }).join();
    GXPtr<IGXValList> data = NewList();
    tagGXVAL price{};
    price.vt = GXVT_R8;
    price.dblVal = 1234.5;
    data->SetVal("price", &price);
    // No environment: patterns and output use the thread's locale.
    EXPECT_EQ(evaltest::EvalText(mgr.get(), "price, format(#.##0,00)", data.get()).text, "1.234,50");
  }
  EXPECT_EQ(other, ".");
  // The end of the block took the German locale off this thread again.
  EXPECT_STREQ(nl_langinfo(RADIXCHAR), ".");
  EXPECT_EQ(ProcessLocale(), "C");
}

TEST(Locales, AFurtherLocaleIsLogged) {
  GXPtr<IGXContext> context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  GXPtr<GXEventLogCapture> log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture);
  // The log is in the context before Init, so that the module finds it there.
  context->SetObject("IID_IGXEventLog", 0, 0, 0, log.get(), 0, 0, 0);
  GXPtr<GXEvalModule> module = GXPtr<GXEvalModule>::Adopt(new GXEvalModule);
  module->Init(context.get());
  GXPtr<IGXEvalMgr> registered;
  GXContextGetObject(context.get(), GX_EVAL_MGR_NAME, IID_IGXEvalMgr, registered.put_void());
  auto* mgr = static_cast<GXEvalMgr*>(registered.get());

  mgr->Locale(nullptr);  // the first entry
  // The default locale is made without a record; only entries after it are logged.
  EXPECT_EQ(log->Count(), 0u);
  mgr->Locale(Inputs("de_DE.UTF-8").get());
  // This second request finds the existing entry, so the count stays at one.
  mgr->Locale(Inputs("de_DE.UTF-8").get());
  ASSERT_EQ(log->Count(), 1u);
  EXPECT_EQ(log->Records()[0].id, GXM_EVAL_LOCALEADDED);
  EXPECT_NE(log->Records()[0].text.find("de_DE.UTF-8"), std::string::npos);
  // Balances the Init above. Without it the module would keep the context, which holds the
  // evaluator, which holds the module, and none of them would be freed.
  module->Uninit(nullptr);
}

}  // namespace
