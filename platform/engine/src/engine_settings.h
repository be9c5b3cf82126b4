// The engine host's settings: where it logs, where module libraries lie and
// where the build's module registry is. All live below the key "ENGINE" of
// the instance (or of one engine, which then wins; GXGDSCurrentHierGetText);
// their rows are kEngineHostSettings (engine_rows.h).
#pragma once

#include <string>

namespace gx::engine {

inline constexpr char kSettingsKey[] = "ENGINE";

struct EngineSettings {
  std::string logFile;
  std::string libraryDir;
  std::string moduleRegistry;
  std::string logLevel;
};

// The severity LogLevel names (1 INFO, 2 WARNING, 4 ERROR), or 0 for a
// text that names none.
long LogLevelSeverity(const std::string& level);

// The installation prefix of the running program (see above).
std::string EnginePrefixDir();

// Reads every setting, each falling back to its default.
EngineSettings ReadEngineSettings(const std::string& prefix);

}  // namespace gx::engine
