// The driver object: connecting by driver name, and the property descriptions.
#include "jdbc_driver.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "gx/context_functions.h"
#include "gx/value.h"

namespace {

// The descriptions' database word per driver position, in the order of
// GX_JDBC_SUPPORTED_DRIVERS.
constexpr const char* kProductNames[GX_JDBC_DRIVER_COUNT] = {"ODBC", "Oracle", "Sybase", "Informix", "DB2"};

struct Property {
  const char* name;
  const char* what;
  char required;
};
// The count 4 is repeated in the size of Descriptions::records and in the loop of SetPropertyInfo,
// so a new property must change all three.
constexpr Property kProperties[4] = {
    {"DSN", "server ID", 1}, {"DB", "database instance", 0}, {"USER", "user name", 1}, {"PSWD", "user password", 1}};

// The result indexes both kProductNames and m_descriptions, which follow the order of
// GX_JDBC_SUPPORTED_DRIVERS; -1 means the id is not in that table.
int PositionOf(unsigned long driver) {
  for (unsigned i = 0; i < GX_JDBC_DRIVER_COUNT; ++i)
    if (GX_JDBC_SUPPORTED_DRIVERS[i] == driver) return static_cast<int>(i);
  return -1;
}

}  // namespace

unsigned long GXJDBCDriverIdOfName(const char* name) {
  if (!name) return 0;
  for (unsigned i = 0; i < GX_JDBC_DRIVER_COUNT; ++i)
    if (std::strcmp(GX_JDBC_SUPPORTED_DRIVER_NAMES[i], name) == 0) return GX_JDBC_SUPPORTED_DRIVERS[i];
  return 0;
}

GXJDBCDriver::GXJDBCDriver(IGXContext* context) : m_context(context) {
  // With a null context m_module stays empty: Connect then answers GXE_NOTAVAILABLE, while the
  // property descriptions still work because they need no module.
  if (context)
    GXContextGetObject(context, GX_DATA2_MODULE_NAME, IID_IGXData2Module, reinterpret_cast<void**>(m_module.put()));
  if (m_module) m_module->QueryInterface(IID_IGXDBError, m_error.put_void());
  if (!m_error) m_error = GXPtr<IGXDBError>::Adopt(new (std::nothrow) GXJDBCDataError());
}

GXJDBCDriver::~GXJDBCDriver() = default;

HRESULT GXJDBCDriver::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this},
                       {&IID_IGXObject, this},
                       {&IID_IGXDBDriver, this},
                       {&IID_IGXError, m_error.get()},
                       {&IID_IGXDBError, m_error.get()}});
}

HRESULT GXJDBCDriver::Connect(const char* driverName, IGXValList* properties, IGXDBConnection** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_module) return GXE_NOTAVAILABLE;
  unsigned long mask = GXJDBCDriverIdOfName(driverName);
  // An unknown or null name is not refused here, unlike in GetPropertyInfo: the module gets the
  // unspecified mask instead.
  if (!mask) mask = GX_JDBC_DRIVER_UNSPECIFIED;
  IGXDBConnection* connection = nullptr;
  HRESULT hr = m_module->CreateConn(0, mask, properties, &connection);
  // The caller gets a connection only together with GX_OK; one that came with any other result is
  // released here so that it does not leak.
  if (hr == GX_OK && connection) *out = connection;
  else if (connection) connection->Release();
  return hr;
}

HRESULT GXJDBCDriver::SetPropertyInfo(unsigned long driver, unsigned long position) {
  if (position >= GX_JDBC_DRIVER_COUNT) return GXE_POINTER;
  // Held for the whole build, so two threads asking for the same driver cannot both fill the slot.
  std::lock_guard<std::mutex> hold(m_mutex);
  if (m_descriptions[position]) return GX_OK;
  const int product = PositionOf(driver);
  if (product < 0) return GXE_POINTER;
  // Built aside and stored only when complete: a failure on the way leaves the slot empty, and the
  // next call tries again.
  auto d = std::unique_ptr<Descriptions>(new (std::nothrow) Descriptions());
  if (!d) return GXE_OUTOFMEMORY;
  d->list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!d->list) return GXE_OUTOFMEMORY;
  for (size_t i = 0; i < 4; ++i) {
    GXDBPropertyInfo& r = d->records[i];
    std::snprintf(r.name, sizeof r.name, "%s", kProperties[i].name);
    // Position 1 with the first property gives "Oracle server ID".
    std::snprintf(r.description, sizeof r.description, "%s %s", kProductNames[product], kProperties[i].what);
    r.required = kProperties[i].required;
    GXVALUE v{};
    // The list points at the records beside it. They sit in one heap block, so moving the
    // unique_ptr into m_descriptions leaves these addresses valid.
    v.pvoidVal = &r;
    if (GXSetValList(d->list.get(), r.name, GXVT_PTR, v) != GX_OK) return GXE_OUTOFMEMORY;
  }
  m_descriptions[position] = std::move(d);
  return GX_OK;
}

HRESULT GXJDBCDriver::GetPropertyInfo(const char* driverName, IGXValList* properties, IGXValList** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  const unsigned long driver = GXJDBCDriverIdOfName(driverName);
  if (!driver) return GXE_POINTER;
  // Cannot be -1 here, since the id was just taken from the table that PositionOf searches.
  const unsigned long position = static_cast<unsigned long>(PositionOf(driver));
  HRESULT hr = SetPropertyInfo(driver, position);
  if (hr != GX_OK) return hr;
  auto result = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!result) return GXE_OUTOFMEMORY;
  const Descriptions& d = *m_descriptions[position];  // made once, never replaced
  for (const GXDBPropertyInfo& r : d.records) {
    uint16_t type = 0;
    GXVALUE given{};
    // Any answer but GXE_VAL_NOTFOUND counts as given, whatever the value or its type. A null
    // `properties` therefore lists all four.
    if (properties && GXGetValList(properties, r.name, &type, &given) != GXE_VAL_NOTFOUND) continue;
    GXVALUE v{};
    // Points into this driver's own record, not a copy, so the entries of the returned list are
    // good only while the driver object lives.
    v.pvoidVal = const_cast<GXDBPropertyInfo*>(&r);
    if (GXSetValList(result.get(), r.name, GXVT_PTR, v) != GX_OK) return GXE_OUTOFMEMORY;
  }
  *out = result.detach();
  return GX_OK;
}

HRESULT GXJDBCDriver::GetMajorVersion(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = 4;
  return GX_OK;
}

HRESULT GXJDBCDriver::GetMinorVersion(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = 0;
  return GX_OK;
}
