// Fixtures of the pool tests: a configuration file of their own, a context
// with a thread service on a manual clock and a capturing event log, the
// manager started on it, and a fake evaluation with pooled objects and
// requesters that say what they want.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gx/context.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventlog.h"
#include "gx/gds.h"
#include "gx/object.h"
#include "gx/objpool.h"
#include "gx/ptr.h"
#include "gx/thread.h"
#include "pool_hash.h"
#include "pool_manager.h"

namespace pooltest {

inline std::string InstanceKey(const std::string& instance = "CCS0") {
  return std::string(GX_GDS_SERVER_ROOT) + "\\" + instance;
}

// "[<instance>\POOLS\<pool>]" and the value lines.
inline std::string PoolSection(const std::string& pool, const std::string& lines,
                               const std::string& instance = "CCS0") {
  return "[" + InstanceKey(instance) + "\\POOLS\\" + pool + "]\n" + lines;
}

// Settings that keep the monitor out of the way (one cycle an hour).
inline std::string Settings(unsigned max, unsigned steady, unsigned maxWait, unsigned unusedLife = 3600,
                            unsigned debugLevel = 2, unsigned monitor = 3600) {
  return "MaxPoolSize = " + std::to_string(max) + "\nSteadyPoolSize = " + std::to_string(steady) +
         "\nMaxWait = " + std::to_string(maxWait) + "\nUnusedMaxLife = " + std::to_string(unusedLife) +
         "\nDebugLevel = " + std::to_string(debugLevel) + "\nMonitorInterval = " + std::to_string(monitor) + "\n";
}

// Polls `pred` for up to five seconds of real time.
inline bool Eventually(const std::function<bool()>& pred) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A pooled object: a number, a dirty flag and the element the pool told it.
class TestObject final : public IGXPoolObject {
 public:
  explicit TestObject(int id) : id(id) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXPoolObject, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT SetPoolElement(void* e) override {
    element = e;
    return GX_OK;
  }
  HRESULT GetPoolElement(void** out) override {
    *out = element;
    return GX_OK;
  }
  HRESULT SetPoolObjectDirty() override {
    dirty = true;
    return GX_OK;
  }
  HRESULT IsPoolObjectDirty(char* out) override {
    *out = dirty ? 1 : 0;
    return GX_OK;
  }

  const int id;
  std::atomic<bool> dirty{false};
  std::atomic<void*> element{nullptr};

 private:
  ~TestObject() = default;
  GXBasic m_ref;
};

inline int IdOf(IGXPoolObject* object) { return static_cast<TestObject*>(object)->id; }

// A requester: its hint, the object it insists on (-1: any), and whether it
// lets an object of another be taken over for it.
class Requestor final : public IGXObject {
 public:
  explicit Requestor(std::string hint, int wants = -1, bool mayTake = false)
      : hint(std::move(hint)), wants(wants), mayTake(mayTake) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  const std::string hint;
  const int wants;
  const bool mayTake;

 private:
  ~Requestor() = default;
  GXBasic m_ref;
};

inline GXPtr<Requestor> Want(const std::string& hint, int wants = -1, bool mayTake = false) {
  return GXPtr<Requestor>::Adopt(new Requestor(hint, wants, mayTake));
}

// The evaluation: counts its calls, numbers the objects it makes from 1 and
// can be told to fail each step.
class FakeEvaluation final : public IGXObjectEvaluation {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXObjectEvaluation, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT MatchObject(const char*, IGXObject* requestor, IGXPoolObject* object, char* match) override {
    ++matches;
    if (failMatch) return GXE_NOTAVAILABLE;
    auto* r = static_cast<Requestor*>(requestor);
    *match = !refuseMatch && (r->wants < 0 || r->wants == IdOf(object));
    return GX_OK;
  }
  HRESULT StealObject(const char*, IGXObject* requestor, IGXPoolObject*, char* allowed) override {
    ++steals;
    if (failSteal) return GXE_NOTAVAILABLE;
    *allowed = static_cast<Requestor*>(requestor)->mayTake;
    return GX_OK;
  }
  HRESULT GetHint(const char*, IGXObject* requestor, char* hint, unsigned long size) override {
    ++hints;
    if (failHint) return GXE_NOTAVAILABLE;
    const std::string& text = static_cast<Requestor*>(requestor)->hint;
    if (writeFullHint) {
      memset(hint, 'h', size);  // no terminator at all
      return GX_OK;
    }
    text.copy(hint, size - 1);
    return GX_OK;
  }
  HRESULT CreateObject(const char*, IGXObject*, IGXPoolObject** out) override {
    ++creates;
    if (failCreate) return GXE_NOTAVAILABLE;
    *out = new TestObject(++m_lastId);
    return GX_OK;
  }
  HRESULT InitObject(const char*, IGXObject*, IGXPoolObject*) override {
    ++inits;
    return failInit ? GXE_NOTAVAILABLE : GX_OK;
  }
  HRESULT UninitObject(const char*, IGXPoolObject*) override {
    ++uninits;
    return failUninit ? GXE_NOTAVAILABLE : GX_OK;
  }
  HRESULT ReleaseObject(const char*, IGXPoolObject* object, unsigned long) override {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_released.push_back(IdOf(object));
    return failRelease ? GXE_NOTAVAILABLE : GX_OK;
  }

  std::vector<int> Released() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_released;
  }

  std::atomic<int> matches{0}, steals{0}, hints{0}, creates{0}, inits{0}, uninits{0};
  std::atomic<bool> failMatch{false}, refuseMatch{false}, failSteal{false}, failHint{false}, failCreate{false},
      failInit{false}, failUninit{false}, failRelease{false}, writeFullHint{false};

 private:
  ~FakeEvaluation() = default;
  GXBasic m_ref;
  std::atomic<int> m_lastId{0};
  mutable std::mutex m_mutex;
  std::vector<int> m_released;
};

// The thread service, watched: it counts the waits begun and notes the
// priority a thread waits at for one length of wait.
class ThreadProbe final : public IGXModuleThread {
 public:
  explicit ThreadProbe(IGXModuleThread* real) : m_real(GXPtr<IGXModuleThread>::Share(real)) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXModuleThread, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT CreateThread(IGXThread** out, GXThreadProc p, void* a) override { return m_real->CreateThread(out, p, a); }
  HRESULT GetCurrentThread(IGXThread** out) override { return m_real->GetCurrentThread(out); }
  HRESULT Wait(unsigned long seconds, unsigned long* reason) override {
    if (seconds == watchedSeconds) {
      GXPtr<IGXThread> self;
      m_real->GetCurrentThread(self.put());
      unsigned long priority = 0;
      self->GetPriority(&priority);
      prioritySeen = priority;
    }
    ++waits;
    return m_real->Wait(seconds, reason);
  }
  HRESULT Sleep(unsigned long s, unsigned long r) override { return m_real->Sleep(s, r); }

  std::atomic<int> waits{0};
  std::atomic<unsigned long> watchedSeconds{0}, prioritySeen{0};

 private:
  ~ThreadProbe() = default;
  GXBasic m_ref;
  GXPtr<IGXModuleThread> m_real;
};

// The pool behind an IGXObjectPool of the manager's making.
inline PoolHash* Impl(IGXObjectPool* pool) { return static_cast<PoolHash*>(pool); }

// A configuration of its own, this process as engine 1 of `instance`, a
// context with a thread service on a manual clock and a capturing log, and
// the manager started on it.
class PoolTest : public ::testing::Test {
 protected:
  PoolTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pool_test_XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp";
    m_dir = pattern;
    WriteConf("");
    GXGDSSetConfigFile((m_dir + "/gx.conf").c_str());
    GXSetEngineIdentity("CCS0", 1);
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    clock = std::make_shared<GXManualClock>();
    GXCreateModuleThread(threads.put(), clock);
    probe = GXPtr<ThreadProbe>::Adopt(new ThreadProbe(threads.get()));
    log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture());
    context->SetObject("IID_IGXModuleThread", 0, 0, 0, probe.get(), 0, 0, 0);
    context->SetObject("IID_IGXEventLog", 0, 0, 0, log.get(), 0, 0, 0);
    evaluation = GXPtr<FakeEvaluation>::Adopt(new FakeEvaluation());
  }
  ~PoolTest() override {
    pools.clear();
    if (manager) manager->Uninit(context.get());
    manager.reset();
    context.reset();
    GXGDSSetConfigFile(nullptr);
    GXSetEngineIdentity("CCS0", 0);
    std::filesystem::remove_all(m_dir);
  }

  void WriteConf(const std::string& text) {
    std::ofstream(m_dir + "/gx.conf", std::ios::trunc) << text;
    GXGDSRefresh();
  }
  // Starts the manager on the context (after the configuration is written).
  void Start() {
    manager = GXPtr<PoolManager>::Adopt(new PoolManager());
    manager->SetClock(clock);
    manager->Init(context.get());
  }
  // Writes one pool's section, starts the manager and makes the pool.
  IGXObjectPool* MakePool(const std::string& settings, const std::string& name = "P",
                          IGXPoolAlgo* algorithm = nullptr) {
    WriteConf(PoolSection(name, settings));
    if (!manager) Start();
    GXPtr<IGXObjectPool> pool;
    EXPECT_EQ(manager->CreateObjectPool(name.c_str(), nullptr, evaluation.get(), algorithm, pool.put()), GX_OK);
    pools.push_back(pool);
    return pool.get();
  }

  void Advance(int seconds) { clock->Advance(std::chrono::seconds(seconds)); }
  // Moves the clock once the only thread on it (a monitor) has begun a wait
  // after the one the last step ended.
  void Step(int seconds) {
    ASSERT_TRUE(Eventually([&] { return probe->waits > m_stepWaits; })) << "no new wait";
    m_stepWaits = probe->waits;
    ASSERT_TRUE(clock->AwaitSleepers(1, std::chrono::seconds(5)));
    Advance(seconds);
  }

  size_t Logged(unsigned long id) const { return log->RecordsOf(id).size(); }

  static unsigned long Total(IGXObjectPool* pool) {
    unsigned long n = 0;
    Impl(pool)->PoolGetNumTotal(&n);
    return n;
  }
  static unsigned long Reserved(IGXObjectPool* pool) {
    unsigned long n = 0;
    Impl(pool)->PoolGetNumReserved(&n);
    return n;
  }

  // Reserves for `requestor`; the object, or null with the result in *hr.
  static GXPtr<IGXPoolObject> Reserve(IGXObjectPool* pool, IGXObject* requestor, HRESULT* hr = nullptr) {
    GXPtr<IGXPoolObject> object;
    HRESULT r = pool->ReserveObject(requestor, object.put());
    if (hr) *hr = r;
    return object;
  }

  GXPtr<IGXContext> context;
  std::shared_ptr<GXManualClock> clock;
  GXPtr<IGXModuleThread> threads;
  GXPtr<ThreadProbe> probe;  // what the manager is given as the thread service
  GXPtr<GXEventLogCapture> log;
  GXPtr<FakeEvaluation> evaluation;
  GXPtr<PoolManager> manager;
  std::vector<GXPtr<IGXObjectPool>> pools;

 private:
  std::string m_dir;
  int m_stepWaits = 0;
};

// A reservation on a thread of its own (it may wait).
class Waiter {
 public:
  Waiter(IGXObjectPool* pool, GXPtr<Requestor> requestor)
      : m_thread([this, pool, requestor] {
          GXPtr<IGXPoolObject> object;
          result = pool->ReserveObject(requestor.get(), object.put());
          got = object ? IdOf(object.get()) : 0;
          this->object = object;
          done = true;
        }) {}
  ~Waiter() { Join(); }
  void Join() {
    if (m_thread.joinable()) m_thread.join();
  }

  std::atomic<bool> done{false};
  std::atomic<HRESULT> result{GX_OK};
  std::atomic<int> got{0};
  GXPtr<IGXPoolObject> object;

 private:
  std::thread m_thread;
};

}  // namespace pooltest
