#include "module_loader.h"

#include "engine_messages.h"
#include "gx/iids.h"
#include "gx/value.h"

namespace gx::engine {

ModuleLoader::ModuleLoader(const ClassLibraries& libraries, LibraryLoader& loader)
    : m_libraries(libraries), m_loader(loader) {}

size_t ModuleLoader::StartAll(IGXContext* context, const std::vector<GUID>& classIds,
                              const std::string& registryPath) {
  for (const GUID& classId : classIds) StartOne(context, classId, registryPath);
  return m_started.size();
}

void ModuleLoader::StartOne(IGXContext* context, const GUID& classId,
                            const std::string& registryPath) {
  char id[GX_GUID_STRING_SIZE];
  GXGUIDToString(&classId, id);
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
  // Init does not fail: a module that could not start everything says so in
  // the log itself.
  module->Init(context);
  EngineLog(MSG_MODULE_LOADED, GX_SEV_INFO, id, path);
  m_started.push_back(std::move(module));
}

void ModuleLoader::StopAll(IGXContext* context) {
  for (auto it = m_started.rbegin(); it != m_started.rend(); ++it) (*it)->Uninit(context);
  while (!m_started.empty()) m_started.pop_back();
}

}  // namespace gx::engine
