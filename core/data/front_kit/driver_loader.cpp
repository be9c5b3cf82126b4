// Loading driver modules by their configured class ids.
#include "front_kit/driver_loader.h"

#include <algorithm>

#include "front_kit/driver_table.h"
#include "gx/dataaccess.h"
#include "gx/value.h"

namespace {

constexpr size_t kLoadTextSize = 200;  // GUID and NAME while a driver loads

}  // namespace

// Hands out its own reference, taken under the shared lock, so the module stays alive for the
// caller even if TakeAll empties the table right after.
GXPtr<IGXModule> GXDriverLoader::Find(unsigned long id) {
  std::shared_lock hold(m_tableMutex);
  for (const Entry& e : m_entries)
    if (e.id == id) return e.module;
  return {};
}

HRESULT GXDriverLoader::Load(unsigned long load, unsigned long driverId, IGXContext* context, IGXBinder* binder,
                             GXPtr<IGXModule>* out) {
  if (out) out->reset();
  // Ids that differ only outside kIdBits name the same driver, and one with no bit inside the mask
  // counts as zero.
  const unsigned long id = driverId & kIdBits;
  if (id == 0) return GXE_DA_DRIVERZERO;
  GXPtr<IGXModule> module = Find(id);
  if (!module && load) {
    // Loads run one at a time under m_loading, while the table stays free for threads that look up
    // drivers already loaded. Where both locks are held, m_loading is taken first; the reverse
    // order could deadlock.
    std::lock_guard loading(m_loading);
    module = Find(id);  // another thread may have loaded it meanwhile
    if (!module) {
      HRESULT hr = LoadLocked(id, context, binder, &module);
      if (hr != GX_OK) return hr;
    }
  }
  if (!module) return GXE_NOTAVAILABLE;
  if (out) *out = std::move(module);
  return GX_OK;
}

// Runs with m_loading held by Load. Each step fails with its own code, and the entry is added
// last, so a failed load leaves no trace in the table and can be tried again.
HRESULT GXDriverLoader::LoadLocked(unsigned long id, IGXContext* context, IGXBinder* binder, GXPtr<IGXModule>* out) {
  if (!binder || !context) return GXE_NOTAVAILABLE;
  const std::string key = GXDriverKey(m_root, id);
  const std::string guidText = GXReadDriverText(context, key, "GUID", kLoadTextSize);
  if (guidText.empty()) return GXE_DA_NOCLASSID;
  GUID classId{};
  if (GXStringToGUID(guidText.c_str(), &classId) != GX_OK || classId == IID_INULL) return GXE_DA_BADCLASSID;
  GXPtr<IGXObject> object;
  if (binder->Bind(classId, 0x10000, 0, nullptr, object.put()) != GX_OK || !object) return GXE_DA_BINDFAILED;
  GXPtr<IGXModule> module;
  if (object->QueryInterface(m_iid, module.put_void()) != GX_OK || !module) return GXE_DA_NOTADRIVER;
  // Init comes before the entry is added, so Find cannot give another thread a module that is not
  // initialised.
  if (module->Init(context) != GX_OK) return GXE_DA_DRIVERINIT;
  Entry entry{id, classId, GXReadDriverText(context, key, "NAME", kLoadTextSize), module};
  {
    std::unique_lock hold(m_tableMutex);
    m_entries.push_back(std::move(entry));
  }
  *out = std::move(module);
  return GX_OK;
}

// Waits for a load in progress, unlike Count, which takes the table lock alone. Entries stand in
// load order, hence the sort by id.
std::vector<GXLoadedDriver> GXDriverLoader::Loaded() {
  std::lock_guard loading(m_loading);
  std::shared_lock hold(m_tableMutex);
  std::vector<GXLoadedDriver> list;
  for (const Entry& e : m_entries) list.push_back({e.id, e.name});
  std::sort(list.begin(), list.end(), [](const GXLoadedDriver& a, const GXLoadedDriver& b) { return a.id < b.id; });
  return list;
}

size_t GXDriverLoader::Count() {
  std::shared_lock hold(m_tableMutex);
  return m_entries.size();
}

std::vector<GXPtr<IGXModule>> GXDriverLoader::TakeAll() {
  std::vector<Entry> entries;
  {
    std::lock_guard loading(m_loading);
    std::unique_lock hold(m_tableMutex);
    // The swap empties the table under both locks; a later Load binds the driver anew.
    entries.swap(m_entries);
  }
  std::vector<GXPtr<IGXModule>> modules;
  for (Entry& e : entries) modules.push_back(std::move(e.module));
  return modules;
}
