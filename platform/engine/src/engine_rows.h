// The engine host's own settings as setting rows (gx/setting_rows.h): the
// ones its readers take names, defaults and bounds from, and the engine
// list every engine, the unit binder and tas read. Each group lives below a
// key of the instance, or of one engine, which then wins value by value.
#pragma once

#include "gx/setting_rows.h"
#include "http/http_settings.h"
#include "java_classes.h"
#include "nls_setup.h"

namespace gx::engine {

inline constexpr char kEngineListPath[] = "ENG\\<n>";

// Read once at the start of the engine. The texts' defaults are computed:
// <prefix> is the directory above the one that holds the running program
// (build/ in the build tree); relative paths are taken from the engine's
// working directory, where the administration server starts it.
inline constexpr GXSettingRow kEngineHostSettings[] = {
    {.path = "ENGINE", .name = "LogFile", .type = GXSettingType::Text,
     .description = "the event log's file (empty: records go to standard error, which tas redirects to the engine's log "
                    "file)",
     .defaultText = ""},
    {.path = "ENGINE", .name = "LibraryDir", .type = GXSettingType::Text,
     .description = "directory for relative library names (default <prefix>/lib)"},
    {.path = "ENGINE", .name = "ModuleRegistry", .type = GXSettingType::Text,
     .description = "the module registry, \"<class id> <library file>\" lines (default <prefix>/share/gx/modules.txt)"},
    {.path = "ENGINE", .name = "LogLevel", .type = GXSettingType::Text,
     .description = "the least severity written: INFO, WARNING or ERROR (the engine host's own records are always "
                    "written)",
     .defaultText = "WARNING"},
};

// The front door, read at the start of the engine; a value of the wrong type
// or out of bounds is logged and its default used.
enum : uint8_t {
  kHttpRowEnabled, kHttpRowPort, kHttpRowMaxConnections, kHttpRowMaxHeaderBytes, kHttpRowMaxBodyBytes,
  kHttpRowIdleTimeout, kHttpRowEventLoops, kHttpRowMaxFormFields, kHttpRowMaxHeaders, kHttpRowHeaderTimeout,
  kHttpRowPerAddress, kHttpRowSticky, kHttpRowReachedOverTls, kHttpRowAddress,
};
inline constexpr GXSettingRow kHttpSettingRows[] = {
    {.path = kHttpSettingsKey, .name = "Enabled", .type = GXSettingType::Flag, .defaultValue = 1, .min = 0, .max = 1,
     .zeroMeans = "no front door", .description = "whether the engine serves HTTP"},
    {.path = kHttpSettingsKey, .name = "Port", .defaultValue = 18080, .min = 0, .max = 65535,
     .zeroMeans = "any free port (the log says which)", .description = "the port the front door listens on"},
    {.path = kHttpSettingsKey, .name = "MaxConnections", .defaultValue = 1024, .min = 1, .max = 65536,
     .description = "clients served at once; more get 503"},
    {.path = kHttpSettingsKey, .name = "MaxHeaderBytes", .defaultValue = 16384, .min = 256, .max = 1048576,
     .description = "bytes of a request line and its headers; more get 414 or 431"},
    {.path = kHttpSettingsKey, .name = "MaxBodyBytes", .defaultValue = 1048576, .min = 0, .max = 268435456,
     .description = "bytes of a body after chunked decoding; more get 413"},
    {.path = kHttpSettingsKey, .name = "IdleTimeoutSeconds", .defaultValue = 30, .min = 1, .max = 3600,
     .description = "seconds an idle keep-alive client, one slow to send its request (408) or to read its reply is kept"},
    {.path = kHttpSettingsKey, .name = "EventLoops", .defaultValue = 0, .min = 0, .max = 64,
     .zeroMeans = "one per four processors, 1 to 4", .description = "event-loop threads serving clients"},
    {.path = kHttpSettingsKey, .name = "MaxFormFields", .defaultValue = kDefaultMaxFormFields, .min = 1, .max = 1000000,
     .description = "fields of the query string and a form body together; more get 400"},
    {.path = kHttpSettingsKey, .name = "MaxHeaders", .defaultValue = 100, .min = 1, .max = 10000,
     .description = "header lines of one request; more get 431"},
    {.path = kHttpSettingsKey, .name = "HeaderTimeoutSeconds", .defaultValue = 10, .min = 1, .max = 3600,
     .description = "seconds from a request's first byte to the end of its head (408); the body then has "
                    "IdleTimeoutSeconds"},
    {.path = kHttpSettingsKey, .name = "MaxConnectionsPerAddress", .defaultValue = 0, .min = 0, .max = 65536,
     .zeroMeans = "three quarters of MaxConnections (768 of 1024), more than a proxy in front keeps open",
     .description = "clients of one address at once; more get 503"},
    {.path = kHttpSettingsKey, .name = "Sticky", .type = GXSettingType::Flag, .defaultValue = 0, .min = 0, .max = 1,
     .description = "1: every request asks the unit binder to keep its client on one engine"},
    {.path = kHttpSettingsKey, .name = "ReachedOverTLS", .type = GXSettingType::Flag, .defaultValue = 0, .min = 0,
     .max = 1, .description = "1: clients reach the front door over TLS (a proxy in front ends it): its cookies are Secure"},
    {.path = kHttpSettingsKey, .name = "Address", .type = GXSettingType::Text,
     .description = "the numeric IPv4 or IPv6 address the front door listens on", .defaultText = "127.0.0.1"},
};

// National language support, read at the start of the engine.
inline constexpr GXSettingRow kNLSSettingRows[] = {
    {.path = kNLSKey, .name = "International", .defaultValue = 0, .min = 0, .max = 0xFFFFFFFFll,
     .zeroMeans = "language support off", .description = "nonzero turns language support on for the process"},
    {.path = kNLSKey, .name = "Locale", .type = GXSettingType::Text,
     .description = "locale of the process's default environment", .defaultText = "C"},
    {.path = kNLSKey, .name = "Charset", .type = GXSettingType::Text,
     .description = "operating character set (empty: the locale's own)", .defaultText = ""},
    {.path = kNLSKey, .name = "FileCharset", .type = GXSettingType::Text,
     .description = "character set of template and query files (empty: the operating one)", .defaultText = ""},
};

// The Java VM of a Java engine, read when it starts at the first Java class.
inline constexpr GXSettingRow kJavaSettingRows[] = {
    {.path = kJavaSettingsKey, .name = "ClassPath", .type = GXSettingType::Text,
     .description = "added after the jars of <prefix>/share/gx/java", .defaultText = ""},
    {.path = kJavaSettingsKey, .name = "MaxHeapMB", .defaultValue = 256, .min = 16, .max = 65536,
     .description = "the VM's largest heap, in MiB"},
    {.path = kJavaSettingsKey, .name = "Options", .type = GXSettingType::Text,
     .description = "further VM options, separated by spaces", .defaultText = ""},
};

// The engines of the instance, one key each below ENG; read by every
// engine, the unit binder and tas.
inline constexpr GXSettingRow kEngineListRows[] = {
    {.path = "ENG", .name = "Main", .type = GXSettingType::Text, .description = "the number of the main engine",
     .defaultText = "0"},
    {.path = "ENG", .name = "MaxEngines", .defaultValue = 0, .min = 0, .max = 0xFFFFFFFFll,
     .zeroMeans = "34", .description = "most engines the unit binder keeps track of"},
    {.path = kEngineListPath, .name = "Host", .type = GXSettingType::Text,
     .description = "the engine's host (an entry starting with ; is left out)", .defaultText = ""},
    {.path = kEngineListPath, .name = "Port", .min = 0, .max = 65535,
     .description = "the port the engine takes connections from other engines on"},
    {.path = kEngineListPath, .name = "Address", .type = GXSettingType::Text,
     .description = "the address the engine listens on (empty: loopback; engines on other hosts set it)",
     .defaultText = ""},
    {.path = kEngineListPath, .name = "ID", .min = 0, .max = 0xFFFFFFFFll,
     .description = "the class type the engine runs: the unit binder hands it the AppLogics of that type (1000: a Java engine)"},
    {.path = kEngineListPath, .name = "Disable", .type = GXSettingType::Flag, .min = 0, .max = 1,
     .description = "1: the engine is neither started nor sent requests"},
    {.path = kEngineListPath, .name = "NewConsole", .min = 0, .max = 0xFFFFFFFFll,
     .description = "kept by tas for each engine it starts"},
};

}  // namespace gx::engine
