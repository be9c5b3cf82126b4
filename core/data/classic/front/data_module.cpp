#include "data_module.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "data_admin.h"
#include "data_conn.h"
#include "gx/context_functions.h"
#include "gx/gds.h"
#include "gx/iids.h"
#include "gx/value.h"
#include "query.h"

namespace {

constexpr size_t kDriverNameSize = 200;  // the driver name a data source is given
constexpr size_t kDsnMax = 511;

}  // namespace

GXDataModule::GXDataModule() : GXModuleBase(kDataModuleSurface) {
  mutex_init(&m_binderMutex);
  auto* admin = new (std::nothrow) GXDataModuleAdmin(this);
  if (admin) admin->AddRel(IID_IGXBinderClient, IID_IGXBinder, 0, "for driver loading");
  UseAdmin(admin);
}

GXDataModule::~GXDataModule() {
  m_error.reset();
  m_bc.Detach();
  m_binder.Set(nullptr);
}

IUnknown* GXDataModule::Face(const GUID& iid) {
  if (iid == IID_IGXError) return m_error.get();
  if (iid == IID_IGXBinderClient) return &m_bc;
  return nullptr;
}

// The binder may be missing (no driver then loads); that is not a failed start.
HRESULT GXDataModule::Start(IGXContext* context) {
  GXUseContext(Self(), context, GX_BINDER_NAME, &IID_IGXBinderClient);
  CreateDriverPriorityList(context);
  return GX_OK;
}

// Each loaded driver got one Init from the front end and gets its Uninit
// here, and they are let go before the base lets the context go: the context
// holds the front end under its name, and a driver may hold the context too.
void GXDataModule::Stop() {
  GXPtr<IGXContext> context = Context();
  for (GXPtr<IGXModule>& driver : m_loader.TakeAll()) driver->Uninit(context.get());
}

void GXDataModule::CreateDriverPriorityList(IGXContext* context) {
  m_drivers = GXReadDriverTable(context, "DAE", GX_DA_SUPPORTED_DRIVERS);
  for (const GXPriorityEvent& e : m_drivers.events) {
    const bool once = e.message == GXM_DA_SLOTTAKEN || e.message == GXM_DA_NOSLOT || e.message == GXM_DA_BADPRIORITY;
    switch (e.args.size()) {
      case 0: Log(e.message, GX_SEV_WARNING, once); break;
      case 1: Log(e.message, GX_SEV_WARNING, once, e.args[0]); break;
      case 2: Log(e.message, GX_SEV_WARNING, once, e.args[0], e.args[1]); break;
      default: Log(e.message, GX_SEV_WARNING, once, e.args[0], e.args[1], e.args[2]);
    }
  }
}

HRESULT GXDataModule::CreateQuery(IGXQuery** out) {
  if (!out) return GXE_POINTER;
  *out = GXQuery::Make(this);
  return *out ? GX_OK : GXE_NOTAVAILABLE;
}

unsigned long GXDataModule::DriverOfDataSource(IGXValList* properties) {
  const char* dsnText = nullptr;
  if (properties) GXGetValListString(properties, "DSN", &dsnText);
  const std::string dsn = dsnText ? std::string(dsnText).substr(0, kDsnMax) : std::string();
  if (dsn.empty()) {
    Log(GXM_DA_NODSN, GX_SEV_ERROR, 1);
    return 0;
  }
  const std::string driverName = GXReadDriverText(Context().get(), GX_DA_DATASOURCES_KEY, dsn.c_str(), kDriverNameSize);
  if (driverName.empty()) {
    Log(GXM_DA_DSNNOTSET, GX_SEV_WARNING, 1, dsn);
    return GX_DA_DRIVER_ODBC;
  }
  auto it = m_drivers.byName.find(driverName);
  if (it == m_drivers.byName.end()) {
    Log(GXM_DA_UNKNOWNDRIVER, GX_SEV_ERROR, 1, driverName, dsn);
    return 0;
  }
  return it->second;
}

HRESULT GXDataModule::CreateConn(unsigned long flags, unsigned long driver, IGXValList* properties,
                                 IGXDataConn** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (driver == 0) driver = GX_DA_DRIVER_FROM_DSN;
  if (driver == GX_DA_DRIVER_FROM_DSN) {
    driver = DriverOfDataSource(properties);
    if (driver == 0) return GXE_NOTAVAILABLE;
  }
  if (m_drivers.order.empty()) {
    Log(GXM_DA_NOCONNECTION, GX_SEV_WARNING, 1);
    return GXE_NOTAVAILABLE;
  }
  for (unsigned long id : m_drivers.order) {
    if (!(id & driver)) continue;
    IGXModuleData* raw = nullptr;
    if (LoadDAD(1, flags, id, &raw) != GX_OK) continue;
    auto module = GXPtr<IGXModuleData>::Adopt(raw);
    GXPtr<IGXDataConn> test;
    if (module->CreateConn(flags, id, properties, test.put()) == GX_OK && test) {
      IGXDataConn* conn = GXDataConn::Make(this, module.get(), id, properties);
      if (conn) {
        *out = conn;
        return GX_OK;
      }
      continue;  // no memory for the wrapper: the next driver may still do
    }
    GXSaveError(module.get(), m_error.get());
  }
  Log(GXM_DA_NOCONNECTION, GX_SEV_WARNING, 1);
  return GXE_NOTAVAILABLE;
}

HRESULT GXDataModule::GetDrivers(IGXValList** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!list) return GXE_OUTOFMEMORY;
  HRESULT hr = GetDriversFill(list.get());
  if (hr != GX_OK) return hr;
  *out = list.detach();
  return GX_OK;
}

HRESULT GXDataModule::GetDriversFill(IGXValList* list) {
  if (!list) return GXE_POINTER;
  for (unsigned long id : m_drivers.order) {
    GXVALUE value{};
    value.ulVal = static_cast<uint32_t>(id);
    if (GXSetValList(list, GX_DA_SUPPORTED_DRIVER_NAMES[GXDriverIndex(id)], GXVT_UI4, value) != GX_OK)
      return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

HRESULT GXDataModule::DriverSupported(unsigned long driver, unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = GXDriverIndex(driver) >= 0 ? 1 : 0;
  return GX_OK;
}

HRESULT GXDataModule::GetDataSources(unsigned long flags, unsigned long driver, IGXValList** out) {
  IGXModuleData* raw = nullptr;
  HRESULT hr = LoadDAD(1, flags, driver, &raw);
  if (hr != GX_OK) return hr;
  auto module = GXPtr<IGXModuleData>::Adopt(raw);
  hr = module->GetDataSources(flags, driver, out);
  if (hr != GX_OK) GXSaveError(module.get(), m_error.get());
  return hr;
}

HRESULT GXDataModule::LoadDAD(unsigned long loadFlag, unsigned long, unsigned long driverId, IGXModuleData** out) {
  GXPtr<IGXBinder> binder = m_binder.Get();
  GXPtr<IGXContext> context = Context();
  return m_loader.LoadAs<IGXModuleData>(loadFlag, driverId, context.get(), binder.get(), out);
}
