// The communication manager in process, over the real kit: what it sends
// for the kit's send upcall, which kind-10 messages reach the kit (the kit
// answers a PREPARE of a transaction it does not know with a vote, so a
// message that reached it shows as a send back to its sender), the proven
// sender, the conversions, and a kit that refuses the service.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "comm_mgr.h"
#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/value.h"
#include "kit_calls.h"
#include "txkit/test.h"

namespace {

// The connection that Deliver makes proves this address, and Values claims it by default, so an
// untouched message names its proven sender. A case that changes either side makes the two
// disagree.
constexpr uint32_t kPeerHost = 0x0A000002;  // 10.0.0.2
constexpr uint16_t kPeerPort = 9020;

// The address is copied from the connection at the moment of the send. That matters because
// ConnMgr reuses one connection and overwrites its address on each MakeConn.
struct Sent {
  uint32_t host;
  uint16_t port;
  unsigned long first, type;
  std::string tranMsg;
};

// A connection that records what is sent on it and says which engine it
// proved to be.
class Conn final : public IGXConn {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXConn, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  uint32_t host = 0;
  uint16_t port = 0;
  bool engine = true;         // GetPeerEngine: the peer proved an engine
  // Compared with the already incremented count, so 0 matches no send.
  int failAt = 0;             // this send (1, 2, ...) fails
  // Not owned. SendBuffer writes through it without a check, so it must be set before a send that
  // is to succeed; SetUpTestSuite sets it on the shared connection only.
  std::vector<Sent>* sent = nullptr;
  int sends = 0;

  HRESULT Close() override { return GX_OK; }
  HRESULT Send(unsigned long, unsigned long, unsigned long, const uint8_t*, unsigned long, unsigned long) override {
    return GXE_NOTAVAILABLE;
  }
  // Unpacks the buffer as a marshalled value list and keeps its "tranMsg" bytes, so tests compare
  // the kit's message and not the wrapping around it. A send chosen to fail still counts in
  // `sends` but records nothing.
  HRESULT SendBuffer(unsigned long first, unsigned long type, unsigned long, IGXBuffer* buffer,
                     unsigned long) override {
    if (++sends == failAt) return GXE_CONN_UNREACHABLE;
    auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXPtr<IGXMarshal> marshal;
    list->QueryInterface(IID_IGXMarshal, marshal.put_void());
    EXPECT_EQ(marshal->UnmarshalBuffer(buffer, 0), GX_OK);
    const uint8_t* bytes = nullptr;
    unsigned long length = 0;
    GXGetValListBLOB(list.get(), "tranMsg", &bytes, &length);
    // Built with an explicit length, since kit messages contain zero bytes; the copy is made while
    // the list is still alive.
    sent->push_back({host, port, first, type, std::string(reinterpret_cast<const char*>(bytes), length)});
    return GX_OK;
  }
  HRESULT SendBufferRequest(unsigned long, IGXBuffer*, IGXEvent**) override { return GXE_NOTAVAILABLE; }
  HRESULT SendBufferRequestCallback(unsigned long, IGXBuffer*, IGXConnCallback*, unsigned long) override {
    return GXE_NOTAVAILABLE;
  }
  HRESULT GetNextBuffer(IGXEvent*, unsigned long, IGXBuffer**, unsigned long*) override { return GXE_NOTAVAILABLE; }
  HRESULT RecvBuffer(unsigned long*, unsigned long*, unsigned long*, IGXBuffer**) override { return GXE_NOTAVAILABLE; }
  HRESULT CreateStream(unsigned long, unsigned long, IGXStream**) override { return GXE_NOTAVAILABLE; }
  HRESULT SendBufferWithEvent(unsigned long, unsigned long, unsigned long, unsigned long, IGXBuffer*,
                              IGXEvent**) override {
    return GXE_NOTAVAILABLE;
  }
  HRESULT ConnBreakDetection(unsigned long) override { return GX_OK; }
  HRESULT GetPeerEngine(unsigned long* h, unsigned short* p) override {
    *h = engine ? host : 0;
    *p = engine ? port : 0;
    return engine ? GX_OK : GXE_NOTAVAILABLE;
  }

 private:
  GXBasic m_ref;
};

// Hands out one connection for every engine; records where it went.
class ConnMgr final : public IGXConnMgr {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXConnMgr, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  GXPtr<Conn> conn = GXPtr<Conn>::Adopt(new Conn());

  HRESULT Shutdown() override { return GX_OK; }
  HRESULT MakeConnAccept(unsigned short, IGXConnAccept**) override { return GXE_NOTAVAILABLE; }
  // Points the single shared connection at the requested engine and returns it with a reference of
  // its own for the caller. A later call redirects connections handed out earlier, so a sender has
  // to send before asking for the next one.
  HRESULT MakeConn(unsigned long address, unsigned short port, IGXConn** out, unsigned short* made) override {
    conn->host = static_cast<uint32_t>(address);
    conn->port = port;
    *out = GXPtr<Conn>(conn).detach();
    if (made) *made = 1;
    return GX_OK;
  }

 private:
  GXBasic m_ref;
};

class ProtMgr final : public IGXProtMgr {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXProtMgr, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  std::vector<unsigned long> kinds;
  // Keeps only the kind, which is how tests see whether Init registered a handler. Each
  // registration gets cookie 0, and DelProt accepts whatever it is given.
  HRESULT AddProt(IGXProt*, unsigned long kind, unsigned long, unsigned long, unsigned long* cookie) override {
    kinds.push_back(kind);
    *cookie = 0;
    return GX_OK;
  }
  HRESULT DelProt(unsigned long) override { return GX_OK; }

 private:
  GXBasic m_ref;
};

// Gives 20 bytes: four of header, then 16 copies of `seed`. The braces build the string from
// single characters, so the zero in third place is kept; a C string literal would end there. The
// refusal cases alter the first byte or drop the last one.
std::string Prepare(uint8_t seed) {
  std::string m = {1, 3, 0, 16};
  m.append(16, static_cast<char>(seed));
  return m;
}

class CommMgr : public ::testing::Test {
 protected:
  // One manager for the suite, started as the module starts it: its Init
  // before the kit's restart (tran_Ready), its application id after.
  static void SetUpTestSuite() {
    std::string path;
    ASSERT_TRUE(GXLoadKit(GX_TXN_LIB_DIR, &path)) << path;
    const GXKitCalls& kit = GXKit();
    ASSERT_EQ(kit.tran_StandardEnvironment(), 0u);
    ASSERT_EQ(kit.tran_Init(1), 0u);
    ASSERT_EQ(kit.tmxa_Init(), 0u);
    ASSERT_EQ(kit.tmxa_OpenRMIs(), 0u);
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    protocols = GXPtr<ProtMgr>::Adopt(new ProtMgr());
    connections = GXPtr<ConnMgr>::Adopt(new ConnMgr());
    // Every send the manager makes through ConnMgr lands in the suite's vector, which the tests
    // read directly.
    connections->conn->sent = &sent;
    // Both managers must be in the context before Init runs, because Init registers its handler
    // with the protocol manager published here.
    context->SetObject(GX_PROTMGR_NAME, 0, 0, 0, static_cast<IGXProtMgr*>(protocols.get()), 0, 0, 0);
    context->SetObject(GX_CONNMGR_NAME, 0, 0, 0, static_cast<IGXConnMgr*>(connections.get()), 0, 0, 0);
    mgr = GXPtr<GXTxnCommMgr>::Adopt(new GXTxnCommMgr());
    ASSERT_EQ(mgr->Init(context.get(), nullptr, nullptr, 1), GX_OK);
    ASSERT_EQ(kit.tran_Ready(), 0u);
    tran_applId_t id = TRAN_APPL_ID_NULL;
    kit.tran_ApplIdLocal(&id);
    mgr->SetApplId(id);
  }
  static void TearDownTestSuite() {
    // Released in the reverse order of creation, the manager before the objects it was started
    // with.
    mgr.reset();
    connections.reset();
    protocols.reset();
    context.reset();
  }

  void SetUp() override {
    // The connection and the record outlive each test, so a leftover count or failure point would
    // otherwise carry over into the next one.
    sent.clear();
    connections->conn->sends = 0;
    connections->conn->failAt = 0;
  }

  // A kind-10 message as an engine sends it, with the values the row keeps.
  struct Values {
    // A false flag leaves the entry out of the list altogether, which is a different case from an
    // entry that is present with a wrong or empty value.
    bool host = true, port = true, tranMsg = true, applId = true;
    uint32_t hostValue = kPeerHost;
    uint16_t portValue = kPeerPort;
    std::string message = Prepare(1);
  };
  // Builds the list from the chosen values and flattens it into a buffer, the reverse of what
  // Conn::SendBuffer does.
  GXPtr<IGXBuffer> Message(const Values& v) {
    auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXVALUE value{};
    value.ulVal = v.hostValue;
    if (v.host) GXSetValList(list.get(), "host", GXVT_UI4, value);
    value = {};
    value.uiVal = v.portValue;
    if (v.port) GXSetValList(list.get(), "port", GXVT_UI2, value);
    // An emptied message still writes an entry, of length zero; that separates the "an empty
    // tranMsg" case from "no tranMsg".
    if (v.tranMsg) GXSetValListBLOB(list.get(), "tranMsg", v.message.data(), v.message.size());
    if (v.applId) GXSetValListBLOB(list.get(), "applId", "peer-applid1", 12);
    GXPtr<IGXMarshal> marshal;
    list->QueryInterface(IID_IGXMarshal, marshal.put_void());
    // The buffer has to be allocated at the exact marshalled size before Marshal writes into it,
    // so the size is asked for first.
    unsigned long size = 0;
    marshal->MarshalSize(&size);
    auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    buffer->Alloc(size);
    marshal->Marshal(buffer->GetAddress(), size);
    return buffer;
  }
  // Delivered on a connection that proved to be the engine kPeerHost:kPeerPort.
  HRESULT Deliver(const Values& v, unsigned long type = 0x0A010001, bool provenEngine = true) {
    // The proven address is fixed here and does not follow `v`, so a changed hostValue or
    // portValue becomes a false claim. This connection has no `sent` vector: the kit's answer is
    // seen only because it leaves through ConnMgr's connection.
    auto conn = GXPtr<Conn>::Adopt(new Conn());
    conn->host = kPeerHost;
    conn->port = kPeerPort;
    conn->engine = provenEngine;
    return mgr->OnRecvBuffer(conn.get(), 47806, type, 0, Message(v).get(), 0);
  }

  static inline GXPtr<IGXContext> context;
  static inline GXPtr<ProtMgr> protocols;
  static inline GXPtr<ConnMgr> connections;
  static inline GXPtr<GXTxnCommMgr> mgr;
  static inline std::vector<Sent> sent;
};

TEST_F(CommMgr, TheSendUpcallSendsEachMessageUntilOneFails) {
  // Comparing the whole vector shows that the suite's Init registered exactly one handler, not
  // merely that kind 10 is among them.
  EXPECT_EQ(protocols->kinds, std::vector<unsigned long>{10});
  const GXKitCalls& kit = GXKit();
  std::vector<tran_address_t> addresses = {GXTxnCommMgr::AddressToTranAddr(0x0A000001, 9001),
                                           GXTxnCommMgr::AddressToTranAddr(0x0A000002, 9002),
                                           GXTxnCommMgr::AddressToTranAddr(0x0A000003, 9003)};
  std::vector<std::string> bytes = {"one", "two", "three"};
  std::vector<tran_message_t> messages;
  for (std::string& b : bytes)
    messages.push_back(GXTxnCommMgr::BytesToTranMsg(b.data(), static_cast<unsigned>(b.size()), 0));
  // A count of zero succeeds without sending, even though the arrays hold three entries.
  EXPECT_EQ(SendTranData(nullptr, 0, nullptr, addresses.data(), messages.data()), 0u);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(SendTranData(nullptr, 3, nullptr, addresses.data(), messages.data()), 0u);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1].host, 0x0A000002u);
  EXPECT_EQ(sent[1].port, 9002);
  EXPECT_EQ(sent[1].first, 47806u);
  EXPECT_EQ(sent[1].type, 0x0A010001u);
  EXPECT_EQ(sent[1].tranMsg, "two");
  // The second send fails: its result is returned and the third is not sent.
  sent.clear();
  // The batch above left the count at 3, so without this reset the next sends would be 4 to 6 and
  // failAt 2 would not match.
  connections->conn->sends = 0;
  connections->conn->failAt = 2;
  EXPECT_EQ(SendTranData(nullptr, 3, nullptr, addresses.data(), messages.data()), GXE_CONN_UNREACHABLE);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].tranMsg, "one");
  // The test created these kit handles and destroys them itself, after the last upcall that uses
  // them.
  for (tran_address_t a : addresses) kit.tran_AddressDestroy(a);
  for (tran_message_t m : messages) kit.tran_MessageDestroy(m);
}

TEST_F(CommMgr, OnlyWholeMessagesOfTheProvenSenderReachTheKit) {
  struct Case {
    const char* name;
    Values values;
    unsigned long type;
    bool proven;
    HRESULT result;
  };
  // Starts from a valid message and applies one change, so a refusal can be put down to that
  // change alone.
  auto with = [](auto change) {
    Values v;
    change(v);
    return v;
  };
  // The top byte of the type carries the kind: 0x0A is 10 and 0x0B is 11. The last digit is the
  // subtype. Each row after the first departs from the accepted one in a single respect.
  const Case cases[] = {
      {"a whole message", {}, 0x0A010001, true, GX_OK},
      {"subtype 2", {}, 0x0A010002, true, GXE_NOTAVAILABLE},
      {"kind 11", {}, 0x0B010001, true, GXE_NOTAVAILABLE},
      {"no host", with([](Values& v) { v.host = false; }), 0x0A010001, true, GXE_NOTAVAILABLE},
      {"no port", with([](Values& v) { v.port = false; }), 0x0A010001, true, GXE_NOTAVAILABLE},
      {"no tranMsg", with([](Values& v) { v.tranMsg = false; }), 0x0A010001, true, GXE_NOTAVAILABLE},
      {"no applId", with([](Values& v) { v.applId = false; }), 0x0A010001, true, GXE_NOTAVAILABLE},
      {"an empty tranMsg", with([](Values& v) { v.message.clear(); }), 0x0A010001, true, GXE_NOTAVAILABLE},
      {"a kit message of version 2", with([](Values& v) { v.message[0] = 2; }), 0x0A010001, true, GXE_NOTAVAILABLE},
      {"a kit message cut short", with([](Values& v) { v.message.pop_back(); }), 0x0A010001, true, GXE_NOTAVAILABLE},
      {"another engine's name", with([](Values& v) { v.hostValue = 0x0A000009; }), 0x0A010001, true, GXE_NOTAVAILABLE},
      {"another port", with([](Values& v) { v.portValue = 9021; }), 0x0A010001, true, GXE_NOTAVAILABLE},
      {"a connection of no engine", {}, 0x0A010001, false, GXE_NOTAVAILABLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once per test and not per row, so the accepted first row's vote would otherwise
    // still be there when the refused rows expect nothing.
    sent.clear();
    EXPECT_EQ(Deliver(c.values, c.type, c.proven), c.result);
    // The kit answers the PREPARE it took with a vote to the sender named
    // in the message; a refused message never reached it.
    if (c.result == GX_OK) {
      // Stops the test before sent[0] is read from an empty vector. It also relies on the vote
      // having gone out before Deliver returned.
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].host, kPeerHost);
      EXPECT_EQ(sent[0].port, kPeerPort);
      // The same position in which Prepare writes 3.
      EXPECT_EQ(sent[0].tranMsg[1], 4) << "a vote";
      EXPECT_EQ(sent[0].tranMsg[2], 0) << "no: the transaction is not known here";
    } else {
      EXPECT_TRUE(sent.empty());
    }
  }
  // An empty buffer.
  auto empty = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  // Nothing was allocated in this buffer, so there is no list to unpack; it must be refused like
  // any other unreadable message.
  EXPECT_EQ(mgr->OnRecvBuffer(connections->conn.get(), 47806, 0x0A010001, 0, empty.get(), 0), GXE_NOTAVAILABLE);
}

// Fails each of three kit calls in turn under a fresh manager with its own context and protocol
// manager, so the suite's manager and its recorded kinds stay untouched.
TEST_F(CommMgr, AKitRefusingTheServiceFailsInitAndRegistersNoHandler) {
  for (const char* call : {"tran_CommInit", "tran_CommServiceAlwaysSendsReply", "tran_CallDuringRestart"}) {
    SCOPED_TRACE(call);
    auto own = GXPtr<IGXContext>::Adopt(GXCreateContext());
    auto handlers = GXPtr<ProtMgr>::Adopt(new ProtMgr());
    own->SetObject(GX_PROTMGR_NAME, 0, 0, 0, static_cast<IGXProtMgr*>(handlers.get()), 0, 0, 0);
    auto other = GXPtr<GXTxnCommMgr>::Adopt(new GXTxnCommMgr());
    // Armed after the manager is built and just before Init, so that the failure meets Init's own
    // call.
    txkit_test_fail_next(call, TRAN_BAD_ARGUMENT);
    EXPECT_EQ(other->Init(own.get(), nullptr, nullptr, 1), GXE_NOTAVAILABLE);
    EXPECT_TRUE(handlers->kinds.empty());
    EXPECT_EQ(pGlblTxnCommMgr, mgr.get()) << "the working manager stays the kit's";
  }
  // Clears any failure still armed, so it cannot reach a kit call in a later test.
  txkit_test_reset();
}

TEST_F(CommMgr, AddressesAreHostAndPortInDecimal) {
  const GXKitCalls& kit = GXKit();
  tran_address_t a = GXTxnCommMgr::AddressToTranAddr(0xC0A8010A, 9010);
  unsigned length = 0;
  const char* bytes = static_cast<const char*>(GXTxnCommMgr::TranAddrToBytes(a, &length));
  // Ten digits, a space and four digits make 15 characters; the length of 16 takes in the
  // literal's terminating NUL as well. 0xC0A8010A is 3232235786 in decimal.
  EXPECT_EQ(std::string(bytes, length), std::string("3232235786 9010", 16)) << "the NUL counts";
  uint32_t host = 0;
  uint16_t port = 0;
  EXPECT_TRUE(GXTxnCommMgr::TranAddrToAddress(a, &host, &port));
  EXPECT_EQ(host, 0xC0A8010Au);
  EXPECT_EQ(port, 9010);
  kit.tran_AddressDestroy(a);
  struct Case {
    const char* text;
    bool ok;
    uint16_t port;
  };
  // A port too large for 16 bits is wrapped, not refused: 70000 - 65536 = 4464. A missing port, a
  // host that is not a number and empty text all fail; their port column is not checked.
  const Case cases[] = {{"1 70000", true, 4464}, {"1 2", true, 2}, {"1", false, 0}, {"x 2", false, 0}, {"", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The size passed on leaves out the terminator, 7 bytes for "1 70000", so parsing is tested on
    // text that does not carry its own NUL.
    std::string text = c.text;  // without its NUL
    tran_address_t t = GXTxnCommMgr::BytesToTranAddr(text.data(), static_cast<unsigned>(text.size()), 0);
    // Cleared so that a port left from the previous row cannot pass for this one's result.
    port = 0;
    EXPECT_EQ(GXTxnCommMgr::TranAddrToAddress(t, &host, &port), c.ok);
    if (c.ok) {
      EXPECT_EQ(port, c.port);
    }
    kit.tran_AddressDestroy(t);
  }
}

}  // namespace
