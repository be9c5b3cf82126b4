// The executor of a Java AppLogic class: a class checked once when the
// executor is made (no such class, no AppLogic, no constructor without
// arguments, no class name), then run for each request on its own thread
// over real value lists, a stream and a context with an event log; a Java
// exception is one log record and GXE_NOTAVAILABLE, and the next run is served;
// a thread's runs share its wrappers, each run's own lists behind them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "gx/context_functions.h"
#include "gx/eventlog.h"
#include "gx/stream.h"
#include "gx/value.h"
#include "java_calls.h"
#include "java_exec.h"
#include "run_lists.h"

namespace {

class JavaExec : public ::testing::Test, protected GXJavaCalls, protected RunLists {
 protected:
  void SetUp() override {
    StartJava();
    context->SetObject("IID_IGXEventLog", 0, 0, 0, log.get(), 0, 0, 0);
  }
  void TearDown() override { EndJava(); }
  HRESULT Run(IGXExec* exec) { return exec->Execute(0, in.get(), out.get(), nullptr, 0, 0, 0, context.get(), nullptr); }

  GXPtr<GXEventLogCapture> log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture);
};

TEST_F(JavaExec, ClassesAreCheckedWhenTheExecutorIsMade) {
  const struct {
    const char* name;
    const char* why;
  } refused[] = {
      {"gxexectest.Missing", "the class does not load"},
      {"gxexectest.NotALogic", "the class is no AppLogic"},
      {"gxexectest.NoDefault", "the class has no constructor without arguments"},
      {"gxexectest..Greeter", "not a Java class name"},
      {"../gxexectest/Greeter", "not a Java class name"},
      {"", "not a Java class name"},
      {nullptr, "not a Java class name"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name ? r.name : "(null)");
    IGXExec* exec = reinterpret_cast<IGXExec*>(0x1);
    std::string why;
    EXPECT_EQ(GXCreateJavaExec(r.name, &exec, &why), GXE_NOTAVAILABLE);
    EXPECT_EQ(exec, nullptr);
    EXPECT_EQ(why.substr(0, std::strlen(r.why)), r.why);
  }
  EXPECT_FALSE(Env()->ExceptionCheck());
}

TEST_F(JavaExec, RunsForEachRequestOnItsThreadAndLogsAThrowOnce) {
  GXPtr<IGXExec> greeter, thrower;
  std::string why;
  ASSERT_EQ(GXCreateJavaExec("gxexectest.Greeter", greeter.put(), &why), GX_OK) << why;
  ASSERT_EQ(GXCreateJavaExec("gxexectest.Thrower", thrower.put(), &why), GX_OK) << why;
  HRESULT first = 1;
  std::thread([&] { first = Run(greeter.get()); }).join();  // a thread the VM did not make
  EXPECT_EQ(first, GX_OK);
  EXPECT_EQ(Written(), "hello from Java");

  for (int i = 0; i < 2; ++i) EXPECT_EQ(Run(thrower.get()), GXE_NOTAVAILABLE);
  const auto records = log->Records();
  ASSERT_EQ(records.size(), 1u) << "the first throw is logged, not every one";
  EXPECT_NE(records[0].text.find("gxexectest.Thrower"), std::string::npos) << records[0].text;
  EXPECT_NE(records[0].text.find("no stock"), std::string::npos) << records[0].text;
  EXPECT_FALSE(Env()->ExceptionCheck());

  EXPECT_EQ(Run(greeter.get()), GX_OK) << "the next request is served";
  EXPECT_EQ(Written(), "hello from Javahello from Java");
}

// The references held on the object besides the caller's.
unsigned long Others(IUnknown* p) {
  p->AddRef();
  return p->Release() - 1;
}

TEST_F(JavaExec, AThreadsRunsShareItsWrappersEachOverItsOwnLists) {
  GXPtr<IGXExec> keeper;
  std::string why;
  ASSERT_EQ(GXCreateJavaExec("gxexectest.Keeper", keeper.put(), &why), GX_OK) << why;
  GXPtr<IGXValList> second = GXPtr<IGXValList>::Adopt(GXCreateValList());
  tagGXVAL v{};
  v.vt = GXVT_UNKNOWN;
  v.punkVal = stream.get();
  second->SetVal("GX_stream", &v);
  GXSetValListString(in.get(), "n", "1");
  GXSetValListString(second.get(), "n", "2");
  const auto run = [&](IGXValList* input) {
    return keeper->Execute(0, input, out.get(), nullptr, 0, 0, 0, context.get(), nullptr);
  };
  ASSERT_EQ(run(in.get()), GX_OK);
  ASSERT_EQ(run(second.get()), GX_OK);
  ASSERT_EQ(run(in.get()), GX_OK);
  std::thread([&] { EXPECT_EQ(run(second.get()), GX_OK); }).join();
  // "identity:n;" four times: one wrapper on this thread, another on the other.
  std::vector<std::pair<std::string, std::string>> seen;
  const std::string text = Written();
  for (size_t at = 0; at < text.size();) {
    const size_t colon = text.find(':', at), end = text.find(';', at);
    ASSERT_NE(end, std::string::npos) << text;
    seen.emplace_back(text.substr(at, colon - at), text.substr(colon + 1, end - colon - 1));
    at = end + 1;
  }
  ASSERT_EQ(seen.size(), 4u) << text;
  EXPECT_EQ(seen[0].second, "1");
  EXPECT_EQ(seen[1].second, "2") << "the kept wrapper holds the run's own list";
  EXPECT_EQ(seen[2].second, "1");
  EXPECT_EQ(seen[3].second, "2");
  EXPECT_EQ(seen[0].first, seen[1].first) << "one wrapper for the thread's runs";
  EXPECT_EQ(seen[0].first, seen[2].first);
  EXPECT_NE(seen[0].first, seen[3].first) << "another thread has its own";
  // Between runs the kept wrappers hold nothing.
  EXPECT_EQ(Others(in.get()), 0u);
  EXPECT_EQ(Others(second.get()), 0u);
  EXPECT_EQ(Others(out.get()), 0u);
  EXPECT_EQ(Others(context.get()), 0u);
}

}  // namespace
