// The transaction service from Java over the real manager and kit in this
// process (one scripted resource manager, the event manager on a driven
// clock; the kit is one per process, so this test has its binary to
// itself): a transaction begun, a completion resource registered through
// registerResourcenative, committed; another rolled back; its status, id,
// global id (the manager's) and rolled-back flag as Java sees them; the
// association manager and association listeners from Java.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gx/clock.h"
#include "gx/context_functions.h"
#include "gx/eventmgr.h"
#include "gx/thread.h"
#include "assoc_mgr.h"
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

// An object id named by its text: equal to an id of the same text.
class Oid final : public GXObjectBase<IGXObjectId, IID_IGXObjectId> {
 public:
  explicit Oid(std::string text) : text(std::move(text)) {}
  HRESULT GetKind(unsigned long* out) override { return *out = 2, GX_OK; }
  HRESULT GetLength(unsigned long* out) override { return *out = text.size(), GX_OK; }
  HRESULT Hash(unsigned long* out) override { return *out = std::hash<std::string>{}(text), GX_OK; }
  HRESULT GetBytes(unsigned char* bytes, unsigned long size) override {
    return std::memcpy(bytes, text.data(), std::min<size_t>(size, text.size())), GX_OK;
  }
  HRESULT Compare(IGXObjectId* other, char* equal) override {
    char theirs[64] = "";
    if (other) other->GetText(theirs, sizeof theirs);
    return *equal = other && text == theirs, GX_OK;
  }
  HRESULT GetText(char* buffer, unsigned long size) override { return std::snprintf(buffer, size, "%s", text.c_str()), GX_OK; }
  std::string text;
};

// An association listener of the bean container's side (it answers both
// listener interfaces): what it was told.
class Listener final : public GXObjectBase<IGXTxnAssocListener, IID_IGXTxnAssocListener> {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (iid == IID_IGXTxnListener) return AddRef(), *out = static_cast<IGXTxnListener*>(this), GX_OK;
    return GXObjectBase::QueryInterface(iid, out);
  }
  HRESULT BeforeCompletion(unsigned long tid) override { return Add("before " + std::to_string(tid)); }
  HRESULT AfterCompletion(unsigned long tid, char c) override {
    return Add("after " + std::to_string(tid) + " " + std::to_string(static_cast<int>(c)));
  }
  HRESULT AfterFinish(unsigned long tid) override { return Add("finish " + std::to_string(tid)); }
  HRESULT AfterAssociation(unsigned long tid, IGXObjectId* oid) override {
    char text[64] = "null";
    if (oid) oid->GetText(text, sizeof text);
    return Add("associated " + std::to_string(tid) + " " + text);
  }
  HRESULT Add(const std::string& e) { return events.push_back(e), GX_OK; }
  std::vector<std::string> events;
};

// The association manager from Java: a listener registered, pairs made and
// read, the manager told of completion as a listener (TxnAssocListener over
// it) forgets a finished transaction's pairs; a native association
// listener told through all four natives.
TEST_F(TxnMgrFromJava, AssociationsAndTheirListener) {
  auto manager = GXPtr<GXTxnAssocMgr>::Adopt(new GXTxnAssocMgr(nullptr));
  HObject* assoc = Keep(GXJavaConstructorCOM("com/tavoware/txnmgr/TxnAssocMgr", manager->AssocFace()));
  auto listener = GXPtr<Listener>::Adopt(new Listener());
  HObject* jlistener =
      Keep(GXJavaConstructorCOM("com/tavoware/txnmgr/TxnAssocListener", static_cast<IGXTxnAssocListener*>(listener.get())));
  auto oid = GXPtr<Oid>::Adopt(new Oid("oid-1")), other = GXPtr<Oid>::Adopt(new Oid("oid-2"));
  HObject* joid = Keep(GXJavaConstructorCOM("com/tavoware/types/COM", static_cast<IGXObjectId*>(oid.get())));
  HObject* jother = Keep(GXJavaConstructorCOM("com/tavoware/types/COM", static_cast<IGXObjectId*>(other.get())));
  const char* com = "(Lcom/tavoware/types/COM;)I";
  ASSERT_EQ(Int(assoc, "registerListenernative", com, jlistener), 0);
  EXPECT_EQ(Int(assoc, "txnAssociatednative", "(ILcom/tavoware/types/COM;)I", 5, joid), 0);
  EXPECT_EQ(Int(assoc, "getAssociatedTidnative", com, joid), 5);
  EXPECT_EQ(Int(assoc, "getAssociatedTidnative", com, jother), 0);
  EXPECT_EQ(Int(assoc, "txnAssociatednative", "(ILcom/tavoware/types/COM;)I", 5, nullptr), static_cast<jint>(GXE_POINTER));

  // The manager as the transaction service's listener, told from Java.
  HObject* asListener =
      Keep(GXJavaConstructorCOM("com/tavoware/txnmgr/TxnAssocListener", static_cast<IGXTxnListener*>(manager.get())));
  EXPECT_EQ(Int(asListener, "beforeCompletionnative", "(I)I", 5), 0);
  EXPECT_EQ(Int(asListener, "afterCompletionnative", "(II)I", 5, 0x101), 0);
  EXPECT_EQ(Int(asListener, "afterFinishnative", "(I)I", 5), 0);
  EXPECT_EQ(Int(assoc, "getAssociatedTidnative", com, joid), 0) << "finished: forgotten";
  EXPECT_EQ(Int(asListener, "afterAssociationnative", "(ILcom/tavoware/types/COM;)I", 5, joid),
            static_cast<jint>(GXE_NOTAVAILABLE))
      << "the manager is no association listener";

  // The native listener through its own natives.
  EXPECT_EQ(Int(jlistener, "afterAssociationnative", "(ILcom/tavoware/types/COM;)I", 7, joid), 0);
  EXPECT_EQ(Int(jlistener, "afterCompletionnative", "(II)I", 7, 0xFF), 0);
  EXPECT_EQ(listener->events, (std::vector<std::string>{"associated 5 oid-1", "before 5", "after 5 1", "finish 5",
                                                        "associated 7 oid-1", "after 7 -1"}));
  EXPECT_EQ(Int(assoc, "registerListenernative", com, nullptr), 0);
}

}  // namespace
