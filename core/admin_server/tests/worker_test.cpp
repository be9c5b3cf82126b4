// The worker of a command target: one request at a time, its reply handed
// to the caller, the refusals of a second request or of a wait for none,
// the end of a wait for a target that never answers, and the request lock
// let go for a wait only by a thread that holds no lock ranked below it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "cmd_target.h"
#include "conn_mgr.h"
#include "gx/context_functions.h"
#include "gx/eventmgr.h"
#include "tas_messages.h"
#include "tas_state.h"

namespace gx::tas {
namespace {

constexpr uint32_t kLoopback = 0x7F000001;

// A client listener whose answering side echoes every request, except one
// whose first byte is 'x' (never answered) and one whose first byte is 'w'
// (answered once the gate opens, within 60 s).
struct Target {
  Target() {
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXCreateEventMgr(events.put());
    context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    env = std::make_shared<gx::conn::ConnEnvironment>();
    env->SetContext(context);
    manager = GXPtr<gx::conn::GXConnMgr>::Adopt(new gx::conn::GXConnMgr(env));
    manager->MakeClientAccept(kLoopback, 0, listener.put());
    port = static_cast<gx::conn::GXConnAcceptor*>(listener.get())->Port();
    std::thread([l = listener, gate = gate] {
      for (;;) {
        GXPtr<IGXConn> conn;
        if (l->Accept(conn.put()) != GX_OK) return;
        std::thread([conn, gate] {
          for (;;) {
            unsigned long first, type, key;
            GXPtr<IGXBuffer> message;
            if (conn->RecvBuffer(&first, &type, &key, message.put()) != GX_OK) return;
            const char lead = message && message->GetSize() ? reinterpret_cast<char*>(message->GetAddress())[0] : 0;
            if (lead == 'x') continue;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (lead == 'w' && !gate->load() && std::chrono::steady_clock::now() < until)
              std::this_thread::sleep_for(std::chrono::milliseconds(5));
            conn->SendBuffer(GXCONN_LAST_REPLY, 0, key, message.get(), 0);
          }
        }).detach();
      }
    }).detach();
    manager->MakeClientConn(kLoopback, port, conn.put());
  }
  ~Target() {
    if (conn) conn->Close();
    listener->Close();
    manager->Shutdown();
    env->SetContext({});
  }
  GXPtr<IGXContext> context;
  GXPtr<IGXEventMgr> events;
  std::shared_ptr<gx::conn::ConnEnvironment> env;
  GXPtr<gx::conn::GXConnMgr> manager;
  GXPtr<IGXConnAccept> listener;
  GXPtr<IGXConn> conn;
  uint16_t port = 0;
  std::shared_ptr<std::atomic<bool>> gate = std::make_shared<std::atomic<bool>>(false);
};

std::string Text(IGXBuffer* buffer) {
  return buffer ? std::string(reinterpret_cast<const char*>(buffer->GetAddress()), buffer->GetSize()) : std::string();
}

TEST(WorkerTest, OneRequestAtATime) {
  Target target;
  ASSERT_TRUE(target.conn);
  GXWorker* worker = new GXWorker(target.conn.get(), 5000);
  const uint8_t data[] = {'p', 'i', 'n', 'g'};
  EXPECT_EQ(worker->DispatchWork(0x04000001, data, sizeof data), GXE_TAS_REFUSED) << "not started";
  EXPECT_EQ(worker->Stop(), GX_OK) << "a worker that never started";
  ASSERT_EQ(worker->Start(), GX_OK);
  IGXBuffer* reply = nullptr;
  EXPECT_EQ(worker->WaitForCompletion(&reply), GXE_TAS_REFUSED) << "nothing handed over";
  EXPECT_EQ(reply, nullptr);

  ASSERT_EQ(worker->DispatchWork(0x04000001, data, sizeof data), GX_OK);
  EXPECT_EQ(worker->DispatchWork(0x04000001, data, sizeof data), GXE_TAS_REFUSED) << "one is pending";
  // The reply is there before the caller waits: it returns at once with it.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(worker->WaitForCompletion(&reply), GX_OK);
  EXPECT_EQ(Text(reply), "ping");
  if (reply) reply->Release();

  ASSERT_EQ(worker->DispatchWork(0x04000001, data, 2), GX_OK) << "idle again";
  ASSERT_EQ(worker->WaitForCompletion(&reply), GX_OK);
  EXPECT_EQ(Text(reply), "pi");
  if (reply) reply->Release();
  EXPECT_EQ(worker->Stop(), GX_OK);
  worker->Release();
}

TEST(WorkerTest, ATargetThatNeverAnswersEndsAtTheTimeOut) {
  Target target;
  ASSERT_TRUE(target.conn);
  GXWorker* worker = new GXWorker(target.conn.get(), 300);
  ASSERT_EQ(worker->Start(), GX_OK);
  const uint8_t silent[] = {'x'};
  ASSERT_EQ(worker->DispatchWork(0x04000001, silent, sizeof silent), GX_OK);
  IGXBuffer* reply = nullptr;
  EXPECT_EQ(worker->WaitForCompletion(&reply), GXE_CONN_TIMEOUT);
  EXPECT_EQ(reply, nullptr);
  // The connection serves the next request.
  const uint8_t data[] = {'o', 'k'};
  ASSERT_EQ(worker->DispatchWork(0x04000001, data, sizeof data), GX_OK);
  ASSERT_EQ(worker->WaitForCompletion(&reply), GX_OK);
  EXPECT_EQ(Text(reply), "ok");
  if (reply) reply->Release();
  worker->Release();
}

// A thread waits for a reply while it holds the request lock, with or
// without a lock ranked below it; another thread asks for the request lock
// meanwhile and opens the gate of the reply once it has it. Taking the
// request lock back after the wait with the ranked lock still held would
// reverse the order of the two, so that thread keeps it through the wait.
TEST(WorkerTest, AWaitLetsTheRequestLockGoOnlyWithoutARankedLock) {
  const struct {
    bool ranked;
    unsigned long replyMs;
    bool letGo;
  } cases[] = {
      {false, 60000, true},  // the gate opens: the wait ends with the reply
      {true, 1500, false},   // the wait ends at the time-out
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ranked ? "with a ranked lock" : "without one");
    Target target;
    ASSERT_TRUE(target.conn);
    GXWorker* worker = new GXWorker(target.conn.get(), c.replyMs);
    ASSERT_EQ(worker->Start(), GX_OK);
    RankedLock engine;
    std::atomic<bool> waitEnded{false}, tookItDuringTheWait{false};
    std::unique_lock<RequestLock> request(g_tas.clientLock);
    std::unique_lock<RankedLock> inner(engine, std::defer_lock);
    if (c.ranked) inner.lock();
    std::thread other([&] {
      std::lock_guard<RequestLock> hold(g_tas.clientLock);
      tookItDuringTheWait = !waitEnded.load();
      target.gate->store(true);
    });
    const uint8_t gated[] = {'w'};
    const HRESULT handed = worker->DispatchWork(0x04000001, gated, sizeof gated);
    EXPECT_EQ(handed, GX_OK);
    IGXBuffer* reply = nullptr;
    const HRESULT hr = handed == GX_OK ? worker->WaitForCompletion(&reply) : handed;
    waitEnded = true;
    if (inner.owns_lock()) inner.unlock();
    request.unlock();
    other.join();
    EXPECT_EQ(tookItDuringTheWait.load(), c.letGo);
    EXPECT_EQ(hr, c.letGo ? GX_OK : GXE_CONN_TIMEOUT);
    if (reply) reply->Release();
    worker->Release();
  }
}

// A request waits for its turn while it holds the request lock (and a
// ranked lock, so it keeps it); the request before it was handed by a
// thread that let the request lock go for its wait. That thread gives the
// worker up when its reply comes, before it takes the request lock back,
// so the turn comes without the time-out of the refusal.
TEST(WorkerTest, TheTurnComesWhileTheEarlierCallerWaitsForTheRequestLock) {
  Target target;
  ASSERT_TRUE(target.conn);
  GXWorker* worker = new GXWorker(target.conn.get(), 60000);
  ASSERT_EQ(worker->Start(), GX_OK);
  std::atomic<bool> handed{false};
  HRESULT earlier = GXE_TAS_REFUSED;
  std::string earlierReply;
  std::thread first([&] {
    std::lock_guard<RequestLock> hold(g_tas.clientLock);
    const uint8_t gated[] = {'w'};
    if (worker->DispatchWork(0x04000001, gated, sizeof gated, 5000) != GX_OK) return;
    handed = true;
    IGXBuffer* reply = nullptr;
    earlier = worker->WaitForCompletion(&reply);
    earlierReply = Text(reply);
    if (reply) reply->Release();
  });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!handed && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(handed) << "the first request was not handed over within 60 s";
  if (handed) {
    std::lock_guard<RequestLock> request(g_tas.clientLock);
    RankedLock engine;
    std::lock_guard<RankedLock> inner(engine);
    target.gate->store(true);
    const uint8_t data[] = {'o', 'k'};
    const HRESULT turn = worker->DispatchWork(0x04000001, data, sizeof data);
    EXPECT_EQ(turn, GX_OK) << "the turn came";
    IGXBuffer* reply = nullptr;
    EXPECT_EQ(worker->WaitForCompletion(&reply), GX_OK);
    EXPECT_EQ(Text(reply), "ok");
    if (reply) reply->Release();
  }
  first.join();
  EXPECT_EQ(earlier, GX_OK);
  EXPECT_EQ(earlierReply, "w");
  worker->Release();
}

}  // namespace
}  // namespace gx::tas
