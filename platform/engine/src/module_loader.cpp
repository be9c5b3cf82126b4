#include "module_loader.h"

#include "engine_messages.h"
#include "gx/iids.h"
#include "gx/trans.h"
#include "gx/value.h"

namespace gx::engine {

GXPtr<IGXModule> StartedModules::Find(const GUID& classId) const {
  std::lock_guard hold(m_mutex);
  for (const Entry& e : m_entries)
    if (e.classId == classId) return e.module;
  return {};
}

void StartedModules::Add(const GUID& classId, GXPtr<IGXModule> module, bool startFailed) {
  std::lock_guard hold(m_mutex);
  m_entries.push_back({classId, std::move(module), startFailed});
}

size_t StartedModules::Count() const {
  std::lock_guard hold(m_mutex);
  size_t started = 0;
  for (const Entry& e : m_entries) started += e.startFailed ? 0 : 1;
  return started;
}

std::vector<GXPtr<IGXModule>> StartedModules::Running() const {
  std::lock_guard hold(m_mutex);
  std::vector<GXPtr<IGXModule>> modules;
  for (const Entry& e : m_entries)
    if (!e.startFailed) modules.push_back(e.module);
  return modules;
}

std::vector<GXPtr<IGXModule>> StartedModules::TakeAll() {
  std::vector<Entry> entries;
  {
    std::lock_guard hold(m_mutex);
    entries.swap(m_entries);
  }
  std::vector<GXPtr<IGXModule>> modules;
  modules.reserve(entries.size());
  for (Entry& e : entries) modules.push_back(std::move(e.module));
  return modules;
}

ModuleLoader::ModuleLoader(const ClassLibraries& libraries, LibraryLoader& loader,
                           std::shared_ptr<StartedModules> started)
    : m_libraries(libraries), m_loader(loader), m_started(std::move(started)) {}

size_t ModuleLoader::StartAll(IGXContext* context, const std::vector<GUID>& classIds,
                              const std::string& registryPath) {
  for (const GUID& classId : classIds) StartOne(context, classId, registryPath);
  return m_started->Count();
}

void ModuleLoader::StartOne(IGXContext* context, const GUID& classId,
                            const std::string& registryPath) {
  char id[GX_GUID_STRING_SIZE];
  GXGUIDToString(&classId, id);
  // A second module of the class would register its objects over the
  // first one's and serve beside it (two protocol managers taking each
  // other's messages, two caches of one driver).
  if (m_started->Find(classId)) {
    ++m_repeated;
    EngineLog(MSG_MODULE_LISTED_AGAIN, GX_SEV_WARNING, id);
    return;
  }
  std::string path = m_libraries.ModuleLibrary(classId);
  if (path.empty()) {
    EngineLog(MSG_MODULE_NO_LIBRARY, GX_SEV_ERROR, id, registryPath);
    return;
  }
  GXPtr<IGXModule> module;
  std::string why;
  HRESULT hr = m_loader.CreateObject(path, classId, IID_IGXModule, module.put_void(), &why);
  if (hr != GX_OK) {
    EngineLog(MSG_MODULE_NOT_LOADED, GX_SEV_ERROR, id, path, why);
    return;
  }
  // Init does not fail: a module that could not start says so in the log
  // itself, and, when it answers IGXModuleStatus, tells the loader, which
  // names it by its class id and does not count it as started.
  module->Init(context);
  HRESULT started = GX_OK;
  GXPtr<IGXModuleStatus> status;
  if (module->QueryInterface(IID_IGXModuleStatus, status.put_void()) == GX_OK && status)
    status->GetStartResult(&started);
  if (started != GX_OK)
    EngineLog(MSG_MODULE_START_FAILED, GX_SEV_ERROR, id, path, started);
  else
    EngineLog(MSG_MODULE_LOADED, GX_SEV_INFO, id, path);
  // Kept either way: the one module of its class, which a binder hands out.
  m_started->Add(classId, std::move(module), started != GX_OK);
}

size_t ModuleLoader::FinishAll() {
  size_t called = 0;
  for (const GXPtr<IGXModule>& module : m_started->Running()) {
    GXPtr<IGXTxnMgrModule> finishing;
    if (module->QueryInterface(IID_IGXTxnMgrModule, finishing.put_void()) != GX_OK || !finishing) continue;
    // A failure is the module's to log: it names its own cause.
    finishing->FinishInit();
    ++called;
  }
  return called;
}

void ModuleLoader::StopAll(IGXContext* context) {
  std::vector<GXPtr<IGXModule>> modules = m_started->TakeAll();
  for (auto it = modules.rbegin(); it != modules.rend(); ++it) (*it)->Uninit(context);
  while (!modules.empty()) modules.pop_back();
}

}  // namespace gx::engine
