// The session against a fake master agent on a loopback socket of the test:
// what the kit sends (Open, RReq), how it takes RRsp answers, PDUs split or
// joined across reads, and the PDUs that end the session.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <memory>
#include <string>

#include "smux_pdu.h"
#include "test_group.h"

namespace gxsmux {
namespace {

using Bytes = std::vector<uint8_t>;

std::vector<std::string> g_log;
void Capture(const char* line) { g_log.emplace_back(line); }

// Plays the master agent's side of one connection with plain blocking calls, each with a time
// limit where it waits for the kit. It listens from its construction on, so the kit can connect
// before Accept is called. Open() needs this, as it does both on one thread.
class FakeMaster {
 public:
  FakeMaster() {
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    // The port stays 0, so the system picks a free one and tests can run side by side. getsockname
    // then tells which it was.
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(m_listener, 4);
    socklen_t n = sizeof a;
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
  }
  ~FakeMaster() {
    if (m_peer >= 0) close(m_peer);
    close(m_listener);
  }
  bool Accept() {
    // A kit that never connects fails the test after five seconds, where a bare accept would hang.
    pollfd p{m_listener, POLLIN, 0};
    if (poll(&p, 1, 5000) != 1) return false;
    m_peer = accept(m_listener, nullptr, nullptr);
    return m_peer >= 0;
  }
  // One whole PDU from the kit; empty on time-out or end.
  Bytes Read(int timeout_ms = 5000) {
    // Reads byte by byte until the header gives a size and that many bytes are there. Nothing of a
    // following PDU is taken, so two answers that arrive joined are returned by two calls. The
    // time limit applies to each wait for a byte, not to the PDU as a whole.
    Bytes bytes;
    for (;;) {
      size_t total = 0;
      const char* why = "";
      if (ReadTlvSize(bytes.data(), bytes.size(), kMaxPdu, total, why) == HeaderState::kReady &&
          bytes.size() >= total)
        return bytes;
      pollfd p{m_peer, POLLIN, 0};
      if (poll(&p, 1, timeout_ms) != 1) return {};
      uint8_t b;
      if (recv(m_peer, &b, 1, 0) != 1) return {};
      bytes.push_back(b);
    }
  }
  // MSG_NOSIGNAL turns a write to a connection that the kit has closed into a failed check, where
  // SIGPIPE would end the whole test program.
  void Send(const Bytes& bytes) const { ASSERT_EQ(send(m_peer, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size())); }

  int port = 0;

 private:
  int m_listener = -1;
  int m_peer = -1;
};

// Encodes a request for one variable with a NULL value and with error status and index 0. What
// Begin returns has to be passed to End, which closes the PDU once its content is written.
Bytes GetRequest(int64_t id, const Oid& name, uint8_t tag = kTagGetRequest) {
  BerWriter w;
  const size_t pdu = w.Begin(tag);
  EncodePduBody(w, id, 0, 0, {{name, {}}});
  w.End(pdu);
  return std::move(w.Bytes());
}

// Takes one whole GetResponse and nothing else: an empty read after a time-out fails at Enter.
SnmpPdu Decode(const Bytes& bytes) {
  SnmpPdu pdu;
  BerReader top(bytes.data(), bytes.size(), 0);
  BerReader body(nullptr, 0);
  const char* why = "";
  EXPECT_TRUE(top.Enter(kTagGetResponse, body));
  EXPECT_TRUE(DecodePduBody(body, pdu, why)) << why;
  return pdu;
}

// Connects a real session to the fake master over loopback. Tests that want another master replace
// it and call Open() again.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    mgmt_set_log(Capture);
  }
  void TearDown() override {
    // Ends the session while the log is still captured, so that lines written at closing are
    // searched for the password too.
    mgmt_term_env(session);
    mgmt_set_log(nullptr);
    for (const std::string& line : g_log) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
  }
  // A session on the fake master with the test MIB's scalars registered.
  void Open() {
    session = mgmt_init_env(nullptr, "1.3.6.1.4.1.32473.3", "kit test", "s3cret", 0, master->port);
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(master->Accept());
    // The Open is sent before any registration, so it has to be taken off the connection first, or
    // the next read would return it in place of the RReq.
    open = master->Read();
    // Registration waits for the master agent's answer, and that answer is sent by this thread.
    // Called directly, it would block before the lines below could run.
    auto registered = std::async(std::launch::async, [&] { return mgmt_new_instance(session, &mib.scalars, &mib); });
    rreq = master->Read();
    master->Send({kTagRegisterResponse, 0x04, 0, 0, 0, 0});  // priority 0, as snmpd writes it
    ASSERT_NE(registered.get(), nullptr);
  }

  std::unique_ptr<FakeMaster> master = std::make_unique<FakeMaster>();
  smuxtest::TestMib mib;
  mgmt_session* session = nullptr;
  Bytes open;
  Bytes rreq;
};

TEST_F(SessionTest, OpenAndRegisterRequest) {
  Open();
  BerReader top(open.data(), open.size(), 0);
  BerReader body(nullptr, 0);
  ASSERT_TRUE(top.Enter(kTagOpen, body));
  int64_t version = -1;
  Oid identity;
  std::string description, password;
  // The fields have no names in the encoding, so they must be read in exactly this order. The &&
  // chain keeps it and stops at the first failure.
  ASSERT_TRUE(body.Integer(version) && body.ObjectId(identity) && body.Octets(description) && body.Octets(password));
  EXPECT_EQ(version, 0);
  EXPECT_EQ(identity, (Oid{1, 3, 6, 1, 4, 1, 32473, 3}));
  EXPECT_EQ(description, "kit test");
  EXPECT_EQ(password, "s3cret");
  EXPECT_EQ(rreq, EncodeRegisterRequest(smuxtest::kScalars, -1, 2));

  // The table lies below the scalars' base: registered without an RReq.
  EXPECT_NE(mgmt_new_instance(session, &mib.table, &mib), nullptr);
  // Shows that nothing was sent, so it has to wait out its full time. The short limit keeps that
  // cheap.
  EXPECT_TRUE(master->Read(200).empty());
  // A group elsewhere, refused by the master agent.
  mgmt_group other = mib.scalars;
  other.base = {1, 3, 6, 1, 4, 1, 32473, 20};
  auto refused = std::async(std::launch::async, [&] { return mgmt_new_instance(session, &other, &mib); });
  EXPECT_EQ(master->Read(), EncodeRegisterRequest(other.base, -1, 2));
  // The content 0xFF is -1. A negative priority in the answer means that the registration was
  // refused.
  master->Send({kTagRegisterResponse, 0x01, 0xFF});
  EXPECT_EQ(refused.get(), nullptr);
  EXPECT_EQ(mgmt_poll(session, 0), 0);  // the session lives on
}

TEST_F(SessionTest, ServesPdusSplitAndJoinedAcrossReads) {
  Open();
  const Oid level{1, 3, 6, 1, 4, 1, 32473, 9, 1, 0};
  const Bytes request = GetRequest(41, level);
  // Split: the first half alone is no request yet.
  master->Send(Bytes(request.begin(), request.begin() + 7));
  // The bytes are read and held, but poll returns the number of requests served, and that is still
  // 0.
  EXPECT_EQ(mgmt_poll(session, 1000), 0);
  master->Send(Bytes(request.begin() + 7, request.end()));
  // Only the remaining bytes were sent, so the request can be served only if the first seven were
  // kept from the poll before.
  EXPECT_EQ(mgmt_poll(session, 1000), 1);
  SnmpPdu answer = Decode(master->Read());
  EXPECT_EQ(answer.request_id, 41);
  ASSERT_EQ(answer.vars.size(), 1u);
  EXPECT_EQ(answer.vars[0].value.number, 7);
  // Joined: two requests and a SOut in one send.
  Bytes joined = GetRequest(42, level);
  const Bytes next = GetRequest(43, level, kTagGetNextRequest);
  joined.insert(joined.end(), next.begin(), next.end());
  joined.insert(joined.end(), {kTagCommitOrRollback, 0x01, 0x01});
  master->Send(joined);
  int served = 0;
  // How many requests one poll finds depends on how the bytes arrive, so the results are added up
  // until both are served.
  while (served < 2) {
    const int r = mgmt_poll(session, 1000);
    ASSERT_GE(r, 0);
    served += r;
  }
  // Answers come in the order of the requests, though all of them arrived in one send.
  EXPECT_EQ(Decode(master->Read()).request_id, 42);
  SnmpPdu second = Decode(master->Read());
  EXPECT_EQ(second.request_id, 43);
  EXPECT_EQ(second.vars.at(0).name, (Oid{1, 3, 6, 1, 4, 1, 32473, 9, 2, 0}));
}

TEST_F(SessionTest, HostilePdusEndTheSession) {
  Bytes nine{0x05, 0x00};
  // Gives a NULL inside nine SEQUENCEs, 20 bytes in all, one level more than the reader allows.
  for (int i = 0; i < 9; ++i) {
    Bytes outer{0x30, static_cast<uint8_t>(nine.size())};
    outer.insert(outer.end(), nine.begin(), nine.end());
    nine = outer;
  }
  Bytes nested{0xA0, 0, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0,
               0x30, 0, 0x06, 0x01, 0x2B};
  nested.insert(nested.end(), nine.begin(), nine.end());
  // The three open lengths are filled in from the inside out, since each contains the one before.
  // The varbind holds 3 + 20 = 23 bytes, the list 23 + 2 = 25, and the PDU 38 - 2 = 36. All
  // lengths therefore agree with the bytes.
  nested[14] = static_cast<uint8_t>(3 + nine.size());
  nested[12] = static_cast<uint8_t>(nested[14] + 2);
  nested[1] = static_cast<uint8_t>(nested.size() - 2);
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case cases[] = {
      {"an inner length beyond the PDU", {0xA0, 0x0B, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30,
                                          0x40}},
      {"an indefinite length", {0xA0, 0x80, 0x02, 0x01, 0x01, 0x00, 0x00}},
      {"an indefinite inner length", {0xA0, 0x0B, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30,
                                      0x80}},
      {"a PDU above 64 KiB", {0xA0, 0x83, 0x01, 0x00, 0x00}},
      {"9 levels of nesting", nested},
      {"an unknown tag", {0x62, 0x00}},
      {"a SEQUENCE at the top", {0x30, 0x00}},
      {"a Close", {kTagClose, 0x01, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case ends its session, so each gets a new master and a new connection. The old master
    // closes its sockets here, before the old session is ended. In the first round there is no
    // session yet, and a null one is passed.
    master = std::make_unique<FakeMaster>();
    mgmt_term_env(session);
    session = nullptr;
    Open();
    master->Send(c.bytes);
    int r = 0;
    // The bytes may not be there at the first poll, so it is repeated, for at most about five
    // seconds.
    for (int i = 0; i < 50 && r >= 0; ++i) r = mgmt_poll(session, 100);
    EXPECT_LT(r, 0);
    // The end is lasting: later polls, registrations and traps all fail as well and do not
    // reconnect.
    EXPECT_LT(mgmt_poll(session, 0), 0);
    EXPECT_EQ(mgmt_new_instance(session, &mib.table, &mib), nullptr);
    EXPECT_NE(mgmt_trap(session, &mib.trap), 0);
    // A Close from the master ends the session without an answer. For the other cases the kit says
    // goodbye with a protocol error before it goes.
    if (c.bytes[0] != kTagClose) {
      EXPECT_EQ(master->Read(1000), EncodeClose(kCloseProtocolError));
    }
  }
}

TEST_F(SessionTest, TrapPdu) {
  Open();
  // Needs no second thread, since the table lies below the registered scalars and no answer is
  // awaited.
  ASSERT_NE(mgmt_new_instance(session, &mib.table, &mib), nullptr);
  mib.trap_row = 10;
  mgmt_trap_def trap = mib.trap;
  trap.specific = 3;
  ASSERT_EQ(mgmt_trap(session, &trap), 0);
  const Bytes bytes = master->Read();
  BerReader top(bytes.data(), bytes.size(), 0);
  BerReader body(nullptr, 0);
  ASSERT_TRUE(top.Enter(kTagTrap, body));
  Oid enterprise;
  mgmt_value agent;
  // Start at -1, so that a field which was never filled in cannot pass the checks below.
  int64_t generic = -1, specific = -1, ticks = -1;
  // The order of the fields is fixed by SNMPv1. The time stamp has a tag of its own, which must be
  // named, as Integer expects a plain INTEGER otherwise.
  ASSERT_TRUE(body.ObjectId(enterprise) && body.Value(agent) && body.Integer(generic) && body.Integer(specific) &&
              body.Integer(ticks, MGMT_TIMETICKS));
  EXPECT_EQ(enterprise, smuxtest::kEnterprise);
  EXPECT_EQ(agent.type, MGMT_IPADDRESS);
  EXPECT_EQ(agent.number, 0x7F000001);  // the session's own address
  // 6 is enterpriseSpecific, which makes the specific number 3 below count.
  EXPECT_EQ(generic, 6);
  EXPECT_EQ(specific, 3);
  EXPECT_GE(ticks, 0);
  BerReader list(nullptr, 0);
  ASSERT_TRUE(body.Enter(kTagSequence, list));
  Oid name;
  mgmt_value value;
  BerReader bind(nullptr, 0);
  // Reads only the first varbind: column 2 of row 10, the row that trap_row selects.
  ASSERT_TRUE(list.Enter(kTagSequence, bind) && bind.ObjectId(name) && bind.Value(value));
  EXPECT_EQ(name, (Oid{1, 3, 6, 1, 4, 1, 32473, 9, 5, 1, 2, 10}));
  EXPECT_EQ(value.number, 100);
}

}  // namespace
}  // namespace gxsmux
