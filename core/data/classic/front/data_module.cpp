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
#include "priority_list.h"
#include "query.h"

namespace {

constexpr size_t kListTextSize = 100;  // name and class id while the order of trial is built
constexpr size_t kLoadTextSize = 200;  // name and class id while a driver loads
constexpr size_t kDsnMax = 511;
constexpr unsigned long kDriverIdMask = 0xFFF;

std::string DriverKey(unsigned long id) {
  char key[64];
  std::snprintf(key, sizeof key, GX_DA_DRIVERS_KEY, id);
  return key;
}

std::string ReadText(IGXContext* context, const std::string& key, const char* name, size_t size) {
  std::vector<char> buffer(size, '\0');
  if (GXGDSCurrentGetString(context, key.c_str(), name, buffer.data(), size, "") != GX_OK) return {};
  return buffer.data();
}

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
  m_drivers.clear();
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
  std::map<unsigned long, DriverEl> drivers;
  {
    std::lock_guard lock(m_driverMutex);
    drivers.swap(m_drivers);
  }
  GXPtr<IGXContext> context = Context();
  for (auto& [id, el] : drivers) el.module->Uninit(context.get());
  drivers.clear();
}

void GXDataModule::CreateDriverPriorityList(IGXContext* context) {
  GXDriverPriorityList slots;
  std::vector<GXPriorityEvent> events;
  for (unsigned index = 0; index < GX_DA_DRIVER_COUNT; ++index) {
    const unsigned long id = GX_DA_SUPPORTED_DRIVERS[index];
    const std::string key = DriverKey(id);
    std::string name = ReadText(context, key, "NAME", kListTextSize);
    if (!name.empty()) m_driverNames.emplace(name, id);
    if (ReadText(context, key, "GUID", kListTextSize).empty()) continue;
    unsigned long priority = 0;
    GXGDSCurrentGetLong(context, key.c_str(), "PRIORITY", &priority, 0);
    // The directory keeps unsigned 32-bit numbers: a negative PRIORITY
    // arrives as its two's complement.
    m_priorities[index] = static_cast<int32_t>(static_cast<uint32_t>(priority));
    slots.Place(id, m_priorities[index], &events);
  }
  for (const GXPriorityEvent& e : events) {
    const bool once = e.message == GXM_DA_SLOTTAKEN || e.message == GXM_DA_NOSLOT || e.message == GXM_DA_BADPRIORITY;
    switch (e.args.size()) {
      case 0: Log(e.message, GX_SEV_WARNING, once); break;
      case 1: Log(e.message, GX_SEV_WARNING, once, e.args[0]); break;
      case 2: Log(e.message, GX_SEV_WARNING, once, e.args[0], e.args[1]); break;
      default: Log(e.message, GX_SEV_WARNING, once, e.args[0], e.args[1], e.args[2]);
    }
  }
  m_priorityList = slots.Order();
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
  const std::string driverName = ReadText(Context().get(), GX_DA_DATASOURCES_KEY, dsn.c_str(), kLoadTextSize);
  if (driverName.empty()) {
    Log(GXM_DA_DSNNOTSET, GX_SEV_WARNING, 1, dsn);
    return GX_DA_DRIVER_ODBC;
  }
  auto it = m_driverNames.find(driverName);
  if (it == m_driverNames.end()) {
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
  if (m_priorityList.empty()) {
    Log(GXM_DA_NOCONNECTION, GX_SEV_WARNING, 1);
    return GXE_NOTAVAILABLE;
  }
  for (unsigned long id : m_priorityList) {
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
  for (unsigned long id : m_priorityList) {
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
  if (out) *out = nullptr;
  driverId &= kDriverIdMask;
  if (driverId == 0) return GXE_DA_DRIVERZERO;
  GXPtr<IGXModuleData> module;
  HRESULT hr = GX_OK;
  {
    std::lock_guard lock(m_driverMutex);
    auto it = m_drivers.find(driverId);
    if (it != m_drivers.end()) {
      module = it->second.module;
    } else if (loadFlag) {
      hr = LoadLocked(driverId, &module);
    }
  }
  if (hr != GX_OK) return hr;
  if (!module) return GXE_NOTAVAILABLE;
  if (out) *out = module.detach();
  return GX_OK;
}

// Runs under the driver mutex, so that two threads needing the same driver
// load it once.
HRESULT GXDataModule::LoadLocked(unsigned long driverId, GXPtr<IGXModuleData>* out) {
  GXPtr<IGXBinder> binder = m_binder.Get();
  GXPtr<IGXContext> context = Context();
  if (!binder || !context) return GXE_NOTAVAILABLE;
  const std::string key = DriverKey(driverId);
  const std::string guidText = ReadText(context.get(), key, "GUID", kLoadTextSize);
  if (guidText.empty()) return GXE_DA_NOCLASSID;
  GUID classId{};
  if (GXStringToGUID(guidText.c_str(), &classId) != GX_OK || classId == IID_INULL) return GXE_DA_BADCLASSID;
  GXPtr<IGXObject> object;
  if (binder->Bind(classId, 0x10000, 0, nullptr, object.put()) != GX_OK || !object) return GXE_DA_BINDFAILED;
  auto module = object.as<IGXModuleData>(IID_IGXModuleData);
  if (!module) return GXE_DA_NOTADRIVER;
  if (module->Init(context.get()) != GX_OK) return GXE_DA_DRIVERINIT;
  std::string name = ReadText(context.get(), key, "NAME", kLoadTextSize);
  m_drivers.emplace(driverId, DriverEl{driverId, classId, std::move(name), module});
  *out = std::move(module);
  return GX_OK;
}

std::vector<GXLoadedDriver> GXDataModule::LoadedDrivers() {
  std::lock_guard lock(m_driverMutex);
  std::vector<GXLoadedDriver> list;
  for (const auto& [id, el] : m_drivers) list.push_back({id, el.name});
  return list;
}

uint32_t GXDataModule::LoadedCount() {
  std::lock_guard lock(m_driverMutex);
  return static_cast<uint32_t>(m_drivers.size());
}
