#include "engine_settings.h"

#include <filesystem>

#include "gx/eventlog.h"
#include "gx/gds.h"

namespace gx::engine {
namespace {

struct SettingRow {
  const char* name;
  std::string EngineSettings::*field;
  std::string (*fallback)(const std::string& prefix);
};

// The one table of the settings and their defaults.
const SettingRow kSettings[] = {
    {"LogFile", &EngineSettings::logFile, [](const std::string&) { return std::string(); }},
    {"LibraryDir", &EngineSettings::libraryDir,
     [](const std::string& prefix) { return prefix + "/lib"; }},
    {"ModuleRegistry", &EngineSettings::moduleRegistry,
     [](const std::string& prefix) { return prefix + "/share/gx/modules.txt"; }},
    // Per-request records (a cache hit's, for one) are INFO: off unless asked for.
    {"LogLevel", &EngineSettings::logLevel, [](const std::string&) { return std::string("WARNING"); }},
};

}  // namespace

std::string EnginePrefixDir() {
  std::error_code ec;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return program.parent_path().parent_path().string();
}

long LogLevelSeverity(const std::string& level) {
  if (level == "INFO") return GX_SEV_INFO;
  if (level == "WARNING") return GX_SEV_WARNING;
  if (level == "ERROR") return GX_SEV_ERROR;
  return 0;
}

EngineSettings ReadEngineSettings(const std::string& prefix) {
  EngineSettings settings;
  for (const SettingRow& row : kSettings) {
    std::string& value = settings.*row.field;
    if (GXGDSCurrentHierGetText(nullptr, kSettingsKey, row.name, &value) != GX_OK) value = row.fallback(prefix);
  }
  return settings;
}

}  // namespace gx::engine
