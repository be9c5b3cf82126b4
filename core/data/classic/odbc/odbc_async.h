// Operations that run on after their call returned: the module's
// IGXAsyncDAEOp turns a query, insert, update or delete into a request of
// one step on the module's own request manager. A handler thread runs the
// step: it opens a connection the usual way, runs the operation, puts a
// query's result set into the caller's slot and then completes the order
// the caller waits on (done with the operation's result; an operation once
// queued cannot be cancelled).
#pragma once

#include <string>

#include "gx/basic.h"
#include "gx/copy.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "gx/order.h"
#include "gx/ptr.h"
#include "gx/request_step.h"

class GXDSODBCModule;

constexpr uint32_t GXM_ODBC_ASYNC_QUERY = 0x801B0003;
constexpr uint32_t GXM_ODBC_ASYNC_INSERT = 0x801B0004;
constexpr uint32_t GXM_ODBC_ASYNC_UPDATE = 0x801B0005;
constexpr uint32_t GXM_ODBC_ASYNC_DELETE = 0x801B0006;

// The module's face: no count of its own (the module's).
class GXDSODBCAsync final : public IGXAsyncDAEOp {
 public:
  explicit GXDSODBCAsync(GXDSODBCModule* module) : m_module(module) {}
  HRESULT QueryInterface(const GUID&, void** out) override;
  unsigned long AddRef() override { return GXE_CF_FAIL; }
  unsigned long Release() override { return GXE_CF_FAIL; }
  HRESULT AsyncQuery(unsigned long flags, IGXQuery* query, IGXValList* connProps, IGXValList* parameters,
                     IGXObject* owner, IGXResultSet** resultSet, IGXOrder** order) override;
  HRESULT AsyncInsert(unsigned long flags, IGXValList* connProps, IGXTable* table) override;
  HRESULT AsyncUpdate(unsigned long flags, IGXValList* connProps, IGXTable* table, const char* condition) override;
  HRESULT AsyncDelete(unsigned long flags, IGXValList* connProps, IGXTable* table, const char* condition) override;

 private:
  GXDSODBCModule* m_module;
};

// An operation's order: Cancel is refused.
class GXDSODBCOrder final : public GXOrder {
 public:
  using GXOrder::GXOrder;
  HRESULT Cancel() override { return GXE_NOTAVAILABLE; }
};

class GXDSODBCStep;

// Answers IGXCopy for a step: a new step of the same operation with a fresh
// order (CopyDeep is refused).
class GXDSODBCStepCopy final : public IGXCopy {
 public:
  explicit GXDSODBCStepCopy(GXDSODBCStep* step) : m_step(step) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;
  HRESULT Copy(unsigned long flags, IGXObject** out) override;
  HRESULT CopyDeep(unsigned long flags, IGXObject** out) override;

 private:
  GXDSODBCStep* m_step;  // not counted: the step owns the copier
};

// The one step of an operation's request.
class GXDSODBCStep final : public IGXRequestStep {
 public:
  enum class Kind { Query, Insert, Update, Delete };
  GXDSODBCStep(GXDSODBCModule* module, Kind kind, unsigned long flags, IGXValList* connProps);
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  HRESULT ExecStep(IGXRequest* request) override;
  HRESULT NextStep(IGXRequest* request, IGXRequestStep** next) override;
  HRESULT NextStepInit(IGXRequestStep* next) override;

  GXDSODBCOrder* Order() const { return m_order; }
  // A new step of the same operation and arguments, with a fresh order.
  GXDSODBCStep* CloneAlloc() const;

  // What the operation works on (set before the request is queued).
  GXPtr<IGXQuery> query;
  GXPtr<IGXValList> parameters;
  GXPtr<IGXObject> slotOwner;            // keeps the slot alive
  IGXResultSet** slot = nullptr;         // the caller's, not owned
  GXPtr<IGXTable> table;
  std::string condition;

 private:
  ~GXDSODBCStep();
  HRESULT Run(GXDSODBCModule* module, IGXDataConn* connection);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXDSODBCModule* m_module;  // counted
  Kind m_kind;
  unsigned long m_flags;
  GXPtr<IGXValList> m_connProps;
  GXPtr<IGXRequestStep> m_next;
  GXDSODBCOrder* m_order;  // counted
  int32_t m_internalId;
  GXDSODBCStepCopy m_copier{this};
};
