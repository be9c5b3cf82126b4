// Fixtures shared by the request manager's tests: a server context with a
// thread service on a clock the test drives, a capturing event log, a
// temporary configuration file, the module started on them, and small
// steps, gates and notification clients.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventlog.h"
#include "gx/gds.h"
#include "gx/iids.h"
#include "gx/msgdb.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/queue.h"
#include "gx/reqmgr.h"
#include "gx/request.h"
#include "gx/request_step.h"
#include "gx/thread.h"
#include "gx/value.h"
#include "req_mgr.h"
#include "req_module.h"
#include "request_admin.h"

// What the tests reach inside a manager.
struct GXReqMgrTestAccess {
  // The id the next request gets.
  static void SetNextRequestId(GXReqMgr& manager, uint64_t next) { manager.m_nextId.store(next); }
  // How long Shutdown waits for threads still running a request.
  static void SetShutdownWait(GXReqMgr& manager, std::chrono::milliseconds wait) { manager.m_shutdownWait = wait; }
};

namespace reqtest {

// How long a test waits for something that must happen before it calls it a
// failure. Only a bound for a broken build: passing runs never wait for it.
constexpr auto kLiveness = std::chrono::seconds(20);

template <class Pred>
bool Eventually(Pred pred) {
  const auto end = std::chrono::steady_clock::now() + kLiveness;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline GXPtr<IGXValList> NewList() { return GXPtr<IGXValList>::Adopt(GXCreateValList()); }

inline GXPtr<IGXBuffer> NewBuffer(const std::string& bytes) {
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  buffer->Alloc(bytes.size());
  if (!bytes.empty()) std::memcpy(buffer->GetAddress(), bytes.data(), bytes.size());
  return buffer;
}

inline std::string InstanceKey() { return std::string(GX_GDS_SERVER_ROOT) + "\\CCS0"; }

// A configuration file of its own for one test, and this process as engine
// `engine` of instance CCS0.
class ConfigFile {
 public:
  explicit ConfigFile(const std::string& text = "", unsigned long engine = 1) {
    std::string pattern = (std::filesystem::temp_directory_path() / "req_test_XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp";
    m_dir = pattern;
    Write(text);
    GXGDSSetConfigFile(Path().c_str());
    GXSetEngineIdentity("CCS0", engine);
  }
  ~ConfigFile() {
    GXGDSSetConfigFile(nullptr);
    std::filesystem::remove_all(m_dir);
  }
  std::string Path() const { return m_dir + "/gx.conf"; }
  // As another process would (through a temporary file and a rename, so
  // that no reader meets it half written); the store notices at its next
  // check, here now.
  void Write(const std::string& text) const {
    std::ofstream(Path() + ".new", std::ios::trunc) << text;
    std::filesystem::rename(Path() + ".new", Path());
    GXGDSRefresh();
  }

 private:
  std::string m_dir;
};

// "[<instance>\REQ]\nThreadMin = 2\n..." for the given lines below REQ.
inline std::string ReqSection(const std::string& lines, const std::string& sub = "REQ") {
  return "[" + InstanceKey() + "\\" + sub + "]\n" + lines;
}

// A context with a thread service on a manual clock (idle handler threads
// never time out unless the test moves it) and a capturing event log.
struct TestContext {
  TestContext() {
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    clock = std::make_shared<GXManualClock>();
    GXCreateModuleThread(threads.put(), clock);
    log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture());
    UseThreads(threads.get());
    context->SetObject("IID_IGXEventLog", 0, 0, 0, log.get(), 0, 0, 0);
  }
  // Registers another thread service (before the module starts).
  void UseThreads(IGXModuleThread* service) {
    context->SetObject("IID_IGXModuleThread", 0, 0, 0, service, 0, 0, 0);
  }
  // The request module the test started here gets its Uninit, which lets
  // the context go.
  ~TestContext() {
    GXPtr<IGXModule> module;
    if (GXContextGetObject(context.get(), GX_MODULEREQ_NAME, IID_IGXModule, module.put_void()) == GX_OK && module)
      module->Uninit(nullptr);
  }

  GXPtr<IGXContext> context;
  std::shared_ptr<GXManualClock> clock;
  GXPtr<IGXModuleThread> threads;
  GXPtr<GXEventLogCapture> log;
};

// The module, initialised on the context.
inline GXPtr<GXReqModule> StartModule(IGXContext* context) {
  auto module = GXPtr<GXReqModule>::Adopt(new GXReqModule());
  module->Init(context);
  return module;
}

// A named manager of the module: it has the event log and the thread service.
inline GXPtr<GXReqMgr> NamedManager(GXReqModule* module, const char* name = "TestReqMgr",
                                    IGXReqMgrCB* callback = nullptr) {
  GXPtr<IGXObject> object;
  EXPECT_EQ(module->CreateReqMgrByName(name, callback, object.put()), GX_OK);
  return GXPtr<GXReqMgr>::Share(static_cast<GXReqMgr*>(static_cast<IGXRequestMgr*>(object.get())));
}

inline GXPtr<GXRequestAdmin> NewRequest(GXReqMgr* manager, IGXObject* step = nullptr,
                                        IGXObject* in = nullptr, IGXObject* out = nullptr) {
  GXPtr<IGXRequestAdmin> request;
  EXPECT_EQ(manager->NewRequest(IID_INULL, 0, 0, step, in, out, nullptr, 0, 0, request.put()), GX_OK);
  return GXPtr<GXRequestAdmin>::Share(static_cast<GXRequestAdmin*>(request.get()));
}

inline unsigned long StateOf(IGXRequestAdmin* request) {
  unsigned long state = 99;
  request->GetState(&state);
  return state;
}

// Something a step can block on until the test opens it.
class Gate {
 public:
  void Pass() {
    std::unique_lock<std::mutex> hold(m_mutex);
    ++m_entered;
    m_changed.notify_all();
    m_changed.wait(hold, [this] { return m_open; });
  }
  void Open() {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_open = true;
    m_changed.notify_all();
  }
  bool AwaitEntered(int count) {
    std::unique_lock<std::mutex> hold(m_mutex);
    return m_changed.wait_for(hold, kLiveness, [&] { return m_entered >= count; });
  }
  int Entered() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_entered;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_open = false;
  int m_entered = 0;
};

// A step that runs `body` (0 when none) and whose successor is `next`.
class TestStep final : public IGXRequestStep {
 public:
  using Body = std::function<HRESULT(IGXRequest*)>;
  explicit TestStep(Body body = {}) : m_body(std::move(body)) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (iid == IID_IGXRequestStepWaits && !m_says) return GXE_NOINTERFACE;
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, this},
                         {&IID_IGXObject, this},
                         {&IID_IGXRequestStep, this},
                         {&IID_IGXRequestStepWaits, &m_waitsFace}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  // From now on the step answers IGXRequestStepWaits with `waits`; before,
  // it has no such face (and may wait).
  void SayWaits(bool waits) {
    m_waits = waits;
    m_says = true;
  }

  HRESULT ExecStep(IGXRequest* request) override {
    ++runs;
    return m_body ? m_body(request) : GX_OK;
  }
  HRESULT NextStep(IGXRequest*, IGXRequestStep** next) override {
    *next = GXPtr<IGXRequestStep>(m_next).detach();
    return GX_OK;
  }
  HRESULT NextStepInit(IGXRequestStep* next) override {
    m_next = GXPtr<IGXRequestStep>::Share(next);
    return GX_OK;
  }

  std::atomic<int> runs{0};

 private:
  struct WaitsFace final : IGXRequestStepWaits {
    explicit WaitsFace(TestStep* o) : owner(o) {}
    HRESULT QueryInterface(const GUID& iid, void** out) override { return owner->QueryInterface(iid, out); }
    unsigned long AddRef() override { return owner->AddRef(); }
    unsigned long Release() override { return owner->Release(); }
    bool Waits(IGXRequest*) override { return owner->m_waits; }
    TestStep* owner;
  };

  ~TestStep() = default;
  GXBasic m_ref;
  Body m_body;
  GXPtr<IGXRequestStep> m_next;
  bool m_says = false;
  bool m_waits = true;
  WaitsFace m_waitsFace{this};
};

// A chain of `length` steps; each runs `body`.
inline std::vector<GXPtr<TestStep>> Chain(int length, TestStep::Body body = {}) {
  std::vector<GXPtr<TestStep>> steps;
  for (int i = 0; i < length; ++i) steps.push_back(GXPtr<TestStep>::Adopt(new TestStep(body)));
  for (int i = 0; i + 1 < length; ++i) steps[i]->NextStepInit(steps[i + 1].get());
  return steps;
}

// A queue registered in the manager's place: it passes every call on to the
// manager's own queue, but is not that class.
class ForwardingQueue final : public IGXQueue {
 public:
  explicit ForwardingQueue(IGXQueue* inner) : m_inner(GXPtr<IGXQueue>::Share(inner)) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXQueue, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT AddHead(IGXObject* object) override { return m_inner->AddHead(object); }
  HRESULT AddTail(IGXObject* object) override { return m_inner->AddTail(object); }
  HRESULT GetHead(unsigned long flags, unsigned long thread, IGXObject** out) override {
    return m_inner->GetHead(flags, thread, out);
  }
  HRESULT Count(unsigned long* out) override { return m_inner->Count(out); }
  HRESULT WaitingCount(unsigned long* out) override { return m_inner->WaitingCount(out); }

 private:
  ~ForwardingQueue() = default;
  GXBasic m_ref;
  GXPtr<IGXQueue> m_inner;
};

// A notification client that records what it hears.
class NotifyRecorder final : public IGXNotify {
 public:
  using Hook = std::function<void()>;
  explicit NotifyRecorder(Hook hook = {}) : m_hook(std::move(hook)) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXNotify, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT OnNotify(IGXObject*, unsigned long kind, unsigned long, unsigned long, unsigned long value) override {
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      m_heard.emplace_back(kind, value);
      m_changed.notify_all();
    }
    if (m_hook) m_hook();
    return GX_OK;
  }

  std::vector<std::pair<unsigned long, unsigned long>> Heard() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_heard;
  }
  // The first kind heard, waiting for it; 0 when none came.
  unsigned long AwaitKind() {
    std::unique_lock<std::mutex> hold(m_mutex);
    m_changed.wait_for(hold, kLiveness, [this] { return !m_heard.empty(); });
    return m_heard.empty() ? 0 : m_heard.front().first;
  }

 private:
  ~NotifyRecorder() = default;
  GXBasic m_ref;
  Hook m_hook;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::pair<unsigned long, unsigned long>> m_heard;
};

// Registers a new recorder on the request; returns it.
inline GXPtr<NotifyRecorder> Listen(IGXRequestAdmin* request, unsigned long value = 0,
                                    unsigned long* cookie = nullptr, NotifyRecorder::Hook hook = {}) {
  auto recorder = GXPtr<NotifyRecorder>::Adopt(new NotifyRecorder(std::move(hook)));
  GXPtr<IGXNotifySource> source;
  EXPECT_EQ(request->QueryInterface(IID_IGXNotifySource, source.put_void()), GX_OK);
  EXPECT_EQ(source->AddNotify(recorder.get(), 0, 0, value, cookie), GX_OK);
  return recorder;
}

// --- Administration --------------------------------------------------------

// Runs a command on an administration object through IGXAdmin::Execute.
// `specific` sends it as "speccmd", else as "gencmd".
inline HRESULT RunAdmin(IGXObject* owner, IGXContext* context, unsigned long command, bool specific,
                        IGXValList* in, bool scope = false) {
  GXPtr<IGXAdmin> admin;
  if (owner->QueryInterface(IID_IGXAdmin, admin.put_void()) != GX_OK) return GXE_NOINTERFACE;
  GXSetValListInt(in, specific ? GXADMIN_SPECCMD : GXADMIN_GENCMD, static_cast<int32_t>(command));
  if (scope) GXSetValListInt(in, GXADMIN_SCOPE, 1);
  auto out = NewList();
  return admin->Execute(0, in, out.get(), nullptr, 0, 0, 0, context, nullptr);
}

// Runs a command whose inbuf holds `inbuf`; the outbuf's bytes (of `outSize`)
// come back in *outbuf.
inline HRESULT RunAdminBytes(IGXObject* owner, IGXContext* context, unsigned long command,
                             const std::string& inbuf, std::string* outbuf = nullptr,
                             size_t outSize = 64, bool scope = false) {
  auto in = NewList();
  auto inBuffer = NewBuffer(inbuf);
  auto outBuffer = NewBuffer(std::string(outSize, '\xEE'));
  GXAdminSetBuffer(in.get(), GXADMIN_INBUF, inBuffer.get());
  GXAdminSetBuffer(in.get(), GXADMIN_OUTBUF, outBuffer.get());
  HRESULT hr = RunAdmin(owner, context, command, false, in.get(), scope);
  if (outbuf) outbuf->assign(reinterpret_cast<const char*>(outBuffer->GetAddress()), outBuffer->GetSize());
  return hr;
}

// Big-endian pieces of administration buffers.
inline std::string U16(uint16_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }
inline std::string S32(int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  return {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8), static_cast<char>(u)};
}
inline std::string U8(uint8_t v) { return std::string(1, static_cast<char>(v)); }

// One statistic of a manager through command 140.
inline int32_t Statistic(IGXObject* manager, IGXContext* context, uint16_t id) {
  std::string out;
  if (RunAdminBytes(manager, context, GXADMIN_CMD_STATS, U16(1) + U16(id), &out, 4) != GX_OK) return -1;
  const auto* b = reinterpret_cast<const uint8_t*>(out.data());
  return static_cast<int32_t>((uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3]);
}

}  // namespace reqtest
