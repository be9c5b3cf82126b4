// The unit binder's bound data from Java (the bytes copied, the data given
// back to its allocator once, on success and on failure), the protocol
// manager's protocols, the administration step's executor with null
// objects, and the holders of the binder, the protocol manager and the
// administration client on their real owners.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "admincli_module.h"
#include "admincli_prot.h"
#include "counting_object.h"
#include "gx/exec.h"
#include "gx/thread.h"
#include "java_calls.h"
#include "prot_mgr.h"
#include "prot_module.h"
#include "unit_binder.h"

namespace {

// A binder that hands out `bytes` from its own allocator and counts what
// comes back to it.
class DataBinder final : public IGXBinder, public IGXMallocClient, public GXCounted {
 public:
  // IUnknown and IGXObject are both answered through the IGXBinder base, so the object has one
  // identity although it has two interface bases.
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, static_cast<IGXBinder*>(this)},
                         {&IID_IGXObject, static_cast<IGXBinder*>(this)},
                         {&IID_IGXBinder, static_cast<IGXBinder*>(this)},
                         {&IID_IGXMallocClient, static_cast<IGXMallocClient*>(this)}});
  }
  unsigned long AddRef() override { return ++refs; }
  // Only counts and never deletes, because the tests keep these objects on the stack or in the
  // fixture.
  unsigned long Release() override { return --refs; }
  HRESULT Bind(const GUID&, unsigned long, unsigned long, IGXObject*, IGXObject** out) override {
    *out = nullptr;
    return GXE_NOTAVAILABLE;
  }
  // Hands a block out even when result is a failure, which is how the test gets a failed call that
  // still has data to give back.
  HRESULT BindData(const GUID&, unsigned long, unsigned long, unsigned long type, IGXObject*, unsigned char** data,
                   unsigned long* length) override {
    lastType = type;
    auto* block = new unsigned char[bytes.size() + 1];
    std::memcpy(block, bytes.data(), bytes.size());
    handedOut.push_back(block);
    *data = block;
    *length = static_cast<unsigned long>(bytes.size());
    return result;
  }
  // Deletes only blocks still listed in handedOut. A second free of the same block, a foreign
  // pointer or null is counted in strayFrees instead of corrupting the heap, so the test can check
  // for it.
  HRESULT Free(void* block) override {
    for (auto it = handedOut.begin(); it != handedOut.end(); ++it)
      if (*it == block) {
        delete[] *it;
        handedOut.erase(it);
        ++freed;
        return GX_OK;
      }
    ++strayFrees;
    return GXE_POINTER;
  }
  // The explicit 8 keeps the zero byte and what follows it (2 + 1 + 5 characters); without it the
  // string would end at "ok" and a copy cut at the zero would go unnoticed.
  std::string bytes = std::string("ok\0bytes", 8);
  HRESULT result = GX_OK;
  unsigned long lastType = 0;
  std::vector<unsigned char*> handedOut;
  int freed = 0, strayFrees = 0;
};

// An executor that records what it is given.
class RecordingExec final : public IGXExec, public GXCounted {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXExec, this}});
  }
  unsigned long AddRef() override { return ++refs; }
  unsigned long Release() override { return --refs; }
  // Keeps the raw pointers without taking references, so they are good for comparing only. The odd
  // result lets the test see that it reaches Java unchanged.
  HRESULT Execute(unsigned long flags, IGXObject* input, IGXObject* output, IGXObject* extra, unsigned long a,
                  unsigned long b, unsigned long c, IGXObject* context, IGXObject* request) override {
    ++calls;
    numbers = {flags, a, b, c};
    objects = {input, output, extra, context, request};
    return 0x12345;
  }
  int calls = 0;
  std::vector<unsigned long> numbers;
  std::vector<IGXObject*> objects;
};

class PipelineFromJava : public ::testing::Test, protected GXJavaCalls {
 protected:
  void SetUp() override { StartJava(); }
  void TearDown() override { EndJava(); }
  // Takes the GUID by value, so that a constant can be passed and the Java copy is made from a
  // writable local.
  HObject* Guid(GUID id) { return GXJvmHandle<HObject>(GXJvmRef(GXMakeJavaGUID(&id))); }
  // The arguments after the signature are untyped and must follow it exactly: class id, flags 0,
  // reserved 0, type 1000 and a null input. The 1000 is what lastType should show later.
  jobject BindData(HObject* binder, HObject* classId) {
    return reinterpret_cast<jobject>(execute_java_dynamic_method(
        m_ee, binder, "bindDatanative", "(Lcom/tavoware/types/GUID;IIILcom/tavoware/types/COM;)Lcom/tavoware/types/bindDataIBinder;",
        classId, 0, 0, 1000, nullptr));
  }
  DataBinder chained;  // outlives the Java objects that hold it
};

TEST_F(PipelineFromJava, BoundDataIsCopiedAndGivenBackOnce) {
  auto unit = GXPtr<gx::bindu::GXBinderU>::Adopt(new gx::bindu::GXBinderU(gx::bindu::BinderEnvironment{}));
  HObject* binder = Keep(GXJavaConstructorCOM("com/tavoware/bindu/BinderU", static_cast<IGXBinder*>(unit.get())));
  constexpr GUID kLogic = GX_GUID(0x11111111, 0x2222, 0x3333, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x01);
  // Without a binder to chain to, the unit binder fails: no holder.
  EXPECT_EQ(BindData(binder, Guid(kLogic)), nullptr);
  // From here the unit binder passes BindData on to chained, and the block comes back to chained's
  // Free by the same way.
  ASSERT_EQ(unit->SetBinder(static_cast<IGXBinder*>(&chained)), GX_OK);

  jobject holder = BindData(binder, Guid(kLogic));
  ASSERT_NE(holder, nullptr);
  jclass cls = Env()->GetObjectClass(holder);
  EXPECT_EQ(Env()->GetIntField(holder, Env()->GetFieldID(cls, "length", "I")), 8);
  auto bytes = static_cast<jbyteArray>(Env()->GetObjectField(holder, Env()->GetFieldID(cls, "data", "[B")));
  ASSERT_NE(bytes, nullptr);
  ASSERT_EQ(Env()->GetArrayLength(bytes), 8);
  std::string got(8, '\0');
  Env()->GetByteArrayRegion(bytes, 0, 8, reinterpret_cast<jbyte*>(got.data()));
  // Compares all 8 bytes, including the five behind the zero.
  EXPECT_EQ(got, chained.bytes);
  EXPECT_EQ(chained.lastType, 1000u);
  // One call has handed out one block, so one free and an empty list mean that it was neither
  // leaked nor freed twice.
  EXPECT_EQ(chained.freed, 1);
  EXPECT_TRUE(chained.handedOut.empty());

  // A failure that still handed data out: no holder, the data given back.
  chained.result = GXE_NOTAVAILABLE;
  EXPECT_EQ(BindData(binder, Guid(kLogic)), nullptr);
  EXPECT_EQ(chained.freed, 2);
  // A null class id calls nothing.
  EXPECT_EQ(BindData(binder, nullptr), nullptr);
  EXPECT_EQ(chained.freed, 2);
  EXPECT_EQ(chained.strayFrees, 0);
  EXPECT_EQ(Obj(binder, "bindnative", "(Lcom/tavoware/types/GUID;IILcom/tavoware/types/COM;)Lcom/tavoware/types/COM;",
                nullptr, 0, 0, nullptr),
            nullptr);

  // The binder's two holders.
  DataBinder other;
  ServiceStandIn remote;
  CheckHolderNatives("com/tavoware/bindu/BinderUBC", static_cast<IGXBinder*>(unit.get()), static_cast<IGXBinder*>(&other));
  CheckHolderNatives("com/tavoware/bindu/BinderURC", static_cast<IGXBinder*>(unit.get()), remote.Identity());
  // Locals are destroyed in reverse order, so other goes before unit; the unit binder must let go
  // of its chained binder first.
  unit->SetBinder(nullptr);
}

TEST_F(PipelineFromJava, ExecutorGetsFiveNullObjects) {
  // Lives on the stack, so the Java object has to drop its reference through COMClear before this
  // test returns.
  RecordingExec exec;
  HObject* adminp = Keep(GXJavaConstructorCOM("com/tavoware/adminp/AdminP", static_cast<IGXExec*>(&exec)));
  EXPECT_EQ(Int(adminp, "executenative",
                "(ILcom/tavoware/types/COM;Lcom/tavoware/types/COM;Lcom/tavoware/types/COM;IIILcom/tavoware/types/COM;"
                "Lcom/tavoware/types/COM;)I",
                7, nullptr, nullptr, nullptr, 1, 2, -1, nullptr, nullptr),
            0x12345);
  EXPECT_EQ(exec.calls, 1);
  // The numbers are recorded as flags, a, b, c. The Java -1 arrives as 0xFFFFFFFF, widened without
  // its sign.
  EXPECT_EQ(exec.numbers, (std::vector<unsigned long>{7, 1, 2, 0xFFFFFFFFul}));
  EXPECT_EQ(exec.objects, (std::vector<IGXObject*>(5, nullptr)));
  Int(adminp, "COMClear", "()I");
  // Back to the one reference it started with: the Java object's own was released, and the call
  // left none behind.
  EXPECT_EQ(exec.refs, 1);
}

TEST_F(PipelineFromJava, ProtocolsAndTheHoldersOfTheManagerAndTheAdministrationClient) {
  auto module = GXPtr<GXProtMgrModule>::Adopt(new GXProtMgrModule);
  HObject* javaModule = Keep(GXJavaConstructorCOM("com/tavoware/prot/ProtMgrModule", static_cast<IGXModuleProtMgr*>(module.get())));
  HObject* made = Obj(javaModule, "createProtMgrnative", "()Lcom/tavoware/types/COM;");
  ASSERT_NE(made, nullptr);
  // Gets the native manager out of the returned COM object, so that the test can wrap it as a
  // ProtMgr and also use it directly as the holders' owner.
  auto manager = GXPtr<IGXProtMgr>::Adopt(
      static_cast<IGXProtMgr*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(made), IID_IGXProtMgr)));
  ASSERT_TRUE(manager);
  HObject* javaManager = Keep(GXJavaConstructorCOM("com/tavoware/prot/ProtMgr", manager.get()));
  auto admin = GXPtr<GXAdminCliModule>::Adopt(new GXAdminCliModule);
  GXPtr<IGXObject> prot;
  ASSERT_EQ(admin->CreateProt(prot.put()), GX_OK);
  // A plain COM wrapper is enough for the handler, since addProtnative takes a COM.
  HObject* javaProt = Keep(GXJavaConstructorCOM("com/tavoware/types/COM", prot.get()));
  const char* add = "(Lcom/tavoware/types/COM;III)I";
  // The cookie names the registration and is what delProtnative needs below. Zero is the answer
  // for a refused handler, so a successful add must give something else.
  const jint cookie = Int(javaManager, "addProtnative", add, javaProt, 9, 0, 0);
  EXPECT_NE(cookie, 0);
  EXPECT_EQ(Int(javaManager, "addProtnative", add, nullptr, 9, 0, 0), 0) << "a refused handler";
  EXPECT_EQ(Int(javaManager, "delProtnative", "(I)I", cookie), 0);

  auto log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture);
  GXPtr<IGXModuleThread> threads;
  ASSERT_EQ(GXCreateModuleThread(threads.put()), GX_OK);
  ServiceStandIn requests;
  // The manager owns two of these holders, one for an event log and one for threads; the other two
  // belong to the administration client's protocol and module, each checked on the real object.
  CheckHolderNatives("com/tavoware/prot/ProtMgrELC", manager.get(), log.get());
  CheckHolderNatives("com/tavoware/prot/ProtMgrTC", manager.get(), threads.get());
  CheckHolderNatives("com/tavoware/admincli/AdminCliProt", prot.get(), requests.Identity());
  CheckHolderNatives("com/tavoware/admincli/AdminCliModule", static_cast<IGXModuleProt*>(admin.get()), log.get());
}

}  // namespace
