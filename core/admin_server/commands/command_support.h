// What the command handlers share: the instance a request names, held for
// the command, the engines a target code selects, and how a command ends.
#pragma once

#include <string>
#include <vector>

#include "admin_messages.h"
#include "forwarding.h"
#include "gx/bigendian.h"
#include "request_frame.h"
#include "tas_engine.h"
#include "tas_instance.h"
#include "tas_messages.h"
#include "tas_state.h"

namespace gx::tas {

// The instance found, released at the end of the command.
struct Found {
  Found(uint32_t address, uint32_t port) : instance(FindTES(address, port)) {}
  ~Found() {
    if (instance) instance->Release();
  }
  Found(const Found&) = delete;
  Found& operator=(const Found&) = delete;
  GXTES* instance;
};

// How a command ends: the failure with its text, the peer's reply as it
// came, or status 0 with the data.
struct Outcome {
  bool error = false, forwarded = false;
  std::string text;
  std::vector<uint8_t> reply;
  void Fail(std::string message) {
    error = true;
    text = std::move(message);
  }
  // The request to the peer that runs the instance; with reportUnknown
  // the text 0x801F0081 when none does.
  void Forward(Request& r, uint32_t address, uint32_t port, bool reportUnknown) {
    TryRemoteTES(address, port, r.Message(), r.MessageLength(), r.Type(), &reply, &error, &text, &forwarded,
                 reportUnknown);
  }
  void Send(Request& r, const std::vector<uint8_t>& data) {
    if (error) return r.Fail(text);
    if (forwarded) return r.SendRaw(reply);
    r.Succeed({}, data);
  }
};

// The engines a target code selects, each with a reference, released at
// the end of the command.
struct Selected {
  ~Selected() {
    for (GXEng* engine : engines) engine->Release();
  }
  // 30 the main engine, 40 every engine, 50 every engine but the main one
  // (each only while enabled and connected), 60 the engine of that number.
  // False for another code.
  bool Select(GXTES* instance, uint8_t code, gx::be::Reader* reader, bool* shortRequest) {
    uint32_t filter = 0;
    if (code == kTargetMainEngine) filter = kMainEngine;
    else if (code == kTargetAllEngines) filter = kAllEngines;
    else if (code == kTargetOtherEngines) filter = kOtherEngines;
    if (filter) {
      std::vector<GXCmdTarget*> targets(kMaxEngines, nullptr);
      uint16_t count = 0;
      instance->EnumEngines(targets.data(), &count, kMaxEngines, filter);
      for (uint16_t i = 0; i < count; ++i) engines.push_back(static_cast<GXEng*>(targets[i]));
      return true;
    }
    if (code != kTargetOneEngine) return false;
    uint16_t number = 0;
    if (!reader->u16(number)) {
      *shortRequest = true;
      return true;
    }
    if (GXEng* engine = instance->GetEngine(number)) engines.push_back(engine);
    return true;
  }
  std::vector<GXEng*> engines;
};

// A request that ends before its fields.
inline void Short(Request& r) { r.Fail(TasText(MSG_TAS_SHORT_REQUEST)); }

}  // namespace gx::tas
