// Operations that run on after their call returned, for every classic
// driver: the module's IGXAsyncDAEOp (GXAsyncFace) turns a query, insert,
// update or delete into a request of one step (GXAsyncStep) on the module's
// own request manager. A handler thread runs the step: it opens a
// connection the module's usual way, runs the operation, puts a query's
// result set into the caller's slot and then completes the order the caller
// waits on (done with the operation's result; an operation once queued
// cannot be cancelled).
//
// The module gives the steps (besides AddRef, Release and Context()):
//   GXPtr<IGXRequestMgr> RequestMgr() const;
//   // The connection of a step made with these flags and properties.
//   HRESULT AsyncConnect(unsigned long flags, IGXValList* props, IGXDataConn** out);
//   // The record of a failed step: message `id`, the call that failed.
//   void AsyncLog(unsigned long flags, uint32_t id, const char* call);
//   // Its message ids of the query, insert, update and delete steps.
//   static constexpr uint32_t kAsyncMessages[4];
#pragma once

#include <new>
#include <string>

#include "gx/basic.h"
#include "gx/copy.h"
#include "gx/dataaccess.h"
#include "gx/iids.h"
#include "gx/module_glue.h"
#include "gx/order.h"
#include "gx/ptr.h"
#include "gx/request.h"
#include "gx/request_step.h"

// An operation's order: Cancel is refused.
class GXAsyncOrder final : public GXOrder {
 public:
  using GXOrder::GXOrder;
  HRESULT Cancel() override { return GXE_NOTAVAILABLE; }
};

template <class Module>
class GXAsyncStep;

// Answers IGXCopy for a step: a new step of the same operation with a fresh
// order (CopyDeep is refused). Its count is the step's.
template <class Module>
class GXAsyncStepCopy final : public IGXCopy {
 public:
  explicit GXAsyncStepCopy(GXAsyncStep<Module>* step) : m_step(step) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (!out) return GXE_POINTER;
    if (!m_step) return GXE_NOTAVAILABLE;
    return m_step->QueryInterface(iid, out);
  }
  unsigned long AddRef() override { return m_step ? m_step->AddRef() : 0; }
  unsigned long Release() override { return m_step ? m_step->Release() : 0; }
  HRESULT Copy(unsigned long, IGXObject** out) override {
    if (!out) return GXE_POINTER;
    *out = nullptr;
    if (!m_step) return GXE_NOTAVAILABLE;
    GXAsyncStep<Module>* copy = m_step->CloneAlloc();
    if (!copy) return GXE_OUTOFMEMORY;
    *out = static_cast<IGXRequestStep*>(copy);
    return GX_OK;
  }
  HRESULT CopyDeep(unsigned long, IGXObject** out) override {
    if (out) *out = nullptr;
    return GXE_NOTAVAILABLE;
  }

 private:
  GXAsyncStep<Module>* m_step;  // not counted: the step owns the copier
};

// The one step of an operation's request.
template <class Module>
class GXAsyncStep final : public IGXRequestStep {
 public:
  enum class Kind { Query, Insert, Update, Delete };
  GXAsyncStep(Module* module, Kind kind, unsigned long flags, IGXValList* connProps)
      : m_module(module), m_kind(kind), m_flags(flags), m_connProps(GXPtr<IGXValList>::Share(connProps)),
        m_order(new GXAsyncOrder(module->Context().get())) {
    m_module->AddRef();
  }

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (!out) return GXE_POINTER;
    *out = nullptr;
    if (iid == IID_IGXCopy) {
      AddRef();
      *out = static_cast<IGXCopy*>(&m_copier);
      return GX_OK;
    }
    if (iid != IID_IUnknown && iid != IID_IGXObject && iid != IID_IGXRequestStep) return GXE_NOINTERFACE;
    AddRef();
    *out = static_cast<IGXRequestStep*>(this);
    return GX_OK;
  }
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override {
    unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }

  HRESULT ExecStep(IGXRequest* request) override {
    // The request leaves its manager's table and counts; the step runs on.
    if (request) {
      GXPtr<IGXRequestAdmin> admin;
      if (request->QueryInterface(IID_IGXRequestAdmin, admin.put_void()) == GX_OK && admin) admin->Kill(0);
    }
    HRESULT result = GXE_CF_FAIL;
    if (request && (m_kind == Kind::Query || table)) {
      GXPtr<IGXDataConn> connection;
      result = m_module->AsyncConnect(m_flags, m_connProps.get(), connection.put());
      if (result != GX_OK || !connection) {
        m_module->AsyncLog(m_flags, Message(), "CreateConn");
        if (result == GX_OK) result = GXE_CF_FAIL;
      } else {
        result = Run(connection.get());
      }
    }
    m_order->Done(static_cast<unsigned long>(result));
    return result;
  }
  HRESULT NextStep(IGXRequest*, IGXRequestStep** next) override {
    if (!next) return GXE_POINTER;
    *next = GXPtr<IGXRequestStep>(m_next).detach();
    return GX_OK;
  }
  HRESULT NextStepInit(IGXRequestStep* next) override {
    if (m_next) return GXE_NOTAVAILABLE;
    m_next = GXPtr<IGXRequestStep>::Share(next);
    return GX_OK;
  }

  GXAsyncOrder* Order() const { return m_order; }
  // A new step of the same operation and arguments, with a fresh order.
  GXAsyncStep* CloneAlloc() const {
    auto* step = new (std::nothrow) GXAsyncStep(m_module, m_kind, m_flags, m_connProps.get());
    if (!step) return nullptr;
    step->query = query;
    step->parameters = parameters;
    step->slotOwner = slotOwner;
    step->slot = slot;
    step->table = table;
    step->condition = condition;
    return step;
  }

  // What the operation works on (set before the request is queued).
  GXPtr<IGXQuery> query;
  GXPtr<IGXValList> parameters;
  GXPtr<IGXObject> slotOwner;     // keeps the slot alive
  IGXResultSet** slot = nullptr;  // the caller's, not owned
  GXPtr<IGXTable> table;
  std::string condition;

 private:
  ~GXAsyncStep() {
    m_order->Release();
    m_module->Release();
  }
  uint32_t Message() const { return Module::kAsyncMessages[static_cast<int>(m_kind)]; }

  HRESULT Run(IGXDataConn* connection) {
    static constexpr const char* kNames[] = {"ExecuteQuery", "AddRow", "UpdateRow", "DeleteRow"};
    HRESULT hr;
    if (m_kind == Kind::Query) {
      GXPtr<IGXResultSet> rs;
      hr = connection->ExecuteQuery(m_flags, query.get(), nullptr, parameters.get(), rs.put());
      if (hr == GX_OK && rs) {
        // In its slot before the order is done.
        if (slot) *slot = GXPtr<IGXResultSet>(rs).detach();
      } else if (hr == GX_OK) {
        hr = GXE_CF_FAIL;
      }
    } else {
      GXPtr<IGXTableOps> ops;
      // A table without row operations ends the step with that answer, unlogged.
      if (HRESULT q = table->QueryInterface(IID_IGXTableOps, ops.put_void()); q != GX_OK || !ops)
        return q != GX_OK ? q : GXE_NOINTERFACE;
      hr = m_kind == Kind::Insert   ? ops->AddRow(m_flags, nullptr, connection)
           : m_kind == Kind::Update ? ops->UpdateRow(m_flags, condition.c_str(), nullptr, connection)
                                    : ops->DeleteRow(m_flags, condition.c_str(), nullptr, connection);
    }
    if (hr != GX_OK) m_module->AsyncLog(m_flags, Message(), kNames[static_cast<int>(m_kind)]);
    return hr;
  }

  GXBasic m_ref;
  GXDllLock m_lock;
  Module* m_module;  // counted
  Kind m_kind;
  unsigned long m_flags;
  GXPtr<IGXValList> m_connProps;
  GXPtr<IGXRequestStep> m_next;
  GXAsyncOrder* m_order;  // counted
  GXAsyncStepCopy<Module> m_copier{this};
};

// The module's face: its identity and count are the module's, so whoever
// holds the face (a Java bridge's wrapper) keeps the module.
template <class Module>
class GXAsyncFace final : public IGXAsyncDAEOp {
 public:
  using Step = GXAsyncStep<Module>;
  explicit GXAsyncFace(Module* module) : m_module(module) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override { return m_module->QueryInterface(iid, out); }
  unsigned long AddRef() override { return m_module->AddRef(); }
  unsigned long Release() override { return m_module->Release(); }

  HRESULT AsyncQuery(unsigned long flags, IGXQuery* query, IGXValList* connProps, IGXValList* parameters,
                     IGXObject* owner, IGXResultSet** resultSet, IGXOrder** order) override {
    if (!order) return GXE_CF_POINTER;
    *order = nullptr;
    if (!m_module->RequestMgr()) return GXE_CF_FAIL;
    GXPtr<Step> step = Make(Step::Kind::Query, flags, connProps);
    if (!step) return GXE_OUTOFMEMORY;
    step->query = GXPtr<IGXQuery>::Share(query);
    step->parameters = GXPtr<IGXValList>::Share(parameters);
    step->slotOwner = GXPtr<IGXObject>::Share(owner);
    step->slot = resultSet;
    return Queue(step.get(), order);
  }
  HRESULT AsyncInsert(unsigned long flags, IGXValList* connProps, IGXTable* table) override {
    return Write(Step::Kind::Insert, flags, connProps, table, "");
  }
  HRESULT AsyncUpdate(unsigned long flags, IGXValList* connProps, IGXTable* table, const char* condition) override {
    return condition ? Write(Step::Kind::Update, flags, connProps, table, condition) : GXE_CF_FAIL;
  }
  HRESULT AsyncDelete(unsigned long flags, IGXValList* connProps, IGXTable* table, const char* condition) override {
    return condition ? Write(Step::Kind::Delete, flags, connProps, table, condition) : GXE_CF_FAIL;
  }

 private:
  GXPtr<Step> Make(typename Step::Kind kind, unsigned long flags, IGXValList* connProps) {
    return GXPtr<Step>::Adopt(new (std::nothrow) Step(m_module, kind, flags, connProps));
  }
  HRESULT Write(typename Step::Kind kind, unsigned long flags, IGXValList* connProps, IGXTable* table,
                const char* condition) {
    if (!m_module->RequestMgr()) return GXE_CF_FAIL;
    GXPtr<Step> step = Make(kind, flags, connProps);
    if (!step) return GXE_OUTOFMEMORY;
    step->table = GXPtr<IGXTable>::Share(table);
    step->condition = condition;
    return Queue(step.get(), nullptr);
  }
  // Queues a request whose one step is `step`; the order is done at once
  // when queueing fails.
  HRESULT Queue(Step* step, IGXOrder** order) {
    GXPtr<IGXRequestMgr> manager = m_module->RequestMgr();
    if (!manager) return GXE_CF_FAIL;
    GXPtr<IGXRequestAdmin> request;
    if (HRESULT hr = manager->NewRequest(IID_INULL, 0, 0, step, nullptr, nullptr, nullptr, 0, 0, request.put());
        hr != GX_OK)
      return hr;
    if (order) {  // the caller's before the step can complete it
      step->Order()->AddRef();
      *order = step->Order();
    }
    if (!request || request->SetState(GXREQ_STATE_QUEUED) != GX_OK) {
      step->Order()->Done(GXE_CF_FAIL);
      if (request) request->Kill(0);
      return GXE_CF_FAIL;
    }
    return GX_OK;
  }

  Module* m_module;
};
