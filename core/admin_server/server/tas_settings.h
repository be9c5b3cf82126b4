// The administration server's settings, read at start-up from one table of
// setting rows (kTasSettings: key, value, type, default, bounds), each bound
// in tas_settings.cpp to its field, the phase it is read in and whether a
// missing value is written back.
#pragma once

#include <cstdint>
#include <string>

#include "gx/gds.h"
#include "gx/setting_rows.h"

namespace gx::tas {

// Parent of the three paths below. InitCommon opens it into g_tas.keyGlobal, after the admin and
// server keys, and start-up ends when it cannot be opened. No row of the table reads from it.
inline constexpr char kProductKey[] = "SOFTWARE\\Brevanta\\Application Server";
// Holds BasePath, and InstanceNames also walks its subkeys for names that begin with CCS in either
// case when no cset argument is given. InitCommonCore spells this path out again with \CCS0 at the
// end, so a change here has to be made there too.
inline constexpr char kServerKey[] = "SOFTWARE\\Brevanta\\Application Server\\4.0";
// Every row but BasePath is read from this key. UseLogFile also opens it by itself, before any
// setting is read, because the log has to be in place for the messages of start-up.
inline constexpr char kAdminKey[] = "SOFTWARE\\Brevanta\\Application Server\\4.0\\Admin";
// Beside 4.0 and not below it. It is the one key InitCommon creates when it cannot be opened;
// without any of the other three, start-up ends.
inline constexpr char kProjectDefKey[] = "SOFTWARE\\Brevanta\\Application Server\\ProjectDef";
// Used twice, as the first value of TasSettings::port and as the default of the Port row, so that
// the two cannot drift apart.
inline constexpr uint32_t kDefaultAdminPort = 10817;

// The initial values repeat the defaults of kTasSettings, so a default changed in one place must
// be changed in the other. Numbers are plain uint32_t because ReadSetting and WriteSetting reach
// them through std::atomic_ref while other threads run; a row's max must therefore stay within
// 0xFFFFFFFF. Texts have no such access: one that requests change is read and written under
// g_tas.settingsLock, as LogBaseDir does.
struct TasSettings {
  // ...\4.0
  std::string basePath;
  // ...\4.0\Admin
  std::string host, redirectLogBaseDir, recvDir, mailServer, script, mailRecipients, logFile;
  std::string tlsCertificateFile, tlsKeyFile;
  // The SNMP subagent's session: the SMUX identity and the stored
  // (enciphered) password; SmuxPort 0 is the "smux" service, else 199.
  std::string smuxIdentity = "0.0", smuxPassword;
  // The row keeps it within 1 to 65535, so the cut to 16 bits in ServiceStart loses nothing. With
  // TLS the number serves twice: for the front on the outer address and for the plain listener
  // behind it on loopback.
  uint32_t port = kDefaultAdminPort;
  // All are flags but snmpConnectInterval, which is in seconds. The flags' rows allow any 32-bit
  // value, so test them for nonzero and not for 1. A nonzero noEntAdmin makes ServiceStart skip
  // InitGlobal, and with it ShutGlobal at the end.
  uint32_t noEntAdmin = 0, disableSnmp = 0, snmpConnectInterval = 60, snmpDebug = 0, snmpLog = 0;
  // Zero is inside the bounds of smuxPort, so it survives the read and can carry its special
  // meaning. The timeout must lie within 100 to 4000; a value outside is not moved to the nearest
  // bound: a stored 5000 becomes 2000, not 4000.
  uint32_t smuxPort = 0, snmpEngineTimeoutMs = 2000;
  // autoStart is a flag, the other two are counts whose rows accept 0. connRetries is about
  // reaching an engine that was started, maxRestarts about starting it again, so one does not
  // limit the other.
  uint32_t autoStart = 1, connRetries = 10, maxRestarts = 10;
  // Both in milliseconds. The step is added for each restart in a row: with the defaults, three
  // such steps bring the delay from 30000 to 33000. The rows cap the base at an hour and the step
  // at a minute.
  uint32_t engineRestartDelayMs = 30000, engineBackoffStepMs = 1000;
  // The first three go by the kind of engine that ended: C++, Java and connection engine. The
  // fourth goes by the count in maxRestarts instead. All start as 0, so no alert is sent until one
  // is switched on.
  uint32_t notifyTxs = 0, notifyTjs = 0, notifyTcs = 0, notifyRestartsExceeded = 0;
  // In seconds, though the name does not say so and the engine delays above are in milliseconds.
  uint32_t heartbeatInterval = 10;
  // Its row ends at 1, unlike the other flags: a stored 2 is out of bounds, becomes the default 0
  // and leaves the logging off.
  uint32_t logRequests = 0;  // 1: every request is logged with its command and client
  // The rows start at 1 for all three, so a stored 0 gives the default and never means "no limit".
  // The timeouts are in seconds, at most 600 for the mail server and 3600 for the script.
  uint32_t mailPort = 25, mailTimeoutSeconds = 30, scriptTimeoutSeconds = 60;
  // InitCommon hands the two login numbers to g_tas.loginGuard: by default 5 failures block an
  // address for 60 seconds. Storing 0 does not switch the block off, as it is below the minimum
  // and gives the default again.
  uint32_t replyTimeoutSeconds = 10, loginFailureLimit = 5, loginBlockSeconds = 60;
  // Client connections: how many, of one address, the time to log in and
  // the idle time of a logged-in one.
  uint32_t maxClients = 64, maxClientsPerAddress = 16, loginWithinSeconds = 30, clientIdleSeconds = 1800;
  // The threads that serve the client connections' requests.
  uint32_t clientServingThreads = 4;
  // What an archive may expand to before it is extracted: its bytes (in
  // MiB), its entries, and its expanded bytes per compressed byte.
  uint32_t deployMaxMegabytes = 1024, deployMaxEntries = 20000, deployMaxRatio = 100;
  // What file transfers and deployments may hold below BasePath, in MiB
  // (0: no quota).
  uint32_t writeQuotaMegabytes = 0;
  // False until the read finds the value. InitCommon tests both right after the kCommon phase and
  // ends start-up if one is false, so the BasePath and Host rows have to be read in that phase and
  // not in kLocal.
  bool hasBasePath = false, hasHost = false;
};

// Read when the server starts; a number out of its bounds is its default.
inline constexpr GXSettingRow kTasSettings[] = {
    {.path = kServerKey, .name = "BasePath", .type = GXSettingType::Text, .description = "the installation directory: logs, deployments and received files are below it", .defaultText = ""},
    {.path = kAdminKey, .name = "Host", .type = GXSettingType::Text, .description = "the host name or address the administration server listens on; required, and not 127.0.0.1 (outside 127.0.0.0/8 the port speaks TLS)", .defaultText = ""},
    {.path = kAdminKey, .name = "Port", .defaultValue = kDefaultAdminPort, .min = 1, .max = 65535, .description = "the port the administration server listens on"},
    {.path = kAdminKey, .name = "DisableEntWideAdminFromHere", .defaultValue = 0, .min = 0, .max = 0xFFFFFFFFll, .description = "nonzero: the server neither joins its cluster nor takes requests for other hosts' servers"},
    {.path = kAdminKey, .name = "DisableSnmp", .defaultValue = 0, .min = 0, .max = 0xFFFFFFFFll, .description = "nonzero: the SNMP subagent is not started"},
    {.path = kAdminKey, .name = "SnmpConnectInterval", .defaultValue = 60, .min = 0, .max = 0xFFFFFFFFll, .description = "seconds between the SNMP subagent's tries to reach the SNMP agent"},
    {.path = kAdminKey, .name = "SnmpDebug", .defaultValue = 0, .min = 0, .max = 0xFFFFFFFFll, .description = "nonzero: the SNMP subagent logs its exchanges"},
    {.path = kAdminKey, .name = "SmuxPort", .defaultValue = 0, .min = 0, .max = 65535, .zeroMeans = "the \"smux\" service, else port 199", .description = "port of the SNMP agent's SMUX service"},
    {.path = kAdminKey, .name = "SmuxIdentity", .type = GXSettingType::Text, .description = "the SMUX identity (object id) the subagent opens its session with", .defaultText = "0.0"},
    {.path = kAdminKey, .name = "SmuxPassword", .type = GXSettingType::Text, .description = "the SMUX password, stored enciphered", .defaultText = ""},
    {.path = kAdminKey, .name = "SnmpEngineTimeoutMs", .defaultValue = 2000, .min = 100, .max = 4000, .description = "milliseconds an SNMP question waits for an engine's answer"},
    {.path = kAdminKey, .name = "LogFile", .type = GXSettingType::Text, .description = "file the administration server logs to (empty: standard error)", .defaultText = ""},
    {.path = kAdminKey, .name = "TlsCertificateFile", .type = GXSettingType::Text, .description = "certificate file of the TLS listener; required when Host is outside 127.0.0.0/8", .defaultText = ""},
    {.path = kAdminKey, .name = "TlsKeyFile", .type = GXSettingType::Text, .description = "private key file of the TLS listener; required when Host is outside 127.0.0.0/8", .defaultText = ""},
    {.path = kAdminKey, .name = "ReplyTimeoutSeconds", .defaultValue = 10, .min = 1, .max = 3600, .description = "seconds a command forwarded to an engine waits for its reply"},
    {.path = kAdminKey, .name = "MaxClientConnections", .defaultValue = 64, .min = 1, .max = 4096, .description = "client connections open at once"},
    {.path = kAdminKey, .name = "MaxClientConnectionsPerAddress", .defaultValue = 16, .min = 1, .max = 4096, .description = "client connections of one address open at once"},
    {.path = kAdminKey, .name = "LoginWithinSeconds", .defaultValue = 30, .min = 1, .max = 3600, .description = "seconds a new client connection has to log in"},
    {.path = kAdminKey, .name = "ClientIdleSeconds", .defaultValue = 1800, .min = 1, .max = 604800, .description = "seconds a logged-in client may stay silent before it is closed"},
    {.path = kAdminKey, .name = "ClientServingThreads", .defaultValue = 4, .min = 1, .max = 64, .description = "threads that serve the requests of client connections (read from one poll loop)"},
    {.path = kAdminKey, .name = "LoginFailureLimit", .defaultValue = 5, .min = 1, .max = 1000, .description = "failed logins of one address before it is blocked"},
    {.path = kAdminKey, .name = "LogRequests", .defaultValue = 0, .min = 0, .max = 1, .description = "1: every request is logged with its command and client"},
    {.path = kAdminKey, .name = "LoginBlockSeconds", .defaultValue = 60, .min = 1, .max = 86400, .description = "seconds an address is blocked after too many failed logins"},
    {.path = kAdminKey, .name = "DeployMaxMegabytes", .defaultValue = 1024, .min = 1, .max = 1048576, .description = "MiB a deployed archive may expand to"},
    {.path = kAdminKey, .name = "DeployMaxEntries", .defaultValue = 20000, .min = 1, .max = 65534, .description = "entries a deployed archive may hold"},
    {.path = kAdminKey, .name = "WriteQuotaMegabytes", .defaultValue = 0, .min = 0, .max = 1048576, .zeroMeans = "no quota", .description = "MiB file transfers and deployments may hold below BasePath"},
    {.path = kAdminKey, .name = "DeployMaxRatio", .defaultValue = 100, .min = 1, .max = 100000, .description = "expanded bytes per compressed byte a deployed archive may reach"},
    {.path = kAdminKey, .name = "RedirectLogBaseDir", .type = GXSettingType::Text, .description = "directory the engines' output is redirected to (default: BasePath's logs directory)"},
    {.path = kAdminKey, .name = "AutoStart", .defaultValue = 1, .min = 0, .max = 0xFFFFFFFFll, .description = "nonzero: the engines are started with the server and restarted when they end"},
    {.path = kAdminKey, .name = "EngineConnRetries", .defaultValue = 10, .min = 0, .max = 0xFFFFFFFFll, .description = "tries to reach a started engine before it is taken as failed"},
    {.path = kAdminKey, .name = "EngineRestartDelayMs", .defaultValue = 30000, .min = 0, .max = 3600000, .description = "milliseconds before an ended engine is started again"},
    {.path = kAdminKey, .name = "EngineBackoffStepMs", .defaultValue = 1000, .min = 0, .max = 60000, .description = "milliseconds added to the restart delay for each restart in a row"},
    {.path = kAdminKey, .name = "EngineMaxRestarts", .defaultValue = 10, .min = 0, .max = 0xFFFFFFFFll, .description = "restarts of an engine before it is left stopped"},
    {.path = kAdminKey, .name = "Notify TXS crashed", .defaultValue = 0, .min = 0, .max = 0xFFFFFFFFll, .description = "nonzero: an alert is sent when a C++ engine ends unexpectedly"},
    {.path = kAdminKey, .name = "Notify TJS crashed", .defaultValue = 0, .min = 0, .max = 0xFFFFFFFFll, .description = "nonzero: an alert is sent when a Java engine ends unexpectedly"},
    {.path = kAdminKey, .name = "Notify TCS crashed", .defaultValue = 0, .min = 0, .max = 0xFFFFFFFFll, .description = "nonzero: an alert is sent when a connection engine ends unexpectedly"},
    {.path = kAdminKey, .name = "NotifyEngineMaxRestarts", .defaultValue = 0, .min = 0, .max = 0xFFFFFFFFll, .description = "nonzero: an alert is sent when an engine has reached EngineMaxRestarts"},
    {.path = kAdminKey, .name = "recvdir", .type = GXSettingType::Text, .description = "directories (separated by ;) that file transfers may write to", .defaultText = ""},
    {.path = kAdminKey, .name = "MailServer", .type = GXSettingType::Text, .description = "mail server alerts are sent through (empty: no mail)", .defaultText = ""},
    {.path = kAdminKey, .name = "Script", .type = GXSettingType::Text, .description = "program run for each alert (empty: none)", .defaultText = ""},
    {.path = kAdminKey, .name = "MailRecipients", .type = GXSettingType::Text, .description = "addresses alerts are mailed to", .defaultText = ""},
    {.path = kAdminKey, .name = "SnmpLog", .defaultValue = 0, .min = 0, .max = 0xFFFFFFFFll, .description = "nonzero: SNMP traps are logged"},
    {.path = kAdminKey, .name = "HeartbeatInterval", .defaultValue = 10, .min = 0, .max = 0xFFFFFFFFll, .description = "seconds between the checks that each engine is alive"},
    {.path = kAdminKey, .name = "MailPort", .defaultValue = 25, .min = 1, .max = 65535, .description = "port of the alert mail server"},
    {.path = kAdminKey, .name = "MailTimeoutSeconds", .defaultValue = 30, .min = 1, .max = 600, .description = "seconds the alert mail server may take to answer"},
    {.path = kAdminKey, .name = "ScriptTimeoutSeconds", .defaultValue = 60, .min = 1, .max = 3600, .description = "seconds an alert script may run"},
};

// When a row is read: with the common settings (InitCommon) or the local
// ones (InitLocal).
enum class SettingPhase { kCommon, kLocal };

// Reads the rows of `phase` from their keys into *settings (a missing value
// is its default and, for the rows marked so, written back; a number out
// of its bounds is its default).
void ReadSettings(SettingPhase phase, IGXGDSKey* serverKey, IGXGDSKey* adminKey, TasSettings* settings);

}  // namespace gx::tas
