// ENUMENG (60), RUNSTATUSENG (70), ADDENG (71), REMOVEENG (72) and
// REINITENG (80): the engines of one server instance, named by its main
// engine's address and port. An instance of another administration server
// is served by that server, whose reply goes back as it came.
#include "command_support.h"
#include "forwarding.h"
#include "gx/bigendian.h"
#include "gx/gds.h"
#include "request_frame.h"
#include "tas_engine.h"
#include "tas_instance.h"
#include "tas_messages.h"
#include "tas_state.h"

namespace gx::tas {
namespace {

inline constexpr uint16_t kStatusText = 64;

uint8_t KindOf(uint32_t type) { return type == 0 ? 10 : type == 1000 ? 20 : 30; }
uint32_t TypeOf(uint8_t kind) { return kind == 10 ? 0 : kind == 20 ? 1000 : 3000; }

}  // namespace

void HandleEnumEng(Request& r) {
  gx::be::Reader reader(r.Payload(), r.PayloadLength());
  uint32_t address = 0, port = 0;
  if (!reader.u32(address) || !reader.u32(port)) return Short(r);
  Found found(address, port);
  if (found.instance) {
    std::vector<GXCmdTarget*> targets(kMaxEngines, nullptr);
    uint16_t count = 0;
    found.instance->EnumEngines(targets.data(), &count, kMaxEngines, kAllEngines | kAnyState);
    std::vector<uint8_t> data;
    Append16(&data, count);
    for (uint16_t i = 0; i < count; ++i) {
      auto* engine = static_cast<GXEng*>(targets[i]);
      Append8(&data, KindOf(engine->Type()));
      Append32(&data, engine->Port());
      Append16(&data, static_cast<uint16_t>(engine->Number()));
      engine->Release();
    }
    if (count == 0) return r.Fail({});
    return r.Succeed({}, data);
  }
  GXTAS* peer = FindTAS(address, port);
  if (!peer) return r.Fail({});
  Outcome outcome;
  RedirectRemoteTES(peer, r.Message(), r.MessageLength(), r.Type(), &outcome.reply, &outcome.error, &outcome.text);
  peer->Release();
  outcome.forwarded = true;
  outcome.Send(r, {});
}

void HandleRunStatusEng(Request& r) {
  gx::be::Reader reader(r.Payload(), r.PayloadLength());
  uint8_t operation = 0;
  uint32_t address = 0, port = 0;
  uint16_t n = 0;
  const uint8_t* numbers = nullptr;
  if (!reader.u8(operation) || !reader.u32(address) || !reader.u32(port) || !reader.u16(n) ||
      !reader.bytes(numbers, size_t{n} * 2))
    return Short(r);
  Found found(address, port);
  Outcome outcome;
  std::vector<uint8_t> texts;
  auto run = [&](GXEng* engine) {
    char text[kStatusText] = {};
    engine->RunStatus(operation, text, kStatusText);
    AppendText(&texts, text);
    engine->Release();
  };
  uint16_t shown = n;
  if (found.instance && n == 0) {
    // Every engine in any state: a start of all starts the stopped ones.
    std::vector<GXCmdTarget*> targets(kMaxEngines, nullptr);
    uint16_t count = 0;
    found.instance->EnumEngines(targets.data(), &count, kMaxEngines, kAllEngines | kAnyState);
    shown = count;
    for (uint16_t i = 0; i < count; ++i) run(static_cast<GXEng*>(targets[i]));
  } else if (found.instance) {
    for (uint16_t i = 0; i < n; ++i)
      if (GXEng* engine = found.instance->GetEngine(gx::be::get16(numbers + 2 * i))) run(engine);
  } else {
    outcome.Forward(r, address, port, false);
  }
  std::vector<uint8_t> data;
  Append16(&data, shown);
  AppendBytes(&data, texts.data(), texts.size());
  outcome.Send(r, data);
}

void HandleAddEng(Request& r) {
  gx::be::Reader reader(r.Payload(), r.PayloadLength());
  uint32_t address = 0, port = 0;
  uint16_t n = 0;
  if (!reader.u32(address) || !reader.u32(port) || !reader.u16(n)) return Short(r);
  // The entries are walked first: one that ends before its port, kind and
  // flag is a short request, and nothing is done. The walk stops at a
  // malformed value list (the entries behind it cannot be found); the
  // addition below fails there.
  {
    gx::be::Reader walk = reader;
    for (uint16_t i = 0; i < n; ++i) {
      const uint8_t* fixed = nullptr;
      if (!walk.bytes(fixed, 6)) return Short(r);
      const uint8_t* at = walk.position();
      if (GXRegisterValues(&at, at + walk.remaining(), nullptr) != GX_OK) break;
      const uint8_t* skipped = nullptr;
      walk.bytes(skipped, static_cast<size_t>(at - walk.position()));
    }
  }
  Found found(address, port);
  Outcome outcome;
  std::vector<uint8_t> numbers;
  if (found.instance) {
    for (uint16_t i = 0; i < n; ++i) {
      uint32_t enginePort = 0;
      uint8_t kind = 0, flag = 0;
      reader.u32(enginePort);
      reader.u8(kind);
      reader.u8(flag);
      const uint8_t* at = reader.position();
      const uint8_t* end = at + reader.remaining();
      uint16_t number = 0;
      const HRESULT hr = found.instance->AddEngine(enginePort, TypeOf(kind), flag, &at, end, &number);
      if (hr != GX_OK) {
        outcome.error = true;
        outcome.text = TasText(MSG_TAS_ADD_ENGINE_FAILED, static_cast<unsigned long>(hr));
        break;
      }
      const uint8_t* skipped = nullptr;
      reader.bytes(skipped, static_cast<size_t>(at - reader.position()));
      Append16(&numbers, number);
    }
  } else {
    outcome.Forward(r, address, port, true);
  }
  std::vector<uint8_t> data;
  Append16(&data, n);
  AppendBytes(&data, numbers.data(), numbers.size());
  outcome.Send(r, data);
}

void HandleRemoveEng(Request& r) {
  gx::be::Reader reader(r.Payload(), r.PayloadLength());
  uint32_t address = 0, port = 0;
  uint16_t n = 0;
  const uint8_t* numbers = nullptr;
  if (!reader.u32(address) || !reader.u32(port) || !reader.u16(n) || !reader.bytes(numbers, size_t{n} * 2))
    return Short(r);
  Found found(address, port);
  Outcome outcome;
  if (found.instance) {
    for (uint16_t i = 0; i < n; ++i) {
      const HRESULT hr = found.instance->RemoveEngine(gx::be::get16(numbers + 2 * i));
      if (hr != GX_OK) {
        outcome.error = true;
        outcome.text = TasText(MSG_TAS_REMOVE_ENGINE_FAILED, static_cast<unsigned long>(hr));
        break;
      }
    }
  } else {
    outcome.Forward(r, address, port, true);
  }
  outcome.Send(r, {});
}

void HandleReinitEng(Request& r) {
  gx::be::Reader reader(r.Payload(), r.PayloadLength());
  uint32_t address = 0, port = 0;
  uint16_t n = 0, l = 0;
  const uint8_t* numbers = nullptr;
  const uint8_t* modules = nullptr;
  if (!reader.u32(address) || !reader.u32(port) || !reader.u16(n) || !reader.u16(l) ||
      !reader.bytes(numbers, size_t{n} * 2) || !reader.bytes(modules, size_t{l} * 2))
    return Short(r);
  Found found(address, port);
  Outcome outcome;
  if (found.instance) {
    std::vector<ReinitTarget> targets;
    if (n == 0) {
      std::vector<GXCmdTarget*> engines(kMaxEngines, nullptr);
      uint16_t count = 0;
      found.instance->EnumEngines(engines.data(), &count, kMaxEngines, kAllEngines);
      for (uint16_t i = 0; i < count; ++i) targets.push_back({engines[i]});
    }
    for (uint16_t i = 0; i < n && targets.size() < kMaxTargets; ++i)
      if (GXEng* engine = found.instance->GetEngine(gx::be::get16(numbers + 2 * i))) targets.push_back({engine});
    outcome.error = ProcessREINITTES(r.Message(), targets, modules, l, &outcome.text) != GX_OK;
  } else {
    outcome.Forward(r, address, port, true);
  }
  outcome.Send(r, {});
}

}  // namespace gx::tas
