// A transaction manager module for the JDBC-style family's tests, standing in for
// the engine's ("IID_IGXTxnMgrModule"): transaction ids per thread, the
// resource managers registered with it, and the one completion resource,
// driven by Complete. With `driveSwitches` it drives the registered XA
// switches as the kit does: xa_open at registration (a refusal refuses the
// registration), xa_start in every resource manager at BeginGlobal (the
// branch qualifier is the manager's id, so branches on one server differ),
// and the two phases at CompleteGlobal.
#pragma once

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/trans.h"
#include "xa.h"

class FakeTxnMgr final : public IGXTxnMgrModule, public IGXTxnMgr {
 public:
  struct Registration {
    std::string openInfo, closeInfo;
    void* xaSwitch;
    unsigned long flags;
  };
  struct Outcome {
    char ok;            // what BeforeCompletion answered through its flag
    bool committed;     // what AfterCompletion was told
    HRESULT before, after, finish;
  };

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, static_cast<IGXTxnMgrModule*>(this)},
                         {&IID_IGXObject, static_cast<IGXTxnMgrModule*>(this)},
                         {&IID_IGXModule, static_cast<IGXTxnMgrModule*>(this)},
                         {&IID_IGXTxnMgrModule, static_cast<IGXTxnMgrModule*>(this)},
                         {&IID_IGXTxnMgr, static_cast<IGXTxnMgr*>(this)}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  unsigned long References() const { return m_ref.RefCount(); }

  // The calling thread's transaction from now on (0: none).
  void SetThreadTid(unsigned long tid) {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_tids[std::this_thread::get_id()] = tid;
  }
  // Ends transaction `tid` as the manager does: asks the registered resource
  // whether it may commit (a 0 rolls it back), then tells it the outcome.
  Outcome Complete(unsigned long tid, bool commit) {
    GXPtr<IGXTxnResource> resource = Resource();
    Outcome o{1, false, GX_OK, GX_OK, GX_OK};
    if (!resource) return o;
    o.before = resource->BeforeCompletion(tid, &o.ok);
    o.committed = commit && o.ok;
    o.after = resource->AfterCompletion(tid, o.committed ? 1 : 0);
    o.finish = resource->AfterFinish(tid);
    return o;
  }
  GXPtr<IGXTxnResource> Resource() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_resource;
  }
  std::vector<Registration> Registrations() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_registrations;
  }
  int finishInits = 0;
  bool noService = false;  // GetTxnMgr hands out none

  // IGXTxnMgrModule
  HRESULT Init(IGXObject*) override { return GX_OK; }
  HRESULT Uninit(IGXObject*) override { return GX_OK; }
  HRESULT GetTxnMgr(IGXTxnMgr** out) override {
    if (!out) return GXE_POINTER;
    *out = noService ? nullptr : static_cast<IGXTxnMgr*>(this);
    if (*out) AddRef();
    return GX_OK;
  }
  HRESULT GetTxnAssocMgr(IGXTxnAssocMgr** out) override {
    if (out) *out = nullptr;
    return GXE_NOTAVAILABLE;
  }
  HRESULT IsXAThread(char* out) override {
    if (out) *out = 0;
    return GX_OK;
  }
  HRESULT FinishInit() override {
    ++finishInits;
    return GX_OK;
  }
  HRESULT IsGlblTxnSupported(char* out) override {
    if (out) *out = 1;
    return GX_OK;
  }
  HRESULT RegisterResource(const char* openInfo, const char* closeInfo, void* xaSwitch, unsigned long flags,
                           unsigned long* rmid) override {
    std::lock_guard<std::mutex> hold(m_mutex);
    const int id = static_cast<int>(m_registrations.size() + 1);
    if (driveSwitches) {
      std::string info = openInfo ? openInfo : "";
      auto* sw = static_cast<xa_switch_t*>(xaSwitch);
      if (!sw || sw->xa_open_entry(info.data(), id, TMNOFLAGS) != XA_OK) return GXE_NOTAVAILABLE;
    }
    m_registrations.push_back({openInfo ? openInfo : "", closeInfo ? closeInfo : "", xaSwitch, flags});
    if (rmid) *rmid = static_cast<unsigned long>(id);
    return GX_OK;
  }

  bool driveSwitches = false;
  // The XID of transaction `tid` in resource manager `rmid`.
  static XID Xid(unsigned long tid, int rmid) {
    XID x{};
    x.formatID = 0x4758;
    x.gtrid_length = sizeof tid;
    x.bqual_length = sizeof rmid;
    std::memcpy(x.data, &tid, sizeof tid);
    std::memcpy(x.data + sizeof tid, &rmid, sizeof rmid);
    return x;
  }
  // Starts transaction `tid` on the calling thread: a branch in every
  // registered resource manager. The first refusal, else XA_OK.
  int BeginGlobal(unsigned long tid) {
    SetThreadTid(tid);
    for (size_t i = 0; i < Registrations().size(); ++i) {
      XID x = Xid(tid, static_cast<int>(i + 1));
      if (int rc = Switch(i)->xa_start_entry(&x, static_cast<int>(i + 1), TMNOFLAGS); rc != XA_OK) return rc;
    }
    return XA_OK;
  }
  // Ends the branches of `tid` (the calling thread's), prepares each when
  // there is more than one (a refusal rolls every branch back), then
  // commits or rolls back each. XA_OK when committed; what refused first
  // otherwise. With `stopAfterPrepare` the second phase is left out.
  int CompleteGlobal(unsigned long tid, bool commit, bool stopAfterPrepare = false) {
    const size_t n = Registrations().size();
    for (size_t i = 0; i < n; ++i) {
      XID x = Xid(tid, static_cast<int>(i + 1));
      Switch(i)->xa_end_entry(&x, static_cast<int>(i + 1), TMSUCCESS);
    }
    SetThreadTid(0);
    int result = commit ? XA_OK : XA_RBROLLBACK;
    std::vector<bool> readOnly(n, false);
    if (commit && n > 1) {
      for (size_t i = 0; i < n && result == XA_OK; ++i) {
        XID x = Xid(tid, static_cast<int>(i + 1));
        const int rc = Switch(i)->xa_prepare_entry(&x, static_cast<int>(i + 1), TMNOFLAGS);
        readOnly[i] = rc == XA_RDONLY;
        if (rc != XA_OK && rc != XA_RDONLY) result = rc;
      }
      if (stopAfterPrepare && result == XA_OK) return result;
    }
    for (size_t i = 0; i < n; ++i) {
      if (readOnly[i]) continue;
      XID x = Xid(tid, static_cast<int>(i + 1));
      if (result == XA_OK)
        Switch(i)->xa_commit_entry(&x, static_cast<int>(i + 1), n > 1 ? TMNOFLAGS : TMONEPHASE);
      else
        Switch(i)->xa_rollback_entry(&x, static_cast<int>(i + 1), TMNOFLAGS);
    }
    return result;
  }
  xa_switch_t* Switch(size_t i) { return static_cast<xa_switch_t*>(Registrations()[i].xaSwitch); }

  // IGXTxnMgr
  HRESULT GetTid(unsigned long* tid) override {
    if (!tid) return GXE_POINTER;
    std::lock_guard<std::mutex> hold(m_mutex);
    auto it = m_tids.find(std::this_thread::get_id());
    *tid = it == m_tids.end() ? 0 : it->second;
    return GX_OK;
  }
  HRESULT RegisterResource(IGXTxnResource* resource) override {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_resource = GXPtr<IGXTxnResource>::Share(resource);
    return GX_OK;
  }
#define NOT_USED(...) \
  HRESULT __VA_ARGS__ override { return 5; }
  NOT_USED(Begin())
  NOT_USED(Commit())
  NOT_USED(Rollback())
  NOT_USED(RollbackTid(unsigned long))
  NOT_USED(Associate(unsigned long))
  NOT_USED(Disassociate())
  NOT_USED(GetGlobalTid(unsigned long, tagGXGlobalTid*))
  NOT_USED(GetStatus(unsigned long*))
  NOT_USED(GetTidStatus(unsigned long, unsigned long*))
  NOT_USED(SetRollbackOnly())
  NOT_USED(CheckIfRolledBack(unsigned long, char*))
  NOT_USED(SetTimeOut(unsigned long))
  NOT_USED(SetTxnTimeOut(unsigned long, unsigned long))
  NOT_USED(RegisterListener(IGXTxnListener*))
  NOT_USED(HandleTxnArrival(unsigned long))
  NOT_USED(GetGlobConnCount(unsigned long*))
#undef NOT_USED

 private:
  ~FakeTxnMgr() = default;
  GXBasic m_ref;
  std::mutex m_mutex;
  std::map<std::thread::id, unsigned long> m_tids;
  std::vector<Registration> m_registrations;
  GXPtr<IGXTxnResource> m_resource;
};
