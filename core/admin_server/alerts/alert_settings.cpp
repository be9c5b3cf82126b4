/*
 * Holds the current alert settings in one object guarded by a mutex and converts them between
 * start-up flags, command texts and the typed copy an alert works from. LoadAlertSettings fills
 * the object; NotifyEventMessages later changes it and stores the values under the same lock, and
 * the two readers take that lock as well. The kind table, the flags and the events array are
 * matched by index alone, so their order has to stay the same.
 */
#include "alert_settings.h"

#include <mutex>

#include "tas_messages.h"
#include "tas_state.h"

namespace gx::tas {
namespace {

// The first type number is 0, which is why a disabled kind is marked -1 in the events array and
// not 0.
const EngineKind kKinds[kEngineKinds] = {
    {0, "txs", "Notify TXS crashed"}, {1000, "tjs", "Notify TJS crashed"}, {3000, "tcs", "Notify TCS crashed"}};

std::mutex g_lock;
AlertSettings g_alerts;

void StoreNumber(const char* name, uint32_t value) {
  if (g_tas.keyAdmin) g_tas.keyAdmin->SetValue(name, GX_GDS_TYPE_NUMBER, &value, sizeof value);
}
// The size passed is one more than the text's length, so the closing zero byte is stored too.
void StoreText(const char* name, const std::string& value) {
  if (g_tas.keyAdmin)
    g_tas.keyAdmin->SetValue(name, GX_GDS_TYPE_TEXT, value.c_str(), static_cast<unsigned long>(value.size() + 1));
}

}  // namespace

const EngineKind* EngineKinds() { return kKinds; }

const char* KindName(uint32_t type) {
  for (const EngineKind& kind : kKinds)
    if (kind.type == type) return kind.name;
  return nullptr;
}

// The sign test comes before the cast: a disabled entry of -1 would otherwise become 4294967295
// and match an engine of that type.
bool AlertSettings::CrashMailed(uint32_t type) const {
  for (size_t i = 0; i < kEngineKinds; ++i)
    if (events[i] >= 0 && static_cast<uint32_t>(events[i]) == type) return true;
  return false;
}

std::vector<std::string> ParseAddresses(const std::string& text) {
  std::vector<std::string> list;
  size_t at = 0, counted = 0;
  while (at < text.size() && counted < kMaxRecipients) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\r' || text[at] == '\n' || text[at] == '\t')) ++at;
    // Only blanks were left, as after the last ";" in "a@x; ", so nothing more is counted.
    if (at >= text.size()) break;
    const size_t end = text.find_first_of(",;", at);
    // For "a@x ; ;b@y" the pieces are "a@x " (trimmed to "a@x"), an empty one and "b@y": three are
    // counted and two kept.
    std::string address = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    while (!address.empty() && (address.back() == ' ' || address.back() == '\r' || address.back() == '\n'))
      address.pop_back();
    ++counted;
    // The length 5 is needed because the set itself contains a zero byte, at which a plain C
    // string would end. These characters would break the "RCPT TO:<...>" line the address is later
    // put into.
    if (address.find_first_of(std::string("\r\n<>\0", 5)) != std::string::npos) {
      std::string shown;
      for (char c : address) shown += (c == '\r' || c == '\n' || c == '\0') ? '?' : c;
      TasLog(MSG_TAS_RECIPIENT_DROPPED, GX_SEV_WARNING, shown.c_str());
    } else if (!address.empty()) {
      list.push_back(address);
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return list;
}

void LoadAlertSettings() {
  const TasSettings& s = g_tas.settings;
  const uint32_t flags[kEngineKinds] = {s.notifyTxs, s.notifyTjs, s.notifyTcs};
  AlertSettings loaded;
  for (size_t i = 0; i < kEngineKinds; ++i) loaded.events[i] = flags[i] ? static_cast<int32_t>(kKinds[i].type) : -1;
  loaded.restartsExceeded = s.notifyRestartsExceeded != 0;
  loaded.mailServer = s.mailServer;
  loaded.script = s.script;
  loaded.recipients = ParseAddresses(s.mailRecipients);
  // Parsing and its logging are done by now, so the lock covers just the move.
  std::lock_guard<std::mutex> hold(g_lock);
  g_alerts = std::move(loaded);
}

void NotifyEventMessages(const std::string& events, const std::string& recipients, const std::string& server,
                         const std::string* script) {
  // Held across memory and store, so two commands at once cannot leave one's values in memory and
  // the other's stored.
  std::lock_guard<std::mutex> hold(g_lock);
  StoreText("MailRecipients", recipients);
  g_alerts.recipients = ParseAddresses(recipients);
  for (size_t i = 0; i < kEngineKinds; ++i) {
    // The text needs no separators: "txsrsx" enables the first kind and the restart alert and
    // disables the other two kinds.
    const bool on = events.find(kKinds[i].name) != std::string::npos;
    g_alerts.events[i] = on ? static_cast<int32_t>(kKinds[i].type) : -1;
    StoreNumber(kKinds[i].stored, on ? 1 : 0);
  }
  g_alerts.restartsExceeded = events.find("rsx") != std::string::npos;
  StoreNumber("NotifyEngineMaxRestarts", g_alerts.restartsExceeded ? 1 : 0);
  g_alerts.mailServer = server;
  StoreText("MailServer", server);
  if (script) {
    g_alerts.script = *script;
    StoreText("Script", *script);
  }
}

void getNotificationStatus(std::string* events, std::string* recipients, std::string* server, std::string* script) {
  std::lock_guard<std::mutex> hold(g_lock);
  events->clear();
  for (size_t i = 0; i < kEngineKinds; ++i)
    if (g_alerts.events[i] == static_cast<int32_t>(kKinds[i].type)) *events += kKinds[i].name;
  if (g_alerts.restartsExceeded) *events += "rsx";
  recipients->clear();
  for (const std::string& address : g_alerts.recipients) {
    // The 2 is for ";" and the line feed. The first address that does not fit ends the list, even
    // if a later one is shorter.
    if (recipients->size() + address.size() + 2 >= kRecipientsTextBytes) break;
    *recipients += address + ";\n";
  }
  // Cuts the separator after the last address, giving "a@x;\nb@y", which ParseAddresses can read
  // back.
  if (!recipients->empty()) recipients->resize(recipients->size() - 2);
  *server = g_alerts.mailServer;
  if (script) *script = g_alerts.script;
}

// The copy is made before the lock is released, so a slow mail or script never holds up a settings
// command.
AlertSettings CopyAlertSettings() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_alerts;
}

}  // namespace gx::tas
