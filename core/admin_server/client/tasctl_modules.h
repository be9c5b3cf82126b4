// tasctl's engine module commands (stats, params, set, modcmd, spec) and
// whole-branch configuration commands (mget, mset).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tas_client.h"

namespace tasctl {

struct Call {
  uint16_t command = 0;
  std::vector<uint8_t> payload;
  std::vector<uint16_t> ids;  // stats, params: the ids asked
  bool unkeyed = false;       // mget, mset: the reply carries request id 0
  std::string remote;         // get, gettext, size: the server's path
  std::string local;          // get, gettext: where the file goes
};

// The payload of `what` from its arguments; false when they do not fit.
bool ModulePayload(const std::string& what, const std::vector<std::string>& args, Call* call);
// Prints the reply; the exit status (0 success, 1 failure).
int PrintModuleReply(const Call& call, const gx::tas::client::Reply& reply);
// A failed reply: its status line, and on stderr why: the reply's own text,
// else a result text at the start of its data, else `why`. Returns 1.
int PrintFailure(const gx::tas::client::Reply& reply, const char* why);

}  // namespace tasctl
