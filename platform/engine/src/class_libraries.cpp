#include "class_libraries.h"

#include "gx/class_table.h"

namespace gx::engine {
namespace {

constexpr unsigned long kMaxPath = 4096;

}  // namespace

ClassLibraries::ClassLibraries(std::string libraryDir, ModuleRegistry registry)
    : m_libraryDir(std::move(libraryDir)), m_registry(std::move(registry)) {}

std::string ClassLibraries::ModuleLibrary(const GUID& classId) const {
  std::string file = ClassTableLibrary(classId);
  if (!file.empty()) return file;
  const std::string* registered = m_registry.Find(classId);
  return registered ? Resolve(*registered) : std::string();
}

std::string ClassLibraries::ClassTableLibrary(const GUID& classId) const {
  // On the stack, not cleared: every bind of a request comes here.
  char buffer[kMaxPath];
  if (GXGetAppLogicLibrary(nullptr, &classId, buffer, sizeof buffer) != GX_OK) return {};
  std::string file(buffer);
  return file.empty() ? file : Resolve(file);
}

bool ClassLibraries::InClassTable(const GUID& classId) {
  char byte[1];
  HRESULT hr = GXGetAppLogicLibrary(nullptr, &classId, byte, sizeof byte);
  return hr != GXE_GDS_NOTFOUND;
}

std::string ClassLibraries::Resolve(const std::string& file) const {
  if (file.empty() || file.front() == '/' || m_libraryDir.empty()) return file;
  return m_libraryDir + "/" + file;
}

}  // namespace gx::engine
