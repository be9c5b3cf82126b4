// The executor of a Java AppLogic class: a class checked once when the
// executor is made (no such class, no AppLogic, no constructor without
// arguments, no class name), then run for each request on its own thread
// over real value lists, a stream and a context with an event log; a Java
// exception is one log record and GXE_NOTAVAILABLE, and the next run is served.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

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

}  // namespace
