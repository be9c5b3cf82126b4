// The connections MakeRequestConn shares out among requests: MakeConn's
// while it is idle, one more only while every one has a request in flight
// and never more than MaxRequestConnections; each request's answers come on
// the connection it went out on; a broken one fails its own requests only
// and is not handed out again.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <string>
#include <vector>

#include "conn_test_support.h"
#include "gx/connmgr.h"

namespace gx::conn::test {
namespace {

constexpr unsigned long kReqType = 0x06010001;

GXPtr<IGXConn> RequestConn(Side& side, uint16_t port) {
  GXPtr<IGXConn> conn;
  unsigned short made = 0;
  EXPECT_EQ(side.manager->MakeRequestConn(kLoopback, port, conn.put(), &made), GX_OK);
  EXPECT_NE(made, 0);
  return conn;
}

struct Sent {
  GXPtr<IGXConn> conn;
  GXPtr<IGXEvent> event;
  std::string name;
};

// Answers every request waiting on B's connection `from` with its own text.
void AnswerAll(IGXConn* from, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    unsigned long first = 0, type = 0, key = 0;
    GXPtr<IGXBuffer> request;
    ASSERT_EQ(from->RecvBuffer(&first, &type, &key, request.put()), GX_OK);
    ASSERT_EQ(from->SendBuffer(GXCONN_LAST_REPLY, 0, key, request.get(), 0), GX_OK);
  }
}

TEST(RequestConnTest, ConnectionsGrowOnlyWhileAllAreBusyUpToTheLimit) {
  struct Case {
    int most;        // MaxRequestConnections
    size_t requests; // sent one after the other, none answered meanwhile
    size_t expected; // connections they went out on
  };
  for (const Case& c : {Case{1, 4, 1}, Case{3, 2, 2}, Case{3, 6, 3}}) {
    SCOPED_TRACE("MaxRequestConnections " + std::to_string(c.most) + ", requests " + std::to_string(c.requests));
    Side a, b;
    a.env->maxRequestConnections = c.most;
    uint16_t port = b.Listen();
    GXPtr<IGXConn> first = a.Connect(port);
    // Idle: MakeConn's own connection, nothing new made.
    EXPECT_EQ(RequestConn(a, port).get(), first.get());

    std::vector<Sent> sent;
    std::set<IGXConn*> used;
    for (size_t i = 0; i < c.requests; ++i) {
      Sent s{RequestConn(a, port), {}, "r" + std::to_string(i)};
      ASSERT_EQ(s.conn->SendBufferRequest(kReqType, BufferOf(s.name).get(), s.event.put()), GX_OK);
      used.insert(s.conn.get());
      sent.push_back(std::move(s));
      // While requests wait on every connection, a new one is made for the
      // next request as long as the limit allows.
      EXPECT_EQ(used.size(), std::min(i + 1, c.expected));
    }
    EXPECT_EQ(used.size(), c.expected);
    EXPECT_TRUE(used.count(first.get()));
    EXPECT_EQ(a.notices.Count(GXCONN_NOTIFY_CONN), c.expected);  // each new one told once
    ASSERT_TRUE(WaitFor([&] { return b.notices.Count(GXCONN_NOTIFY_CONN) == c.expected; }));

    // B answers on each connection what came on it; every request gets its
    // own answer on the connection it went out on.
    std::vector<std::thread> answering;
    for (size_t k = 0; k < c.expected; ++k) {
      GXPtr<IGXConn> from = b.notices.Conn(k);
      answering.emplace_back([from] {
        for (;;) {
          unsigned long f = 0, type = 0, key = 0;
          GXPtr<IGXBuffer> request;
          if (from->RecvBuffer(&f, &type, &key, request.put()) != GX_OK) return;
          from->SendBuffer(GXCONN_LAST_REPLY, 0, key, request.get(), 0);
        }
      });
    }
    for (Sent& s : sent) {
      GXPtr<IGXBuffer> reply;
      EXPECT_EQ(s.conn->GetNextBuffer(s.event.get(), 1, reply.put(), nullptr), GXCONN_S_LAST);
      EXPECT_EQ(TextOf(reply.get()), s.name);
    }
    // All idle again: no new connection for the next request.
    EXPECT_TRUE(used.count(RequestConn(a, port).get()));
    EXPECT_EQ(a.notices.Count(GXCONN_NOTIFY_CONN), c.expected);
    a.manager->Shutdown();
    b.manager->Shutdown();
    for (auto& t : answering) t.join();
  }
}

TEST(RequestConnTest, ABrokenConnectionFailsItsOwnRequestsAndIsNotHandedOutAgain) {
  Side a, b;
  a.env->maxRequestConnections = 2;
  uint16_t port = b.Listen();
  GXPtr<IGXConn> first = a.Connect(port);
  GXPtr<IGXConn> firstAtB = b.Accepted();
  Sent one{RequestConn(a, port), {}, "one"};
  ASSERT_EQ(one.conn->SendBufferRequest(kReqType, BufferOf(one.name).get(), one.event.put()), GX_OK);
  Sent two{RequestConn(a, port), {}, "two"};
  ASSERT_EQ(two.conn->SendBufferRequest(kReqType, BufferOf(two.name).get(), two.event.put()), GX_OK);
  ASSERT_EQ(one.conn.get(), first.get());
  ASSERT_NE(two.conn.get(), first.get());
  GXPtr<IGXConn> secondAtB = b.Accepted();

  // B closes the second connection: its request fails, the first's lives on.
  secondAtB->Close();
  GXPtr<IGXBuffer> reply;
  EXPECT_EQ(two.conn->GetNextBuffer(two.event.get(), 1, reply.put(), nullptr), GXE_CONN_CLOSED);
  AnswerAll(firstAtB.get(), 1);
  EXPECT_EQ(one.conn->GetNextBuffer(one.event.get(), 1, reply.put(), nullptr), GXCONN_S_LAST);
  EXPECT_EQ(TextOf(reply.get()), "one");

  // The broken one is never handed out again, busy or idle.
  for (int i = 0; i < 3; ++i) {
    GXPtr<IGXConn> next = RequestConn(a, port);
    EXPECT_NE(next.get(), two.conn.get());
    GXPtr<IGXEvent> event;
    EXPECT_EQ(next->SendBufferRequest(kReqType, BufferOf("again").get(), event.put()), GX_OK);
  }
}

TEST(RequestConnTest, WithoutAPeerItFailsAsMakeConnDoes) {
  Side a(KeyOf(7), 1);
  GXPtr<IGXConn> conn;
  unsigned short made = 7;
  EXPECT_EQ(a.manager->MakeRequestConn(kLoopback, 0, conn.put(), &made), GXE_CONN_UNREACHABLE);
  EXPECT_EQ(made, 0);
  EXPECT_EQ(conn.get(), nullptr);
  EXPECT_EQ(a.manager->MakeRequestConn(kLoopback, 1, nullptr, &made), GXE_POINTER);
  Side noKey(std::vector<uint8_t>{});
  EXPECT_EQ(noKey.manager->MakeRequestConn(kLoopback, 1, conn.put(), &made), GXE_CONN_NOKEY);
}


// A request connection that carried nothing for CONN\IdleSeconds, with no
// request in flight, is closed; MakeConn's own connection stays, and the
// next request is answered.
TEST(RequestConnTest, AnIdleRequestConnectionIsClosed) {
  Side a, b;
  a.env->maxRequestConnections = 3;
  a.env->idleSeconds = 1;
  const uint16_t port = b.Listen();
  GXPtr<IGXConn> first = a.Connect(port);
  std::vector<Sent> sent;
  for (int i = 0; i < 2; ++i) {  // the second finds the first busy: a connection more
    Sent s{RequestConn(a, port), {}, "r" + std::to_string(i)};
    ASSERT_EQ(s.conn->SendBufferRequest(kReqType, BufferOf(s.name).get(), s.event.put()), GX_OK);
    sent.push_back(std::move(s));
  }
  ASSERT_NE(sent[1].conn.get(), first.get());
  ASSERT_TRUE(WaitFor([&] { return b.notices.Count(GXCONN_NOTIFY_CONN) == 2; }));
  for (size_t i = 0; i < 2; ++i) AnswerAll(b.notices.Conn(i).get(), 1);
  for (Sent& s : sent) {
    GXPtr<IGXBuffer> reply;
    ASSERT_EQ(s.conn->GetNextBuffer(s.event.get(), 1, reply.put(), nullptr), GXCONN_S_LAST);
  }
  GXTcpConn* extra = static_cast<GXTcpConn*>(sent[1].conn.get());
  EXPECT_TRUE(WaitFor([&] { return !extra->Alive(); }, 5s)) << "the idle request connection stays open";
  EXPECT_TRUE(static_cast<GXTcpConn*>(first.get())->Alive());
  GXPtr<IGXConn> again = RequestConn(a, port);
  EXPECT_EQ(again.get(), first.get());
}

// Answers that a waiter leaves uncollected are bounded: beyond the bound
// the request fails (once the kept ones are taken) and later ones are
// dropped and counted; the connection serves the next request.
TEST(RequestConnTest, AnswersNobodyCollectsAreBounded) {
  Side a, b;
  const uint16_t port = b.Listen();
  GXPtr<IGXConn> toB = a.Connect(port);
  ASSERT_TRUE(WaitFor([&] { return b.notices.Count(GXCONN_NOTIFY_CONN) == 1; }));
  GXPtr<IGXConn> fromA = b.notices.Conn(0);
  // A receive thread on A's end, as the protocol manager keeps one: it
  // reads whatever comes, the answers too.
  std::thread receiver([&] {
    unsigned long f, t, k;
    GXPtr<IGXBuffer> message;
    while (toB->RecvBuffer(&f, &t, &k, message.put()) == GX_OK) {
    }
  });
  GXPtr<IGXEvent> event;
  ASSERT_EQ(toB->SendBufferRequest(kReqType, BufferOf("flood me").get(), event.put()), GX_OK);
  unsigned long first = 0, type = 0, key = 0;
  GXPtr<IGXBuffer> request;
  ASSERT_EQ(fromA->RecvBuffer(&first, &type, &key, request.put()), GX_OK);
  const size_t sent = kMaxQueuedAnswers + 100;
  for (size_t i = 0; i < sent; ++i)
    ASSERT_EQ(fromA->Send(GXCONN_MORE_REPLY, 0, key, reinterpret_cast<const uint8_t*>("chunk"), 5, 0), GX_OK);
  ASSERT_EQ(fromA->Send(GXCONN_LAST_REPLY, 0, key, reinterpret_cast<const uint8_t*>("end"), 3, 0), GX_OK);
  GXTcpConn* conn = static_cast<GXTcpConn*>(toB.get());
  ASSERT_TRUE(WaitFor([&] { return conn->DroppedAnswers() == sent + 1 - kMaxQueuedAnswers; }, 5s))
      << conn->DroppedAnswers();
  size_t taken = 0;
  HRESULT hr;
  GXPtr<IGXBuffer> answer;
  while ((hr = toB->GetNextBuffer(event.get(), 1, answer.put(), nullptr)) == GX_OK) ++taken;
  EXPECT_EQ(hr, GXE_CONN_TOOBIG);
  EXPECT_EQ(taken, kMaxQueuedAnswers);
  EXPECT_EQ(a.log->RecordsOf(MSG_CONN_BAD_FRAME).size(), 1u);
  // The connection goes on.
  GXPtr<IGXEvent> next;
  ASSERT_EQ(toB->SendBufferRequest(kReqType, BufferOf("next").get(), next.put()), GX_OK);
  AnswerAll(fromA.get(), 1);
  EXPECT_EQ(toB->GetNextBuffer(next.get(), 1, answer.put(), nullptr), GXCONN_S_LAST);
  EXPECT_EQ(TextOf(answer.get()), "next");
  toB->Close();
  receiver.join();
}

}  // namespace
}  // namespace gx::conn::test
