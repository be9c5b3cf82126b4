// The alert settings: which engine kinds' crashes are mailed, whether
// exceeded restarts are, the recipients, the mail server and the
// administrator's script. Read at start-up, changed by SETNOTIFY and
// SETNOTIFYSCRIPT (and stored under Admin), copied whole under one lock by
// an alert before it is sent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gx::tas {

inline constexpr size_t kMaxRecipients = 64;
inline constexpr size_t kRecipientsTextBytes = 19200;

// The engine kinds: type number, name in texts, the stored value name.
struct EngineKind {
  uint32_t type;
  const char* name;
  const char* stored;
};
const EngineKind* EngineKinds();  // three
inline constexpr size_t kEngineKinds = 3;
// The kind name of an engine type, or null for an unknown type.
const char* KindName(uint32_t type);

struct AlertSettings {
  int32_t events[kEngineKinds] = {-1, -1, -1};  // the kind's type when its crash is mailed, else -1
  bool restartsExceeded = false;
  std::string mailServer, script;
  std::vector<std::string> recipients;
  bool CrashMailed(uint32_t type) const;
};

// The recipients of a text: addresses cut at "," and ";" after leading
// blanks, CR, LF and tabs, each trimmed of trailing blanks, CR and LF; at
// most 64 (an empty one counts, and is not kept). An address that still
// holds CR, LF, a zero byte, "<" or ">" is dropped and logged.
std::vector<std::string> ParseAddresses(const std::string& text);

// From the settings read at start-up.
void LoadAlertSettings();
// SETNOTIFY (no script: the script stays) and SETNOTIFYSCRIPT: the events
// text names "txs", "tjs", "tcs" and "rsx" anywhere; every value is stored.
void NotifyEventMessages(const std::string& events, const std::string& recipients, const std::string& server,
                         const std::string* script);
// GETNOTIFY: the enabled kinds' names and "rsx", the recipients joined by
// ";" and a line feed (below 19200 bytes), the mail server, the script.
void getNotificationStatus(std::string* events, std::string* recipients, std::string* server, std::string* script);
AlertSettings CopyAlertSettings();

}  // namespace gx::tas
