// com.tavoware.conn between two connection managers of one process, driven
// from Java: a listener, a connection made and accepted, bytes both ways,
// a request answered through a stream, the manager's notices, and a length
// beyond the array refused with nothing sent; the connection natives that
// a real manager cannot show, on fakes.
#include <gtest/gtest.h>

#include <string>

#include "conn_acceptor.h"
#include "conn_test_support.h"
#include "gx/object.h"
#include "gx/stream.h"
#include "counting_object.h"
#include "java_calls.h"

namespace {

using namespace gx::conn::test;

// Each type marks one kind of message in the first test: kOneWayType goes with the plain sends and
// is read back from the received holder, kReqType goes with the request that is answered through a
// stream.
constexpr unsigned long kReqType = 0x06010001, kOneWayType = 0x04010001;

// The fixture starts Java before each test and ends it in TearDown, which gtest runs after the
// test body has returned. Java objects passed through Keep are therefore still in use when the
// body's own locals are already destroyed.
class ConnFromJava : public ::testing::Test, protected GXJavaCalls {
 protected:
  void SetUp() override { StartJava(); }
  void TearDown() override { EndJava(); }
  // Looks the field up by name and JNI signature on the object's own class. The field ID is not
  // checked, so both must match the Java class exactly. A null field comes back as nullptr, which
  // the test on fakes relies on.
  HObject* ObjectField(jobject o, const char* name, const char* sig) {
    return Keep(GXJvmHandle<HObject>(Env()->GetObjectField(o, Env()->GetFieldID(Env()->GetObjectClass(o), name, sig))));
  }
  // The text of a Java Buffer, or "(null)".
  std::string TextOfJava(HObject* buffer) {
    if (!buffer) return "(null)";
    // Adopt takes over the reference that GXJavaGetInterface hands out, so it is released when b
    // leaves scope, after the text has been copied into the result.
    auto b = GXPtr<IGXBuffer>::Adopt(
        static_cast<IGXBuffer*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(buffer), IID_IGXBuffer)));
    return TextOf(b.get());
  }
  // Calls a native that answers with a holder object. Null is the native's way of reporting
  // failure, so callers check the result before they read its fields.
  jobject Holder(HObject* o, const char* method, const char* sig) {
    return reinterpret_cast<jobject>(execute_java_dynamic_method(m_ee, o, method, sig));
  }
  HObject* JavaBuffer(const std::string& text) { return Keep(GXJavaConstructorCOM("com/tavoware/util/Buffer", BufferOf(text).get())); }

  static constexpr const char* kRecv = "()Lcom/tavoware/types/recvBufferIConn;";
  // The byte array is the fourth argument and its length the fifth. This is the pair that
  // sendnative compares before it calls the connection.
  static constexpr const char* kSend = "(III[BII)I";
};

TEST_F(ConnFromJava, AConnectionMadeAcceptedAndUsedFromJava) {
  Side a, b;
  // The recorder is registered before any connection exists, so the notice of the new connection
  // cannot be missed. The cookie from addNotifynative is kept to remove the registration at the
  // end.
  auto seen = GXPtr<NoticeRecorder>::Adopt(new NoticeRecorder);
  HObject* notices = Keep(GXJavaConstructorCOM("com/tavoware/conn/ConnMgrNS", static_cast<IGXNotifySource*>(b.manager.get())));
  HObject* javaSeen = Keep(GXJavaConstructorCOM("com/tavoware/types/COM", static_cast<IGXNotify*>(seen.get())));
  const jint cookie = Int(notices, "addNotifynative", "(Lcom/tavoware/types/COM;III)I", javaSeen, 0, 0, 0);
  EXPECT_NE(cookie, 0);

  HObject* managerB = Keep(GXJavaConstructorCOM("com/tavoware/conn/ConnMgr", static_cast<IGXConnMgr*>(b.manager.get())));
  // Port 0 leaves the choice of a free port to the system, so the test cannot clash with a port
  // already in use. The real number is read from the listener below.
  HObject* listener = Obj(managerB, "makeConnAcceptnative", "(I)Lcom/tavoware/conn/ConnAccept;", 0);
  ASSERT_TRUE(Is(listener, "com/tavoware/conn/ConnAccept"));
  auto acceptor = GXPtr<IGXConnAccept>::Adopt(static_cast<IGXConnAccept*>(
      GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(listener), IID_IGXConnAccept)));
  // The port is read from the concrete acceptor class, not through the interface. The static_cast
  // holds only as long as b's manager makes its listeners as GXConnAcceptor.
  const uint16_t port = static_cast<gx::conn::GXConnAcceptor*>(acceptor.get())->Port();
  ASSERT_NE(port, 0);

  HObject* managerA = Keep(GXJavaConstructorCOM("com/tavoware/conn/ConnMgr", static_cast<IGXConnMgr*>(a.manager.get())));
  jobject made = reinterpret_cast<jobject>(execute_java_dynamic_method(m_ee, managerA, "makeConnnative",
                                                               "(II)Lcom/tavoware/types/makeConnIConnMgr;",
                                                               static_cast<jint>(kLoopback), static_cast<jint>(port)));
  ASSERT_NE(made, nullptr);
  HObject* toB = ObjectField(made, "conn", "Lcom/tavoware/conn/Conn;");
  ASSERT_TRUE(Is(toB, "com/tavoware/conn/Conn"));
  const jint madeValue = IntField(made, "made");
  EXPECT_NE(madeValue, 0);
  // The native value is an unsigned short. Had it been sign-extended, 0x8000 would reach Java as
  // 0xFFFF8000 and the upper half would not be zero.
  EXPECT_EQ(madeValue & ~0xFFFF, 0) << "a 16-bit value, zero-extended";
  // The connection was made above, so the listener already has one to hand over. From here on, toB
  // is a's end and fromA is b's end of the same connection.
  HObject* fromA = Obj(listener, "acceptnative", "()Lcom/tavoware/conn/Conn;");
  ASSERT_TRUE(Is(fromA, "com/tavoware/conn/Conn"));
  // The notice may arrive later than acceptnative returns, so the count is polled and not read
  // once.
  EXPECT_TRUE(WaitFor([&] { return seen->Count(GXCONN_NOTIFY_CONN) >= 1; })) << "the new connection was noticed";

  // A length past the array is refused and nothing is sent; the next message is what arrives.
  EXPECT_EQ(Int(toB, "sendnative", kSend, static_cast<jint>(GXCONN_ONEWAY), static_cast<jint>(kOneWayType), 0,
                Bytes("abc"), 4, 0),
            static_cast<jint>(GXE_NOTAVAILABLE));
  // A null array counts as holding zero bytes, so even a length of 1 is beyond it.
  EXPECT_EQ(Int(toB, "sendnative", kSend, static_cast<jint>(GXCONN_ONEWAY), static_cast<jint>(kOneWayType), 0,
                nullptr, 1, 0),
            static_cast<jint>(GXE_NOTAVAILABLE));
  // Seven bytes are passed with a length of 5, so "hello" is what must arrive. A length shorter
  // than the array is valid and cuts the message.
  EXPECT_EQ(Int(toB, "sendnative", kSend, static_cast<jint>(GXCONN_ONEWAY), static_cast<jint>(kOneWayType), 0,
                Bytes("hello B"), 5, 0),
            0);
  // This is the first read on b's end. Had either refused send reached the connection, its message
  // would be received here in place of "hello".
  jobject got = Holder(fromA, "recvBuffernative", kRecv);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(static_cast<unsigned long>(IntField(got, "first")), GXCONN_ONEWAY);
  EXPECT_EQ(static_cast<unsigned long>(IntField(got, "type")), kOneWayType);
  EXPECT_EQ(TextOfJava(ObjectField(got, "buffer", "Lcom/tavoware/util/Buffer;")), "hello");

  // A request answered through a stream on the other side.
  HObject* event = Obj(toB, "sendBufferRequestnative", "(ILcom/tavoware/types/COM;)Lcom/tavoware/event/Event;",
                       static_cast<jint>(kReqType), JavaBuffer("ping"));
  ASSERT_TRUE(Is(event, "com/tavoware/event/Event"));
  jobject request = Holder(fromA, "recvBuffernative", kRecv);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(TextOfJava(ObjectField(request, "buffer", "Lcom/tavoware/util/Buffer;")), "ping");
  // The key ties answers to their request. It is passed both to the stream and to the direct send
  // below, so both parts reach the event that a is holding.
  const jint key = IntField(request, "requestKey");
  HObject* stream = Obj(fromA, "createStreamnative", "(II)Lcom/tavoware/conn/ConnStream;", 16, key);
  ASSERT_TRUE(Is(stream, "com/tavoware/conn/ConnStream"));
  const char* streamSend = "(ILjava/lang/String;I)I";
  // "pong" converts to four bytes, so a length of 5 is refused and 4 is accepted. The refused call
  // must leave nothing in the stream, or the joined reply below would differ.
  EXPECT_EQ(Int(stream, "sendnative", streamSend, 0, S("pong"), 5), static_cast<jint>(GXE_NOTAVAILABLE));
  EXPECT_EQ(Int(stream, "sendnative", streamSend, 0, S("pong"), 4), 0);
  // The stream is closed before the direct send, because the expected reply needs "pong" to go
  // ahead of "!".
  EXPECT_EQ(Int(stream, "closenative", "()I"), 0);
  auto nativeFromA = GXPtr<IGXConn>::Adopt(
      static_cast<IGXConn*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(fromA), IID_IGXConn)));
  // The final piece is sent with GXCONN_LAST_REPLY, which ends the request. It exercises the
  // answer that getNextBuffernative must hand over although its result is not 0.
  ASSERT_EQ(nativeFromA->Send(GXCONN_LAST_REPLY, 0, static_cast<unsigned long>(key),
                              reinterpret_cast<const uint8_t*>("!"), 1, 0),
            GX_OK);
  std::string reply;
  // Pieces are joined until a null holder comes, with at most four reads so that a fault cannot
  // loop forever. If the last answer lost its holder, the reply would stop at "pong".
  for (int i = 0; i < 4; ++i) {
    jobject next = reinterpret_cast<jobject>(execute_java_dynamic_method(
        m_ee, toB, "getNextBuffernative", "(Lcom/tavoware/types/COM;I)Lcom/tavoware/types/getNextBufferIConn;", event, 1));
    if (!next) break;
    reply += TextOfJava(ObjectField(next, "buffer", "Lcom/tavoware/util/Buffer;"));
  }
  EXPECT_EQ(reply, "pong!");
  EXPECT_EQ(Int(notices, "delNotifynative", "(I)I", cookie), 0);
}

// A connection whose messages and answers the test scripts.
class ScriptedConn final : public IGXConn, public GXCounted {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXConn, this}});
  }
  unsigned long AddRef() override { return ++refs; }
  // Release only counts down and never deletes, so the object may be a static. The other fakes
  // here count in the same way.
  unsigned long Release() override { return --refs; }
  HRESULT Close() override { return GX_OK; }
  HRESULT Send(unsigned long, unsigned long, unsigned long, const uint8_t*, unsigned long, unsigned long) override {
    return GX_OK;
  }
  HRESULT SendBuffer(unsigned long, unsigned long, unsigned long, IGXBuffer*, unsigned long) override { return GX_OK; }
  HRESULT SendBufferRequest(unsigned long, IGXBuffer*, IGXEvent**) override { return GXE_NOTAVAILABLE; }
  HRESULT SendBufferRequestCallback(unsigned long, IGXBuffer*, IGXConnCallback*, unsigned long) override {
    return GXE_NOTAVAILABLE;
  }
  HRESULT GetNextBuffer(IGXEvent*, unsigned long, IGXBuffer**, unsigned long*) override { return GXE_NOTAVAILABLE; }
  // The outputs are filled whatever result says. A missing holder in the failure case therefore
  // comes from the result code alone, not from absent values.
  HRESULT RecvBuffer(unsigned long* first, unsigned long* type, unsigned long* key, IGXBuffer** out) override {
    *first = 7;
    *type = 8;
    *key = 9;
    *out = nullptr;
    return result;
  }
  HRESULT CreateStream(unsigned long, unsigned long, IGXStream**) override { return GXE_NOTAVAILABLE; }
  HRESULT SendBufferWithEvent(unsigned long, unsigned long, unsigned long, unsigned long, IGXBuffer*, IGXEvent**) override {
    return GXE_NOTAVAILABLE;
  }
  HRESULT ConnBreakDetection(unsigned long) override { return GX_OK; }
  HRESULT result = GX_OK;
};

// A manager that records the port it is asked for.
class PortManager final : public IGXConnMgr, public GXCounted {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXConnMgr, this}});
  }
  unsigned long AddRef() override { return ++refs; }
  unsigned long Release() override { return --refs; }
  HRESULT Shutdown() override { return GX_OK; }
  HRESULT MakeConnAccept(unsigned short, IGXConnAccept** out) override {
    *out = nullptr;
    return GXE_NOTAVAILABLE;
  }
  // Records the port as it arrives after the bridge has narrowed it, then fails with cleared
  // outputs, so no connection object is needed.
  HRESULT MakeConn(unsigned long, unsigned short p, IGXConn** out, unsigned short* made) override {
    port = p;
    *out = nullptr;
    *made = 0;
    return GXE_NOTAVAILABLE;
  }
  HRESULT MakeRequestConn(unsigned long, unsigned short, IGXConn** out, unsigned short*) override {
    *out = nullptr;
    return GXE_NOTAVAILABLE;
  }
  HRESULT MakeRequestConnWithin(unsigned long, unsigned short, unsigned long, IGXConn** out, unsigned short*) override {
    *out = nullptr;
    return GXE_NOTAVAILABLE;
  }
  unsigned short port = 0;
};

// A stream whose SetAttributes answers as the test says.
class AttributeStream final : public IGXStream, public GXCounted {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXStream, this}});
  }
  unsigned long AddRef() override { return ++refs; }
  unsigned long Release() override { return --refs; }
  HRESULT Send(unsigned long, const char*, unsigned long) override { return GX_OK; }
  HRESULT SendBuffer(unsigned long, IGXBuffer*) override { return GX_OK; }
  HRESULT Flush() override { return GX_OK; }
  HRESULT Close() override { return GX_OK; }
  HRESULT GetBuffer(unsigned long*, IGXBuffer**) override { return GXE_NOTAVAILABLE; }
  HRESULT GetAttributes(unsigned long, unsigned long*) override { return GXE_NOTAVAILABLE; }
  // With writes off, the caller's value is left untouched, which lets the test tell a
  // passed-through input from a value the stream wrote.
  HRESULT SetAttributes(unsigned long, unsigned long* value) override {
    if (writes) *value = 99;
    return result;
  }
  bool writes = false;
  HRESULT result = GX_OK;
};

TEST_F(ConnFromJava, PortsHoldersAndInOutValuesOnFakes) {
  // The fakes are static because the Java objects that wrap them last until TearDown, after this
  // body has returned.
  static PortManager manager;
  HObject* javaManager = Keep(GXJavaConstructorCOM("com/tavoware/conn/ConnMgr", static_cast<IGXConnMgr*>(&manager)));
  EXPECT_EQ(reinterpret_cast<jobject>(execute_java_dynamic_method(
                m_ee, javaManager, "makeConnnative", "(II)Lcom/tavoware/types/makeConnIConnMgr;", 1, 70000)),
            nullptr);
  // Only the low 16 bits of the port are passed on: 70000 - 65536 = 4464.
  EXPECT_EQ(manager.port, 4464);

  static ScriptedConn conn;
  HObject* javaConn = Keep(GXJavaConstructorCOM("com/tavoware/conn/Conn", static_cast<IGXConn*>(&conn)));
  // The scripted call succeeds with a null buffer. A holder must still be made, with its numbers
  // set and its buffer field null.
  jobject got = Holder(javaConn, "recvBuffernative", kRecv);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(IntField(got, "first"), 7);
  EXPECT_EQ(IntField(got, "type"), 8);
  EXPECT_EQ(IntField(got, "requestKey"), 9);
  EXPECT_EQ(ObjectField(got, "buffer", "Lcom/tavoware/util/Buffer;"), nullptr);
  // The fake still writes 7, 8 and 9, but a failed result must yield null and not a holder with
  // those numbers.
  conn.result = GXE_NOTAVAILABLE;
  EXPECT_EQ(Holder(javaConn, "recvBuffernative", kRecv), nullptr) << "no holder on failure";

  static AttributeStream stream;
  HObject* javaStream = Keep(GXJavaConstructorCOM("com/tavoware/conn/ConnStream", static_cast<IGXStream*>(&stream)));
  // The input is 42 in each case. Untouched on success it comes back as 42, overwritten it comes
  // back as 99, and on failure the answer is 0 and not the input.
  const struct {
    bool writes;
    HRESULT result;
    jint expected;
  } cases[] = {{false, GX_OK, 42}, {true, GX_OK, 99}, {false, GXE_NOTAVAILABLE, 0}};
  for (const auto& c : cases) {
    stream.writes = c.writes;
    stream.result = c.result;
    EXPECT_EQ(Int(javaStream, "setAttributesnative", "(II)I", 1, 42), c.expected);
  }
}

}  // namespace
