// The transaction service from Java over the real manager and kit in this
// process (one scripted resource manager, the event manager on a driven
// clock; the kit is one per process, so this test has its binary to
// itself): a transaction begun, a completion resource registered through
// registerResourcenative, committed; another rolled back; its status, id,
// global id (the manager's) and rolled-back flag as Java sees them.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "gx/clock.h"
#include "gx/context_functions.h"
#include "gx/eventmgr.h"
#include "gx/thread.h"
#include "java_calls.h"
#include "kit_calls.h"
#include "scripted_switch.h"
#include "txn_service.h"

namespace {

// A completion resource: what it was told, in order.
class Resource final : public GXObjectBase<IGXTxnResource, IID_IGXTxnResource> {
 public:
  HRESULT BeforeCompletion(unsigned long, char* ok) override { return calls += "B", *ok = 1, GX_OK; }
  HRESULT AfterCompletion(unsigned long, char committed) override {
    return calls += committed ? "C" : "R", GX_OK;
  }
  HRESULT AfterFinish(unsigned long) override { return calls += "F", GX_OK; }
  std::string calls;
};

class TxnMgrFromJava : public ::testing::Test, public GXJavaCalls {
 protected:
  static void SetUpTestSuite() {
    clock = std::make_shared<GXManualClock>();
    context = new GXPtr<IGXContext>(GXPtr<IGXContext>::Adopt(GXCreateContext()));
    GXPtr<IGXEventMgr> events;
    GXPtr<IGXModuleThread> threads;
    GXCreateEventMgr(events.put(), clock);
    GXCreateModuleThread(threads.put());
    (*context)->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    (*context)->SetObject("IID_IGXModuleThread", 0, 0, 0, threads.get(), 0, 0, 0);
    std::string path;
    ASSERT_TRUE(GXLoadKit(GX_TXN_LIB_DIR, &path)) << path;
    service = new GXTxnMgr();
    ASSERT_EQ(service->Init(context->get(), 300, 1), GX_OK);
    unsigned long rmid = 0;
    ASSERT_EQ(tmxa_RegisterRMI("scripted", "", scripted::StaticSwitch(), 0, &rmid), 0u);
    ASSERT_EQ(tmxa_Init(), 0u);
    ASSERT_EQ(tmxa_OpenRMIs(), 0u);
    ASSERT_EQ(service->FinishInit(), GX_OK);
  }
  void SetUp() override {
    ASSERT_NE(service, nullptr);
    StartJava();
  }
  void TearDown() override { EndJava(); }

  static inline std::shared_ptr<GXManualClock> clock;
  static inline GXPtr<IGXContext>* context = nullptr;
  static inline GXTxnMgr* service = nullptr;  // kept for the process: the kit stays loaded
};

TEST_F(TxnMgrFromJava, BegunCommittedAndRolledBack) {
  HObject* txn = Keep(GXJavaConstructorCOM("com/tavoware/txnmgr/TxnMgr", static_cast<IGXTxnMgr*>(service)));
  auto resource = GXPtr<Resource>::Adopt(new Resource());
  HObject* jresource = Keep(GXJavaConstructorCOM("com/tavoware/types/COM", static_cast<IGXTxnResource*>(resource.get())));
  ASSERT_EQ(Int(txn, "registerResourcenative", "(Lcom/tavoware/types/COM;)I", jresource), 0);

  EXPECT_EQ(Int(txn, "getTidnative", "()I"), 0) << "none yet";
  ASSERT_EQ(Int(txn, "beginnative", "()I"), 0);
  const jint tid = Int(txn, "getTidnative", "()I");
  EXPECT_NE(tid, 0);
  unsigned long status = 99;
  service->GetStatus(&status);
  EXPECT_EQ(Int(txn, "getStatusnative", "()I"), static_cast<jint>(status));
  // The global id is the manager's, as long as it says.
  tagGXGlobalTid native{};
  ASSERT_EQ(service->GetGlobalTid(static_cast<unsigned long>(tid), &native), GX_OK);
  HObject* global = Obj(txn, "getGlobalTidnative", "(I)Lcom/tavoware/types/GXGlobalTid;", tid);
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(IntField(global, "length"), static_cast<jint>(native.length));
  auto data = static_cast<jbyteArray>(Env()->GetObjectField(global, Env()->GetFieldID(Env()->GetObjectClass(global), "data", "[B")));
  ASSERT_NE(data, nullptr);
  std::string bytes(static_cast<size_t>(Env()->GetArrayLength(data)), '\0');
  Env()->GetByteArrayRegion(data, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<jbyte*>(bytes.data()));
  EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(native.data), native.length));
  EXPECT_EQ(Int(txn, "checkIfRolledBacknative", "(I)I", tid), 0);
  EXPECT_EQ(Int(txn, "commitnative", "()I"), 0);
  EXPECT_EQ(resource->calls, "BCF");
  EXPECT_EQ(Int(txn, "getTidnative", "()I"), 0) << "the thread's transaction ended";

  // Another, rolled back.
  resource->calls.clear();
  ASSERT_EQ(Int(txn, "beginnative", "()I"), 0);
  const jint second = Int(txn, "getTidnative", "()I");
  EXPECT_NE(second, tid);
  EXPECT_EQ(Int(txn, "rollbacknative", "()I"), 0);
  EXPECT_EQ(resource->calls, "RF");
  // The rolled-back one and an unknown one: what the manager answers C++
  // (a flag only when its code is 0).
  for (const jint which : {second, jint{0x7FFFFFF0}}) {
    SCOPED_TRACE(which);
    char rolledBack = 0;
    const HRESULT hr = service->CheckIfRolledBack(static_cast<unsigned long>(which), &rolledBack);
    EXPECT_EQ(Int(txn, "checkIfRolledBacknative", "(I)I", which), hr == GX_OK ? rolledBack : 0);
    tagGXGlobalTid id{};
    const bool known = service->GetGlobalTid(static_cast<unsigned long>(which), &id) == GX_OK;
    EXPECT_EQ(Obj(txn, "getGlobalTidnative", "(I)Lcom/tavoware/types/GXGlobalTid;", which) != nullptr, known);
  }
  EXPECT_EQ(Int(txn, "registerResourcenative", "(Lcom/tavoware/types/COM;)I", nullptr), 0) << "cleared";
}

}  // namespace
