// Starts the configured modules in order and stops them again: for each
// class id, its library (class_libraries.h) is loaded, the factory makes the
// module object and its Init gets the server context. A module that cannot
// be loaded is logged with its class id and library, and the engine goes on
// without it.
//
// An engine runs one module of a class: a class id listed again (in the
// MODULES list, or after the loader started it otherwise) is logged as a
// warning and skipped, and the binder hands out the started module for its
// class id (StartedModules) rather than making a second one beside it.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "class_libraries.h"
#include "gx/context.h"
#include "gx/module.h"
#include "gx/ptr.h"
#include "library_loader.h"

namespace gx::engine {

// The modules an engine started, in start-up order, by class id. The loader
// fills it on the start-up thread; the binder reads it from request threads.
class StartedModules {
 public:
  // The started module of the class, with a new reference, or empty.
  GXPtr<IGXModule> Find(const GUID& classId) const;
  // A module whose start failed is kept (it is found, and stopped with the
  // others) but not counted.
  void Add(const GUID& classId, GXPtr<IGXModule> module, bool startFailed = false);
  size_t Count() const;
  // The modules that started, in start-up order, with new references.
  std::vector<GXPtr<IGXModule>> Running() const;
  // Empties the table and hands its modules over, in start-up order.
  std::vector<GXPtr<IGXModule>> TakeAll();

 private:
  struct Entry {
    GUID classId;
    GXPtr<IGXModule> module;
    bool startFailed = false;
  };
  mutable std::mutex m_mutex;
  std::vector<Entry> m_entries;
};

class ModuleLoader {
 public:
  ModuleLoader(const ClassLibraries& libraries, LibraryLoader& loader,
               std::shared_ptr<StartedModules> started = std::make_shared<StartedModules>());

  // Loads and starts each class id in order; returns how many modules have
  // started in all.
  size_t StartAll(IGXContext* context, const std::vector<GUID>& classIds,
                  const std::string& registryPath);
  size_t Started() const { return m_started->Count(); }
  // Listings skipped so far because their class had started already.
  size_t Repeated() const { return m_repeated; }
  // Once every module had its Init: FinishInit of each started module that
  // has one (the transaction manager opens the resource managers that the
  // modules registered in their Init). Returns how many were called.
  size_t FinishAll();
  // Uninit of every started module, the last started first, then the
  // loader's references are released. Libraries stay loaded.
  void StopAll(IGXContext* context);

 private:
  void StartOne(IGXContext* context, const GUID& classId, const std::string& registryPath);

  const ClassLibraries& m_libraries;
  LibraryLoader& m_loader;
  std::shared_ptr<StartedModules> m_started;
  size_t m_repeated = 0;
};

}  // namespace gx::engine
