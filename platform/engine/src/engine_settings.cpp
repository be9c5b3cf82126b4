#include "engine_settings.h"

#include <filesystem>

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
};

}  // namespace

std::string EnginePrefixDir() {
  std::error_code ec;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return program.parent_path().parent_path().string();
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
