// A classic driver's part in coordinated transactions, for every driver:
//
// GXTransTable<Conn>: the module's transactions with their one connection.
// Register enrols a connection: auto-commit off, a GXTransResource
// registered with the transaction's coordinator, the pair in the table. A
// transaction covers one connection: a second one is refused (it would run
// its work in auto-commit, outside the transaction). A refused registration
// leaves no entry and auto-commit on.
//
// GXTransResource<Module, Conn>: the connection in the transaction. Commit
// and Rollback end the database's transaction, switch auto-commit on again
// and take the transaction out of the table. The resource holds the
// connection, so it stays out of the cache until then. It does not hold the
// transaction (the coordinator holds the resource): a transaction let go
// without Commit or Rollback takes the resource with it, and the resource's
// end rolls the work back (logged once) and gives the connection back.
//
// The module gives (besides AddRef and Release):
//   GXTransTable<Conn>& Transactions();
//   // Auto-commit on or off; a failure is logged under `context` when it
//   // is not null. 0 or the failure.
//   HRESULT TransAutoCommit(Conn* conn, bool on, const char* context);
//   // Commits or rolls back the database's transaction; a failure logged.
//   HRESULT TransEnd(Conn* conn, bool commit);
//   // The records of a second connection refused, of a coordinator that
//   // refused the resource and of a transaction ended without either.
//   void TransLog(Conn* conn, GXTransEvent what);
#pragma once

#include <map>
#include <mutex>
#include <new>

#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "gx/trans.h"

enum class GXTransEvent { SecondConnection, CoordinatorRefused, Abandoned };

template <class Conn>
class GXTransTable;

template <class Module, class Conn>
class GXTransResource final : public IGXTransResource {
 public:
  GXTransResource(Module* module, Conn* conn, IGXTrans* trans) : m_module(module), m_conn(conn), m_trans(trans) {
    m_module->AddRef();
    m_conn->AddRef();
  }
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (!out) return GXE_CF_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IGXObject && iid != IID_IGXTransResource) return GXE_CF_NOINTERFACE;
    AddRef();
    *out = static_cast<IGXTransResource*>(this);
    return GX_OK;
  }
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override {
    unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }
  // Always votes commit.
  HRESULT Prepare(unsigned long* vote) override {
    if (!vote) return GXE_CF_FAIL;
    *vote = GX_TRANS_VOTE_COMMIT;
    return GX_OK;
  }
  // 0, or the database's refusal (logged); auto-commit is on again either way.
  HRESULT Commit() override { return End(true); }
  HRESULT Rollback() override { return End(false); }
  // A registration that failed: nothing for the resource to end.
  void Disown() { m_ended = true; }

 private:
  ~GXTransResource() {
    if (!m_ended) {
      m_module->TransLog(m_conn, GXTransEvent::Abandoned);
      End(false);
    }
    m_conn->Release();
    m_module->Release();
  }
  HRESULT End(bool commit) {
    m_ended = true;
    const HRESULT hr = m_module->TransEnd(m_conn, commit);
    m_module->TransAutoCommit(m_conn, true, commit ? "Commit" : "Rollback");
    m_module->Transactions().End(m_trans);
    return hr;
  }

  GXBasic m_ref;
  GXDllLock m_lock;
  Module* m_module;  // counted
  Conn* m_conn;      // counted
  IGXTrans* m_trans;  // not counted: the table's key
  bool m_ended = false;
};

template <class Conn>
class GXTransTable {
 public:
  // Enrols `conn` in `trans`; 0 for no transaction or a connection already
  // in it, GXE_NOTAVAILABLE when refused.
  template <class Module>
  HRESULT Register(Module* module, IGXTrans* trans, Conn* conn) {
    if (!trans) return GX_OK;
    {
      std::lock_guard hold(m_mutex);
      auto it = m_transactions.find(trans);
      if (it != m_transactions.end()) {
        if (it->second == conn) return GX_OK;  // enrolled already
        module->TransLog(conn, GXTransEvent::SecondConnection);
        return GXE_NOTAVAILABLE;
      }
    }
    GXPtr<IGXTransCoord> coord;
    if (trans->QueryInterface(IID_IGXTransCoord, coord.put_void()) != GX_OK || !coord) return GXE_NOTAVAILABLE;
    if (module->TransAutoCommit(conn, false, "RegisterTrans") != GX_OK) return GXE_NOTAVAILABLE;
    using Resource = GXTransResource<Module, Conn>;
    GXPtr<Resource> resource = GXPtr<Resource>::Adopt(new (std::nothrow) Resource(module, conn, trans));
    HRESULT hr = resource ? GX_OK : GXE_OUTOFMEMORY;
    if (hr == GX_OK) {
      std::lock_guard hold(m_mutex);
      if (!m_transactions.emplace(trans, conn).second) hr = GXE_NOTAVAILABLE;  // another connection won
    }
    if (hr == GX_OK) {
      GXPtr<IGXObject> registered;
      if (coord->RegisterResource(static_cast<IGXTransResource*>(resource.get()), registered.put()) != GX_OK) {
        module->TransLog(conn, GXTransEvent::CoordinatorRefused);
        End(trans);
        hr = GXE_NOTAVAILABLE;
      }
    }
    if (hr != GX_OK) {
      if (resource) resource->Disown();
      module->TransAutoCommit(conn, true, nullptr);
    }
    return hr;
  }
  // The transaction is over: out of the table.
  void End(IGXTrans* trans) {
    std::lock_guard hold(m_mutex);
    m_transactions.erase(trans);
  }
  // Whether the connection is enrolled in a transaction.
  bool Holds(const Conn* conn) {
    std::lock_guard hold(m_mutex);
    for (const auto& [trans, enrolled] : m_transactions)
      if (enrolled == conn) return true;
    return false;
  }

 private:
  std::mutex m_mutex;
  std::map<IGXTrans*, Conn*> m_transactions;
};
