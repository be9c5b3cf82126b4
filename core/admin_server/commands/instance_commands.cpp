// ENUMTES (30), RUNSTATUSTES (40) and REINITTES (50): whole server
// instances of this server and, with scope 10, of its peers.
#include <cstring>
#include <set>

#include "forwarding.h"
#include "gx/bigendian.h"
#include "request_frame.h"
#include "tas_engine.h"
#include "tas_instance.h"
#include "tas_messages.h"
#include "tas_state.h"

namespace gx::tas {
namespace {

inline constexpr uint16_t kStatusText = 64;

// An instance's entry of RUNSTATUSTES after its operation: its identifier
// and status text.
void RunOne(GXTES* instance, uint8_t operation, std::vector<uint8_t>* data) {
  char text[kStatusText] = {};
  instance->RunStatus(operation, text, kStatusText);
  Append32(data, instance->MainAddress());
  Append32(data, instance->MainPort());
  AppendText(data, text);
}

std::vector<uint8_t> Counted(uint16_t count, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  Append16(&out, count);
  AppendBytes(&out, data.data(), data.size());
  return out;
}

// The live peers with a reference each.
std::vector<GXCmdTarget*> Peers() {
  std::vector<GXTAS*> peers(kMaxTargets, nullptr);
  uint16_t count = 0;
  EnumTAS(peers.data(), &count, kMaxTargets);
  return std::vector<GXCmdTarget*>(peers.begin(), peers.begin() + count);
}

}  // namespace

void HandleEnumTES(Request& r) {
  gx::be::Reader reader(r.Payload(), r.PayloadLength());
  uint8_t scope = 0;
  if (!reader.u8(scope)) return r.Fail(TasText(MSG_TAS_SHORT_REQUEST));
  std::vector<uint8_t> data;
  uint16_t count = 0;
  for (GXTES* instance : g_tas.instances) {
    if (!instance) continue;
    Append32(&data, instance->MainAddress());
    Append32(&data, instance->MainPort());
    Append16(&data, 1);
    AppendText(&data, "ClusterName");
    Append8(&data, 10);
    AppendText(&data, instance->ClusterName().c_str());
    ++count;
  }
  bool error = false;
  std::string text;
  if (scope == kTargetCluster) {
    std::vector<GXCmdTarget*> peers = Peers();
    if (!peers.empty() && ProcessENUMTES(r.Message(), r.Type(), peers.data(), static_cast<uint16_t>(peers.size()), &data, &count,
                       &text) != GX_OK)
      error = true;
  }
  if (count == 0 && !error) {
    text = TasText(MSG_TAS_NONE_FOUND, 1ul);
    error = true;
  }
  if (error) return r.Fail(text);
  r.Succeed({}, Counted(count, data));
}

void HandleRunStatusTES(Request& r) {
  gx::be::Reader reader(r.Payload(), r.PayloadLength());
  uint8_t operation = 0, scope = 0;
  uint16_t n = 0;
  const uint8_t* ids = nullptr;
  if (!reader.u8(operation) || !reader.u8(scope) || !reader.u16(n) || !reader.bytes(ids, size_t{n} * 8))
    return r.Fail(TasText(MSG_TAS_SHORT_REQUEST));
  std::vector<uint8_t> data;
  uint16_t count = 0;
  bool error = false;
  std::string text;
  if (n == 0) {
    for (GXTES* instance : g_tas.instances) {
      if (!instance) continue;
      RunOne(instance, operation, &data);
      ++count;
    }
    if (scope == kTargetCluster) {
      std::vector<GXCmdTarget*> peers = Peers();
      if (!peers.empty() && ProcessRUNSTATUSTES(r.Message(), r.Type(), peers.data(), static_cast<uint16_t>(peers.size()), &data,
                              operation, &count, &text) != GX_OK)
        error = true;
    }
  }
  for (uint16_t i = 0; i < n && !error; ++i) {
    const uint32_t address = gx::be::get32(ids + 8 * i), port = gx::be::get32(ids + 8 * i + 4);
    if (GXTES* instance = FindTES(address, port)) {
      RunOne(instance, operation, &data);
      ++count;
      instance->Release();
      continue;
    }
    if (scope != kTargetCluster) {
      text = TasText(MSG_TAS_INSTANCE_UNKNOWN, static_cast<unsigned long>(address), static_cast<unsigned long>(port),
                     static_cast<unsigned long>(scope), CommandName(r.CommandNumber()));
      error = true;
      break;
    }
    GXTAS* peer = FindTAS(address, port);
    if (!peer) continue;  // nobody runs it: nothing to report
    const std::vector<uint8_t> message = PeerRunStatusOneMessage(r.Message(), operation, address, port);
    HRESULT hr = peer->DispatchWork(static_cast<uint32_t>(r.Type()), message.data(),
                                    static_cast<uint32_t>(message.size()));
    if (hr != GX_OK) {
      text = TasText(MSG_TAS_DISPATCH_FAILED, static_cast<unsigned long>(hr), CommandName(r.CommandNumber()));
      error = true;
    }
    IGXBuffer* raw = nullptr;
    hr = peer->WaitForCompletion(&raw);
    auto reply = GXPtr<IGXBuffer>::Adopt(raw);
    if (hr == GXE_TAS_NO_REPLY) {
      peer->DisableTarget();
    } else if (hr != GX_OK && !error) {
      text = TasText(MSG_TAS_WAIT_FAILED, static_cast<unsigned long>(hr), CommandName(r.CommandNumber()));
      error = true;
    }
    uint8_t status = 1;
    std::string peerText;
    if (reply && ReadReplyStatus(reply.get(), &status, &peerText)) {
      error = status != 0;
      if (error) text = peerText;
    }
    peer->Release();
  }
  if (error) return r.Fail(text);
  r.Succeed({}, Counted(count, data));
}

void HandleReinitTES(Request& r) {
  gx::be::Reader reader(r.Payload(), r.PayloadLength());
  uint8_t scope = 0;
  uint16_t n = 0, l = 0;
  const uint8_t* ids = nullptr;
  const uint8_t* modules = nullptr;
  if (!reader.u8(scope) || !reader.u16(n) || !reader.u16(l) || !reader.bytes(ids, size_t{n} * 8) ||
      !reader.bytes(modules, size_t{l} * 2))
    return r.Fail(TasText(MSG_TAS_SHORT_REQUEST));
  // At most kMaxTargets targets; an instance named twice counts once.
  std::vector<ReinitTarget> targets;
  std::vector<GXCmdTarget*> engines(kMaxTargets, nullptr);
  std::set<GXTES*> taken;
  auto addEngines = [&](GXTES* instance) {
    if (!taken.insert(instance).second) return;
    uint16_t count = 0;
    instance->EnumEngines(engines.data(), &count, static_cast<uint16_t>(kMaxTargets - targets.size()), kAllEngines);
    for (uint16_t i = 0; i < count; ++i) targets.push_back({engines[i]});
  };
  if (n == 0) {
    for (GXTES* instance : g_tas.instances)
      if (instance) addEngines(instance);
    if (scope == kTargetCluster)
      for (GXCmdTarget* peer : Peers()) {
        if (targets.size() < kMaxTargets)
          targets.push_back({peer});
        else
          peer->Release();
      }
  }
  for (uint16_t i = 0; i < n && targets.size() < kMaxTargets; ++i) {
    const uint32_t address = gx::be::get32(ids + 8 * i), port = gx::be::get32(ids + 8 * i + 4);
    if (GXTES* instance = FindTES(address, port)) {
      addEngines(instance);
      instance->Release();
    } else if (scope == kTargetCluster) {
      if (GXTAS* peer = FindTAS(address, port)) {
        peer->SaveInfo(address, port);
        targets.push_back({peer, true, address, port});
      }
    }
  }
  const bool any = !targets.empty();
  std::string text;
  bool error = ProcessREINITTES(r.Message(), targets, modules, l, &text) != GX_OK;
  if (!any && !error) {
    text = TasText(MSG_TAS_NONE_FOUND, 2ul);
    error = true;
  }
  if (error) return r.Fail(text);
  r.Succeed();
}

}  // namespace gx::tas
