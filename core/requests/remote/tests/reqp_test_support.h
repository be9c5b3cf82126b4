// Two engines in one process for the remote-request tests: each side has a
// context with its connection manager, the protocol manager, the request
// manager module (loaded as the engine loads it) and the remote module;
// side B runs requests on a test step list that plays an AppLogic.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "conn_test_support.h"
#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "gx/class_table.h"
#include "gx/factory.h"
#include "gx/gds.h"
#include "gx/engine_identity.h"
#include "gx/protmgr.h"
#include "gx/reqmgr.h"
#include "gx/reqremote.h"
#include "gx/request.h"
#include "gx/request_step.h"
#include "gx/stream.h"
#include "gx/thread.h"
#include "prot_module.h"
#include "reqp_module.h"

namespace gx::reqp::test {

using namespace gx::conn::test;

// The classes the test step knows: one that writes its pieces and answers,
// one that fails, one that waits until the test lets it go.
// {7E5A0001-0000-4000-8000-000000000001} ...
inline constexpr GUID kEchoClass = GX_GUID(0x7E5A0001, 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 1);
inline constexpr GUID kFailClass = GX_GUID(0x7E5A0002, 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 2);
inline constexpr GUID kHoldClass = GX_GUID(0x7E5A0003, 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 3);
inline constexpr char kEchoText[] = "{7E5A0001-0000-4000-8000-000000000001}";
inline constexpr char kFailText[] = "{7E5A0002-0000-4000-8000-000000000002}";
inline constexpr size_t kPieceBytes = 10000;  // more than the buffering stream holds
inline constexpr HRESULT kLogicFailure = 0x80161234;

// Released by the test to end every request of kHoldClass.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  int waiting = 0;
  void Wait() {
    std::unique_lock<std::mutex> hold(mutex);
    ++waiting;
    changed.notify_all();
    changed.wait_for(hold, std::chrono::seconds(30), [this] { return open; });
  }
  void Open() {
    std::lock_guard<std::mutex> hold(mutex);
    open = true;
    changed.notify_all();
  }
  bool AwaitWaiting(int n) {
    std::unique_lock<std::mutex> hold(mutex);
    return changed.wait_for(hold, std::chrono::seconds(10), [&] { return waiting >= n; });
  }
};

// Plays the AppLogic: three pieces "a…", "b…", "c…" to "GX_stream", then
// "answer" = "from B", "peer" = whether "GX_frompeer" was set and, when the
// input asks, a "big" answer.
class TestStep final : public IGXRequestStep {
 public:
  explicit TestStep(Gate* gate) : m_gate(gate) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXRequestStep, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT ExecStep(IGXRequest* request) override {
    GUID classId;
    request->GetCLSID(&classId);
    if (classId == kFailClass) {
      GXReqError(request, kLogicFailure, "the test AppLogic failed");  // as the execute step records it
      return kLogicFailure;
    }
    if (classId == kHoldClass) m_gate->Wait();
    GXPtr<IGXObject> in, out;
    request->GetDataIn(in.put());
    request->GetDataOut(out.put());
    auto input = in.as<IGXValList>(IID_IGXValList);
    auto output = out.as<IGXValList>(IID_IGXValList);
    uint16_t type = 0;
    GXVALUE value{};
    GXPtr<IGXStream> stream;
    if (GXGetValList(input.get(), "GX_stream", &type, &value) == GX_OK && value.punkVal)
      value.punkVal->QueryInterface(IID_IGXStream, stream.put_void());
    if (stream)
      for (char c : {'a', 'b', 'c'}) stream->Send(0, std::string(kPieceBytes, c).c_str(), kPieceBytes);
    GXSetValListString(output.get(), "answer", "from B");
    // "big" asks for an answer of that many bytes ('z'), larger than a
    // connection's read-ahead when the test wants.
    if (int32_t big = GXGetValListInt(input.get(), "big"); big > 0)
      GXSetValListString(output.get(), "big", std::string(static_cast<size_t>(big), 'z').c_str());
    GXSetValListInt(output.get(), "peer", GXGetValListInt(input.get(), GX_FROMPEER));
    std::function<void()> during;
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      ranOn.push_back(std::this_thread::get_id());
      during = std::exchange(m_during, nullptr);
    }
    if (during) during();
    ++runs;
    return GX_OK;
  }
  // Run once, inside the next request that answers (as its AppLogic would).
  void During(std::function<void()> what) {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_during = std::move(what);
  }
  // The threads the answering requests ran on, in order.
  std::vector<std::thread::id> RanOn() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return ranOn;
  }
  HRESULT NextStep(IGXRequest*, IGXRequestStep** next) override {
    *next = nullptr;
    return GX_OK;
  }
  HRESULT NextStepInit(IGXRequestStep*) override { return GX_OK; }
  std::atomic<int> runs{0};

 private:
  ~TestStep() = default;
  GXBasic m_ref;
  Gate* m_gate;
  std::mutex m_mutex;
  std::vector<std::thread::id> ranOn;
  std::function<void()> m_during;
};

// Records the end of a request (the first kind heard).
class EndRecorder final : public IGXNotify {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXNotify, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT OnNotify(IGXObject*, unsigned long kind, unsigned long, unsigned long, unsigned long) override {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_kinds.push_back(kind);
    m_changed.notify_all();
    return GX_OK;
  }
  unsigned long Await(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    std::unique_lock<std::mutex> hold(m_mutex);
    m_changed.wait_for(hold, limit, [this] { return !m_kinds.empty(); });
    return m_kinds.empty() ? 0 : m_kinds[0];
  }
  size_t Count() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_kinds.size();
  }

 private:
  ~EndRecorder() = default;
  GXBasic m_ref;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<unsigned long> m_kinds;
};

inline GXPtr<IGXValList> NewList() { return GXPtr<IGXValList>::Adopt(GXCreateValList()); }

// A configuration of the test's own: the class table names kEchoClass
// "Echo" and kFailClass "Fails"; `reqLines` go to the request managers'
// settings ("ThreadMax = 1").
class TestConfig {
 public:
  explicit TestConfig(const std::string& reqLines = "") {
    std::string pattern = (std::filesystem::temp_directory_path() / "reqp_test_XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp";
    m_dir = pattern;
    std::ofstream(m_dir + "/gx.conf") << "[" GX_GDS_CLASSIMP_ROOT "\\" << kEchoText << "\\1.0]\nName = \"Echo\"\n"
                                      << "[" GX_GDS_CLASSIMP_ROOT "\\" << kFailText << "\\1.0]\nName = \"Fails\"\n"
                                      << "[" GX_GDS_SERVER_ROOT "\\CCS0\\REQ]\n" << reqLines;
    GXGDSSetConfigFile((m_dir + "/gx.conf").c_str());
    GXGDSRefresh();
    GXSetEngineIdentity("CCS0", 1);
  }
  ~TestConfig() {
    GXGDSSetConfigFile(nullptr);
    std::filesystem::remove_all(m_dir);
  }

 private:
  std::string m_dir;
};

inline GXPtr<IGXModule> LoadModule(const char* library, const GUID& classId) {
  const char* build = getenv("GX_BUILD_DIR");
  EXPECT_NE(build, nullptr);
  if (!build) return {};
  void* handle = dlopen((std::string(build) + "/lib/" + library).c_str(), RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(handle, nullptr) << dlerror();
  if (!handle) return {};
  using GetClassObject = HRESULT (*)(const GUID&, const GUID&, void**);
  auto get = reinterpret_cast<GetClassObject>(dlsym(handle, "DllGetClassObject"));
  GXPtr<IClassFactory> factory;
  if (!get || get(classId, IID_IClassFactory, factory.put_void()) != GX_OK) return {};
  GXPtr<IGXModule> module;
  factory->CreateInstance(nullptr, IID_IGXModule, module.put_void());
  return module;
}

struct ReqPSide : Side {
  explicit ReqPSide(Gate* gate = nullptr) : step(GXPtr<TestStep>::Adopt(new TestStep(gate))) {
    GXCreateModuleThread(threads.put());
    Register("IID_IGXModuleThread", threads.get());
    Register("IID_IGXEventLog", log.get());
    Register(GX_CONNMGR_NAME, static_cast<IGXConnMgr*>(manager.get()));
    for (const char* list : {"GXRequest_StepList_REQP", "GXRequest_StepList_Basic"}) Register(list, step.get());
    protModule = GXPtr<GXProtMgrModule>::Adopt(new GXProtMgrModule());
    protModule->Init(context.get());
    requests = LoadModule("libreqmanager.so", CLSID_GXModuleReq_Basic);
    if (requests) requests->Init(context.get());
    // The engine host starts the default manager once every module is in.
    GXPtr<IGXRequestMgr> local;
    GXContextGetObject(context.get(), GX_REQUESTMGR_NAME, IID_IGXRequestMgr, local.put_void());
    if (local) local->Startup();
    module = GXPtr<GXReqPModule>::Adopt(new GXReqPModule());
    module->Init(context.get());
  }
  ~ReqPSide() {
    module->Uninit(context.get());
    if (requests) requests->Uninit(context.get());
    protModule->Uninit(context.get());
    manager->Shutdown();
  }
  void Register(const char* name, IGXObject* object) { context->SetObject(name, 0, 0, 0, object, 0, 0, 0); }

  GXPtr<IGXRequestMgr> ManagerFor(uint16_t port) {
    GXPtr<IGXObject> found;
    EXPECT_EQ(module->FindReqMgr(kLoopback, port, found.put()), GX_OK);
    return found.as<IGXRequestMgr>(IID_IGXRequestMgr);
  }

  // An administration command on the module's object; its result.
  HRESULT Admin(unsigned long command, bool specific, IGXBuffer* inbuf, IGXBuffer* outbuf) {
    GXPtr<IGXAdmin> admin;
    EXPECT_EQ(module->QueryInterface(IID_IGXAdmin, admin.put_void()), GX_OK);
    auto in = NewList(), out = NewList();
    if (inbuf) GXAdminSetBuffer(in.get(), GXADMIN_INBUF, inbuf);
    if (outbuf) GXAdminSetBuffer(in.get(), GXADMIN_OUTBUF, outbuf);
    GXSetValListInt(in.get(), specific ? GXADMIN_SPECCMD : GXADMIN_GENCMD, static_cast<int32_t>(command));
    return admin->Execute(0, in.get(), out.get(), nullptr, 0, 0, 0, context.get(), nullptr);
  }

  // The local request manager's threads (statistic 70 of command 140):
  // its handler threads and the receiving threads running its requests.
  int32_t ManagerThreads() { return ManagerStatistic(70); }
  // Its requests alive (statistic 30): made and not yet killed.
  int32_t ManagerRequests() { return ManagerStatistic(30); }

  // A statistic of command 140 on the local request manager; -1 when it fails.
  int32_t ManagerStatistic(uint16_t id) {
    GXPtr<IGXRequestMgr> local;
    GXContextGetObject(context.get(), GX_REQUESTMGR_NAME, IID_IGXRequestMgr, local.put_void());
    GXPtr<IGXAdmin> admin = local.as<IGXAdmin>(IID_IGXAdmin);
    if (!admin) return -1;
    const uint8_t ask[4] = {0, 1, static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id)};
    uint8_t answer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    auto in = NewList(), out = NewList();
    auto inbuf = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer()), outbuf = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    inbuf->Alloc(sizeof ask);
    std::memcpy(inbuf->GetAddress(), ask, sizeof ask);
    outbuf->Alloc(sizeof answer);
    std::memcpy(outbuf->GetAddress(), answer, sizeof answer);
    GXAdminSetBuffer(in.get(), GXADMIN_INBUF, inbuf.get());
    GXAdminSetBuffer(in.get(), GXADMIN_OUTBUF, outbuf.get());
    GXSetValListInt(in.get(), GXADMIN_GENCMD, GXADMIN_CMD_STATS);
    if (admin->Execute(0, in.get(), out.get(), nullptr, 0, 0, 0, context.get(), nullptr) != GX_OK) return -1;
    const uint8_t* b = outbuf->GetAddress();
    return static_cast<int32_t>((uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3]);
  }

  GXPtr<IGXModuleThread> threads;
  GXPtr<TestStep> step;
  GXPtr<GXProtMgrModule> protModule;
  GXPtr<IGXModule> requests;
  GXPtr<GXReqPModule> module;
};

inline constexpr unsigned long kDone = GXREQ_NOTIFY | GXREQ_END_DONE;
inline constexpr unsigned long kFailed = GXREQ_NOTIFY | GXREQ_END_FAILED;

// How the creator waits: for the notification (the connection's thread
// reads the answers), or in SendAndWait on a thread of its own that reads them.
enum class Form { Notified, Waiting };

inline const char* FormName(Form form) { return form == Form::Notified ? "notified" : "waiting"; }

// A thread in SendAndWait; joined when it goes.
struct Waiter {
  Waiter() = default;
  Waiter(Waiter&&) = default;
  Waiter& operator=(Waiter&&) = default;
  ~Waiter() { Join(); }
  void Join() {
    if (thread.joinable()) thread.join();
  }
  std::thread thread;
  std::shared_ptr<std::pair<HRESULT, unsigned long>> result =
      std::make_shared<std::pair<HRESULT, unsigned long>>(GXE_NOTAVAILABLE, 0);
};

struct Sent {
  GXPtr<IGXRequestAdmin> proxy;
  GXPtr<EndRecorder> ends = GXPtr<EndRecorder>::Adopt(new EndRecorder());
  GXPtr<IGXValList> input = NewList();
  GXPtr<IGXValList> output = NewList();
  GXPtr<IGXStreamBuffer> stream = GXPtr<IGXStreamBuffer>::Adopt(GXCreateStreamBuffer(nullptr));
  HRESULT queued = GXE_NOTAVAILABLE;
  Waiter waiter;  // last: joined before the rest goes

  // The waiting form: SendAndWait's result and status once it returned
  // (the notified form: GX_OK and the notified end).
  std::pair<HRESULT, unsigned long> Returned() {
    waiter.Join();
    return *waiter.result;
  }
};

// A proxy of the class on A's manager for B, registered for its end and
// queued (Form::Waiting: sent by SendAndWait on a thread of its own).
inline Sent Send(ReqPSide& a, uint16_t portOfB, const GUID& classId, Form form = Form::Notified) {
  Sent s;
  GXVALUE v{};
  v.punkVal = s.stream.get();
  GXSetValList(s.input.get(), "GX_stream", GXVT_UNKNOWN, v);
  GXSetValListString(s.input.get(), "question", "from A");
  GXPtr<IGXRequestMgr> manager = a.ManagerFor(portOfB);
  EXPECT_TRUE(manager);
  if (!manager) return s;
  EXPECT_EQ(manager->NewRequest(classId, 0, 0, nullptr, s.input.get(), s.output.get(), nullptr, 0, 0, s.proxy.put()),
            GX_OK);
  GXPtr<IGXNotifySource> source = s.proxy.as<IGXNotifySource>(IID_IGXNotifySource);
  EXPECT_EQ(source->AddNotify(s.ends.get(), 0, 0, 0, nullptr), GX_OK);
  if (form == Form::Notified) {
    s.queued = s.proxy->SetState(GXREQ_STATE_QUEUED);
    *s.waiter.result = {s.queued, 0};
    return s;
  }
  GXPtr<IGXRequestWait> wait = s.proxy.as<IGXRequestWait>(IID_IGXRequestWait);
  EXPECT_TRUE(wait);
  if (!wait) return s;
  s.queued = GX_OK;
  s.waiter.thread = std::thread([wait, result = s.waiter.result] {
    unsigned long status = 0;
    HRESULT hr = wait->SendAndWait(&status);
    *result = {hr, status};
  });
  return s;
}

inline std::string Captured(IGXStreamBuffer* stream) {
  unsigned long size = 0;
  stream->GetSize(&size);
  std::string bytes(size, '\0');
  unsigned long read = 0;
  if (size) stream->Read(0, reinterpret_cast<uint8_t*>(bytes.data()), size, &read);
  return bytes;
}

}  // namespace gx::reqp::test
