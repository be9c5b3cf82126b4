// Remote requests from this process (engine A: the connection manager, the
// protocol manager, the request manager and the remote module in a test
// context) to engine B, a gxengine process whose request manager runs them
// through its bind and execute steps on the test AppLogics: output in
// order, the output list, failures with B's error, many callers at once,
// and B killed mid-request.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <thread>

#include "engines_test_support.h"
#include "reqp_test_support.h"

namespace gx::engines::test {
namespace {

using namespace gx::reqp::test;

// Sends the request and ends it (Kill) when the test is done with it.
struct Request : Sent {
  Request(ReqPSide& a, uint16_t portOfB, const GUID& classId, Form form = Form::Notified)
      : Sent(Send(a, portOfB, classId, form)) {}
  ~Request() {
    if (proxy) proxy->Kill(0);
  }
  std::string Output() const { return Captured(stream.get()); }
};

std::string EngineOutput(int engine) {
  return "engine=" + std::to_string(engine) + "\n" + std::string(kEngineTestPieceBytes, 'a') +
         std::string(kEngineTestPieceBytes, 'b') + std::string(kEngineTestPieceBytes, 'c');
}

// B is engine 1 of the set (engine 0, the main engine, is this process).
class RemoteEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int attempt = 1; attempt <= kStartAttempts; ++attempt) {
      // This process proves the connection tests' key, 32 bytes of 7.
      m_engines = std::make_unique<EngineSet>(
          std::vector<EngineSpec>{EngineSpec{3000, FreePort(), 0, {}}, EngineSpec{3000, FreePort(), 0, RemoteModules()}},
          std::string(32, '\x07'));
      m_engines->Start(1);
      if (m_engines->Running(1)) break;
    }
    ASSERT_TRUE(m_engines->Process(1).Running()) << m_engines->Dump();
    m_portOfB = m_engines->Spec(1).port;
  }

  TestConfig m_config;
  std::unique_ptr<EngineSet> m_engines;
  uint16_t m_portOfB = 0;
};

TEST_F(RemoteEngineTest, RequestsRunOnTheAppLogicsOfThePeerAndEndAsTheyEndThere) {
  ReqPSide a;
  struct Case {
    const char* what;
    GUID classId;
    unsigned long end;
    std::string output;
    HRESULT error;  // recorded in the output list, 0 for none
  } cases[] = {
      {"the AppLogic writes its pieces", CLSID_EngineNumberAppLogic, kDone, EngineOutput(1), 0},
      {"the AppLogic fails", CLSID_EngineFailsAppLogic, kFailed, "", kEngineTestFailure},
      {"no such class on the peer", GX_GUID(0x5A3E0060, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x6F),
       kFailed, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Request r(a, m_portOfB, c.classId);
    ASSERT_EQ(r.queued, GX_OK) << m_engines->Dump();
    ASSERT_EQ(r.ends->Await(std::chrono::seconds(20)), c.end) << m_engines->Dump();
    EXPECT_TRUE(r.Output() == c.output) << "output of " << r.Output().size() << " bytes, starting "
                                        << r.Output().substr(0, 20);
    if (c.end == kDone) {
      EXPECT_EQ(GXGetValListInt(r.output.get(), "engine"), 1);
      EXPECT_EQ(GXGetValListInt(r.output.get(), "peer"), 1) << "B's request carried GX_frompeer";
    }
    if (c.error) {
      EXPECT_EQ(static_cast<uint32_t>(GXGetValListInt(r.output.get(), GX_REQ_ERRCODE)), static_cast<uint32_t>(c.error))
          << "B's recorded error travels back";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(r.ends->Count(), 1u) << "one end";
  }
}

TEST_F(RemoteEngineTest, ManyCallersAtOnceEachGetTheirOwnWholeOutput) {
  ReqPSide a;
  constexpr int kCallers = 16, kEach = 8;
  std::atomic<int> whole{0};
  std::vector<std::thread> callers;
  // Half of them wait in SendAndWait, reading answers for the others too.
  for (int t = 0; t < kCallers; ++t)
    callers.emplace_back([&, form = t % 2 ? Form::Waiting : Form::Notified] {
      for (int i = 0; i < kEach; ++i) {
        Request r(a, m_portOfB, CLSID_EngineNumberAppLogic, form);
        if (r.queued == GX_OK && r.ends->Await(std::chrono::seconds(30)) == kDone &&
            r.Output() == EngineOutput(1) && GXGetValListInt(r.output.get(), "engine") == 1)
          ++whole;
      }
    });
  for (std::thread& t : callers) t.join();
  EXPECT_EQ(whole.load(), kCallers * kEach) << m_engines->Dump();
}

TEST_F(RemoteEngineTest, KillingThePeerMidRequestEndsItsProxiesFailedOncePromptly) {
  ReqPSide a;
  Request first(a, m_portOfB, CLSID_EngineHoldsAppLogic);
  Request waiting(a, m_portOfB, CLSID_EngineHoldsAppLogic, Form::Waiting);
  Request second(a, m_portOfB, CLSID_EngineNumberAppLogic);
  ASSERT_EQ(first.queued, GX_OK);
  ASSERT_EQ(second.ends->Await(), kDone) << "a request beside the held one is answered";
  // Both held requests run on B (the second may have gone out on a
  // connection of its own, made meanwhile) before B is killed.
  const std::string held = m_engines->Dir(1) + "/held";
  ASSERT_TRUE(WaitFor(
      [&] {
        struct stat about {};
        return stat(held.c_str(), &about) == 0 && about.st_size >= 2;
      },
      kGenerousWait))
      << m_engines->Dump();
  const auto before = std::chrono::steady_clock::now();
  m_engines->Kill(1);
  for (Request* r : {&first, &waiting}) {
    EXPECT_EQ(r->ends->Await(std::chrono::seconds(10)), kFailed);
    EXPECT_EQ(static_cast<HRESULT>(GXGetValListInt(r->output.get(), GX_REQ_ERRCODE)), GXE_CONN_CLOSED);
  }
  EXPECT_EQ(waiting.Returned(), std::make_pair(HRESULT{GX_OK}, 1ul)) << "the waiter returns, failed";
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(first.ends->Count(), 1u);
  EXPECT_EQ(waiting.ends->Count(), 1u);
  // A request for the dead peer fails at once rather than waiting.
  Request late(a, m_portOfB, CLSID_EngineNumberAppLogic);
  if (late.queued == GX_OK) {
    EXPECT_EQ(late.ends->Await(std::chrono::seconds(10)), kFailed);
  }
  Request lateWaiting(a, m_portOfB, CLSID_EngineNumberAppLogic, Form::Waiting);
  auto [hr, status] = lateWaiting.Returned();
  EXPECT_TRUE(hr != GX_OK || status == 1) << "the waiter fails too, without hanging";
}

}  // namespace
}  // namespace gx::engines::test
