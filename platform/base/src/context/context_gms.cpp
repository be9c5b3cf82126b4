// The group messaging settings of the server instance, and the join of its
// group "TES", as the load balancer and the administration server use them.
#include <arpa/inet.h>

#include <string>

#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/gds.h"
#include "gx/gms.h"
#include "gx/iids.h"
#include "gx/ptr.h"

HRESULT GXGetGMSGroupRegKeyCTX(IGXContext* context, const char* group, IGXGDSKey** out) {
  if (!group || !out) return GXE_POINTER;
  *out = nullptr;
  GXPtr<IGXGDSKey> instance = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrent(context));
  if (!instance) return GXE_NOTAVAILABLE;
  const std::string path = std::string(GX_GMS_SETTINGS) + "\\" + group;
  if (instance->CreateSubKey(path.c_str(), nullptr, 0, out) != GX_OK || !*out) return GXE_NOTAVAILABLE;
  return GX_OK;
}

namespace {

uint32_t NumberValue(IGXGDSKey* key, const char* name, uint32_t otherwise) {
  uint32_t value = 0;
  unsigned long t = 0, s = sizeof value;
  return key && key->GetValue(name, &t, &value, &s) == GX_OK && t == GX_GDS_TYPE_NUMBER ? value : otherwise;
}

}  // namespace

HRESULT GXJoinGMSGroup(IGXContext* context, const char* name, uint32_t, uint32_t ownHost, uint32_t ownPort,
                       const char* multicastAddress, uint32_t multicastPort, uint32_t fourth, uint32_t fifth,
                       IGXGMSGroup** out) {
  if (!out || !name) return GXE_POINTER;
  *out = nullptr;
  GXPtr<IGXModuleGMS> gms;
  if (HRESULT hr = GXContextGetObject(context, GX_MODULEGMS_NAME, IID_IGXModuleGMS, gms.put_void()); hr != GX_OK)
    return hr;
  if (!gms) return GXE_NOTAVAILABLE;
  GXPtr<IGXGDSKey> key;
  GXGetGMSGroupRegKeyCTX(context, name, key.put());  // none: the values given
  char text[64] = "";
  unsigned long type = 0, size = sizeof text;
  std::string address = multicastAddress ? multicastAddress : "";
  if (key && key->GetValue("MulticastAddress", &type, text, &size) == GX_OK && type == GX_GDS_TYPE_TEXT) {
    text[sizeof text - 1] = '\0';
    address = text;
  }
  in_addr parsed{};
  if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) return GXE_NOTAVAILABLE;
  return gms->JoinGMSGroup(name, ntohl(parsed.s_addr), NumberValue(key.get(), "MulticastPort", multicastPort) & 0xFFFF,
                           ownPort & 0xFFFF, fourth, fifth, ownHost, ownPort & 0xFFFF, out);
}

HRESULT GXJoinTESGMSGroup(IGXContext* context, IGXGMSGroup** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GXPtr<IGXModuleGMS> gms;
  if (HRESULT hr = GXContextGetObject(context, GX_MODULEGMS_NAME, IID_IGXModuleGMS, gms.put_void()); hr != GX_OK)
    return hr;
  GXPtr<IGXGDSKey> key;
  if (HRESULT hr = GXGetGMSGroupRegKeyCTX(context, "TES", key.put()); hr != GX_OK) return hr;
  char text[64] = "";
  unsigned long type = 0, size = sizeof text;
  if (key->GetValue("MulticastAddress", &type, text, &size) != GX_OK || type != GX_GDS_TYPE_TEXT)
    return GXE_NOTAVAILABLE;
  auto number = [&](const char* name) {
    uint32_t value = 0;
    unsigned long t = 0, s = sizeof value;
    return key->GetValue(name, &t, &value, &s) == GX_OK && t == GX_GDS_TYPE_NUMBER ? value : 0u;
  };
  const uint32_t address = GXHostStringToINET(text);
  return gms->JoinGMSGroup("TES", address, number("MulticastPort"), number("UnicastPort"), 0, 0,
                           GXGetThisEngineHost(), GXGetThisEnginePort(), out);
}
