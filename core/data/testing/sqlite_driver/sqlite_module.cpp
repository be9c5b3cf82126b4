/*
 * Serves as the driver's entry object: Init succeeds, fails or waits according to the kind set at
 * construction, and CreateConn opens the physical connections. Its own error face holds both a
 * refused Init and a failed connect, so a caller reads either from the module.
 */
#include "sqlite_module.h"

#include <chrono>
#include <thread>

#include "gx/gds.h"
#include "gx/value.h"
#include "sqlite_conn.h"

namespace gx::testdriver {

HRESULT GXTestSqliteModule::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXModuleData*>(this)},
                       {&IID_IGXObject, static_cast<IGXModuleData*>(this)},
                       {&IID_IGXModule, static_cast<IGXModuleData*>(this)},
                       {&IID_IGXModuleData, static_cast<IGXModuleData*>(this)},
                       {&IID_IGXError, static_cast<IGXError*>(this)}});
}

unsigned long GXTestSqliteModule::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXTestSqliteModule::Init(IGXObject*) {
  // Returns before the count below, so inits holds successes only.
  if (m_kind == InitKind::Fails) return Fail(GXE_NOTAVAILABLE, "HY000", "init refused");
  if (m_kind == InitKind::Slow) {
    const GXSettingRow& delay = kTestSqliteSettings[0];
    // The table's default is both the starting value and the fallback passed to the lookup.
    unsigned long ms = static_cast<unsigned long>(delay.defaultValue);
    GXGDSCurrentGetLong(nullptr, delay.path, delay.name, &ms, ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  Count().inits++;
  return GX_OK;
}

HRESULT GXTestSqliteModule::Uninit(IGXObject*) {
  Count().uninits++;
  return GX_OK;
}

HRESULT GXTestSqliteModule::CreateQuery(IGXQuery** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  return GXE_NOTAVAILABLE;  // queries are the front end's
}

HRESULT GXTestSqliteModule::CreateConn(unsigned long, unsigned long driver, IGXValList* properties,
                                       IGXDataConn** out) {
  if (!out) return GXE_POINTER;
  // Passing this as the error object is what puts a failed connect's error on the module.
  return GXTestSqliteConn::Open(driver, properties, this, out);
}

// The list is empty but never null on success.
HRESULT GXTestSqliteModule::GetDrivers(IGXValList** out) {
  if (!out) return GXE_POINTER;
  *out = GXCreateValList();
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

// Answers 1 for any driver id.
HRESULT GXTestSqliteModule::DriverSupported(unsigned long, unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = 1;
  return GX_OK;
}

HRESULT GXTestSqliteModule::GetDataSources(unsigned long, unsigned long, IGXValList** out) {
  if (!out) return GXE_POINTER;
  *out = GXCreateValList();
  if (!*out) return GXE_OUTOFMEMORY;
  // One fixed entry, "sqlite" under the key "1", whatever the driver id.
  GXSetValListString(*out, "1", "sqlite");
  return GX_OK;
}

}  // namespace gx::testdriver
