// What the command handlers share: the instance a request names, held for
// the command, and how a command ends.
#pragma once

#include <string>
#include <vector>

#include "request_frame.h"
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
  void Send(Request& r, const std::vector<uint8_t>& data) {
    if (error) return r.Fail(text);
    if (forwarded) return r.SendRaw(reply);
    r.Succeed({}, data);
  }
};

// A request that ends before its fields.
inline void Short(Request& r) { r.Fail(TasText(MSG_TAS_SHORT_REQUEST)); }

}  // namespace gx::tas
