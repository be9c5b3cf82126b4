// The worker of a command target: one request at a time, its reply handed
// to the caller, the refusals of a second request or of a wait for none,
// and the end of a wait for a target that never answers.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "cmd_target.h"
#include "conn_mgr.h"
#include "gx/context_functions.h"
#include "gx/eventmgr.h"
#include "tas_messages.h"

namespace gx::tas {
namespace {

constexpr uint32_t kLoopback = 0x7F000001;

// A client listener whose answering side echoes every request, except one
// whose first byte is 'x' (never answered).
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
    std::thread([l = listener] {
      for (;;) {
        GXPtr<IGXConn> conn;
        if (l->Accept(conn.put()) != GX_OK) return;
        std::thread([conn] {
          for (;;) {
            unsigned long first, type, key;
            GXPtr<IGXBuffer> message;
            if (conn->RecvBuffer(&first, &type, &key, message.put()) != GX_OK) return;
            if (message && message->GetSize() && reinterpret_cast<char*>(message->GetAddress())[0] == 'x') continue;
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

}  // namespace
}  // namespace gx::tas
