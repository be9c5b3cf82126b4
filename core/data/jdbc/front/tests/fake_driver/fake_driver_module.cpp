/*
 * Answers the front end's driver calls from a read-only script and notes them in a log that the
 * test holds too. Both connection calls make connections over the log's activity, which is how a
 * test's tables reach them. Counters are atomic, while the log's vectors are filled under its
 * mutex.
 */
#include "fake_driver_module.h"

#include "fake_connection.h"

#include <new>
#include <thread>

#include "gx/value.h"

// A null script or log is replaced by a fresh default, so the methods below use both without
// checking.
GXFakeData2Driver::GXFakeData2Driver(std::shared_ptr<const GXFakeDriverScript> script,
                                     std::shared_ptr<GXFakeDriverLog> log)
    : m_script(script ? std::move(script) : std::make_shared<GXFakeDriverScript>()),
      m_log(log ? std::move(log) : std::make_shared<GXFakeDriverLog>()),
      m_error(GXPtr<GXJDBCDataError>::Adopt(new (std::nothrow) GXJDBCDataError())) {}

HRESULT GXFakeData2Driver::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXData2Module*>(this)},
                       {&IID_IGXObject, static_cast<IGXData2Module*>(this)},
                       {&IID_IGXModule, static_cast<IGXData2Module*>(this)},
                       {&IID_IGXData2Module, static_cast<IGXData2Module*>(this)},
                       {&IID_IGXError, m_error.get()},
                       {&IID_IGXDBError, m_error.get()}});
}

// GX_OK passes straight through without an error entry, which lets TxnCompletion call this
// unconditionally.
HRESULT GXFakeData2Driver::Fail(HRESULT code, const char* what) {
  if (code != GX_OK && m_error) m_error->SetNextError(2, "HY000", what, 4711);
  return code;
}

HRESULT GXFakeData2Driver::Init(IGXObject*) {
  // Only the step from zero counts and sleeps. Init, Init, Uninit, Uninit, Init logs two inits. A
  // failing initResult still raises the count.
  if (m_initCount++ == 0) {
    ++m_log->inits;
    if (m_script->initDelay.count()) std::this_thread::sleep_for(m_script->initDelay);
  }
  return m_script->initResult;
}

HRESULT GXFakeData2Driver::Uninit(IGXObject*) {
  // Stops at zero, so a surplus Uninit does not upset the next Init.
  if (m_initCount > 0) --m_initCount;
  return GX_OK;
}

HRESULT GXFakeData2Driver::CreateConn(unsigned long, unsigned long, IGXValList*, IGXDBConnection** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (m_script->connectResult != GX_OK) return Fail(m_script->connectResult, "connection refused");
  *out = new (std::nothrow) GXFakeConnection(m_log->activity);
  if (!*out) return GXE_OUTOFMEMORY;
  // Reached only on success, so refused connections are not counted, whereas CreateGblConn counts
  // each call with a valid out pointer.
  ++m_log->connects;
  return GX_OK;
}

HRESULT GXFakeData2Driver::CreateJDBCDriver(IGXContext*, IGXDBDriver** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  return GXE_NOTAVAILABLE;
}

HRESULT GXFakeData2Driver::RegisterResource(const char* openString, const char* name, unsigned long threadMode,
                                            unsigned long* driver) {
  if (!driver) return GXE_POINTER;
  {
    std::lock_guard<std::mutex> hold(m_log->mutex);
    // *driver is read here as input before the script's rmid replaces it below. The entry is made
    // even when registration is then refused, and *driver keeps its value in that case.
    m_log->registrations.push_back({openString ? openString : "", name ? name : "", threadMode, *driver});
  }
  if (m_script->registerResult != GX_OK) return Fail(m_script->registerResult, "registration refused");
  *driver = m_script->rmid;
  return GX_OK;
}

// One physical connection per transaction ("Tid").
HRESULT GXFakeData2Driver::CreateGblConn(unsigned long, unsigned long, IGXValList* properties, const char*,
                                         IGXDBConnection** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  // Calls without properties share transaction 0.
  const int32_t tid = properties ? GXGetValListInt(properties, "Tid") : 0;
  ++m_log->globalConnects;
  {
    std::lock_guard<std::mutex> hold(m_log->mutex);
    m_log->tids.push_back(tid);
  }
  if (m_script->connectResult != GX_OK) return Fail(m_script->connectResult, "connection refused");
  // Held across lookup and creation, so two threads with the same Tid cannot make two connections.
  // Two calls with Tid 5 return one object, though globalConnects rises by two.
  std::lock_guard<std::mutex> hold(m_globalMutex);
  GXPtr<IGXDBConnection>& conn = m_global[tid];
  if (!conn) conn = GXPtr<IGXDBConnection>::Adopt(new (std::nothrow) GXFakeConnection(m_log->activity));
  if (!conn) return GXE_OUTOFMEMORY;
  // This reference is the caller's; the map keeps its own for as long as the driver lives, as
  // TxnCompletion removes nothing.
  conn->AddRef();
  *out = conn.get();
  return GX_OK;
}

HRESULT GXFakeData2Driver::GetDataSources(unsigned long, unsigned long driver, IGXValList** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (m_script->dataSourcesResult != GX_OK) return Fail(m_script->dataSourcesResult, "no data sources");
  IGXValList* list = GXCreateValList();
  if (!list) return GXE_OUTOFMEMORY;
  GXVALUE value{};
  // The value echoes the id asked for: driver 77 yields "fake_dsn" with 77.
  value.ulVal = static_cast<uint32_t>(driver);
  GXSetValList(list, "fake_dsn", GXVT_UI4, value);
  *out = list;
  return GX_OK;
}

HRESULT GXFakeData2Driver::GetDrivers(IGXValList** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  return GXE_NOTAVAILABLE;
}

// The tid is logged before the scripted answer, so refused completions show up as well.
HRESULT GXFakeData2Driver::TxnCompletion(unsigned long tid) {
  {
    std::lock_guard<std::mutex> hold(m_log->mutex);
    m_log->completions.push_back(tid);
  }
  return Fail(m_script->completionResult, "completion refused");
}
