// Which library file serves a class id. Library names come only from the
// configuration (the class table, gx/class_table.h) and the build's module
// registry, never from a request; a relative name is taken from the
// configured library directory.
#pragma once

#include <string>

#include "gx/types.h"
#include "module_registry.h"

namespace gx::engine {

class ClassLibraries {
 public:
  ClassLibraries(std::string libraryDir, ModuleRegistry registry);

  // A module's library: the class table's "Library" when it names one (the
  // configuration can move a module), else the module registry's. The path
  // is resolved; empty when neither names a library.
  std::string ModuleLibrary(const GUID& classId) const;
  // An AppLogic's (or other component's) library from the class table only,
  // resolved; empty when the class is not there or names no library.
  std::string ClassTableLibrary(const GUID& classId) const;
  // Whether the class table holds the class at all.
  static bool InClassTable(const GUID& classId);

  std::string Resolve(const std::string& file) const;

 private:
  std::string m_libraryDir;
  ModuleRegistry m_registry;
};

}  // namespace gx::engine
