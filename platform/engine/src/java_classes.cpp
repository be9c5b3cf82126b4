/*
 * Builds the VM's options from the JAVA settings and the installed jars, and hands out one
 * executor for each Java class name. Bind first goes through StartVm, which makes a single attempt
 * to start the VM and keeps its outcome, and then through the executor map. One mutex covers both
 * steps, so first binds on several threads wait for the same start.
 */
#include "java_classes.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "gx/binder.h"
#include "gx/gds.h"
#include "gx/results.h"
#include "engine_rows.h"
#include "gxjvm.h"
#include "java_exec.h"

namespace gx::engine {

namespace {

const GXSettingRow& kHeapRow = kJavaSettingRows[1];

std::string Text(const char* name) {
  std::string value;
  if (GXGDSCurrentHierGetText(nullptr, kJavaSettingsKey, name, &value) != GX_OK) value.clear();
  return value;
}

}  // namespace

std::vector<std::string> JavaClasses::VmOptions() const {
  namespace fs = std::filesystem;
  std::vector<std::string> jars;
  std::error_code ec;
  // With ec, a directory that cannot be opened gives an empty range instead of an exception, and
  // the class path is then just the configured one.
  for (const auto& entry : fs::directory_iterator(fs::path(m_prefix) / "share" / "gx" / "java", ec))
    if (entry.path().extension() == ".jar") jars.push_back(entry.path().string());
  // Directory order is unspecified; sorting fixes which jar wins when two hold the same class.
  std::sort(jars.begin(), jars.end());
  std::string classPath;
  for (const std::string& jar : jars) classPath += (classPath.empty() ? "" : ":") + jar;
  const std::string more = Text(kJavaSettingRows[0].name);
  if (!more.empty()) classPath += (classPath.empty() ? "" : ":") + more;

  const unsigned long fallback = static_cast<unsigned long>(kHeapRow.defaultValue);
  unsigned long heap = fallback;
  const bool found =
      GXGDSCurrentHierGetLong(nullptr, kJavaSettingsKey, kHeapRow.name, &heap, fallback, 0, 0x201) == GX_OK;
  heap = static_cast<unsigned long>(GXSettingBounded(kHeapRow, found, static_cast<int64_t>(heap)));
  std::vector<std::string> options = {"-Djava.class.path=" + classPath,
                                      "-Djava.library.path=" + (fs::path(m_prefix) / "lib").string(), "-Xrs",
                                      "-Xmx" + std::to_string(heap) + "m"};
  // The serial collector unless the settings choose one: the pages' objects
  // die young, and its young collections cost the handler threads less than
  // the region collector's background refinement and marking, with no
  // collector threads of its own (the VM's other threads are its compilers
  // and housekeeping).
  std::vector<std::string> given;
  std::istringstream words(Text(kJavaSettingRows[2].name));
  bool collector = false;
  for (std::string word; words >> word;) {
    // "-XX:+UseParallelGC" counts as a choice, "-XX:-UseSerialGC" does not. Adding the serial
    // collector beside another chosen one would keep HotSpot from starting.
    collector = collector || (word.starts_with("-XX:+Use") && word.ends_with("GC"));
    given.push_back(word);
  }
  if (!collector) options.push_back("-XX:+UseSerialGC");
  // The configured words go last because HotSpot takes the last of repeated options: a -Xmx among
  // them overrides the one built from the heap setting.
  options.insert(options.end(), given.begin(), given.end());
  return options;
}

HRESULT JavaClasses::StartVm(std::string* why) {
  if (m_vmTried) {
    *why = m_vmWhy;
    return m_vmResult;
  }
  // Set before the attempt, so a failure is final for this object: later binds get the stored code
  // and text without another start.
  m_vmTried = true;
  const std::vector<std::string> options = VmOptions();
  std::vector<const char*> pointers;
  // The pointers borrow from options, which must stay unchanged until GXJvmStart returns.
  for (const std::string& o : options) pointers.push_back(o.c_str());
  m_vmResult = GXJvmStart(pointers.data(), pointers.size());
  if (m_vmResult != GX_OK) {
    m_vmResult = GXE_BIND_NOLIBRARY;
    m_vmWhy = "the Java VM did not start";
  }
  *why = m_vmWhy;
  return m_vmResult;
}

HRESULT JavaClasses::Bind(const std::string& className, IGXObject** executor, std::string* why,
                          bool* vmFailed) {
  *executor = nullptr;
  if (vmFailed) *vmFailed = false;
  // Holds a reference beside the map's own; detach hands it to the caller.
  GXPtr<IGXExec> exec;
  {
    std::lock_guard lock(m_mutex);
    if (HRESULT hr = StartVm(why); hr != GX_OK) {
      if (vmFailed) *vmFailed = true;
      return hr;
    }
    auto found = m_executors.find(className);
    if (found != m_executors.end()) {
      exec = found->second;
    } else {
      // A class that fails is not entered in the map, so its next bind tries again.
      if (GXCreateJavaExec(className.c_str(), exec.put(), why) != GX_OK) return GXE_BIND_NOLIBRARY;
      m_executors.emplace(className, exec);
    }
  }
  *executor = exec.detach();
  return GX_OK;
}

}  // namespace gx::engine
