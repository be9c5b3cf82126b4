// The engine host's settings: where it logs, where module libraries lie and
// where the build's module registry is. All live below the key "ENGINE" of
// the instance (or of one engine, which then wins; GXGDSCurrentHierGetText):
//
//   Value            Type  Default                                  Meaning
//   LogFile          text  "" (no file: records go to stderr,       the event log's file
//                          which the administration server
//                          redirects to the engine's log file)
//   LibraryDir       text  <prefix>/lib                             directory for relative library names
//   ModuleRegistry   text  <prefix>/share/gx/modules.txt            "<class id> <library file>" lines
//   LogLevel         text  "WARNING"                                the least severity written: "INFO",
//                                                                   "WARNING" or "ERROR"; the engine
//                                                                   host's own records (0x8040....)
//                                                                   are always written
//
// <prefix> is the directory above the one that holds the running program
// (build/ in the build tree). Relative paths in values are taken from the
// engine's working directory, where the administration server starts it.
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
