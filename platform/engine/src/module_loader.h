// Starts the configured modules in order and stops them again: for each
// class id, its library (class_libraries.h) is loaded, the factory makes the
// module object and its Init gets the server context. A module that cannot
// be loaded is logged with its class id and library, and the engine goes on
// without it.
#pragma once

#include <string>
#include <vector>

#include "class_libraries.h"
#include "gx/context.h"
#include "gx/module.h"
#include "gx/ptr.h"
#include "library_loader.h"

namespace gx::engine {

class ModuleLoader {
 public:
  ModuleLoader(const ClassLibraries& libraries, LibraryLoader& loader);

  // Loads and starts each class id in order; returns how many started.
  size_t StartAll(IGXContext* context, const std::vector<GUID>& classIds,
                  const std::string& registryPath);
  size_t Started() const { return m_started.size(); }
  // Uninit of every started module, the last started first, then the
  // loader's references are released. Libraries stay loaded.
  void StopAll(IGXContext* context);

 private:
  void StartOne(IGXContext* context, const GUID& classId, const std::string& registryPath);

  const ClassLibraries& m_libraries;
  LibraryLoader& m_loader;
  std::vector<GXPtr<IGXModule>> m_started;  // in start-up order
};

}  // namespace gx::engine
