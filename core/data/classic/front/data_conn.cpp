#include "data_conn.h"

#include <new>

#include "data_module.h"
#include "gx/value.h"
#include "result_set.h"
#include "sequence.h"
#include "table.h"

namespace {
constexpr size_t kPropertyNameMax = 256;
}  // namespace

GXDataConn* GXDataConn::Make(GXDataModule* module, IGXModuleData* driver, unsigned long driverId,
                             IGXValList* properties) {
  auto* conn = new (std::nothrow) GXDataConn(module, driver, driverId, properties);
  if (conn && (!conn->m_error || !conn->m_sequenceMgr)) {
    conn->Release();
    return nullptr;
  }
  return conn;
}

GXDataConn::GXDataConn(GXDataModule* module, IGXModuleData* driver, unsigned long driverId, IGXValList* properties)
    : m_module(GXPtr<GXDataModule>::Share(module)),
      m_driver(GXPtr<IGXModuleData>::Share(driver)),
      m_driverId(driverId),
      m_properties(GXPtr<IGXValList>::Share(properties)),
      m_sequenceMgr(GXPtr<GXDataSequenceMgr>::Adopt(new (std::nothrow) GXDataSequenceMgr(this))) {
  m_module->Stats().connectionsMade++;
  m_module->Stats().connectionsAlive++;
}

GXDataConn::~GXDataConn() {
  m_error.reset();
  if (m_sequenceMgr) m_sequenceMgr->Detach();
  m_sequenceMgr.reset();
  m_properties.reset();
  m_module->Stats().connectionsAlive--;
  m_driver.reset();
  DropListed();
}

HRESULT GXDataConn::QueryInterface(const GUID& iid, void** out) {
  if (iid == IID_IGXError && m_error && !m_error->HasCode()) {
    // The connection's own error is empty: the first listed physical
    // connection that has one tells it.
    std::lock_guard lock(m_listMutex);
    for (const PhysConnEl& el : m_list) {
      if (!el.conn) continue;
      GXSaveError(el.conn.get(), m_error.get());
      if (m_error->HasCode()) break;
    }
  }
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXDataConn*>(this)},
                       {&IID_IGXObject, static_cast<IGXDataConn*>(this)},
                       {&IID_IGXDataConn, static_cast<IGXDataConn*>(this)},
                       {&IID_IGXSequenceMgr, static_cast<IGXSequenceMgr*>(m_sequenceMgr.get())},
                       {&IID_IGXError, m_error.get()}});
}

unsigned long GXDataConn::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

bool GXDataConn::List(PhysConnEl el) {
  std::lock_guard lock(m_listMutex);
  for (PhysConnEl& entry : m_list) {
    if (entry.conn) continue;
    entry = std::move(el);
    ++m_listed;
    return true;
  }
  return false;
}

void GXDataConn::DropListed() {
  std::array<PhysConnEl, kMaxPhysConns> dropped;
  {
    std::lock_guard lock(m_listMutex);
    dropped.swap(m_list);
    m_listed = 0;
  }
  // `dropped` releases the driver's connections here, outside the mutex.
}

size_t GXDataConn::ListedCount() {
  std::lock_guard lock(m_listMutex);
  return m_listed;
}

HRESULT GXDataConn::FindPhysConn(unsigned long flags, IGXTrans* trans, IGXDataConn** out) {
  if (!out || Closed()) return GXE_NOTAVAILABLE;
  *out = nullptr;
  {
    std::lock_guard lock(m_listMutex);
    for (PhysConnEl& el : m_list) {
      if (!el.conn || el.trans.get() != trans) continue;
      IGXDataConn* conn = el.conn.get();
      const unsigned long holders = conn->AddRef();
      // Flag 4: only a connection that no one but the list holds.
      if ((flags & GX_DA_UNSHARED_CONN) && holders != 2) {
        conn->Release();
        continue;
      }
      *out = conn;
      return GX_OK;
    }
  }
  if (!m_driver) return GX_OK;
  GXPtr<IGXDataConn> conn;
  if (m_driver->CreateConn(flags, m_driverId, m_properties.get(), conn.put()) != GX_OK || !conn) {
    GXSaveError(m_driver.get(), m_error.get());
    return GX_OK;
  }
  // With a transaction the connection stays listed for it; when every entry
  // is in use it serves this call only.
  if (trans) List({conn, GXPtr<IGXTrans>::Share(trans)});
  *out = conn.detach();
  return GX_OK;
}

template <class Call>
HRESULT GXDataConn::Forward(unsigned long flags, IGXTrans* trans, Call call) {
  if (Closed()) return GXE_DA_CLOSED;
  GXPtr<IGXDataConn> conn;
  HRESULT hr = FindPhysConn(flags, trans, conn.put());
  if (hr != GX_OK) return hr;
  if (!conn) return GXE_DA_NOPHYSCONN;
  hr = call(conn.get());
  if (GXFailed(hr)) GXSaveError(conn.get(), m_error.get());
  return hr;
}

HRESULT GXDataConn::SetConnProps(IGXValList* properties) {
  return Forward(0, nullptr, [&](IGXDataConn* c) { return c->SetConnProps(properties); });
}

HRESULT GXDataConn::GetConnProps(IGXValList** out) {
  if (Closed()) return GXE_DA_CLOSED;
  if (!out) return GXE_POINTER;
  return Forward(0, nullptr, [&](IGXDataConn* c) { return c->GetConnProps(out); });
}

HRESULT GXDataConn::GetDriver(unsigned long* out) {
  return Forward(0, nullptr, [&](IGXDataConn* c) { return c->GetDriver(out); });
}

HRESULT GXDataConn::GetConnInfo(IGXValList** out) {
  if (Closed()) return GXE_DA_CLOSED;
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_properties) return GXE_NOTAVAILABLE;
  auto copy = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!copy) return GXE_OUTOFMEMORY;
  IGXValList* props = m_properties.get();
  props->ResetPosition();
  char name[kPropertyNameMax + 1];
  while (props->GetNextKey(name, sizeof name) == GX_OK) {
    tagGXVAL value{};
    if (props->GetValByRef(name, &value) != GX_OK) continue;
    HRESULT hr = copy->SetVal(name, &value);
    if (hr != GX_OK) return hr;
  }
  *out = copy.detach();
  return GX_OK;
}

HRESULT GXDataConn::GetTable(const char* name, IGXTable** out) {
  if (Closed()) return GXE_DA_CLOSED;
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_driver) return GXE_NOTAVAILABLE;
  GXPtr<IGXTable> driverTable;
  HRESULT hr = Forward(0, nullptr, [&](IGXDataConn* c) { return c->GetTable(name, driverTable.put()); });
  if (hr != GX_OK || !driverTable) return hr;
  *out = GXTable::Make(this, m_module.get(), driverTable.get());
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

HRESULT GXDataConn::GetTables(const char* qualifier, const char* owner, const char* pattern, IGXValList** out) {
  if (Closed()) return GXE_DA_CLOSED;
  if (!out) return GXE_NOTAVAILABLE;
  return Forward(0, nullptr, [&](IGXDataConn* c) { return c->GetTables(qualifier, owner, pattern, out); });
}

HRESULT GXDataConn::ExecuteQuery(unsigned long flags, IGXQuery* query, IGXTrans* trans, IGXValList* parameters,
                                 IGXResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (Closed()) return GXE_DA_CLOSED;
  if (!query) return GXE_POINTER;
  m_error->Clear();
  if ((flags & GX_DA_EXEC_ASYNC) && trans) return GXE_DA_ASYNCINTRANS;
  auto rs = GXPtr<GXResultSet>::Adopt(GXResultSet::Make(m_module.get(), this));
  if (!rs) return GXE_OUTOFMEMORY;

  if (flags & GX_DA_EXEC_ASYNC) {
    // The driver runs the query on its own threads, over a connection of its
    // own, and fills in the wrapper's driver result set when it is done.
    GXPtr<IGXAsyncDAEOp> async;
    HRESULT hr = m_driver ? m_driver->QueryInterface(IID_IGXAsyncDAEOp, async.put_void()) : GXE_NOTAVAILABLE;
    if (hr != GX_OK) return hr;
    if (!async) return GXE_NOINTERFACE;
    hr = async->AsyncQuery(GXAsyncFlags(flags, m_driverId), query, m_properties.get(), parameters,
                           static_cast<IGXResultSet*>(rs.get()), rs->DriverSlot(), rs->OrderSlot());
    m_module->Stats().queriesExecuted++;
    if (hr != GX_OK) return hr;
    *out = rs.detach();
    return GX_OK;
  }

  GXPtr<IGXDataConn> conn;
  HRESULT hr = FindPhysConn(flags, trans, conn.put());
  if (hr != GX_OK) return hr;
  if (!conn) return GXE_DA_NOPHYSCONN;
  hr = conn->ExecuteQuery(flags, query, trans, parameters, rs->DriverSlot());
  m_module->Stats().queriesExecuted++;
  if (hr != GX_OK) {
    GXSaveError(conn.get(), m_error.get());
    return hr;
  }
  *out = rs.detach();
  return GX_OK;
}

HRESULT GXDataConn::PrepareQuery(unsigned long flags, IGXQuery* query, IGXTrans* trans, IGXValList* parameters,
                                 IGXPreparedQuery** out) {
  return Forward(flags, trans, [&](IGXDataConn* c) { return c->PrepareQuery(flags, query, trans, parameters, out); });
}

HRESULT GXDataConn::PrepareCall(unsigned long flags, IGXQuery* query, IGXTrans* trans, IGXValList* parameters,
                                IGXCallableStmt** out) {
  return Forward(flags, trans, [&](IGXDataConn* c) { return c->PrepareCall(flags, query, trans, parameters, out); });
}

HRESULT GXDataConn::CloseConn(unsigned long flags) {
  if (Closed()) return GXE_DA_CLOSED;
  DropListed();
  if (!(flags & GX_DA_CLOSE_KEEPOPEN)) m_closed.store(true, std::memory_order_release);
  return GX_OK;
}

HRESULT GXDataConn::CreateTrigger(const char* table, const char* name, const char* rowClause,
                                  const char* eventClause, const char* body) {
  return Forward(0, nullptr, [&](IGXDataConn* c) { return c->CreateTrigger(table, name, rowClause, eventClause, body); });
}

HRESULT GXDataConn::EnableTrigger(const char* table, const char* name) {
  return Forward(0, nullptr, [&](IGXDataConn* c) { return c->EnableTrigger(table, name); });
}

HRESULT GXDataConn::DisableTrigger(const char* table, const char* name) {
  return Forward(0, nullptr, [&](IGXDataConn* c) { return c->DisableTrigger(table, name); });
}

HRESULT GXDataConn::DropTrigger(const char* table, const char* name) {
  return Forward(0, nullptr, [&](IGXDataConn* c) { return c->DropTrigger(table, name); });
}

HRESULT GXDataConn::ReserveResource(unsigned long flags, IGXValList*) {
  if (Closed()) return GXE_DA_CLOSED;
  if (!m_driver) return GXE_NOTAVAILABLE;
  GXPtr<IGXDataConn> conn;
  HRESULT hr = m_driver->CreateConn(flags, m_driverId, m_properties.get(), conn.put());
  if (hr != GX_OK || !conn) {
    m_module->Log(GXM_DA_NORESERVE, GX_SEV_WARNING, 1);
    GXSaveError(m_driver.get(), m_error.get());
    return hr != GX_OK ? hr : GXE_DA_NOPHYSCONN;
  }
  List({conn, GXPtr<IGXTrans>()});
  return GX_OK;
}

HRESULT GXDataConn::FreeResource(unsigned long, IGXValList*) {
  if (Closed()) return GXE_DA_CLOSED;
  DropListed();
  return GX_OK;
}

HRESULT GXDataConn::SequenceOp(const char* name, const char* column, bool create, unsigned long start,
                               unsigned long increment, const char* options, IGXSequence** out) {
  if (Closed()) return GXE_DA_CLOSED;
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GXPtr<IGXSequence> driverSequence;
  HRESULT hr = Forward(0, nullptr, [&](IGXDataConn* c) {
    GXPtr<IGXSequenceMgr> mgr;
    HRESULT r = c->QueryInterface(IID_IGXSequenceMgr, mgr.put_void());
    if (r != GX_OK) return r;
    if (!mgr) return GXE_NOINTERFACE;
    return create ? mgr->CreateSequence(name, column, start, increment, options, driverSequence.put())
                  : mgr->GetSequence(name, column, driverSequence.put());
  });
  if (hr != GX_OK) return hr;
  *out = GXSequence::Make(m_module.get(), driverSequence.get());
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

HRESULT GXDataConn::CreateSequence(const char* name, const char* column, unsigned long start,
                                   unsigned long increment, const char* options, IGXSequence** out) {
  return SequenceOp(name, column, true, start, increment, options, out);
}

HRESULT GXDataConn::GetSequence(const char* name, const char* column, IGXSequence** out) {
  return SequenceOp(name, column, false, 0, 0, nullptr, out);
}
