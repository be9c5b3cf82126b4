#include "default_binder.h"

#include <cstring>
#include <new>

#include "engine_messages.h"
#include "gx/class_table.h"
#include "gx/exec.h"
#include "gx/iids.h"
#include "gx/value.h"

namespace gx::engine {

GXDefaultBinder::GXDefaultBinder(std::shared_ptr<const ClassLibraries> libraries,
                                 std::shared_ptr<LibraryLoader> loader,
                                 std::shared_ptr<const StartedModules> started, bool runsJava)
    : m_libraries(std::move(libraries)),
      m_loader(std::move(loader)),
      m_started(std::move(started)),
      m_runsJava(runsJava) {}

HRESULT GXDefaultBinder::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXBinder)
    *out = static_cast<IGXBinder*>(this);
  else if (iid == IID_IGXMallocClient)
    *out = static_cast<IGXMallocClient*>(this);
  if (!*out) return GXE_NOINTERFACE;
  AddRef();
  return GX_OK;
}

unsigned long GXDefaultBinder::AddRef() { return m_ref.IncrRefCount(); }

unsigned long GXDefaultBinder::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXDefaultBinder::LibraryOf(const GUID& classId, std::string* path) const {
  if (!ClassLibraries::InClassTable(classId)) return GXE_BIND_NOCLASS;
  *path = m_libraries->ClassTableLibrary(classId);
  return path->empty() ? GXE_BIND_NOLIBRARY : GX_OK;
}

// Bind also finds the build's modules (data-access drivers are bound by the
// front end), so a class missing from the class table may still have a
// library in the module registry.
HRESULT GXDefaultBinder::BindLibraryOf(const GUID& classId, std::string* path) const {
  *path = m_libraries->ModuleLibrary(classId);
  if (!path->empty()) return GX_OK;
  return ClassLibraries::InClassTable(classId) ? GXE_BIND_NOLIBRARY : GXE_BIND_NOCLASS;
}

HRESULT GXDefaultBinder::Bind(const GUID& classId, unsigned long, unsigned long, IGXObject*,
                              IGXObject** executor) {
  if (!executor) return GXE_POINTER;
  *executor = nullptr;
  if (GXPtr<IGXModule> module = m_started ? m_started->Find(classId) : GXPtr<IGXModule>())
    return module->QueryInterface(IID_IGXObject, reinterpret_cast<void**>(executor));
  // A Java class of the class table runs in the engine's VM, if the engine
  // runs Java classes at all.
  char javaClass[256];
  if (GXGetAppLogicJavaClass(nullptr, &classId, javaClass, sizeof javaClass) == GX_OK && javaClass[0]) {
    if (!m_runsJava) {
      if (FirstReport(std::string("\n no Java: ") + javaClass)) {
        char id[GX_GUID_STRING_SIZE];
        GXGUIDToString(&classId, id);
        EngineLog(MSG_BIND_NO_JAVA, GX_SEV_WARNING, id, javaClass);
      }
      return GXE_BIND_NOJAVA;
    }
    std::string why;
    bool vmFailed = false;
    const HRESULT hr = m_java.Bind(javaClass, executor, &why, &vmFailed);
    // A VM that did not start is reported once, with the first class it failed.
    if (hr != GX_OK) ReportLoadFailure(classId, javaClass, why, vmFailed ? "\n the Java VM" : javaClass);
    return hr;
  }
  std::string path;
  HRESULT hr = BindLibraryOf(classId, &path);
  if (hr != GX_OK) return hr;

  void* object = nullptr;
  std::string why;
  hr = m_loader->CreateObject(path, classId, IID_IGXObject, &object, &why);
  if (hr == GXE_BIND_NOLIBRARY || hr == GXE_BIND_NOFACTORY) ReportLoadFailure(classId, path, why);
  if (hr != GX_OK) return hr;
  *executor = static_cast<IGXObject*>(object);
  return GX_OK;
}

HRESULT GXDefaultBinder::BindData(const GUID& classId, unsigned long, unsigned long, unsigned long,
                                  IGXObject*, unsigned char** data, unsigned long* length) {
  if (!data || !length) return GXE_POINTER;
  *data = nullptr;
  *length = 0;
  // A Java class's data is its Java class name (the unit binder takes any
  // data as the class being available); any other class's its library.
  std::string path;
  char javaClass[256];
  if (GXGetAppLogicJavaClass(nullptr, &classId, javaClass, sizeof javaClass) == GX_OK && javaClass[0]) {
    path = javaClass;
  } else if (HRESULT hr = LibraryOf(classId, &path); hr != GX_OK) {
    return hr;
  }
  auto* copy = new (std::nothrow) unsigned char[path.size() + 1];
  if (!copy) return GXE_OUTOFMEMORY;
  std::memcpy(copy, path.c_str(), path.size() + 1);
  *data = copy;
  *length = path.size();
  return GX_OK;
}

HRESULT GXDefaultBinder::Free(void* block) {
  delete[] static_cast<unsigned char*>(block);
  return GX_OK;
}

// A request may name a class whose library is broken as often as it likes;
// the log gets the failure once per library.
bool GXDefaultBinder::FirstReport(const std::string& what) {
  std::lock_guard lock(m_reportedMutex);
  return m_reported.insert(what).second;
}

void GXDefaultBinder::ReportLoadFailure(const GUID& classId, const std::string& path, const std::string& why,
                                        const std::string& once) {
  if (!FirstReport(once.empty() ? path : once)) return;
  char id[GX_GUID_STRING_SIZE];
  GXGUIDToString(&classId, id);
  EngineLog(MSG_BIND_LIBRARY_FAILED, GX_SEV_ERROR, id, path, why);
}

}  // namespace gx::engine
