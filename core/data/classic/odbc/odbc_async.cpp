/*
 * Runs queries and row changes after the call that asked for them has returned. Each Async call
 * packs its arguments into a step and hands it to the module's request manager through Queue. When
 * the request runs, ExecStep opens a connection of its own, Run does the work, and the step's
 * order is completed with the result. The step holds references to what it needs, because the
 * caller may be gone by then.
 */
#include "odbc_async.h"

#include "gx/iids.h"
#include "gx/request.h"
#include "odbc_module.h"

namespace {

// Queues a request whose one step is `step`; the order is done at once
// when queueing fails.
HRESULT Queue(GXDSODBCModule* module, GXDSODBCStep* step, IGXOrder** order = nullptr) {
  // Failing here or in NewRequest leaves `order` unset, since no request exists that could
  // complete it.
  GXPtr<IGXRequestMgr> manager = module->RequestMgr();
  if (!manager) return GXE_CF_FAIL;
  GXPtr<IGXRequestAdmin> request;
  if (HRESULT hr = manager->NewRequest(IID_INULL, 0, 0, step, nullptr, nullptr, nullptr, 0, 0, request.put());
      hr != GX_OK)
    return hr;
  if (order) {  // the caller's before the step can complete it
    step->Order()->AddRef();
    *order = step->Order();
  }
  // The caller may already hold the order, so it is completed with the error before the request is
  // killed; otherwise a wait on it would not end.
  if (!request || request->SetState(GXREQ_STATE_QUEUED) != GX_OK) {
    step->Order()->Done(GXE_CF_FAIL);
    if (request) request->Kill(0);
    return GXE_CF_FAIL;
  }
  return GX_OK;
}

GXPtr<GXDSODBCStep> Make(GXDSODBCModule* module, GXDSODBCStep::Kind kind, unsigned long flags,
                         IGXValList* connProps) {
  return GXPtr<GXDSODBCStep>::Adopt(new (std::nothrow) GXDSODBCStep(module, kind, flags, connProps));
}

}  // namespace

// --- The module's face ----------------------------------------------------------------

HRESULT GXDSODBCAsync::QueryInterface(const GUID&, void** out) {
  // The face gives out no interfaces at all, whatever id is asked for.
  if (out) *out = nullptr;
  return GXE_CF_FAIL;
}

// The result set goes into the caller's own pointer later, when the step runs. That pointer must
// stay valid until then, and the step keeps a reference to `owner` for its whole life to that end.
HRESULT GXDSODBCAsync::AsyncQuery(unsigned long flags, IGXQuery* query, IGXValList* connProps,
                                  IGXValList* parameters, IGXObject* owner, IGXResultSet** resultSet,
                                  IGXOrder** order) {
  if (!order) return GXE_CF_POINTER;
  *order = nullptr;
  // Asked before a step is built, so that none is made in vain. Queue asks again and takes its own
  // reference, as the manager could be gone by then.
  if (!m_module->RequestMgr()) return GXE_CF_FAIL;
  GXPtr<GXDSODBCStep> step = Make(m_module, GXDSODBCStep::Kind::Query, flags, connProps);
  if (!step) return GXE_OUTOFMEMORY;
  step->query = GXPtr<IGXQuery>::Share(query);
  step->parameters = GXPtr<IGXValList>::Share(parameters);
  step->slotOwner = GXPtr<IGXObject>::Share(owner);
  step->slot = resultSet;
  return Queue(m_module, step.get(), order);
}

// No order is handed out, so once the request is queued a failure can no longer be returned to the
// caller. A null table is accepted here and fails in ExecStep.
HRESULT GXDSODBCAsync::AsyncInsert(unsigned long flags, IGXValList* connProps, IGXTable* table) {
  if (!m_module->RequestMgr()) return GXE_CF_FAIL;
  GXPtr<GXDSODBCStep> step = Make(m_module, GXDSODBCStep::Kind::Insert, flags, connProps);
  if (!step) return GXE_OUTOFMEMORY;
  step->table = GXPtr<IGXTable>::Share(table);
  return Queue(m_module, step.get());
}

HRESULT GXDSODBCAsync::AsyncUpdate(unsigned long flags, IGXValList* connProps, IGXTable* table,
                                   const char* condition) {
  if (!m_module->RequestMgr()) return GXE_CF_FAIL;
  // A null condition is refused, while an empty one is passed on to the row operation. The text is
  // copied into the step, because the caller's string may not outlive this call.
  if (!condition) return GXE_CF_FAIL;
  GXPtr<GXDSODBCStep> step = Make(m_module, GXDSODBCStep::Kind::Update, flags, connProps);
  if (!step) return GXE_OUTOFMEMORY;
  step->table = GXPtr<IGXTable>::Share(table);
  step->condition = condition;
  return Queue(m_module, step.get());
}

HRESULT GXDSODBCAsync::AsyncDelete(unsigned long flags, IGXValList* connProps, IGXTable* table,
                                   const char* condition) {
  if (!m_module->RequestMgr()) return GXE_CF_FAIL;
  // Same rule as for updates: null is refused at once, before a step exists.
  if (!condition) return GXE_CF_FAIL;
  GXPtr<GXDSODBCStep> step = Make(m_module, GXDSODBCStep::Kind::Delete, flags, connProps);
  if (!step) return GXE_OUTOFMEMORY;
  step->table = GXPtr<IGXTable>::Share(table);
  step->condition = condition;
  return Queue(m_module, step.get());
}

// --- The step ----------------------------------------------------------------------------

GXDSODBCStep::GXDSODBCStep(GXDSODBCModule* module, Kind kind, unsigned long flags, IGXValList* connProps)
    : m_module(module), m_kind(kind), m_flags(flags), m_connProps(GXPtr<IGXValList>::Share(connProps)),
      m_order(new GXDSODBCOrder(module->Context().get())),
      m_internalId(module->GetInternalDriverId(flags >> 2)) {
  // Pairs with the Release in the destructor and keeps the module alive while a step waits in the
  // queue.
  m_module->AddRef();
}

GXDSODBCStep::~GXDSODBCStep() {
  // Only the step's own reference ends here; a caller that was given the order can still read it
  // after the step is gone.
  m_order->Release();
  m_module->Release();
}

HRESULT GXDSODBCStep::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  // The copier is a member, not an object of its own, so the reference is counted on the step.
  // Asking the copier for another interface leads back here, which keeps one identity for both.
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

// The constructor gives the copy an order and a module reference of its own. The slot is shared,
// so original and copy would write their result sets to the same place. The following step is not
// carried over.
GXDSODBCStep* GXDSODBCStep::CloneAlloc() const {
  auto* step = new (std::nothrow) GXDSODBCStep(m_module, m_kind, m_flags, m_connProps.get());
  if (!step) return nullptr;
  step->query = query;
  step->parameters = parameters;
  step->slotOwner = slotOwner;
  step->slot = slot;
  step->table = table;
  step->condition = condition;
  return step;
}

// --- The copier (its count is the step's) -------------------------------------------------

HRESULT GXDSODBCStepCopy::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_POINTER;
  if (!m_step) return GXE_NOTAVAILABLE;
  return m_step->QueryInterface(iid, out);
}
unsigned long GXDSODBCStepCopy::AddRef() { return m_step ? m_step->AddRef() : 0; }
unsigned long GXDSODBCStepCopy::Release() { return m_step ? m_step->Release() : 0; }

HRESULT GXDSODBCStepCopy::Copy(unsigned long, IGXObject** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_step) return GXE_NOTAVAILABLE;
  // The new step's first reference passes straight to the caller, so no AddRef is needed.
  GXDSODBCStep* copy = m_step->CloneAlloc();
  if (!copy) return GXE_OUTOFMEMORY;
  *out = static_cast<IGXRequestStep*>(copy);
  return GX_OK;
}

HRESULT GXDSODBCStepCopy::CopyDeep(unsigned long, IGXObject** out) {
  if (out) *out = nullptr;
  return GXE_NOTAVAILABLE;
}

unsigned long GXDSODBCStep::Release() {
  // The count is kept in a local because the object may be gone by the return.
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXDSODBCStep::NextStep(IGXRequest*, IGXRequestStep** next) {
  // The temporary takes a reference and detach passes it to the caller. With no next step the
  // answer is null and still GX_OK.
  if (!next) return GXE_POINTER;
  *next = GXPtr<IGXRequestStep>(m_next).detach();
  return GX_OK;
}

HRESULT GXDSODBCStep::NextStepInit(IGXRequestStep* next) {
  // A next step can be set once; it is never replaced.
  if (m_next) return GXE_NOTAVAILABLE;
  m_next = GXPtr<IGXRequestStep>::Share(next);
  return GX_OK;
}

HRESULT GXDSODBCStep::ExecStep(IGXRequest* request) {
  // The request leaves its manager's table and counts; the step runs on.
  if (request) {
    GXPtr<IGXRequestAdmin> admin;
    if (request->QueryInterface(IID_IGXRequestAdmin, admin.put_void()) == GX_OK && admin) admin->Kill(0);
  }
  // This value stands when there is no request, or when a row operation came without a table. Both
  // still reach Done below, so the order is completed on each path.
  HRESULT result = GXE_CF_FAIL;
  if (request && (m_kind == Kind::Query || table)) {
    static constexpr uint32_t kMessages[] = {GXM_ODBC_ASYNC_QUERY, GXM_ODBC_ASYNC_INSERT, GXM_ODBC_ASYNC_UPDATE,
                                             GXM_ODBC_ASYNC_DELETE};
    const uint32_t message = kMessages[static_cast<int>(m_kind)];
    GXPtr<IGXDataConn> connection;
    // The driver id sits above the two lowest flag bits: flags 42 give id 10.
    result = m_module->CreateConn(0, m_flags >> 2, m_connProps.get(), connection.put());
    if (result != GX_OK || !connection) {
      DSODBCLogNonODBCError(m_module, m_internalId, message, 2, nullptr, GX_MSGARG_STRING, "CreateConn",
                            GX_MSGARG_END);
      // Success without a connection is turned into a failure, so the order never reports work
      // that was not done.
      if (result == GX_OK) result = GXE_CF_FAIL;
    } else {
      result = Run(m_module, connection.get());
    }
  }
  m_order->Done(static_cast<unsigned long>(result));
  return result;
}

HRESULT GXDSODBCStep::Run(GXDSODBCModule* module, IGXDataConn* connection) {
  static constexpr const char* kNames[] = {"ExecuteQuery", "AddRow", "UpdateRow", "DeleteRow"};
  static constexpr uint32_t kMessages[] = {GXM_ODBC_ASYNC_QUERY, GXM_ODBC_ASYNC_INSERT, GXM_ODBC_ASYNC_UPDATE,
                                           GXM_ODBC_ASYNC_DELETE};
  // The kind's number indexes both tables, so their entries must stay in the order of the
  // enumeration.
  const int k = static_cast<int>(m_kind);
  HRESULT hr;
  if (m_kind == Kind::Query) {
    GXPtr<IGXResultSet> rs;
    hr = connection->ExecuteQuery(m_flags, query.get(), nullptr, parameters.get(), rs.put());
    if (hr == GX_OK && rs) {
      // In its slot before the order is done.
      if (slot) *slot = GXPtr<IGXResultSet>(rs).detach();
    } else if (hr == GX_OK) {
      // A query that succeeds without a result set counts as failed, since its slot would stay
      // empty.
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
  if (hr != GX_OK)
    DSODBCLogNonODBCError(module, m_internalId, kMessages[k], 2, nullptr, GX_MSGARG_STRING, kNames[k],
                          GX_MSGARG_END);
  return hr;
}
