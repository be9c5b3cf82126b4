// com.tavoware.req and com.tavoware.reqp over the request manager module:
// managers made from Java, requests made, found and moved through their
// states, class ids by reference, notification clients, the wait queue, the
// manager's holders; the remote module reached with the low 16 bits of a
// port.
#include <gtest/gtest.h>

#include <memory>

#include "counting_object.h"
#include "java_calls.h"
#include "req_test_support.h"
#include "gx/reqremote.h"
#include "wait_queue.h"

namespace {

using namespace reqtest;

// Calls natives of the Java request classes by name and signature, and checks the results against
// the C++ objects underneath. The fixture starts a module and Java before each test and wraps the
// module in a Java object; the first test gets a manager from it and a request from that, while
// the other two wrap objects they make themselves. As makes a further Java object when a test
// needs another interface of the same native object. TearDown ends Java before the fixture's
// members are destroyed.
class RequestsFromJava : public ::testing::Test, protected GXJavaCalls {
 protected:
  void SetUp() override {
    module = StartModule(ctx.context.get());
    StartJava();
    m_module = Keep(GXJavaConstructorCOM("com/tavoware/req/ReqModule", static_cast<IGXModuleReq*>(module.get())));
    ASSERT_NE(m_module, nullptr);
  }
  void TearDown() override { EndJava(); }
  HObject* Guid(GUID id) { return GXJvmHandle<HObject>(GXJvmRef(GXMakeJavaGUID(&id))); }
  // A Java object of `cls` over the interface `iid` of what a COM holds.
  HObject* As(HObject* com, const GUID& iid, const char* cls) {
    auto* p = static_cast<IUnknown*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(com), iid));
    if (!p) return nullptr;
    HObject* made = Keep(GXJavaConstructorCOM(cls, p));
    // The interface came back with a reference of its own, given up only after the constructor has
    // run, whether or not that made an object.
    p->Release();
    return made;
  }
  HObject* NewRequest(HObject* mgr, HObject* classId, jint a = 0) {
    return Obj(mgr, "newRequestnative",
               "(Lcom/tavoware/types/GUID;IILcom/tavoware/types/COM;Lcom/tavoware/types/COM;Lcom/tavoware/types/COM;"
               "Lcom/tavoware/types/COM;II)Lcom/tavoware/req/RequestAdmin;",
               classId, a, 0, nullptr, nullptr, nullptr, nullptr, 0, 0);
  }

  ConfigFile config;
  TestContext ctx;
  CountingObject first, second;  // outlive the Java objects that hold them
  GXPtr<GXReqModule> module;
  HObject* m_module = nullptr;
};

TEST_F(RequestsFromJava, RequestsMadeFoundAndMovedThroughTheirStates) {
  EXPECT_TRUE(Is(Obj(m_module, "createReqMgrnative", "()Lcom/tavoware/types/COM;"), "com/tavoware/types/COM"));
  HObject* made = Obj(m_module, "createReqMgrByNamenative", "(Ljava/lang/String;Lcom/tavoware/types/COM;)Lcom/tavoware/types/COM;",
                      S("JavaMgr"), nullptr);
  ASSERT_NE(made, nullptr);
  HObject* mgr = As(made, IID_IGXRequestMgr, "com/tavoware/req/ReqMgr");
  ASSERT_NE(mgr, nullptr);

  // A null class id, and arguments the manager refuses: no request.
  EXPECT_EQ(NewRequest(mgr, nullptr), nullptr);
  // Same class id as the accepted call below, so the refusal comes from the 1 alone.
  EXPECT_EQ(NewRequest(mgr, Guid(IID_INULL), 1), nullptr);
  HObject* request = NewRequest(mgr, Guid(IID_INULL));
  ASSERT_TRUE(Is(request, "com/tavoware/req/RequestAdmin"));

  // The id as two words, and the request found by it.
  GXPtr<IGXRequestAdmin> native = GXPtr<IGXRequestAdmin>::Adopt(static_cast<IGXRequestAdmin*>(
      GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(request), IID_IGXRequestAdmin)));
  tagGXRequestID id{};
  ASSERT_EQ(native->GetID(&id), GX_OK);
  HObject* javaId = GXJvmHandle<HObject>(reinterpret_cast<jobject>(
      execute_java_dynamic_method(m_ee, request, "getIDnative", "()Lcom/tavoware/types/GXRequestID;")));
  ASSERT_NE(javaId, nullptr);
  // jint is signed: a word of 0x80000000 or more is negative in Java, so the casts go back to
  // unsigned before comparing.
  EXPECT_EQ(static_cast<uint32_t>(IntField(javaId, "low")), id.low);
  EXPECT_EQ(static_cast<uint32_t>(IntField(javaId, "high")), id.high);
  HObject* found = Obj(mgr, "getRequestnative",
                       "(Lcom/tavoware/types/COM;Lcom/tavoware/types/GXRequestID;)Lcom/tavoware/req/RequestAdmin;",
                       nullptr, javaId);
  ASSERT_NE(found, nullptr);
  auto* same = static_cast<IUnknown*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(found), IID_IGXRequestAdmin));
  // Both pointers were got by asking for IGXRequestAdmin, so equal addresses mean one native
  // object, not a second one with the same id.
  EXPECT_EQ(same, static_cast<IUnknown*>(native.get()));
  if (same) same->Release();

  // States: the table's refusals come back, the state stays.
  EXPECT_EQ(Int(request, "getStatenative", "()I"), static_cast<jint>(GXREQ_STATE_NEW));
  // The rows run in order on one request, so each starts in the state the row before left. From
  // state 1, 7 and 2 are refused, 0 is taken, and 4 is then refused from 0. Moving a row can
  // change what the later ones test.
  const struct {
    jint to;
    HRESULT result;
    jint after;
  } moves[] = {{7, GXE_REQ_BADSTATE, 1}, {2, GXE_REQ_NOTALLOWED, 1}, {0, GX_OK, 0}, {4, GXE_REQ_NOTALLOWED, 0}};
  for (const auto& m : moves) {
    SCOPED_TRACE(m.to);
    EXPECT_EQ(Int(request, "setStatenative", "(I)I", m.to), static_cast<jint>(m.result));
    EXPECT_EQ(Int(request, "getStatenative", "()I"), m.after);
  }

  // A class id by reference: null refuses, and GetCLSID writes only a copy.
  HObject* face = As(request, IID_IGXRequest, "com/tavoware/req/Request");
  ASSERT_NE(face, nullptr);
  // Differs from the IID_INULL the request was made with, so reading it back proves that the set
  // took effect.
  constexpr GUID kLogic = GX_GUID(0x11111111, 0x2222, 0x3333, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x01);
  EXPECT_EQ(Int(face, "setCLSIDnative", "(Lcom/tavoware/types/GUID;)I", nullptr), static_cast<jint>(GXE_POINTER));
  EXPECT_EQ(Int(face, "setCLSIDnative", "(Lcom/tavoware/types/GUID;)I", Guid(kLogic)), 0);
  // Starts as IID_INULL and must still be that after the call, although the call answers 0: Java
  // does not learn the class id this way.
  HObject* probe = Guid(IID_INULL);
  EXPECT_EQ(Int(face, "getCLSIDnative", "(Lcom/tavoware/types/GUID;)I", probe), 0);
  std::unique_ptr<GUID> after(GXJavaGetGUID(GXJvmHandle<Hcom_tavoware_types_GUID>(probe)));
  ASSERT_TRUE(after);
  EXPECT_EQ(*after, IID_INULL);
  GUID stored{};
  // Reads the id from the C++ object, since the Java call does not bring it back; the downcast
  // relies on the manager's requests being GXRequestAdmin objects.
  ASSERT_EQ(static_cast<GXRequestAdmin*>(native.get())->Face()->GetCLSID(&stored), GX_OK);
  EXPECT_EQ(stored, kLogic);

  // A notification client added and taken off by its cookie.
  auto recorder = GXPtr<NotifyRecorder>::Adopt(new NotifyRecorder);
  HObject* source = As(request, IID_IGXNotifySource, "com/tavoware/req/RequestNotifySRC");
  ASSERT_NE(source, nullptr);
  HObject* client = Keep(GXJavaConstructorCOM("com/tavoware/types/COM", static_cast<IGXNotify*>(recorder.get())));
  const jint cookie = Int(source, "addNotifynative", "(Lcom/tavoware/types/COM;III)I", client, 0, 0, 0);
  EXPECT_NE(cookie, 0);
  EXPECT_EQ(Int(source, "delNotifynative", "(I)I", cookie), 0);
  EXPECT_EQ(Int(request, "killnative", "(I)I", 0), 0);
}

TEST_F(RequestsFromJava, TheWaitQueueAndTheHolders) {
  GXPtr<GXReqMgr> manager = NamedManager(module.get(), "HolderMgr");
  auto queue = GXPtr<GXWaitQueue>::Adopt(new GXWaitQueue(ctx.threads.get(), manager.get()));
  HObject* javaQueue = Keep(GXJavaConstructorCOM("com/tavoware/req/WaitQueue", static_cast<IGXQueue*>(queue.get())));
  HObject* a = Keep(GXJavaConstructorCOM("com/tavoware/types/COM", &first));
  HObject* b = Keep(GXJavaConstructorCOM("com/tavoware/types/COM", &second));
  // Adding a at the tail and then b at the head gives b, a. The first getHead must answer b, which
  // wraps `second`, and take it out, leaving 1; the next takes a and leaves 0.
  EXPECT_EQ(Int(javaQueue, "addTailnative", "(Lcom/tavoware/types/COM;)I", a), 0);
  EXPECT_EQ(Int(javaQueue, "addHeadnative", "(Lcom/tavoware/types/COM;)I", b), 0);
  EXPECT_EQ(Int(javaQueue, "countnative", "()I"), 2);
  HObject* head = Obj(javaQueue, "getHeadnative", "(II)Lcom/tavoware/types/COM;", 0, 0);
  auto* got = static_cast<IUnknown*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(head), IID_IUnknown));
  // The cast goes through IGXObject to say which IUnknown of the object is meant; the address must
  // match the one answered for IID_IUnknown.
  EXPECT_EQ(got, static_cast<IUnknown*>(static_cast<IGXObject*>(&second)));
  if (got) got->Release();
  EXPECT_EQ(Int(javaQueue, "countnative", "()I"), 1);
  EXPECT_NE(Obj(javaQueue, "getHeadnative", "(II)Lcom/tavoware/types/COM;", 0, 0), nullptr);
  EXPECT_EQ(Int(javaQueue, "countnative", "()I"), 0);

  // The manager's three holders.
  auto log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture);
  CheckHolderNatives("com/tavoware/req/ReqMgrEC", static_cast<IGXRequestMgr*>(manager.get()), log.get());
  CheckHolderNatives("com/tavoware/req/ReqMgrQC", static_cast<IGXRequestMgr*>(manager.get()),
                     static_cast<IGXQueue*>(queue.get()));
  CheckHolderNatives("com/tavoware/req/ReqMgrTC", static_cast<IGXRequestMgr*>(manager.get()), ctx.threads.get());
}

// A remote module that records the port it is asked for.
class PortRecorder final : public IGXModuleReqRemote, public GXCounted {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXModuleReqRemote, this}});
  }
  unsigned long AddRef() override { return ++refs; }
  // Never deletes, whatever the count: the one recorder is a static object, not from the heap.
  unsigned long Release() override { return --refs; }
  HRESULT Init(IGXObject*) override { return GX_OK; }
  HRESULT Uninit(IGXObject*) override { return GX_OK; }
  HRESULT FindReqMgr(unsigned long address, unsigned short port, IGXObject** out) override {
    this->address = address;
    this->port = port;
    *out = nullptr;
    return GXE_NOTAVAILABLE;
  }
  unsigned long address = 0;
  unsigned short port = 0;
};

TEST_F(RequestsFromJava, TheRemoteModuleGetsTheLow16BitsOfThePort) {
  // Static because the Java object may hold it past the end of the body: Java ends only in
  // TearDown, when a local would already be destroyed.
  static PortRecorder recorder;
  HObject* remote = Keep(GXJavaConstructorCOM("com/tavoware/reqp/ReqPModule", static_cast<IGXModuleReqRemote*>(&recorder)));
  // 65536 + 8080 is 73616, whose low 16 bits are 8080; -1 has all bits set and gives 65535.
  const jint ports[] = {8080, 65536 + 8080, -1};
  const unsigned short expected[] = {8080, 8080, 65535};
  for (size_t i = 0; i < std::size(ports); ++i) {
    EXPECT_EQ(Obj(remote, "findReqMgrnative", "(II)Lcom/tavoware/types/COM;", 0x7F000001, ports[i]), nullptr);
    EXPECT_EQ(recorder.port, expected[i]) << ports[i];
    EXPECT_EQ(recorder.address, 0x7F000001u);
  }
  // Makes the Java object give up its reference now and not in TearDown, so the count can be
  // checked here; 1 is what must be left.
  Int(remote, "COMClear", "()I");
  EXPECT_EQ(recorder.refs, 1);
}

}  // namespace
