// Loads module and component libraries and creates objects through their
// entry glue (GXDllGetClassFactory, then the factory's CreateInstance).
// Libraries are loaded once and never unloaded: objects they made may live
// on in other modules and threads until the process ends.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "gx/types.h"

namespace gx::engine {

using GXGetClassFactoryFn = HRESULT (*)(const GUID& classId, const GUID& iid, void** out);

class LibraryLoader {
 public:
  // Creates an object of the class from the library at `path`, answering
  // `iid`, with one reference in *out. Failures (with the reason in *why):
  //   GXE_BIND_NOLIBRARY  the library cannot be loaded (the loader's text)
  //   GXE_BIND_NOFACTORY  it has no GXDllGetClassFactory, or that refuses
  //                       the class id (its code in the text)
  //   otherwise           the factory's CreateInstance result
  HRESULT CreateObject(const std::string& path, const GUID& classId, const GUID& iid, void** out,
                       std::string* why);

 private:
  HRESULT EntryOf(const std::string& path, GXGetClassFactoryFn* entry, std::string* why);

  std::mutex m_mutex;
  std::map<std::string, GXGetClassFactoryFn> m_entries;  // by path
};

}  // namespace gx::engine
