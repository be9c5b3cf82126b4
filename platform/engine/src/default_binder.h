// The engine's default binder, registered as "IID_IGXBinder" before the
// modules start: Bind makes a new object of the class id from the library
// that the class table names for it (AppLogics and other components built
// with the module entry glue) or, for a class the class table does not name
// a library for, from the build's module registry (data-access drivers). It
// hands back the object it made as it is: the caller asks it for the
// interface it needs (IGXExec, IGXModuleData). The unit binder, when loaded,
// takes over the name and chains to this binder for what it does not send
// elsewhere.
//
// A module the engine started (module_loader.h) is one per engine: Bind of
// its class id hands back that module with a new reference (a data-access
// driver that the engine also lists in its MODULES is then one driver with
// one cache, not two).
//
// A Java class (a class table entry with a JavaClass) runs in the process's
// VM (java_classes.h) only when the engine runs Java classes (java_engine.h:
// the engine host says so); otherwise Bind refuses it with GXE_BIND_NOJAVA,
// logged once per class, and no VM starts.
//
// Classes are found in the class table's version 1.0 (gx/class_table.h); the
// version in the flags is not used, and neither are the input and the
// reserved number.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "class_libraries.h"
#include "engine_settings.h"
#include "java_classes.h"
#include "gx/basic.h"
#include "gx/binder.h"
#include "library_loader.h"
#include "module_loader.h"

namespace gx::engine {

class GXDefaultBinder final : public IGXBinder, public IGXMallocClient {
 public:
  GXDefaultBinder(std::shared_ptr<const ClassLibraries> libraries,
                  std::shared_ptr<LibraryLoader> loader,
                  std::shared_ptr<const StartedModules> started = nullptr, bool runsJava = true);

  // IID_IUnknown, IID_IGXObject, IID_IGXBinder, IID_IGXMallocClient.
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;

  // GXE_POINTER for a null out; GXE_BIND_NOJAVA for a Java class in an
  // engine that runs none; GXE_BIND_NOCLASS for a class id that neither
  // the class table nor the module registry holds; GXE_BIND_NOLIBRARY when
  // neither names a library or the library cannot be loaded (logged once per
  // library); GXE_BIND_NOFACTORY when the library has no entry glue or does
  // not serve the class id; the factory's code when the object cannot be made.
  HRESULT Bind(const GUID& classId, unsigned long flags, unsigned long reserved, IGXObject* input,
               IGXObject** executor) override;
  // The class's library file from the class table only (a Java class's
  // JavaClass name), as a NUL-terminated text (*length without the NUL):
  // the class is available here. Freed with GXMallocFree(this, data).
  // The engine type is not used: the class table holds one implementation
  // per class. Codes as Bind's for an unknown class or one without library.
  HRESULT BindData(const GUID& classId, unsigned long flags, unsigned long reserved,
                   unsigned long type, IGXObject* input, unsigned char** data,
                   unsigned long* length) override;

  HRESULT Free(void* block) override;

 private:
  ~GXDefaultBinder() = default;
  HRESULT LibraryOf(const GUID& classId, std::string* path) const;
  HRESULT BindLibraryOf(const GUID& classId, std::string* path) const;
  // True the first time `what` is reported.
  bool FirstReport(const std::string& what);
  // Logs the failure once for `once` (the path when empty).
  void ReportLoadFailure(const GUID& classId, const std::string& path, const std::string& why,
                         const std::string& once = "");

  GXBasic m_ref;
  std::shared_ptr<const ClassLibraries> m_libraries;
  std::shared_ptr<LibraryLoader> m_loader;
  std::shared_ptr<const StartedModules> m_started;  // may be null
  std::mutex m_reportedMutex;
  std::set<std::string> m_reported;  // libraries whose failure was logged
  const bool m_runsJava;
  JavaClasses m_java{EnginePrefixDir()};
};

}  // namespace gx::engine
