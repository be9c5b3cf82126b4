// The administration server's settings, read at start-up from one table:
// key, value, type, size, default, whether a missing value is written back.
#pragma once

#include <cstdint>
#include <string>

#include "gx/gds.h"

namespace gx::tas {

inline constexpr char kProductKey[] = "SOFTWARE\\Brevanta\\Application Server";
inline constexpr char kServerKey[] = "SOFTWARE\\Brevanta\\Application Server\\4.0";
inline constexpr char kAdminKey[] = "SOFTWARE\\Brevanta\\Application Server\\4.0\\Admin";
inline constexpr char kProjectDefKey[] = "SOFTWARE\\Brevanta\\Application Server\\ProjectDef";
inline constexpr uint32_t kDefaultAdminPort = 10817;

struct TasSettings {
  // ...\4.0
  std::string basePath;
  // ...\4.0\Admin
  std::string host, redirectLogBaseDir, recvDir, mailServer, script, mailRecipients, logFile;
  std::string tlsCertificateFile, tlsKeyFile;
  // The SNMP subagent's session: the SMUX identity and the stored
  // (enciphered) password; SmuxPort 0 is the "smux" service, else 199.
  std::string smuxIdentity = "0.0", smuxPassword;
  uint32_t port = kDefaultAdminPort;
  uint32_t noEntAdmin = 0, disableSnmp = 0, snmpConnectInterval = 60, snmpDebug = 0, snmpLog = 0;
  uint32_t smuxPort = 0, snmpEngineTimeoutMs = 2000;
  uint32_t autoStart = 1, connRetries = 10, maxRestarts = 10;
  uint32_t engineRestartDelayMs = 30000, engineBackoffStepMs = 1000;
  uint32_t notifyTxs = 0, notifyTjs = 0, notifyTcs = 0, notifyRestartsExceeded = 0;
  uint32_t heartbeatInterval = 10;
  uint32_t logRequests = 0;  // 1: every request is logged with its command and client
  uint32_t mailPort = 25, mailTimeoutSeconds = 30, scriptTimeoutSeconds = 60;
  uint32_t replyTimeoutSeconds = 10, loginFailureLimit = 5, loginBlockSeconds = 60;
  // Client connections: how many, of one address, the time to log in and
  // the idle time of a logged-in one.
  uint32_t maxClients = 64, maxClientsPerAddress = 16, loginWithinSeconds = 30, clientIdleSeconds = 1800;
  // What an archive may expand to before it is extracted: its bytes (in
  // MiB), its entries, and its expanded bytes per compressed byte.
  uint32_t deployMaxMegabytes = 1024, deployMaxEntries = 20000, deployMaxRatio = 100;
  // What file transfers and deployments may hold below BasePath, in MiB
  // (0: no quota).
  uint32_t writeQuotaMegabytes = 0;
  bool hasBasePath = false, hasHost = false;
};

// When a row is read: with the common settings (InitCommon) or the local
// ones (InitLocal).
enum class SettingPhase { kCommon, kLocal };

// Reads the rows of `phase` from their keys into *settings (a missing value
// is its default and, for the rows marked so, written back; a number out
// of its bounds is its default).
void ReadSettings(SettingPhase phase, IGXGDSKey* serverKey, IGXGDSKey* adminKey, TasSettings* settings);

}  // namespace gx::tas
