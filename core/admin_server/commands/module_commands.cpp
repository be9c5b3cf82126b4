// The engine module commands: SETPARAMS and MODCMD (100, 120), the
// one-engine commands GETPARAMS, MODCMDSHORT, MODCMDIDS and MODCMDWORD
// (110, 130, 160, 170) and the several-engine commands GETSTATS, SPECCMD
// and SPECCMDEXT (140, 150, 151). Each selects engines of one instance by
// its target code, hands every engine its module command message (all of
// them before the first wait), and merges what they answer. Module 31 is
// this server: its settings are changed and reported here, and its
// sub-command 510 reloads the peer table. MGETPARAMS and MSETPARAMS (250,
// 260) are dispatched to the configuration handlers.
#include "command_support.h"
#include "config_params.h"
#include "forwarding.h"
#include "gx/admin_wire.h"
#include "gx/bigendian.h"
#include "own_settings.h"
#include "tas_engine.h"

namespace gx::tas {
namespace {

// What an engine answered: its status and text, and its bytes behind the
// status prefix and the 16-bit field that follows it.
struct EngineAnswer {
  bool replied = false;
  uint8_t status = 1;
  std::string text;
  std::vector<uint8_t> data;
};

EngineAnswer ReadAnswer(IGXBuffer* reply) {
  EngineAnswer answer;
  if (!reply || !reply->GetAddress()) return answer;
  const auto* bytes = static_cast<const uint8_t*>(reply->GetAddress());
  const size_t size = reply->GetSize();
  char text[GXADMIN_TEXT_MAX + 1] = {};
  const size_t prefix = GXCheckOutPrefix(bytes, static_cast<unsigned long>(size), &answer.status, text, sizeof text);
  if (prefix == 0) return answer;
  answer.replied = true;
  answer.text = text;
  if (size >= prefix + 2) answer.data.assign(bytes + prefix + 2, bytes + size);
  return answer;
}

// Hands every engine its message, then waits for each in order. A failed
// hand-over or wait, or a failure status, records its text in the
// outcome; `collect` receives each successful answer's bytes while no
// failure stands.
void FanOut(Request& r, const std::vector<GXEng*>& engines, const std::vector<std::vector<uint8_t>>& messages,
            Outcome* outcome, std::vector<uint8_t>* collect) {
  const char* name = CommandName(r.CommandNumber());
  std::vector<bool> handed(engines.size(), false);
  for (size_t i = 0; i < engines.size(); ++i) {
    const HRESULT hr = engines[i]->DispatchWork(static_cast<uint32_t>(r.Type()), messages[i].data(),
                                                static_cast<uint32_t>(messages[i].size()));
    handed[i] = hr == GX_OK;
    if (hr != GX_OK) outcome->Fail(TasText(MSG_TAS_DISPATCH_FAILED, static_cast<unsigned long>(hr), name));
  }
  for (size_t i = 0; i < engines.size(); ++i) {
    if (!handed[i]) continue;
    IGXBuffer* raw = nullptr;
    const HRESULT hr = engines[i]->WaitForCompletion(&raw);
    auto reply = GXPtr<IGXBuffer>::Adopt(raw);
    if (hr != GX_OK) outcome->Fail(TasText(MSG_TAS_WAIT_FAILED, static_cast<unsigned long>(hr), name));
    const EngineAnswer answer = ReadAnswer(reply.get());
    if (!answer.replied) continue;
    if (answer.status != 0) outcome->Fail(answer.text);
    else if (collect && !outcome->error) AppendBytes(collect, answer.data.data(), answer.data.size());
  }
}

// The module command message of each engine: the module, the sub-command
// of 150 and 151, the target code (30 stays 30, any other is sent as 60
// with the engine's number), the engine's instance, then `arguments`.
std::vector<std::vector<uint8_t>> Messages(Request& r, const std::vector<GXEng*>& engines, uint16_t module,
                                           uint16_t subCommand, uint8_t code, const std::vector<uint8_t>& arguments) {
  std::vector<std::vector<uint8_t>> messages;
  for (GXEng* engine : engines)
    messages.push_back(EngineModuleMessage(r.Message(), r.CommandNumber(), module, subCommand,
                                           code == kTargetMainEngine, engine->MainAddress(), engine->MainPort(),
                                           static_cast<uint16_t>(engine->Number()), arguments));
  return messages;
}

std::vector<uint8_t> Bytes(const uint8_t* at, size_t n) { return std::vector<uint8_t>(at, at + n); }

}  // namespace

void HandleOneEngine(Request& r) {
  const uint16_t command = r.CommandNumber();
  gx::be::Reader reader(r.Payload(), r.PayloadLength());
  uint16_t module = 0;
  uint8_t code = 0;
  uint32_t address = 0, port = 0;
  if (!reader.u16(module) || !reader.u8(code) || !reader.u32(address) || !reader.u32(port)) return Short(r);
  Found found(address, port);
  Outcome outcome;
  std::vector<uint8_t> data;
  if (!found.instance) {
    outcome.Forward(r, address, port, false);
  } else {
    Selected selected;
    bool shortRequest = false;
    if (!selected.Select(found.instance, code == kTargetMainEngine || code == kTargetOneEngine ? code : 0, &reader,
                         &shortRequest))
      return r.Fail({});
    if (shortRequest) return Short(r);
    // The arguments as the engine gets them: 110 the count, a flag byte and
    // the ids; 160 the count and the ids; 130 three bytes; 170 two.
    const uint8_t* start = reader.position();
    uint16_t n = 0;
    size_t need = command == 130 ? 3 : command == 170 ? 2 : 0;
    if (command == 110 || command == 160) {
      if (!reader.u16(n)) return Short(r);
      need = size_t{n} * 2 + (command == 110 && (n > 0 || module != kOwnModule) ? 1 : 0);
    }
    const uint8_t* rest = nullptr;
    if (!reader.bytes(rest, need)) return Short(r);
    const std::vector<uint8_t> arguments = Bytes(start, static_cast<size_t>(rest + need - start));
    if (selected.engines.size() > 1) outcome.Fail({});
    if (!outcome.error && !selected.engines.empty()) {
      if (module == kOwnModule && command == 110) {
        if (n > 0 && !ReportOwnParams(rest + 1, n, rest[0] != 0, selected.engines[0], &data)) outcome.Fail({});
      } else {
        FanOut(r, selected.engines, Messages(r, selected.engines, module, 0, code, arguments), &outcome, &data);
      }
    }
  }
  if (!outcome.error && !outcome.forwarded && data.size() > 0xFFFF) {
    TasLog(MSG_TAS_ENGINE_REPLY_TOO_LARGE, GX_SEV_ERROR, CommandName(command), static_cast<unsigned long>(data.size()));
    outcome.Fail({});
  }
  std::vector<uint8_t> counted;
  Append16(&counted, static_cast<uint16_t>(data.size()));
  AppendBytes(&counted, data.data(), data.size());
  outcome.Send(r, counted);
}

void HandleSeveralEngines(Request& r) {
  const uint16_t command = r.CommandNumber();
  const char* name = CommandName(command);
  gx::be::Reader reader(r.Payload(), r.PayloadLength());
  uint16_t module = 0, subCommand = 0;
  uint8_t code = 0;
  uint32_t address = 0, port = 0;
  if (!reader.u16(module) || (command != 140 && !reader.u16(subCommand)) || !reader.u8(code)) return Short(r);
  if (code == kTargetCluster || code == kTargetThisServer)
    return r.Fail(TasText(MSG_TAS_TARGET_CODE, static_cast<unsigned long>(code), name));
  if (!reader.u32(address) || !reader.u32(port)) return Short(r);
  Found found(address, port);
  Outcome outcome;
  std::vector<uint8_t> data;
  uint16_t count = 0;
  if (!found.instance) {
    outcome.Forward(r, address, port, false);
  } else if (module == kOwnModule) {
    if (subCommand != 510) outcome.Fail(TasText(MSG_TAS_BAD_PARAMETER, name));
    LoadTASDB();
  } else {
    Selected selected;
    bool shortRequest = false;
    if (!selected.Select(found.instance, code, &reader, &shortRequest)) return r.Fail({});
    if (shortRequest) return Short(r);
    // 140: a 16-bit count of 16-bit ids; 150: a 16-bit byte count; 151: a
    // 32-bit byte count; the bytes follow.
    const uint8_t* start = reader.position();
    uint16_t n16 = 0;
    uint32_t n32 = 0;
    size_t need = 0;
    if (command == 151) {
      if (!reader.u32(n32)) return Short(r);
      need = n32;
    } else {
      if (!reader.u16(n16)) return Short(r);
      need = command == 140 ? size_t{n16} * 2 : n16;
    }
    const uint8_t* rest = nullptr;
    if (!reader.bytes(rest, need)) return Short(r);
    count = static_cast<uint16_t>(selected.engines.size());
    FanOut(r, selected.engines,
             Messages(r, selected.engines, module, subCommand, code,
                      Bytes(start, static_cast<size_t>(rest + need - start))),
             &outcome, &data);
  }
  std::vector<uint8_t> counted;
  Append16(&counted, count);
  AppendBytes(&counted, data.data(), data.size());
  outcome.Send(r, counted);
}

void HandleSetParams(Request& r) {
  const uint16_t command = r.CommandNumber();
  const char* name = CommandName(command);
  gx::be::Reader reader(r.Payload(), r.PayloadLength());
  uint16_t module = 0;
  uint8_t code = 0;
  uint32_t address = 0, port = 0;
  if (!reader.u16(module) || !reader.u8(code)) return Short(r);
  if (code == kTargetCluster || code == kTargetThisServer)
    return r.Fail(TasText(MSG_TAS_TARGET_CODE, static_cast<unsigned long>(code), name));
  if (!reader.u32(address) || !reader.u32(port)) return Short(r);
  Found found(address, port);
  Outcome outcome;
  if (!found.instance) {
    outcome.Forward(r, address, port, true);
    return outcome.Send(r, {});
  }
  Selected selected;
  bool shortRequest = false;
  if (!selected.Select(found.instance, code, &reader, &shortRequest)) return r.Fail({});
  const uint8_t* start = reader.position();
  uint16_t length = 0;
  const uint8_t* moduleData = nullptr;
  if (shortRequest || !reader.u16(length) || !reader.bytes(moduleData, length)) return Short(r);
  if (command == 100 && module == kOwnModule) {
    // K entries and B: 0 stores each changed setting too. Entries before a
    // bad one stay applied.
    gx::be::Reader own(moduleData, length);
    uint16_t k = 0;
    uint8_t b = 0;
    if (!own.u16(k) || !own.u8(b)) return Short(r);
    std::vector<OwnParam> entries;
    const unsigned long bad = ReadOwnParams(own.position(), own.remaining(), k, &entries);
    for (const OwnParam& entry : entries)
      ApplyOwnParam(entry, b == 0, selected.engines.data(), static_cast<uint16_t>(selected.engines.size()));
    if (bad == MSG_TAS_SHORT_REQUEST) return Short(r);
    if (bad) outcome.Fail(TasText(MSG_TAS_BAD_PARAMETER, name));
    return outcome.Send(r, {});
  }
  FanOut(r, selected.engines,
         Messages(r, selected.engines, module, 0, code, Bytes(start, static_cast<size_t>(moduleData + length - start))),
         &outcome, nullptr);
  outcome.Send(r, {});
}

void HandleMGetParams(Request& r) { GXMGetParams(r); }
void HandleMSetParams(Request& r) { GXMSetParams(r); }

}  // namespace gx::tas
