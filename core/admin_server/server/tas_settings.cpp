#include "tas_settings.h"

#include <string.h>

#include <variant>

#include "tas_state.h"

namespace gx::tas {
namespace {

enum class Where { kServer, kAdmin };

struct Setting {
  SettingPhase phase;
  Where where;
  const char* value;
  unsigned long size;  // texts: the room read; numbers: 4
  std::variant<std::string TasSettings::*, uint32_t TasSettings::*> field;
  uint32_t number;        // default of a number
  const char* text;       // default of a text (null: the default is computed, see below)
  uint32_t low, high;     // bounds of a number
  bool written;
  bool TasSettings::*present = nullptr;  // set when the value was there
};

const Setting kSettings[] = {
    // phase                 key            value                          size field                                    default       bounds         written
    {SettingPhase::kCommon, Where::kServer, "BasePath", 512, &TasSettings::basePath, 0, "", 0, 0, false, &TasSettings::hasBasePath},
    {SettingPhase::kCommon, Where::kAdmin, "Host", 300, &TasSettings::host, 0, "", 0, 0, false, &TasSettings::hasHost},
    {SettingPhase::kCommon, Where::kAdmin, "Port", 4, &TasSettings::port, kDefaultAdminPort, nullptr, 1, 65535, false},
    {SettingPhase::kCommon, Where::kAdmin, "DisableEntWideAdminFromHere", 4, &TasSettings::noEntAdmin, 0, nullptr, 0, 0xFFFFFFFF, true},
    {SettingPhase::kCommon, Where::kAdmin, "DisableSnmp", 4, &TasSettings::disableSnmp, 0, nullptr, 0, 0xFFFFFFFF, false},
    {SettingPhase::kCommon, Where::kAdmin, "SnmpConnectInterval", 4, &TasSettings::snmpConnectInterval, 60, nullptr, 0, 0xFFFFFFFF, false},
    {SettingPhase::kCommon, Where::kAdmin, "SnmpDebug", 4, &TasSettings::snmpDebug, 0, nullptr, 0, 0xFFFFFFFF, false},
    {SettingPhase::kCommon, Where::kAdmin, "SmuxPort", 4, &TasSettings::smuxPort, 0, nullptr, 0, 65535, false},
    {SettingPhase::kCommon, Where::kAdmin, "SmuxIdentity", 129, &TasSettings::smuxIdentity, 0, "0.0", 0, 0, false},
    {SettingPhase::kCommon, Where::kAdmin, "SmuxPassword", 257, &TasSettings::smuxPassword, 0, "", 0, 0, false},
    {SettingPhase::kCommon, Where::kAdmin, "SnmpEngineTimeoutMs", 4, &TasSettings::snmpEngineTimeoutMs, 2000, nullptr, 100, 4000, false},
    {SettingPhase::kCommon, Where::kAdmin, "LogFile", 512, &TasSettings::logFile, 0, "", 0, 0, false},
    {SettingPhase::kCommon, Where::kAdmin, "TlsCertificateFile", 512, &TasSettings::tlsCertificateFile, 0, "", 0, 0, false},
    {SettingPhase::kCommon, Where::kAdmin, "TlsKeyFile", 512, &TasSettings::tlsKeyFile, 0, "", 0, 0, false},
    {SettingPhase::kCommon, Where::kAdmin, "ReplyTimeoutSeconds", 4, &TasSettings::replyTimeoutSeconds, 10, nullptr, 1, 3600, false},
    {SettingPhase::kCommon, Where::kAdmin, "MaxClientConnections", 4, &TasSettings::maxClients, 64, nullptr, 1, 4096, false},
    {SettingPhase::kCommon, Where::kAdmin, "MaxClientConnectionsPerAddress", 4, &TasSettings::maxClientsPerAddress, 16, nullptr, 1, 4096, false},
    {SettingPhase::kCommon, Where::kAdmin, "LoginWithinSeconds", 4, &TasSettings::loginWithinSeconds, 30, nullptr, 1, 3600, false},
    {SettingPhase::kCommon, Where::kAdmin, "ClientIdleSeconds", 4, &TasSettings::clientIdleSeconds, 1800, nullptr, 1, 604800, false},
    {SettingPhase::kCommon, Where::kAdmin, "LoginFailureLimit", 4, &TasSettings::loginFailureLimit, 5, nullptr, 1, 1000, false},
    {SettingPhase::kCommon, Where::kAdmin, "LogRequests", 4, &TasSettings::logRequests, 0, nullptr, 0, 1, false},
    {SettingPhase::kCommon, Where::kAdmin, "LoginBlockSeconds", 4, &TasSettings::loginBlockSeconds, 60, nullptr, 1, 86400, false},
    {SettingPhase::kCommon, Where::kAdmin, "DeployMaxMegabytes", 4, &TasSettings::deployMaxMegabytes, 1024, nullptr, 1, 1048576, false},
    {SettingPhase::kCommon, Where::kAdmin, "DeployMaxEntries", 4, &TasSettings::deployMaxEntries, 20000, nullptr, 1, 65534, false},
    {SettingPhase::kCommon, Where::kAdmin, "WriteQuotaMegabytes", 4, &TasSettings::writeQuotaMegabytes, 0, nullptr, 0, 1048576, false},
    {SettingPhase::kCommon, Where::kAdmin, "DeployMaxRatio", 4, &TasSettings::deployMaxRatio, 100, nullptr, 1, 100000, false},
    {SettingPhase::kLocal, Where::kAdmin, "RedirectLogBaseDir", 512, &TasSettings::redirectLogBaseDir, 0, nullptr, 0, 0, true},
    {SettingPhase::kLocal, Where::kAdmin, "AutoStart", 4, &TasSettings::autoStart, 1, nullptr, 0, 0xFFFFFFFF, true},
    {SettingPhase::kLocal, Where::kAdmin, "EngineConnRetries", 4, &TasSettings::connRetries, 10, nullptr, 0, 0xFFFFFFFF, true},
    {SettingPhase::kLocal, Where::kAdmin, "EngineRestartDelayMs", 4, &TasSettings::engineRestartDelayMs, 30000, nullptr, 0, 3600000, false},
    {SettingPhase::kLocal, Where::kAdmin, "EngineBackoffStepMs", 4, &TasSettings::engineBackoffStepMs, 1000, nullptr, 0, 60000, false},
    {SettingPhase::kLocal, Where::kAdmin, "EngineMaxRestarts", 4, &TasSettings::maxRestarts, 10, nullptr, 0, 0xFFFFFFFF, true},
    {SettingPhase::kLocal, Where::kAdmin, "Notify TXS crashed", 4, &TasSettings::notifyTxs, 0, nullptr, 0, 0xFFFFFFFF, true},
    {SettingPhase::kLocal, Where::kAdmin, "Notify TJS crashed", 4, &TasSettings::notifyTjs, 0, nullptr, 0, 0xFFFFFFFF, true},
    {SettingPhase::kLocal, Where::kAdmin, "Notify TCS crashed", 4, &TasSettings::notifyTcs, 0, nullptr, 0, 0xFFFFFFFF, true},
    {SettingPhase::kLocal, Where::kAdmin, "NotifyEngineMaxRestarts", 4, &TasSettings::notifyRestartsExceeded, 0, nullptr, 0, 0xFFFFFFFF, true},
    {SettingPhase::kLocal, Where::kAdmin, "recvdir", 512, &TasSettings::recvDir, 0, "", 0, 0, false},
    {SettingPhase::kLocal, Where::kAdmin, "MailServer", 512, &TasSettings::mailServer, 0, "", 0, 0, false},
    {SettingPhase::kLocal, Where::kAdmin, "Script", 512, &TasSettings::script, 0, "", 0, 0, false},
    {SettingPhase::kLocal, Where::kAdmin, "MailRecipients", 512, &TasSettings::mailRecipients, 0, "", 0, 0, false},
    {SettingPhase::kLocal, Where::kAdmin, "SnmpLog", 4, &TasSettings::snmpLog, 0, nullptr, 0, 0xFFFFFFFF, false},
    {SettingPhase::kLocal, Where::kAdmin, "HeartbeatInterval", 4, &TasSettings::heartbeatInterval, 10, nullptr, 0, 0xFFFFFFFF, true},
    {SettingPhase::kLocal, Where::kAdmin, "MailPort", 4, &TasSettings::mailPort, 25, nullptr, 1, 65535, false},
    {SettingPhase::kLocal, Where::kAdmin, "MailTimeoutSeconds", 4, &TasSettings::mailTimeoutSeconds, 30, nullptr, 1, 600, false},
    {SettingPhase::kLocal, Where::kAdmin, "ScriptTimeoutSeconds", 4, &TasSettings::scriptTimeoutSeconds, 60, nullptr, 1, 3600, false},
};

// A computed default: RedirectLogBaseDir is BasePath's "logs" directory.
std::string DefaultText(const Setting& row, const TasSettings& settings) {
  if (row.text) return row.text;
  const char* slash = !settings.basePath.empty() && settings.basePath.back() == '/' ? "" : "/";
  return settings.basePath + slash + "logs";
}

void ReadRow(const Setting& row, IGXGDSKey* key, TasSettings* settings) {
  if (auto* text = std::get_if<std::string TasSettings::*>(&row.field)) {
    char buffer[512] = {};
    unsigned long type = 0, size = row.size;
    const bool there = key && key->GetValue(row.value, &type, buffer, &size) == GX_OK && type == GX_GDS_TYPE_TEXT;
    if (there) {
      buffer[row.size - 1] = '\0';
      settings->*(*text) = buffer;
    } else {
      settings->*(*text) = DefaultText(row, *settings);
      const std::string& stored = settings->*(*text);
      if (row.written && key)
        key->SetValue(row.value, GX_GDS_TYPE_TEXT, stored.c_str(), static_cast<unsigned long>(stored.size() + 1));
    }
    if (row.present) settings->*(row.present) = there;
    return;
  }
  auto number = std::get<uint32_t TasSettings::*>(row.field);
  uint32_t value = 0;
  unsigned long type = 0, size = sizeof value;
  unsigned char bytes[4] = {};
  const bool there = key && key->GetValue(row.value, &type, bytes, &size) == GX_OK && type == GX_GDS_TYPE_NUMBER;
  if (there) memcpy(&value, bytes, sizeof value);
  if (!there || value < row.low || value > row.high) {
    value = row.number;
    if (!there && row.written && key) key->SetValue(row.value, GX_GDS_TYPE_NUMBER, &value, sizeof value);
  }
  // Other threads (the SNMP subagent) may read the numbers while a phase
  // reads them in.
  WriteSetting(settings->*number, value);
}

}  // namespace

void ReadSettings(SettingPhase phase, IGXGDSKey* serverKey, IGXGDSKey* adminKey, TasSettings* settings) {
  for (const Setting& row : kSettings)
    if (row.phase == phase) ReadRow(row, row.where == Where::kServer ? serverKey : adminKey, settings);
}

}  // namespace gx::tas
