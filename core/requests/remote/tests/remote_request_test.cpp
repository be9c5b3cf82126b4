// Remote requests between two engines in one process: a proxy on A runs on
// B, its output streams back in order and its output list fills; refused
// messages are answered failed; a lost peer and an overdue reply end the
// proxy failed; the manager table and its administration.
#include "reqp_test_support.h"

#include "gx/bigendian.h"
#include "gx/last_uninit_cases.h"
#include "remote_messages.h"

namespace gx::reqp::test {
namespace {

// B's connections break while its next answering request runs, after the
// request wrote its output and before its final reply.
void GXReqPSideBreaks(ReqPSide& b) {
  ReqPSide* side = &b;
  b.step->During([side] { side->manager->Shutdown(); });
}

// What SendAndWait returned, for the waiting form: GX_OK and how it ended.
void ExpectReturned(Sent& s, Form form, uint32_t status) {
  if (form == Form::Notified) return;
  auto [hr, ended] = s.Returned();
  EXPECT_EQ(hr, GX_OK);
  EXPECT_EQ(ended, status);
}

// How the proxy says it was lost (0: a reply ended it).
HRESULT LostBy(Sent& s) {
  HRESULT why = 1;
  EXPECT_EQ(s.proxy.as<IGXRequestWait>(IID_IGXRequestWait)->LostBy(&why), GX_OK);
  return why;
}

TEST(RemoteRequest, AProxyRunsOnThePeerStreamsItsOutputInOrderAndFillsItsOutputList) {
  for (Form form : {Form::Notified, Form::Waiting}) {
    SCOPED_TRACE(FormName(form));
    TestConfig config;
    ReqPSide a, b;
    uint16_t port = b.Listen();
    Sent s = Send(a, port, kEchoClass, form);
    ASSERT_EQ(s.queued, GX_OK);
    EXPECT_EQ(s.ends->Await(), kDone);
    ExpectReturned(s, form, kStatusDone);
    EXPECT_EQ(b.step->runs.load(), 1);
    EXPECT_TRUE(Captured(s.stream.get()) ==
                std::string(kPieceBytes, 'a') + std::string(kPieceBytes, 'b') + std::string(kPieceBytes, 'c'))
        << "the three pieces, whole and in order";
    const char* answer = nullptr;
    EXPECT_EQ(GXGetValListString(s.output.get(), "answer", &answer), GX_OK);
    EXPECT_STREQ(answer, "from B");
    EXPECT_EQ(GXGetValListInt(s.output.get(), "peer"), 1) << "B's request carried GX_frompeer";
    EXPECT_EQ(LostBy(s), GX_OK);
    unsigned long state = 9;
    s.proxy->GetState(&state);
    EXPECT_EQ(state, GXREQ_STATE_IDLE);
    EXPECT_EQ(s.proxy->SetState(GXREQ_STATE_QUEUED), GXE_CF_FAIL) << "an ended proxy is not sent again";
    unsigned long status = 0;
    EXPECT_EQ(s.proxy.as<IGXRequestWait>(IID_IGXRequestWait)->SendAndWait(&status), GXE_CF_FAIL)
        << "nor waited for again";
    s.proxy->Kill(0);
    EXPECT_EQ(s.ends->Count(), 1u);
  }
}

TEST(RemoteRequest, ARequestThatFailsOnThePeerEndsTheProxyFailedWithThePeersOutput) {
  for (Form form : {Form::Notified, Form::Waiting}) {
    SCOPED_TRACE(FormName(form));
    TestConfig config;
    ReqPSide a, b;
    Sent s = Send(a, b.Listen(), kFailClass, form);
    ASSERT_EQ(s.queued, GX_OK);
    EXPECT_EQ(s.ends->Await(), kFailed);
    ExpectReturned(s, form, kStatusFailed);
    EXPECT_EQ(static_cast<uint32_t>(GXGetValListInt(s.output.get(), GX_REQ_ERRCODE)), kLogicFailure)
        << "the error B recorded travels back";
    EXPECT_EQ(LostBy(s), GX_OK) << "B answered: the request was not lost";
    s.proxy->Kill(0);
  }
}

TEST(RemoteRequest, SendingFailsAtOnceWhenNothingCanBeSent) {
  TestConfig config;
  ReqPSide a;
  struct Case {
    const char* what;
    uint16_t port;
    bool withInput;
  } cases[] = {
      {"nobody listens on the port", 1, true},
      {"no input list", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GXPtr<IGXRequestMgr> manager = a.ManagerFor(c.port);
    GXPtr<IGXRequestAdmin> proxy;
    auto input = NewList(), output = NewList();
    GXSetValListString(input.get(), "x", "y");
    ASSERT_EQ(manager->NewRequest(kEchoClass, 0, 0, nullptr, c.withInput ? input.get() : nullptr, output.get(),
                                  nullptr, 0, 0, proxy.put()),
              GX_OK);
    for (Form form : {Form::Notified, Form::Waiting}) {
      SCOPED_TRACE(FormName(form));
      GXPtr<IGXRequestAdmin> again;
      ASSERT_EQ(manager->NewRequest(kEchoClass, 0, 0, nullptr, c.withInput ? input.get() : nullptr,
                                    output.get(), nullptr, 0, 0, again.put()),
                GX_OK);
      unsigned long status = 0;
      HRESULT hr = form == Form::Notified
                       ? again->SetState(GXREQ_STATE_QUEUED)
                       : again.as<IGXRequestWait>(IID_IGXRequestWait)->SendAndWait(&status);
      EXPECT_NE(hr, GX_OK) << "it fails at once rather than wait";
      if (c.withInput) {
        EXPECT_EQ(hr & 0x00FF0000, 0x000E0000u) << "the connection's own failure";
      }
      again->Kill(0);
    }
    proxy->Kill(0);
  }
  GXPtr<IGXRequestMgr> manager = a.ManagerFor(1);
  GXPtr<IGXRequestAdmin> proxy;
  auto input = NewList(), output = NewList();
  EXPECT_EQ(manager->NewRequest(kEchoClass, 1, 0, nullptr, input.get(), output.get(), nullptr, 0, 0, proxy.put()),
            GXE_CF_FAIL);
  EXPECT_FALSE(proxy);
}

// A request without input values travels as its class id alone, and runs.
TEST(RemoteRequest, ARequestWithoutInputValuesRunsOnThePeer) {
  TestConfig config;
  ReqPSide a, b;
  GXPtr<IGXRequestMgr> manager = a.ManagerFor(b.Listen());
  GXPtr<IGXRequestAdmin> proxy;
  auto empty = NewList(), output = NewList();
  auto ends = GXPtr<EndRecorder>::Adopt(new EndRecorder());
  ASSERT_EQ(manager->NewRequest(kEchoClass, 0, 0, nullptr, empty.get(), output.get(), nullptr, 0, 0, proxy.put()),
            GX_OK);
  ASSERT_EQ(proxy.as<IGXNotifySource>(IID_IGXNotifySource)->AddNotify(ends.get(), 0, 0, 0, nullptr), GX_OK);
  ASSERT_EQ(proxy->SetState(GXREQ_STATE_QUEUED), GX_OK);
  EXPECT_EQ(ends->Await(), kDone);
  const char* answer = nullptr;
  EXPECT_EQ(GXGetValListString(output.get(), "answer", &answer), GX_OK);
  EXPECT_STREQ(answer, "from B");
  EXPECT_EQ(b.step->runs.load(), 1);
  proxy->Kill(0);
}

TEST(RemoteRequest, ALostPeerEndsEachProxyFailedOncePromptly) {
  for (Form form : {Form::Notified, Form::Waiting}) {
    SCOPED_TRACE(FormName(form));
    TestConfig config;
    Gate gate;
    ReqPSide a;
    auto b = std::make_unique<ReqPSide>(&gate);
    uint16_t port = b->Listen();
    Sent first = Send(a, port, kHoldClass, form);
    Sent second = Send(a, port, kHoldClass, form);
    ASSERT_EQ(first.queued, GX_OK);
    ASSERT_EQ(second.queued, GX_OK);
    ASSERT_TRUE(gate.AwaitWaiting(2));
    auto before = std::chrono::steady_clock::now();
    b->manager->Shutdown();
    EXPECT_EQ(first.ends->Await(), kFailed);
    EXPECT_EQ(second.ends->Await(), kFailed);
    ExpectReturned(first, form, kStatusFailed);
    ExpectReturned(second, form, kStatusFailed);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    for (Sent* s : {&first, &second})
      EXPECT_EQ(static_cast<HRESULT>(GXGetValListInt(s->output.get(), GX_REQ_ERRCODE)), GXE_CONN_CLOSED)
          << "a broken connection is recorded as such";
    EXPECT_EQ(LostBy(first), GXE_CONN_CLOSED);
    EXPECT_EQ(LostBy(second), GXE_CONN_CLOSED);
    gate.Open();
    b.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(first.ends->Count(), 1u);
    EXPECT_EQ(second.ends->Count(), 1u);
    first.proxy->Kill(0);
    second.proxy->Kill(0);
  }
}

// A request message and a final reply each larger than a connection's
// read-ahead (64 KiB) and than a sealed piece travel whole: the proxy gets
// its pieces in order and every byte of the answer.
TEST(RemoteRequest, RequestsAndRepliesLargerThanTheBuffersArriveWhole) {
  for (Form form : {Form::Notified, Form::Waiting}) {
    SCOPED_TRACE(FormName(form));
    TestConfig config;
    ReqPSide a, b;
    const uint16_t port = b.Listen();
    for (int32_t bytes : {70 * 1024, 300 * 1024}) {
      SCOPED_TRACE(bytes);
      Sent s;
      GXSetValListString(s.input.get(), "filler", std::string(static_cast<size_t>(bytes), 'q').c_str());
      GXSetValListInt(s.input.get(), "big", bytes);
      GXVALUE v{};
      v.punkVal = s.stream.get();
      GXSetValList(s.input.get(), "GX_stream", GXVT_UNKNOWN, v);
      GXPtr<IGXRequestMgr> manager = a.ManagerFor(port);
      ASSERT_TRUE(manager);
      ASSERT_EQ(manager->NewRequest(kEchoClass, 0, 0, nullptr, s.input.get(), s.output.get(), nullptr, 0, 0,
                                    s.proxy.put()),
                GX_OK);
      ASSERT_EQ(s.proxy.as<IGXNotifySource>(IID_IGXNotifySource)->AddNotify(s.ends.get(), 0, 0, 0, nullptr), GX_OK);
      if (form == Form::Notified) {
        ASSERT_EQ(s.proxy->SetState(GXREQ_STATE_QUEUED), GX_OK);
      } else {
        unsigned long status = 0;
        ASSERT_EQ(s.proxy.as<IGXRequestWait>(IID_IGXRequestWait)->SendAndWait(&status), GX_OK);
        EXPECT_EQ(status, kStatusDone);
      }
      ASSERT_EQ(s.ends->Await(), kDone);
      const char* big = nullptr;
      ASSERT_EQ(GXGetValListString(s.output.get(), "big", &big), GX_OK);
      EXPECT_TRUE(big && std::string(big) == std::string(static_cast<size_t>(bytes), 'z'));
      EXPECT_TRUE(Captured(s.stream.get()) ==
                  std::string(kPieceBytes, 'a') + std::string(kPieceBytes, 'b') + std::string(kPieceBytes, 'c'));
      s.proxy->Kill(0);
    }
  }
}

// The connection breaks after the peer's AppLogic wrote its output and
// before its final reply: the proxy ends failed once, as lost (502 for the
// front door), with the output that did arrive left in its stream, in order,
// and no answer in its output list.
TEST(RemoteRequest, AConnectionBrokenMidReplyEndsTheProxyFailedOnce) {
  for (Form form : {Form::Notified, Form::Waiting}) {
    SCOPED_TRACE(FormName(form));
    TestConfig config;
    ReqPSide a;
    auto b = std::make_unique<ReqPSide>();
    const uint16_t port = b->Listen();
    GXReqPSideBreaks(*b);
    Sent s = Send(a, port, kEchoClass, form);
    ASSERT_EQ(s.queued, GX_OK);
    EXPECT_EQ(s.ends->Await(), kFailed);
    ExpectReturned(s, form, kStatusFailed);
    EXPECT_EQ(LostBy(s), GXE_CONN_CLOSED);
    const std::string pieces =
        std::string(kPieceBytes, 'a') + std::string(kPieceBytes, 'b') + std::string(kPieceBytes, 'c');
    const std::string got = Captured(s.stream.get());
    EXPECT_EQ(got, pieces.substr(0, got.size())) << "what came of the output came in order";
    const char* answer = nullptr;
    EXPECT_NE(GXGetValListString(s.output.get(), "answer", &answer), GX_OK);
    b.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(s.ends->Count(), 1u);
    s.proxy->Kill(0);
  }
}

// A request received alone on its connection runs on the thread that
// received it, counted as one of B's request manager's threads (no handler
// thread is made: ThreadMin 0); while it runs, requests go on: the next ones
// come on a connection of their own, alone there, and run on its receiving
// thread too (requests of other connections do not count), their pieces and
// replies reach A, and a second held request runs beside the first.
TEST(RemoteRequest, ARequestRunOnTheReceivingThreadHoldsUpNoOtherMessage) {
  TestConfig config("ThreadMin = 0\n");
  Gate gate;
  ReqPSide a, b(&gate);
  uint16_t port = b.Listen();
  for (Form form : {Form::Notified, Form::Waiting, Form::Notified}) {
    Sent s = Send(a, port, kEchoClass, form);
    EXPECT_EQ(s.ends->Await(), kDone);
    s.proxy->Kill(0);
  }
  EXPECT_TRUE(WaitFor([&] { return b.ManagerThreads() == 0; }))
      << "requests one after the other each ran on the receiving thread: no handler thread was made";
  Sent held = Send(a, port, kHoldClass);
  ASSERT_EQ(held.queued, GX_OK);
  ASSERT_TRUE(gate.AwaitWaiting(1));
  EXPECT_EQ(b.ManagerThreads(), 1) << "the receiving thread counts as a handler thread";
  for (Form form : {Form::Notified, Form::Waiting}) {
    SCOPED_TRACE(FormName(form));
    Sent s = Send(a, port, kEchoClass, form);
    ASSERT_EQ(s.queued, GX_OK);
    EXPECT_EQ(s.ends->Await(), kDone) << "answered while the held request runs";
    ExpectReturned(s, form, kStatusDone);
    EXPECT_TRUE(Captured(s.stream.get()) ==
                std::string(kPieceBytes, 'a') + std::string(kPieceBytes, 'b') + std::string(kPieceBytes, 'c'));
    s.proxy->Kill(0);
  }
  EXPECT_TRUE(WaitFor([&] { return b.ManagerThreads() == 1; }))
      << "the requests beside the held one ran on their connection's receiving thread: no handler thread was made";
  Sent second = Send(a, port, kHoldClass);
  ASSERT_TRUE(gate.AwaitWaiting(2)) << "a second held request runs beside the first";
  EXPECT_GE(b.ManagerThreads(), 2);
  EXPECT_EQ(held.ends->Count(), 0u);
  gate.Open();
  EXPECT_EQ(held.ends->Await(), kDone);
  EXPECT_EQ(second.ends->Await(), kDone);
  held.proxy->Kill(0);
  second.proxy->Kill(0);
}

// B's request manager never runs more than ThreadMax requests, on handler
// and receiving threads together: with ThreadMax 1 the second of two held
// requests waits until the first ends, then runs; and a burst of requests
// is not run one after the other on the receiving thread.
TEST(RemoteRequest, ReceivedRequestsRunWithinTheManagersThreadMax) {
  struct Case {
    const char* what;
    const char* reqLines;
    int threadMax;
    int requests;
    int runTogether;
  };
  const Case cases[] = {
      {"ThreadMax 1, two requests", "ThreadMin = 0\nThreadMax = 1\n", 1, 2, 1},
      {"ThreadMax 2, three requests", "ThreadMin = 0\nThreadMax = 2\n", 2, 3, 2},
      {"a burst of 16", "ThreadMin = 0\nThreadMax = 64\n", 64, 16, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestConfig config(c.reqLines);
    Gate gate;
    ReqPSide a, b(&gate);
    uint16_t port = b.Listen();
    std::vector<Sent> sent;
    for (int i = 0; i < c.requests; ++i) sent.push_back(Send(a, port, kHoldClass));
    ASSERT_TRUE(gate.AwaitWaiting(c.runTogether));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    {
      std::lock_guard<std::mutex> hold(gate.mutex);
      EXPECT_EQ(gate.waiting, c.runTogether) << "no more than ThreadMax at once";
    }
    EXPECT_LE(b.ManagerThreads(), c.threadMax);
    gate.Open();
    for (Sent& s : sent) EXPECT_EQ(s.ends->Await(), kDone) << "the waiting ones run once a thread is free";
    EXPECT_EQ(b.step->runs.load(), c.requests);
    for (Sent& s : sent) s.proxy->Kill(0);
  }
}

TEST(RemoteRequest, AReplyThatDoesNotComeInTimeEndsTheProxyFailed) {
  for (Form form : {Form::Notified, Form::Waiting}) {
    SCOPED_TRACE(FormName(form));
    TestConfig config;
    Gate gate;
    ReqPSide a, b(&gate);
    // REQP ReplyTimeoutSeconds = 1, in use only (flag 1).
    auto inbuf = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    GXAdminValue value{GXREQP_SETTING_REPLYTIMEOUT, 1};
    ASSERT_EQ(GXAdminWriteSetRequest(inbuf.get(), 1, std::span(&value, 1)), GX_OK);
    ASSERT_EQ(a.Admin(GXADMIN_CMD_SET, false, inbuf.get(), nullptr), GX_OK);
    ASSERT_EQ(a.module->ReplyTimeoutSeconds(), 1);
    Sent s = Send(a, b.Listen(), kHoldClass, form);
    ASSERT_EQ(s.queued, GX_OK);
    EXPECT_EQ(s.ends->Await(std::chrono::seconds(10)), kFailed);
    ExpectReturned(s, form, kStatusFailed);  // the waiter does not stay for the late reply
    EXPECT_EQ(LostBy(s), GXE_CONN_TIMEOUT);
    gate.Open();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(s.ends->Count(), 1u) << "the late reply changes nothing";
    const char* answer = nullptr;
    EXPECT_NE(GXGetValListString(s.output.get(), "answer", &answer), GX_OK) << "the output list is left alone";
    s.proxy->Kill(0);
  }
}

// With a reply time-out set, an answered proxy leaves the reply timer as it
// ends: nothing of it (its lists, its output stream, which holds the whole
// page) waits there for a deadline that no longer matters.
TEST(RemoteRequest, AnAnsweredProxyIsNotKeptUntilItsReplyDeadline) {
  for (Form form : {Form::Notified, Form::Waiting}) {
    SCOPED_TRACE(FormName(form));
    TestConfig config;
    ReqPSide a, b;
    auto inbuf = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    GXAdminValue value{GXREQP_SETTING_REPLYTIMEOUT, 600};
    ASSERT_EQ(GXAdminWriteSetRequest(inbuf.get(), 1, std::span(&value, 1)), GX_OK);
    ASSERT_EQ(a.Admin(GXADMIN_CMD_SET, false, inbuf.get(), nullptr), GX_OK);
    const uint16_t port = b.Listen();
    for (int i = 0; i < 20; ++i) {
      Sent s = Send(a, port, kEchoClass, form);
      ASSERT_EQ(s.queued, GX_OK);
      ASSERT_EQ(s.ends->Await(), kDone);
      ExpectReturned(s, form, kStatusDone);
      s.proxy->Kill(0);
      s.proxy.reset();
      // Only this test and the input list hold the stream once the
      // connection let go of the request's callback (on its reading thread,
      // just after the reply).
      auto holders = [&] {
        s.stream->AddRef();
        return s.stream->Release();
      };
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (holders() > 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      EXPECT_EQ(holders(), 2u) << "request " << i << ": its output stream is still held";
    }
    EXPECT_EQ(a.module->Timer()->Armed(), 0u);
  }
}

// A waiter that gives up before its reply (the reply time-out, a Kill) leaves
// no request behind on its connection; the late reply is dropped and the
// connection serves the next request.
TEST(RemoteRequest, AWaiterEndedBeforeItsReplyLeavesNothingOnItsConnection) {
  for (bool byKill : {false, true}) {
    SCOPED_TRACE(byKill ? "Kill" : "reply time-out");
    TestConfig config;
    Gate gate;
    ReqPSide a, b(&gate);
    if (!byKill) {
      auto inbuf = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
      GXAdminValue value{GXREQP_SETTING_REPLYTIMEOUT, 1};
      ASSERT_EQ(GXAdminWriteSetRequest(inbuf.get(), 1, std::span(&value, 1)), GX_OK);
      ASSERT_EQ(a.Admin(GXADMIN_CMD_SET, false, inbuf.get(), nullptr), GX_OK);
    }
    uint16_t port = b.Listen();
    Sent s = Send(a, port, kHoldClass, Form::Waiting);
    ASSERT_TRUE(gate.AwaitWaiting(1));
    GXPtr<IGXConn> conn = a.Connect(port);
    auto* tcp = static_cast<gx::conn::GXTcpConn*>(conn.get());
    EXPECT_EQ(tcp->PendingRequests(), 1u);
    if (byKill) s.proxy->Kill(0);
    auto [hr, status] = s.Returned();
    EXPECT_EQ(hr, GX_OK);
    EXPECT_EQ(status, kStatusFailed);
    EXPECT_EQ(tcp->PendingRequests(), 0u) << "its key is forgotten before the reply comes";
    gate.Open();
    Sent next = Send(a, port, kEchoClass, Form::Waiting);
    EXPECT_EQ(next.Returned(), std::make_pair(GX_OK, static_cast<unsigned long>(kStatusDone)));
    EXPECT_EQ(tcp->PendingRequests(), 0u);
    const char* answer = nullptr;
    EXPECT_NE(GXGetValListString(s.output.get(), "answer", &answer), GX_OK) << "the late reply changes nothing";
    next.proxy->Kill(0);
    s.proxy->Kill(0);
  }
}

// --- messages on the wire -----------------------------------------------------

GXPtr<IGXBuffer> Bytes(const std::vector<uint8_t>& bytes) {
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  buffer->Alloc(bytes.size());
  if (!bytes.empty()) std::memcpy(buffer->GetAddress(), bytes.data(), bytes.size());
  return buffer;
}

std::vector<uint8_t> GoodMessage() {
  auto input = NewList();
  GXSetValListString(input.get(), "question", "q");
  MessageHeader header{kLoopback, 4242, 7, {1, 0}};
  GXPtr<IGXBuffer> message;
  EXPECT_EQ(WriteRequest(header, kEchoClass, input.get(), message.put()), GX_OK);
  const uint8_t* at = message->GetAddress();
  return std::vector<uint8_t>(at, at + message->GetSize());
}

// One thread writes and reads one class id after another: each message
// carries the text of its own id and reads back as that id, whatever the
// messages before it carried.
TEST(RemoteRequest, EachRequestMessageCarriesItsOwnClassId) {
  auto input = NewList();
  GXSetValListString(input.get(), "question", "q");
  const GUID ids[] = {kEchoClass, kFailClass, kFailClass, kEchoClass, kHoldClass, kEchoClass};
  for (const GUID& id : ids) {
    GXPtr<IGXBuffer> message;
    ASSERT_EQ(WriteRequest({kLoopback, 4242, 7, {1, 0}}, id, input.get(), message.put()), GX_OK);
    char text[GX_GUID_STRING_SIZE];
    ASSERT_EQ(GXGUIDToString(&id, text, sizeof text), GX_OK);
    EXPECT_EQ(0, std::memcmp(message->GetAddress() + kHeaderBytes, text, kClassIdBytes)) << text;
    uint8_t header[kHeaderBytes];
    GUID read = IID_INULL;
    auto list = NewList();
    ASSERT_EQ(ReadRequest(message.get(), header, &read, list.get()), GX_OK);
    EXPECT_TRUE(read == id) << text;
    // One digit off is another class id, or none.
    message->GetAddress()[kHeaderBytes + 8] ^= 0x01;
    GUID other = IID_INULL;
    ReadRequest(message.get(), header, &other, list.get());
    EXPECT_FALSE(other == id) << text;
  }
}

TEST(RemoteRequest, MalformedRequestMessagesAreAnsweredFailedUnderTheirKey) {
  TestConfig config;
  ReqPSide a, b;
  uint16_t port = b.Listen();
  GXPtr<IGXConn> conn = a.Connect(port);
  std::vector<uint8_t> good = GoodMessage();
  auto withHeaderLength = [&](uint32_t n) {
    std::vector<uint8_t> m = good;
    be::put32(m.data(), n);
    return m;
  };
  auto withClassText = [&](const char* text) {
    std::vector<uint8_t> m = good;
    std::memcpy(m.data() + kHeaderBytes, text, kClassIdBytes);
    return m;
  };
  auto withListBytes = [&](std::vector<uint8_t> list) {
    std::vector<uint8_t> m(good.begin(), good.begin() + kRequestBodyOffset);
    m.insert(m.end(), list.begin(), list.end());
    return m;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> message;
    bool headerEchoed;
  } cases[] = {
      {"short", std::vector<uint8_t>(good.begin(), good.begin() + 20), false},
      {"cut in the class id", std::vector<uint8_t>(good.begin(), good.begin() + kRequestBodyOffset - 1), false},
      {"header length 27", withHeaderLength(27), true},
      {"class id text", withClassText("{NOT-A-CLASS-ID-AT-ALL-XXXXXXXXXXXXXX}"), true},
      {"null class id", withClassText("{00000000-0000-0000-0000-000000000000}"), true},
      {"list count beyond its bytes", withListBytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 1}), true},
      {"list of garbage", withListBytes(std::vector<uint8_t>(64, 0xA5)), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GXPtr<IGXEvent> event;
    ASSERT_EQ(conn->SendBufferRequest(kRequestType, Bytes(c.message).get(), event.put()), GX_OK);
    GXPtr<IGXBuffer> reply;
    ASSERT_EQ(conn->GetNextBuffer(event.get(), 10000, reply.put(), nullptr), GXCONN_S_LAST);
    ASSERT_GE(reply->GetSize(), kReplyBodyOffset);
    EXPECT_EQ(be::get32(reply->GetAddress() + kHeaderBytes), kStatusFailed);
    if (c.headerEchoed) {
      EXPECT_EQ(0, std::memcmp(reply->GetAddress(), c.message.data(), kHeaderBytes));
    }
  }
  EXPECT_EQ(b.step->runs.load(), 0);
  // The connection and B go on: a good message still runs, and so does one
  // of 66 bytes (an empty input list).
  const std::vector<uint8_t> runs[] = {good, std::vector<uint8_t>(good.begin(), good.begin() + kRequestBodyOffset)};
  for (const std::vector<uint8_t>& message : runs) {
    SCOPED_TRACE(message.size());
    GXPtr<IGXEvent> event;
    ASSERT_EQ(conn->SendBufferRequest(kRequestType, Bytes(message).get(), event.put()), GX_OK);
    GXPtr<IGXBuffer> reply;
    size_t chunkBytes = 0;
    HRESULT hr;
    while ((hr = conn->GetNextBuffer(event.get(), 10000, reply.put(), nullptr)) == GX_OK)
      chunkBytes += reply->GetSize();
    ASSERT_EQ(hr, GXCONN_S_LAST);
    EXPECT_EQ(chunkBytes, 3 * kPieceBytes) << "the output came first, as chunks";
    EXPECT_EQ(be::get32(reply->GetAddress() + kHeaderBytes), kStatusDone);
  }
  EXPECT_EQ(b.step->runs.load(), 2);
}

TEST(RemoteRequest, FinalRepliesThatAreNotValidEndTheProxyFailedAndLeaveItsOutputAlone) {
  struct Case {
    const char* what;
    size_t size;
    uint32_t headerLength, address, port, status;
    bool valid;
  } cases[] = {
      {"valid, done", 0, 28, kLoopback, 9, kStatusDone, true},
      {"31 bytes", 31, 28, kLoopback, 9, kStatusDone, false},
      {"header length 0", 0, 0, kLoopback, 9, kStatusDone, false},
      {"zero port", 0, 28, kLoopback, 0, kStatusDone, false},
      {"zero address", 0, 28, 0, 9, kStatusDone, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto produced = NewList();
    GXSetValListString(produced.get(), "answer", "x");
    uint8_t header[kHeaderBytes];
    WriteHeader(header, {c.address, c.port, 1, {0, 0}});
    be::put32(header, c.headerLength);
    GXPtr<IGXBuffer> reply;
    ASSERT_EQ(WriteReply(header, c.status, produced.get(), reply.put()), GX_OK);
    if (c.size) {
      auto cut = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
      cut->Alloc(c.size);
      std::memcpy(cut->GetAddress(), reply->GetAddress(), c.size);
      reply = cut;
    }
    auto output = NewList();
    uint32_t status = 0;
    EXPECT_EQ(ReadReply(reply.get(), &status, output.get()), c.valid);
    EXPECT_EQ(status, c.valid ? c.status : kStatusFailed);
    const char* answer = nullptr;
    EXPECT_EQ(GXGetValListString(output.get(), "answer", &answer) == GX_OK, c.valid);
  }
  // An empty output list travels as no bytes: 32 bytes are a whole reply.
  uint8_t header[kHeaderBytes];
  WriteHeader(header, {kLoopback, 9, 1, {0, 0}});
  GXPtr<IGXBuffer> reply;
  ASSERT_EQ(WriteReply(header, kStatusDone, NewList().get(), reply.put()), GX_OK);
  EXPECT_EQ(reply->GetSize(), kReplyBodyOffset);
  uint32_t status = 0;
  EXPECT_TRUE(ReadReply(reply.get(), &status, NewList().get()));
  EXPECT_EQ(status, kStatusDone);
}

// --- managers and administration ------------------------------------------------

TEST(RemoteRequest, FindReqMgrGivesTheLocalManagerOrOneProxyManagerPerAddressAndPort) {
  TestConfig config;
  ReqPSide a;
  GXPtr<IGXObject> local, registered;
  EXPECT_EQ(a.module->FindReqMgr(0, 0, local.put()), GX_OK);
  a.context->GetObject(GX_REQUESTMGR_NAME, 0, 0, 0, registered.put(), 0);
  EXPECT_EQ(local.get(), registered.get());
  EXPECT_EQ(a.module->ManagerCount(), 0u);
  struct Case {
    uint32_t address;
    uint16_t port;
  } engines[] = {{0x0A000105, 9000}, {0x0A010105, 9000}, {0x0A000105, 9001}};
  std::vector<GXPtr<IGXObject>> found;
  for (const Case& e : engines) {
    GXPtr<IGXObject> first, again;
    ASSERT_EQ(a.module->FindReqMgr(e.address, e.port, first.put()), GX_OK);
    ASSERT_EQ(a.module->FindReqMgr(e.address, e.port, again.put()), GX_OK);
    EXPECT_EQ(first.get(), again.get()) << "the same engine twice";
    for (const auto& other : found) EXPECT_NE(first.get(), other.get()) << "10.0.1.5 is not 10.1.1.5";
    found.push_back(first);
  }
  EXPECT_EQ(a.module->ManagerCount(), 3u);
  EXPECT_EQ(a.module->FindReqMgr(1, 1, nullptr), GXE_CF_POINTER);
}

// The context holds the module under its names; the module held the
// context, the connection manager (its environment holds the context) and
// the proxy managers, each of which holds the module.
TEST(RemoteRequest, TheLastUninitLetsTheContextAndTheConnectionManagerGoAndKeepsNoProxy) {
  TestConfig config;
  for (const GXUninitCase& c : kGXUninitCases) {
    SCOPED_TRACE(c.what);
    Side side;
    IGXConnMgr* connMgr = side.manager.get();
    side.context->SetObject(GX_CONNMGR_NAME, 0, 0, 0, connMgr, 0, 0, 0);
    const unsigned long contextRefs = GXRefsHeld(side.context.get());
    const unsigned long connMgrRefs = GXRefsHeld(connMgr);
    auto module = GXPtr<GXReqPModule>::Adopt(new GXReqPModule());
    for (int i = 0; i < c.inits; ++i) module->Init(side.context.get());
    GXPtr<IGXObject> proxy;
    ASSERT_EQ(module->FindReqMgr(0x0A000105, 9000, proxy.put()), GX_OK);
    proxy.reset();
    for (int i = 0; i < c.uninits; ++i) module->Uninit(side.context.get());

    const unsigned long held = c.stopped ? 0 : 1;
    EXPECT_EQ(GXRefsHeld(side.context.get()), contextRefs + held);
    EXPECT_EQ(GXRefsHeld(connMgr), connMgrRefs + held);
    EXPECT_EQ(module->ManagerCount(), held);
    GXPtr<IGXObject> late;
    EXPECT_EQ(module->FindReqMgr(0x0A000105, 9001, late.put()), c.stopped ? GXE_CF_FAIL : GX_OK);
    EXPECT_EQ(module->ManagerCount(), 2 * held) << "a proxy made after the stop would hold the module";
    for (int i = c.uninits; i < c.inits; ++i) module->Uninit(side.context.get());
  }
}

TEST(RemoteRequest, AdministrationCountsAndListsThePeerEngines) {
  TestConfig config;
  ReqPSide a;
  auto stats = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  const uint16_t ids[] = {10, 10};
  GXAdminWriteStatsRequest(stats.get(), ids);
  auto out = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  out->Alloc(1024);
  auto list = [&] {
    std::memset(out->GetAddress(), 0xEE, out->GetSize());
    EXPECT_EQ(a.Admin(510, true, nullptr, out.get()), GX_OK);
    const uint8_t* at = out->GetAddress();
    return std::vector<uint8_t>(at, at + 6 + 8 * be::get32(at + 2));
  };
  EXPECT_EQ(list(), (std::vector<uint8_t>{0, 4, 0, 0, 0, 0}));
  GXPtr<IGXObject> m;
  a.module->FindReqMgr(0x0A000105, 9000, m.put());
  a.module->FindReqMgr(0x0A010105, 9000, m.put());
  EXPECT_EQ(list(), (std::vector<uint8_t>{0, 20, 0, 0, 0, 2,                       //
                                          0x0A, 0x00, 0x01, 0x05, 0, 0, 0x23, 0x28,  //
                                          0x0A, 0x01, 0x01, 0x05, 0, 0, 0x23, 0x28}));
  ASSERT_EQ(a.Admin(GXADMIN_CMD_STATS, false, stats.get(), out.get()), GX_OK);
  std::vector<int32_t> values;
  ASSERT_EQ(GXAdminReadStatsReply(out.get(), 2, &values), GX_OK);
  EXPECT_EQ(values, (std::vector<int32_t>{2, 2}));
  const uint16_t unknown[] = {10, 11};
  GXAdminWriteStatsRequest(stats.get(), unknown);
  EXPECT_EQ(a.Admin(GXADMIN_CMD_STATS, false, stats.get(), out.get()), GXE_NOTAVAILABLE);

  // 510 never writes past its outbuf: 127 records fill 1024 bytes.
  for (uint32_t i = 0; i < 200; ++i) a.module->FindReqMgr(0x0B000000 + i, 1, m.put());
  auto small = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  small->Alloc(1024);
  EXPECT_EQ(a.Admin(510, true, nullptr, small.get()), GX_OK);  // the sanitizer build sees any write past it
  EXPECT_EQ(be::get32(small->GetAddress() + 2), 127u);
  EXPECT_EQ(be::get16(small->GetAddress()), 4 + 8 * 127);
}

}  // namespace
}  // namespace gx::reqp::test
