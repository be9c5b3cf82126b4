// GXBinderU: the unit binder. Bind picks an engine of the class's type from
// its tables and hands out an executor that runs the request there through
// the remote module; everything else goes to the next binder. Requests a
// peer sent here ("GX_frompeer") always go to the next binder, and this
// engine's own host and port are in no table, so requests never bounce.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "engine_table.h"
#include "peer_prober.h"
#include "gx/admin.h"
#include "gx/basic.h"
#include "gx/binder.h"
#include "gx/binderu.h"
#include "gx/context.h"
#include "gx/eventlog.h"
#include "gx/holder.h"
#include "gx/log_limit.h"
#include "gx/module.h"
#include "gx/module_glue.h"
#include "gx/msgdb.h"
#include "gx/object.h"
#include "gx/reqremote.h"
#include "gx/sync.h"
#include "gx/value.h"

namespace gx::bindu {

// What the binder needs of its module.
struct BinderEnvironment {
  GXPtr<IGXContext> context;
  GXPtr<IGXEventLog> log;
  IGXMsgDB* msgDB = nullptr;  // kept by the module
  GXPtr<IGXObject> module;   // held for the binder's life
};

class GXBinderU final : public IGXBinder {
 public:
  explicit GXBinderU(BinderEnvironment environment);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Bind(const GUID& classId, unsigned long flags, unsigned long reserved, IGXObject* input,
               IGXObject** executor) override;
  HRESULT BindData(const GUID& classId, unsigned long flags, unsigned long reserved, unsigned long type,
                   IGXObject* input, unsigned char** data, unsigned long* length) override;

  HRESULT SetBinder(IGXObject* binder) { return m_next.Set(binder); }
  GXPtr<IGXBinder> NextBinder() { return m_next.Get(); }
  // A request whose peer failed ran here instead (statistics).
  void CountRunHere() { ++m_ranHere; }
  uint32_t RanHereCount() const { return m_ranHere.load(); }
  HRESULT GetBinder(IGXObject** out) { return m_next.GetObject(out); }
  HRESULT SetMRR(IGXObject* module) { return m_remote.Set(module); }
  HRESULT GetMRR(IGXObject** out) { return m_remote.GetObject(out); }

  // Rebuilds both tables from "ENG".
  HRESULT FindPeers();
  void DropPeer(bool force, long type, uint16_t port, uint32_t host);
  // An engine that could not be reached (a refused or timed-out connection,
  // one that broke, an answer that did not come in time): left out of the
  // choice, logged, and tried again with growing pauses until it proves the
  // installation key, and then used again. Unlike DropPeer it waits for no
  // administrator.
  void MarkDown(long type, uint16_t port, uint32_t host, HRESULT why);
  // A request the engine received ended failed there (its own error, or
  // the engine was lost while it ran it): logged, at most ten records a
  // minute.
  void LogPeerFailure(const GUID& classId, uint32_t host, uint16_t port, HRESULT code, const std::string& text);
  // Waits (at most kEnableWaitSeconds) until the engine has no pending binds.
  void EnablePeer(long type, uint16_t port, uint32_t host);
  void IncrPeerLoad(long type, size_t index) { Adjust(type, index, &EngineEntry::pending, +1); }
  void DecrPeerLoad(long type, size_t index) { Adjust(type, index, &EngineEntry::pending, -1); }
  void IncrPeerStuck(long type, size_t index) { Adjust(type, index, &EngineEntry::sticky, +1); }
  void DecrPeerStuck(long type, size_t index) { Adjust(type, index, &EngineEntry::sticky, -1); }

  // For the executors and the administration.
  void ExecutorMade() { ++m_executors; }
  void ExecutorGone() { --m_executors; }
  uint32_t BindCount() const { return m_binds.load(); }
  uint32_t ExecutorCount() const { return static_cast<uint32_t>(m_executors.load()); }
  size_t EngineCount();
  // Every entry, C++ table first: (type, host, port).
  template <class Visit>
  void ForEachEngine(Visit visit) {
    std::lock_guard<std::mutex> hold(m_tableMutex);
    for (size_t i = 0; i < m_cpp.Count(); ++i) visit(GXBINDU_TYPE_CPP, m_cpp[i].host, m_cpp[i].port);
    for (size_t i = 0; i < m_java.Count(); ++i) visit(GXBINDU_TYPE_JAVA, m_java[i].host, m_java[i].port);
  }
  // A snapshot of one entry (tests and administration).
  EngineEntry Entry(long type, size_t index);
  size_t MaxEngines() const { return m_cpp.Capacity(); }

  static constexpr int kEnableWaitSeconds = 60;

 private:
  ~GXBinderU();
  EngineTable& TableOf(long type) { return type == GXBINDU_TYPE_JAVA ? m_java : m_cpp; }
  void Adjust(long type, size_t index, uint32_t EngineEntry::*field, int delta);
  long ClassType(const GUID& classId, unsigned long flags);
  HRESULT Delegate(const GUID& classId, unsigned long flags, unsigned long reserved, IGXObject** out);
  // One try on the entry: the executor in *out, or a failure.
  HRESULT TryEntry(const GUID& classId, unsigned long flags, unsigned long reserved, long type, size_t index,
                   uint32_t host, uint16_t port, IGXObject** out);
  void Log(unsigned long id, long a, long b = 0, bool two = false);
  // Engines the prober saw prove again are used again (under no lock).
  void TakeRecovered();

  GXBasic m_ref;
  GXDllLock m_lock;
  BinderEnvironment m_env;
  mutex_t m_serviceMutex;
  GXServiceSlot<IGXBinder> m_next{IID_IGXBinder, m_serviceMutex};
  GXServiceSlot<IGXModuleReqRemote> m_remote{IID_IGXModuleReqRemote, m_serviceMutex};
  GXHolder<GXBinderU, IGXBinderClient, &GXBinderU::SetBinder, &GXBinderU::GetBinder> m_bc{this};
  GXHolder<GXBinderU, IGXModuleReqRemoteClient, &GXBinderU::SetMRR, &GXBinderU::GetMRR> m_rc{this};
  GXAdmin* m_admin = nullptr;
  std::mutex m_tableMutex;
  EngineTable m_cpp, m_java;
  PeerProber m_prober;
  std::atomic<uint64_t> m_recoveredSeen{0};  // the prober's Changes() taken so far
  std::atomic<uint32_t> m_binds{0};
  std::atomic<uint32_t> m_ranHere{0};
  std::atomic<int32_t> m_executors{0};
  GXLogLimit m_peerFailureLog;
};

// MaxEngines under "ENG" (34 when missing or 0).
size_t ReadMaxEngines(IGXContext* context);

}  // namespace gx::bindu
