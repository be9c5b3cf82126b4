// The engine's Java AppLogic classes (class table Type 1000 with a
// "JavaClass"): the process's VM, started at the first bind of such a class
// and never in an engine that binds none, and one executor a class, made
// once (gxjbexec). Settings below the instance key JAVA (an engine's own key
// overrides them):
//
//   Value      Type    Default  Meaning
//   ClassPath  text    ""       class path after the bridges' jars, which
//                               (every .jar of <prefix>/share/gx/java) come first
//   Options    text    ""       more VM options, separated by blanks
//   MaxHeapMB  number  256      the heap's limit, 16-65536
//
// The VM also gets -Xrs (SIGTERM and SIGINT stay the engine's stop) and
// <prefix>/lib as java.library.path. A VM that cannot start is logged once;
// every Java bind then fails with its code.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "gx/exec.h"
#include "gx/ptr.h"
#include "gx/types.h"

namespace gx::engine {

inline constexpr char kJavaSettingsKey[] = "JAVA";

class JavaClasses {
 public:
  explicit JavaClasses(std::string prefix) : m_prefix(std::move(prefix)) {}

  // An executor of the class: 0 and *executor with one reference, or the
  // VM's or the class's failure (GXE_BIND_NOLIBRARY), *why saying which and
  // *vmFailed true when it is the VM's.
  HRESULT Bind(const std::string& className, IGXObject** executor, std::string* why, bool* vmFailed = nullptr);

  // The VM options the settings give (the class path and library path first).
  std::vector<std::string> VmOptions() const;

 private:
  HRESULT StartVm(std::string* why);

  std::string m_prefix;
  std::mutex m_mutex;
  bool m_vmTried = false;
  HRESULT m_vmResult = 0;
  std::string m_vmWhy;
  std::map<std::string, GXPtr<IGXExec>> m_executors;
};

}  // namespace gx::engine
