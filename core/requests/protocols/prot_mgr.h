// GXProtMgr: the protocol manager ("IID_IGXProtMgr"). It hears from the
// connection manager of each new listener and connection (its IGXNotify
// face), runs one accept thread per listener and one receive thread per
// connection (run_conn.h), and hands each message to the protocols of its
// kind, newest first, until one takes it.
//
// Protocols are called on a counted snapshot of the list taken under the
// shared lock, never under the lock itself: a slow protocol holds up
// neither AddProt nor, behind a waiting writer, the other connections, and
// a protocol may add or remove protocols while it runs. Each receive thread
// keeps the snapshot it took, uncounted, with the list's version: while the
// list has not changed since, a dispatch takes that one again without the
// lock (the list in its state when the message came, as under the lock);
// after a change it takes a new one under the lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "conn_threads.h"
#include "gx/log_limit.h"
#include "gx/admin.h"
#include "gx/basic.h"
#include "gx/eventlog.h"
#include "gx/holder.h"
#include "gx/log_args.h"
#include "gx/module_glue.h"
#include "gx/msgdb.h"
#include "gx/notify.h"
#include "gx/protmgr.h"
#include "gx/ptr.h"
#include "gx/rwlock.h"
#include "gx/sync.h"
#include "gx/thread.h"

class GXProtMgrModule;
class GXProtMgr;

// The manager's face towards the connection manager's notices.
class GXProtMgrN final : public IGXNotify {
 public:
  explicit GXProtMgrN(GXProtMgr* owner) : m_owner(owner) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;
  HRESULT OnNotify(IGXObject* source, unsigned long kind, unsigned long object, unsigned long b,
                   unsigned long value) override;

 private:
  GXProtMgr* m_owner;
};

// The manager's face for protocols that run long work on a receive thread.
class GXProtMgrHandOff final : public IGXProtHandOff {
 public:
  explicit GXProtMgrHandOff(GXProtMgr* owner) : m_owner(owner) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;
  HRESULT HandOff(IGXConn* connection) override;

 private:
  GXProtMgr* m_owner;
};

class GXProtMgrAdmin final : public GXAdmin {
 public:
  explicit GXProtMgrAdmin(GXProtMgr* owner);
  HRESULT ExecuteCmd(unsigned long command, unsigned long flags, IGXValList* in, IGXValList* out,
                     IGXContext* context) override;

 private:
  GXProtMgr* m_manager;
};

class GXProtMgr final : public IGXProtMgr {
 public:
  explicit GXProtMgr(GXProtMgrModule* module);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  HRESULT AddProt(IGXProt* protocol, unsigned long kind, unsigned long unused, unsigned long value,
                  unsigned long* cookie) override;
  HRESULT DelProt(unsigned long cookie) override;

  HRESULT SetEventLog(IGXObject* log) { return m_log.Set(log); }
  HRESULT GetEventLog(IGXObject** out) { return m_log.GetObject(out); }
  HRESULT SetThreads(IGXObject* threads) { return m_threads.Set(threads); }
  HRESULT GetThreads(IGXObject** out) { return m_threads.GetObject(out); }

  // A notice of the connection manager (GXProtMgrN).
  HRESULT OnConnNotify(unsigned long kind, IGXObject* object);
  struct Node;
  using List = std::vector<Node>;  // newest first
  // A receive thread's last snapshot: uncounted, so that the list a change
  // replaced goes (with the protocols only it held) once no dispatch holds it.
  struct SnapshotCache {
    uint64_t version = 0;  // none before the first
    std::weak_ptr<const List> list;
  };
  // Hands one received message to the protocols of its kind; `cache` is the
  // receive thread's.
  void Dispatch(IGXConn* conn, unsigned long first, unsigned long type, unsigned long key, IGXBuffer* buffer,
                SnapshotCache* cache = nullptr);
  // Tells every kind-8 protocol that receiving on `conn` failed.
  void TellConnBroken(IGXConn* conn, unsigned long first, unsigned long key, IGXBuffer* buffer);
  size_t ProtocolCount();

  GXPtr<IGXModuleThread> Threads() const { return m_threads.Get(); }
  GXLazyWatch& LazyWatch() { return m_watch; }
  GXPtr<IGXEventLog> Log() const { return m_log.Get(); }
  IGXMsgDB* Messages() const;
  IGXContext* Context() const;
  template <class... Numbers>
  void LogMsg(unsigned long id, unsigned long severity, const Numbers&... numbers) const {
    GXLogMsg(Log().get(), Messages(), id, severity, 1, numbers...);
  }

  struct Node {
    GXPtr<IGXProt> protocol;
    unsigned long kind;
    unsigned long value;
    unsigned long cookie;
  };

 private:
  ~GXProtMgr();
  // The list as it stands, counted: its nodes live while the caller holds it.
  // With a cache whose version is the list's, its list, without the lock.
  std::shared_ptr<const List> Snapshot(SnapshotCache* cache = nullptr);
  // Under the exclusive lock: the list is `list` from now on.
  void Replace(std::shared_ptr<const List> list);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXProtMgrModule> m_module;

  GXRWLock m_listLock;  // the list and the next cookie
  std::shared_ptr<const List> m_list = std::make_shared<const List>();
  std::atomic<uint64_t> m_version{1};  // counts up with each new list, under the exclusive lock
  unsigned long m_nextCookie = 1;

  mutable mutex_t m_serviceMutex;
  GXServiceSlot<IGXEventLog> m_log{IID_IGXEventLog, m_serviceMutex};
  GXServiceSlot<IGXModuleThread> m_threads{IID_IGXModuleThread, m_serviceMutex};
  GXHolder<GXProtMgr, IGXEventLogClient, &GXProtMgr::SetEventLog, &GXProtMgr::GetEventLog> m_logClient{this};
  GXHolder<GXProtMgr, IGXModuleThreadClient, &GXProtMgr::SetThreads, &GXProtMgr::GetThreads> m_threadClient{
      this};
  GXProtMgrN m_notify{this};
  GXProtMgrHandOff m_handOff{this};
  GXOwnedAdmin<GXProtMgrAdmin> m_admin;
  GXLazyWatch m_watch{this};
  GXLogLimit m_unknownKinds;  // 0x800F0003
};
