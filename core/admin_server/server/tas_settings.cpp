/*
 * Fills TasSettings from two configuration keys, driven by a pair of parallel tables: kTasSettings
 * gives each setting's name, key and default, and kBindings the field it goes to. ReadSettings
 * walks both by index and hands the rows of the requested phase to ReadRow, which reads the value
 * or falls back to the default. The kCommon phase has to be read before kLocal, because the
 * default of redirectLogBaseDir is built from basePath.
 */
#include "tas_settings.h"

#include <string.h>

#include <iterator>
#include <variant>

#include "tas_state.h"

namespace gx::tas {
namespace {

// Where each row of kTasSettings (tas_settings.h) goes, in the same order.
struct Binding {
  SettingPhase phase;
  // Must not exceed 512 for a text, the size of the buffer in ReadRow. The closing zero counts:
  // 129 leaves room for 128 characters.
  unsigned long size;  // texts: the room read; numbers: 4
  std::variant<std::string TasSettings::*, uint32_t TasSettings::*> field;
  bool written;                          // a missing value is written back with its default
  // Has an effect on text settings only; the number branch of ReadRow does not set it.
  bool TasSettings::*present = nullptr;  // set when the value was there
};

// A new setting needs a row at the same position here and in kTasSettings, since the index is the
// only link between them.
const Binding kBindings[] = {
    // phase                size  field                                     written  present
    {SettingPhase::kCommon, 512, &TasSettings::basePath, false, &TasSettings::hasBasePath},
    {SettingPhase::kCommon, 300, &TasSettings::host, false, &TasSettings::hasHost},
    {SettingPhase::kCommon, 4, &TasSettings::port, false},
    {SettingPhase::kCommon, 4, &TasSettings::noEntAdmin, true},
    {SettingPhase::kCommon, 4, &TasSettings::disableSnmp, false},
    {SettingPhase::kCommon, 4, &TasSettings::snmpConnectInterval, false},
    {SettingPhase::kCommon, 4, &TasSettings::snmpDebug, false},
    {SettingPhase::kCommon, 4, &TasSettings::smuxPort, false},
    {SettingPhase::kCommon, 129, &TasSettings::smuxIdentity, false},
    {SettingPhase::kCommon, 257, &TasSettings::smuxPassword, false},
    {SettingPhase::kCommon, 4, &TasSettings::snmpEngineTimeoutMs, false},
    {SettingPhase::kCommon, 512, &TasSettings::logFile, false},
    {SettingPhase::kCommon, 512, &TasSettings::tlsCertificateFile, false},
    {SettingPhase::kCommon, 512, &TasSettings::tlsKeyFile, false},
    {SettingPhase::kCommon, 4, &TasSettings::replyTimeoutSeconds, false},
    {SettingPhase::kCommon, 4, &TasSettings::maxClients, false},
    {SettingPhase::kCommon, 4, &TasSettings::maxClientsPerAddress, false},
    {SettingPhase::kCommon, 4, &TasSettings::loginWithinSeconds, false},
    {SettingPhase::kCommon, 4, &TasSettings::clientIdleSeconds, false},
    {SettingPhase::kCommon, 4, &TasSettings::clientServingThreads, false},
    {SettingPhase::kCommon, 4, &TasSettings::loginFailureLimit, false},
    {SettingPhase::kCommon, 4, &TasSettings::logRequests, false},
    {SettingPhase::kCommon, 4, &TasSettings::loginBlockSeconds, false},
    {SettingPhase::kCommon, 4, &TasSettings::deployMaxMegabytes, false},
    {SettingPhase::kCommon, 4, &TasSettings::deployMaxEntries, false},
    {SettingPhase::kCommon, 4, &TasSettings::writeQuotaMegabytes, false},
    {SettingPhase::kCommon, 4, &TasSettings::deployMaxRatio, false},
    {SettingPhase::kLocal, 512, &TasSettings::redirectLogBaseDir, true},
    {SettingPhase::kLocal, 4, &TasSettings::autoStart, true},
    {SettingPhase::kLocal, 4, &TasSettings::connRetries, true},
    {SettingPhase::kLocal, 4, &TasSettings::engineRestartDelayMs, false},
    {SettingPhase::kLocal, 4, &TasSettings::engineBackoffStepMs, false},
    {SettingPhase::kLocal, 4, &TasSettings::maxRestarts, true},
    {SettingPhase::kLocal, 4, &TasSettings::notifyTxs, true},
    {SettingPhase::kLocal, 4, &TasSettings::notifyTjs, true},
    {SettingPhase::kLocal, 4, &TasSettings::notifyTcs, true},
    {SettingPhase::kLocal, 4, &TasSettings::notifyRestartsExceeded, true},
    {SettingPhase::kLocal, 512, &TasSettings::recvDir, false},
    {SettingPhase::kLocal, 512, &TasSettings::mailServer, false},
    {SettingPhase::kLocal, 512, &TasSettings::script, false},
    {SettingPhase::kLocal, 512, &TasSettings::mailRecipients, false},
    {SettingPhase::kLocal, 4, &TasSettings::snmpLog, false},
    {SettingPhase::kLocal, 4, &TasSettings::heartbeatInterval, true},
    {SettingPhase::kLocal, 4, &TasSettings::mailPort, false},
    {SettingPhase::kLocal, 4, &TasSettings::mailTimeoutSeconds, false},
    {SettingPhase::kLocal, 4, &TasSettings::scriptTimeoutSeconds, false},
};
// Compares the lengths only. Two rows in the wrong order still compile, and each value would then
// land in the other's field.
static_assert(std::size(kBindings) == std::size(kTasSettings), "one binding per row");

// A computed default: RedirectLogBaseDir is BasePath's "logs" directory.
std::string DefaultText(const GXSettingRow& row, const TasSettings& settings) {
  // A row without a default text is the computed case.
  if (row.defaultText) return row.defaultText;
  // Avoids a doubled slash: "/srv/gx" and "/srv/gx/" both give "/srv/gx/logs". An empty basePath
  // gives "/logs".
  const char* slash = !settings.basePath.empty() && settings.basePath.back() == '/' ? "" : "/";
  return settings.basePath + slash + "logs";
}

// The type held in the binding's field decides between text and number. A null key counts as a
// missing value: the default is used and nothing is written.
void ReadRow(const GXSettingRow& row, const Binding& to, IGXGDSKey* key, TasSettings* settings) {
  if (auto* text = std::get_if<std::string TasSettings::*>(&to.field)) {
    char buffer[512] = {};
    unsigned long type = 0, size = to.size;
    // A value of another type counts as missing too, so for a `written` row it is replaced by the
    // default.
    const bool there = key && key->GetValue(row.name, &type, buffer, &size) == GX_OK && type == GX_GDS_TYPE_TEXT;
    if (there) {
      // A text that fills the whole room loses its last byte to the zero; shorter ones are
      // unaffected.
      buffer[to.size - 1] = '\0';
      settings->*(*text) = buffer;
    } else {
      settings->*(*text) = DefaultText(row, *settings);
      const std::string& stored = settings->*(*text);
      // Stores the default just chosen, so a computed one is written out in full and later changes
      // to basePath no longer alter it.
      if (to.written && key)
        key->SetValue(row.name, GX_GDS_TYPE_TEXT, stored.c_str(), static_cast<unsigned long>(stored.size() + 1));
    }
    // Lets later code tell a configured text from a default. An empty text that is present counts
    // as there.
    if (to.present) settings->*(to.present) = there;
    return;
  }
  auto number = std::get<uint32_t TasSettings::*>(to.field);
  uint32_t value = 0;
  unsigned long type = 0, size = sizeof value;
  unsigned char bytes[4] = {};
  const bool there = key && key->GetValue(row.name, &type, bytes, &size) == GX_OK && type == GX_GDS_TYPE_NUMBER;
  // `value` stays 0 when nothing usable was read; `there` tells GXSettingBounded which case it
  // has.
  if (there) memcpy(&value, bytes, sizeof value);
  value = static_cast<uint32_t>(GXSettingBounded(row, there, value));
  // Only a missing number is written back. If GXSettingBounded changes one that was present, the
  // new value is kept in memory and the key stays as it was.
  if (!there && to.written && key) key->SetValue(row.name, GX_GDS_TYPE_NUMBER, &value, sizeof value);
  // Other threads (the SNMP subagent) may read the numbers while a phase
  // reads them in.
  WriteSetting(settings->*number, value);
}

}  // namespace

// Called once per phase. Rows are handled in table order, and rows of the other phase keep their
// current fields.
void ReadSettings(SettingPhase phase, IGXGDSKey* serverKey, IGXGDSKey* adminKey, TasSettings* settings) {
  for (size_t i = 0; i < std::size(kTasSettings); ++i) {
    const GXSettingRow& row = kTasSettings[i];
    if (kBindings[i].phase != phase) continue;
    // Rows below kServerKey are read from serverKey and all others from adminKey, so a caller may
    // pass null for a key if defaults will do for its rows.
    ReadRow(row, kBindings[i], row.path == kServerKey ? serverKey : adminKey, settings);
  }
}

}  // namespace gx::tas
