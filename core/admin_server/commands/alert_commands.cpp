// ENUMCRASHES (90): the crash records of an instance's engines, theirs and
// this server's; SETNOTIFY (91), GETNOTIFY (92) and SETNOTIFYSCRIPT (93):
// the alert settings.
#include "alert_settings.h"
#include "command_support.h"
#include "forwarding.h"
#include "gx/admin_wire.h"

namespace gx::tas {
namespace {

// An engine's records are 19 bytes (its instance, its number and 9 bytes of
// the module); each goes on as 35, the rest zeros, the size of this
// server's own.
inline constexpr size_t kEngineRecordBytes = 19;
inline constexpr size_t kRecordBytes = 35;
inline constexpr size_t kSettingTextBytes = 255;

}  // namespace

// Asks each selected engine for its crash records, adds those this server holds, and answers with
// one count and the records behind it. An engine that fails or sends an unreadable reply is passed
// over, so the others' records still arrive.
void HandleEnumCrashes(Request& r) {
  const char* name = CommandName(r.CommandNumber());
  gx::be::Reader reader(r.Payload(), r.PayloadLength());
  uint8_t code = 0;
  uint32_t address = 0, port = 0;
  if (!reader.u8(code)) return Short(r);
  // These two codes name no single instance, while the lookup below needs an address and port.
  if (code == kTargetCluster || code == kTargetThisServer)
    return r.Fail(TasText(MSG_TAS_TARGET_CODE, static_cast<unsigned long>(code), name));
  if (!reader.u32(address) || !reader.u32(port)) return Short(r);
  Found found(address, port);
  Outcome outcome;
  uint16_t count = 0;
  std::vector<uint8_t> records;
  if (!found.instance) {
    outcome.Forward(r, address, port, false);
  } else {
    Selected selected;
    bool shortRequest = false;
    if (!selected.Select(found.instance, code, &reader, &shortRequest)) return r.Fail({});
    if (shortRequest) return Short(r);
    // Only the kinds whose crash is mailed.
    const AlertSettings alerts = CopyAlertSettings();
    // Filtering comes before any message is built, so an engine whose kind is not mailed is
    // neither asked nor searched for a record of this server's.
    std::vector<GXEng*> engines;
    for (GXEng* engine : selected.engines)
      if (alerts.CrashMailed(engine->Type())) engines.push_back(engine);
    std::vector<std::vector<uint8_t>> messages;
    for (GXEng* engine : engines) {
      // The request is addressed anew for each engine: the header is copied, then the target code,
      // address and port follow, and the engine's number unless the main engine was asked for.
      std::vector<uint8_t> m(r.Message(), r.Message() + kHeaderBytes);
      Append8(&m, code == kTargetMainEngine ? kTargetMainEngine : kTargetOneEngine);
      Append32(&m, engine->MainAddress());
      Append32(&m, engine->MainPort());
      if (code != kTargetMainEngine) Append16(&m, static_cast<uint16_t>(engine->Number()));
      messages.push_back(std::move(m));
    }
    // Failures of single engines leave a text the success reply does not
    // carry.
    std::string ignored;
    // Marks which engines took the request; only those are waited for. Handing out to all of them
    // before the first wait lets them work at the same time.
    std::vector<bool> handed(engines.size(), false);
    for (size_t i = 0; i < engines.size(); ++i) {
      const HRESULT hr = engines[i]->DispatchWork(static_cast<uint32_t>(r.Type()), messages[i].data(),
                                                  static_cast<uint32_t>(messages[i].size()));
      handed[i] = hr == GX_OK;
      if (hr != GX_OK) ignored = TasText(MSG_TAS_DISPATCH_FAILED, static_cast<unsigned long>(hr), name);
    }
    for (size_t i = 0; i < engines.size(); ++i) {
      if (!handed[i]) continue;
      IGXBuffer* raw = nullptr;
      const HRESULT hr = engines[i]->WaitForCompletion(&raw);
      auto reply = GXPtr<IGXBuffer>::Adopt(raw);
      if (hr != GX_OK) ignored = TasText(MSG_TAS_WAIT_FAILED, static_cast<unsigned long>(hr), name);
      if (!reply || !reply->GetAddress()) continue;
      const auto* bytes = static_cast<const uint8_t*>(reply->GetAddress());
      uint8_t status = 1;
      const size_t prefix = GXCheckOutPrefix(bytes, reply->GetSize(), &status, nullptr, 0);
      if (prefix == 0 || status != 0) continue;
      gx::be::Reader answer(bytes + prefix, reply->GetSize() - prefix);
      uint16_t k = 0;
      const uint8_t* at = nullptr;
      // The whole block must be there before a record is copied: a count of 3 needs 57 bytes, and
      // a shorter reply adds none.
      if (!answer.u16(k) || !answer.bytes(at, size_t{k} * kEngineRecordBytes)) continue;
      // The count goes out in 16 bits, so copying stops at 65535; past that it would wrap and no
      // longer match the records.
      for (uint16_t n = 0; n < k && count < 0xFFFF; ++n, ++count) {
        AppendBytes(&records, at + n * kEngineRecordBytes, kEngineRecordBytes);
        // Pads with 35 - 19 = 16 zero bytes, so that the client can step through both sorts of
        // record at one width.
        records.resize(records.size() + kRecordBytes - kEngineRecordBytes, 0);
      }
    }
    for (GXEng* engine : engines) {
      std::vector<uint8_t> own;
      // The limit is tested first, so a record that no longer fits is not taken from the engine.
      if (count < 0xFFFF && engine->TakeCrashRecord(&own)) {
        AppendBytes(&records, own.data(), own.size());
        ++count;
      }
    }
  }
  std::vector<uint8_t> data;
  Append16(&data, count);
  AppendBytes(&data, records.data(), records.size());
  outcome.Send(r, data);
}

// Reads every text before any setting is touched, so a short request changes nothing. Command 93
// carries a fourth text, the script; for 91 a null pointer is passed, which keeps "no script sent"
// apart from an empty one.
void HandleSetNotify(Request& r) {
  gx::be::Reader reader(r.Payload(), r.PayloadLength());
  std::string events, recipients, server, script;
  if (!reader.text(events) || !reader.text(recipients) || !reader.text(server)) return Short(r);
  const bool withScript = r.CommandNumber() == 93;
  if (withScript && !reader.text(script)) return Short(r);
  NotifyEventMessages(events, recipients, server, withScript ? &script : nullptr);
  r.Succeed();
}

void HandleGetNotify(Request& r) {
  std::string events, recipients, server, script;
  getNotificationStatus(&events, &recipients, &server, &script);
  // Server and script are cut to 255 characters each; events and recipients go out at full length.
  if (server.size() > kSettingTextBytes) server.resize(kSettingTextBytes);
  if (script.size() > kSettingTextBytes) script.resize(kSettingTextBytes);
  std::vector<uint8_t> data;
  // The events text is sent behind a leading "1", so events of "AB" go out as "1AB".
  AppendText(&data, ("1" + events).c_str());
  AppendText(&data, recipients.c_str());
  AppendText(&data, server.c_str());
  AppendText(&data, script.c_str());
  r.Succeed({}, data);
}

}  // namespace gx::tas
