// What every command handler shares for requests whose target is not this
// server alone: the locality test of the request frame, the fan-outs of the
// instance commands to peers and engines, and the redirection of a request
// for an instance that another administration server runs.
//
// All run on the requesting connection's thread under the request lock.
// Each fan-out hands every target its message before it waits for the
// first, so the targets work side by side; every message stays in storage
// of its own until its wait is over. Error texts are message texts, cut to
// 255 characters; only the last failure's text is kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "admin_messages.h"
#include "cmd_target.h"
#include "tas_cluster.h"

namespace gx::tas {

// False when the request reaches beyond this server: the whole cluster, or
// an instance this server does not run. `data` is the whole message.
bool IsLocalReq(unsigned long type, const uint8_t* data, size_t length);

// Instance list and run status on peers (commands 30 and 40): each peer
// serves its own instances; only its reply's status counts (a success
// clears an earlier failure). The entries and their count are the caller's
// and stay as they are. 0, or GXE_TAS_REFUSED when a failure stands.
// Every peer is released.
HRESULT ProcessENUMTES(const uint8_t* request, unsigned long type, GXCmdTarget** peers, uint16_t peerCount,
                       std::vector<uint8_t>* entries, uint16_t* entryCount, std::string* errorText);
HRESULT ProcessRUNSTATUSTES(const uint8_t* request, unsigned long type, GXCmdTarget** peers, uint16_t peerCount,
                            std::vector<uint8_t>* entries, uint8_t operation, uint16_t* entryCount,
                            std::string* errorText);

// One target of a re-initialisation: an engine (the modules on that
// engine), or a peer with the instance it was named for (named false: all
// of its instances).
struct ReinitTarget {
  GXCmdTarget* target = nullptr;
  bool named = false;
  uint32_t address = 0, port = 0;
};

// Re-initialisation of modules (commands 50 and 80): engines get the
// command-80 message, peers the command-50 message, `moduleCount` ids at
// `moduleIds` copied. A peer listed for several instances gets one message
// per instance, the next once the earlier is answered. A reply that fails
// records its text; a success clears nothing. 0, or GXE_TAS_REFUSED when a
// failure was recorded. Every target is released.
HRESULT ProcessREINITTES(const uint8_t* request, const std::vector<ReinitTarget>& targets, const uint8_t* moduleIds,
                         uint16_t moduleCount, std::string* errorText);

// A request for an instance of another server: the peer that runs it gets
// the whole request and its whole reply lands in *reply (*forwarded set,
// when given, if no error). None runs it: with reportUnknown the error
// text 0x801F0081 and *errorFlag. 0, or GXE_POINTER without errorFlag.
HRESULT TryRemoteTES(uint32_t address, uint32_t port, const uint8_t* request, size_t length, unsigned long type,
                     std::vector<uint8_t>* reply, bool* errorFlag, std::string* errorText, bool* forwarded,
                     bool reportUnknown);
// The whole request to a known peer; its reply appended to *reply. The
// wait's result (0 on success), or GXE_TAS_REFUSED for missing arguments.
// The peer's reference stays the caller's.
HRESULT RedirectRemoteTES(GXCmdTarget* peer, const uint8_t* request, size_t length, unsigned long type,
                          std::vector<uint8_t>* reply, bool* errorFlag, std::string* errorText);

// The status of a target's reply: true with *status when it holds a whole
// prefix; *text gets the failure's text (empty without one).
bool ReadReplyStatus(IGXBuffer* reply, uint8_t* status, std::string* text);

}  // namespace gx::tas
