#include "forwarding.h"

#include <algorithm>
#include <set>

#include "gx/admin_wire.h"
#include "gx/bigendian.h"
#include "request_frame.h"
#include "tas_engine.h"
#include "tas_instance.h"
#include "tas_messages.h"
#include "tas_state.h"

namespace gx::tas {
namespace {

const char* Name(unsigned long type) { return CommandName(static_cast<uint16_t>(type & 0xFFFF)); }

bool OwnInstance(uint32_t address, uint32_t port) {
  GXTES* instance = FindTES(address, port);
  if (!instance) return false;
  instance->Release();
  return true;
}

// Local when the code at `code` is 20, never when it is 10, else when the
// instance at `at` is ours. Bytes missing: local (the handler answers).
bool CodeOrInstance(const uint8_t* p, size_t n, size_t code, size_t at) {
  if (n <= code) return true;
  if (p[code] == kTargetThisServer) return true;
  if (p[code] == kTargetCluster) return false;
  if (n < at + 8) return true;
  return OwnInstance(gx::be::get32(p + at), gx::be::get32(p + at + 4));
}

// Waits for a target's reply: a lost connection disables the target and
// counts for nothing; another failure, or a reply with a failure status,
// sets *failed with its text; with `clears`, a successful reply clears it.
void Collect(GXCmdTarget* target, unsigned long type, bool clears, bool* failed, std::string* errorText) {
  IGXBuffer* raw = nullptr;
  const HRESULT hr = target->WaitForCompletion(&raw);
  auto reply = GXPtr<IGXBuffer>::Adopt(raw);
  if (hr == GXE_TAS_NO_REPLY) {
    target->DisableTarget();
  } else if (hr != GX_OK) {
    *failed = true;
    *errorText = TasText(MSG_TAS_WAIT_FAILED, static_cast<unsigned long>(hr), Name(type));
  }
  uint8_t status = 1;
  std::string text;
  if (reply && ReadReplyStatus(reply.get(), &status, &text)) {
    if (status != 0) {
      *failed = true;
      *errorText = text;
    } else if (clears) {
      *failed = false;
    }
  }
}

// One message for every peer: all dispatched, then each waited for.
HRESULT PeerFanOut(const std::vector<uint8_t>& message, unsigned long type, GXCmdTarget** peers, uint16_t peerCount,
                   std::string* errorText) {
  bool failed = false;
  std::vector<bool> handed(peerCount, false);
  for (uint16_t i = 0; i < peerCount; ++i) {
    const HRESULT hr = peers[i]->DispatchWork(static_cast<uint32_t>(type), message.data(),
                                              static_cast<uint32_t>(message.size()));
    handed[i] = hr == GX_OK;
    if (hr != GX_OK) {
      failed = true;
      *errorText = TasText(MSG_TAS_DISPATCH_FAILED, static_cast<unsigned long>(hr), Name(type));
    }
  }
  for (uint16_t i = 0; i < peerCount; ++i) {
    if (handed[i]) Collect(peers[i], type, true, &failed, errorText);
    peers[i]->Release();
  }
  return failed ? GXE_TAS_REFUSED : GX_OK;
}

}  // namespace

bool ReadReplyStatus(IGXBuffer* reply, uint8_t* status, std::string* text) {
  if (!reply || !reply->GetAddress()) return false;
  char buffer[GXADMIN_TEXT_MAX + 1] = {};
  if (GXCheckOutPrefix(static_cast<const unsigned char*>(reply->GetAddress()), reply->GetSize(), status, buffer,
                       sizeof buffer) == 0)
    return false;
  if (text) *text = buffer;
  return true;
}

bool IsLocalReq(unsigned long type, const uint8_t* data, size_t length) {
  if (!data || length < kHeaderBytes) return true;
  const uint8_t* p = data + kHeaderBytes;
  const size_t n = length - kHeaderBytes;
  switch (type & 0xFFFF) {
    case 30:
    case 50:
      return n < 1 || p[0] == kTargetThisServer;
    case 40:
      return n < 2 || p[1] == kTargetThisServer;
    case 60:
    case 80:
    case 230:
    case 240:
    case 250:
    case 260:
      return n < 8 || OwnInstance(gx::be::get32(p), gx::be::get32(p + 4));
    case 70:
      return n < 9 || OwnInstance(gx::be::get32(p + 1), gx::be::get32(p + 5));
    case 90:
      return CodeOrInstance(p, n, 0, 1);
    case 100:
    case 110:
    case 120:
    case 130:
    case 140:
    case 160:
    case 170:
      return CodeOrInstance(p, n, 2, 3);
    case 150:
      return CodeOrInstance(p, n, 4, 5);
    default:
      return true;
  }
}

HRESULT ProcessENUMTES(const uint8_t* request, unsigned long type, GXCmdTarget** peers, uint16_t peerCount,
                       std::vector<uint8_t>*, uint16_t* entryCount, std::string* errorText) {
  if (!request || !peers || !entryCount) {
    *errorText = TasText(MSG_TAS_FANOUT_ARGS, Name(type));
    return GXE_TAS_REFUSED;
  }
  if (peerCount == 0) return GX_OK;
  return PeerFanOut(PeerEnumMessage(request), type, peers, peerCount, errorText);
}

HRESULT ProcessRUNSTATUSTES(const uint8_t* request, unsigned long type, GXCmdTarget** peers, uint16_t peerCount,
                            std::vector<uint8_t>*, uint8_t operation, uint16_t* entryCount, std::string* errorText) {
  if (!request || !peers || !entryCount) {
    *errorText = TasText(MSG_TAS_FANOUT_ARGS, Name(type));
    return GXE_TAS_REFUSED;
  }
  if (peerCount == 0) return GX_OK;
  return PeerFanOut(PeerRunStatusMessage(request, operation), type, peers, peerCount, errorText);
}

HRESULT ProcessREINITTES(const uint8_t* request, const std::vector<ReinitTarget>& targets, const uint8_t* moduleIds,
                         uint16_t moduleCount, std::string* errorText) {
  if (!request) {
    *errorText = TasText(MSG_TAS_FANOUT_ARGS, CommandName(50));
    for (const ReinitTarget& t : targets)
      if (t.target) t.target->Release();
    return GXE_TAS_REFUSED;
  }
  bool failed = false;
  std::vector<std::vector<uint8_t>> messages(targets.size());
  std::vector<uint32_t> types(targets.size());
  for (size_t i = 0; i < targets.size(); ++i) {
    const ReinitTarget& t = targets[i];
    if (!t.target) continue;
    if (t.target->TargetType() == 1) {
      auto* engine = static_cast<GXEng*>(t.target);
      messages[i] = EngineReinitMessage(request, engine->MainAddress(), engine->MainPort(),
                                        static_cast<uint16_t>(engine->Number()), moduleIds, moduleCount);
      types[i] = AdminType(80);
    } else {
      messages[i] = PeerReinitMessage(request, t.named, t.address, t.port, moduleIds, moduleCount);
      types[i] = AdminType(50);
    }
  }
  // Rounds: a target listed more than once takes its next message only
  // after the earlier one was answered.
  std::vector<bool> done(targets.size(), false);
  for (size_t left = targets.size(); left;) {
    std::set<GXCmdTarget*> busy;
    std::vector<size_t> round;
    for (size_t i = 0; i < targets.size(); ++i) {
      if (done[i]) continue;
      if (!targets[i].target) {
        done[i] = true;
        --left;
        continue;
      }
      if (!busy.insert(targets[i].target).second) continue;
      const HRESULT hr =
          targets[i].target->DispatchWork(types[i], messages[i].data(), static_cast<uint32_t>(messages[i].size()));
      if (hr == GX_OK) {
        round.push_back(i);
      } else {
        failed = true;
        *errorText = TasText(MSG_TAS_DISPATCH_FAILED, static_cast<unsigned long>(hr), Name(types[i]));
      }
      done[i] = true;
      --left;
    }
    for (size_t i : round) Collect(targets[i].target, types[i], false, &failed, errorText);
  }
  for (const ReinitTarget& t : targets)
    if (t.target) t.target->Release();
  return failed ? GXE_TAS_REFUSED : GX_OK;
}

HRESULT RedirectRemoteTES(GXCmdTarget* peer, const uint8_t* request, size_t length, unsigned long type,
                          std::vector<uint8_t>* reply, bool* errorFlag, std::string* errorText) {
  if (!peer || !request || !errorFlag || !reply) {
    *errorText = TasText(MSG_TAS_REDIRECT_ARGS, Name(type));
    if (errorFlag) *errorFlag = true;
    return GXE_TAS_REFUSED;
  }
  HRESULT hr = peer->DispatchWork(static_cast<uint32_t>(type), request, static_cast<uint32_t>(length));
  if (hr != GX_OK) {
    *errorFlag = true;
    *errorText = TasText(MSG_TAS_REDIRECT_DISPATCH, static_cast<unsigned long>(hr), Name(type));
  }
  IGXBuffer* raw = nullptr;
  hr = peer->WaitForCompletion(&raw);
  auto answer = GXPtr<IGXBuffer>::Adopt(raw);
  if (hr != GX_OK) {
    *errorFlag = true;
    if (hr == GXE_TAS_NO_REPLY) peer->DisableTarget();
    *errorText = TasText(MSG_TAS_REDIRECT_WAIT, static_cast<unsigned long>(hr), Name(type));
  }
  if (answer && answer->GetAddress()) {
    AppendBytes(reply, static_cast<const uint8_t*>(answer->GetAddress()), answer->GetSize());
  } else {
    *errorFlag = true;
    *errorText = TasText(MSG_TAS_REDIRECT_NO_REPLY, Name(type));
  }
  return hr;
}

HRESULT TryRemoteTES(uint32_t address, uint32_t port, const uint8_t* request, size_t length, unsigned long type,
                     std::vector<uint8_t>* reply, bool* errorFlag, std::string* errorText, bool* forwarded,
                     bool reportUnknown) {
  if (!errorFlag) return GXE_POINTER;
  GXTAS* peer = FindTAS(address, port);
  if (peer) {
    RedirectRemoteTES(peer, request, length, type, reply, errorFlag, errorText);
    if (!*errorFlag && forwarded) *forwarded = true;
    peer->Release();
  } else if (reportUnknown) {
    *errorText = TasText(MSG_TAS_NO_PEER_RUNS, static_cast<unsigned long>(address), static_cast<unsigned long>(port),
                         Name(type));
    *errorFlag = true;
  }
  return GX_OK;
}

}  // namespace gx::tas
