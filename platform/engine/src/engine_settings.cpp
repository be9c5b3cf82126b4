/*
 * Fills EngineSettings by walking two parallel tables: the setting rows supply the names to look
 * up, the bindings the target field and a computed default. Defaults for the library directory and
 * registry hang off the prefix the caller passes in.
 */
#include "engine_settings.h"

#include <filesystem>
#include <iterator>

#include "engine_rows.h"
#include "gx/eventlog.h"
#include "gx/gds.h"

namespace gx::engine {
namespace {

// Where each row of kEngineHostSettings goes, and its default, in the rows' order.
struct Binding {
  std::string EngineSettings::*field;
  std::string (*fallback)(const std::string& prefix);
};

// Matched to the rows by index alone: the static_assert below catches a missing entry but not a
// swapped one, which would put one setting's text in another's field.
const Binding kBindings[] = {
    {&EngineSettings::logFile, [](const std::string&) { return std::string(); }},
    {&EngineSettings::libraryDir, [](const std::string& prefix) { return prefix + "/lib"; }},
    {&EngineSettings::moduleRegistry, [](const std::string& prefix) { return prefix + "/share/gx/modules.txt"; }},
    // Per-request records (a cache hit's, for one) are INFO: off unless asked for.
    {&EngineSettings::logLevel, [](const std::string&) { return std::string(kEngineHostSettings[3].defaultText); }},
};
static_assert(std::size(kBindings) == std::size(kEngineHostSettings), "one binding per row");

}  // namespace

std::string EnginePrefixDir() {
  std::error_code ec;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Defaults then become relative to the working directory, such as "./lib".
  if (ec) return ".";
  // Drops the file name and its directory: /opt/gx/bin/gxengine gives /opt/gx.
  return program.parent_path().parent_path().string();
}

long LogLevelSeverity(const std::string& level) {
  // The match is exact, so "info" yields 0.
  if (level == "INFO") return GX_SEV_INFO;
  if (level == "WARNING") return GX_SEV_WARNING;
  if (level == "ERROR") return GX_SEV_ERROR;
  return 0;
}

EngineSettings ReadEngineSettings(const std::string& prefix) {
  EngineSettings settings;
  for (size_t i = 0; i < std::size(kBindings); ++i) {
    std::string& value = settings.*kBindings[i].field;
    if (GXGDSCurrentHierGetText(nullptr, kSettingsKey, kEngineHostSettings[i].name, &value) != GX_OK)
      value = kBindings[i].fallback(prefix);
  }
  return settings;
}

}  // namespace gx::engine
