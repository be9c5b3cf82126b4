// The servers listed for an application component in the configuration
// directory, read in one place for every module that needs them (the load
// balancer, the result cache's cluster flush):
//
//   SOFTWARE\Brevanta\Application Server\ClassDef\{class id}\GDS
//     one value per server: name "host:port", data a 32-bit number
//     (bit 0 enabled, bit 31 sticky)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gx/types.h"

struct GXClassServer {
  std::string name;    // the value's name as written, "host:port" when well formed
  uint32_t flags = 0;  // the value's data; 0 when it is not a number
};

inline constexpr size_t GX_CLASS_SERVER_NAME_MAX = 32;  // longer names name no server
inline constexpr size_t GX_CLASS_ID_TEXT_MAX = 64;      // longer ClassDef subkeys name no class
inline constexpr size_t GX_CLASS_SERVERS_MAX = 4096;    // values read per class at most

// The values of the class's GDS key in the file's order, at most
// GX_CLASS_SERVERS_MAX. No such key: GXE_GDS_NOTFOUND (out empty).
HRESULT GXReadClassServers(const GUID& classId, std::vector<GXClassServer>* out);
HRESULT GXReadClassServers(const char* classIdText, std::vector<GXClassServer>* out);

// The names of the ClassDef subkeys (class ids as braced text, as written),
// at most GX_CLASS_SERVERS_MAX, skipping names over GX_CLASS_ID_TEXT_MAX.
// No ClassDef key: GXE_GDS_NOTFOUND.
HRESULT GXListClassDefs(std::vector<std::string>* out);

// Splits "host:port". False for a name over GX_CLASS_SERVER_NAME_MAX, without
// ':' or whose port is not a decimal number of 0-65535.
bool GXSplitClassServer(std::string_view name, std::string* host, uint16_t* port);

struct IGXGDSKey;

// Registers a component's servers below `root` (the local root):
// ClassDef\{id} "Name" = name and, for a server text "host:port=value" (value a
// decimal 32-bit number), the value "host:port" = value of its GDS key. An
// empty or null server text writes the name only. 0, GXE_GDS_INVALID for a
// malformed server text, or the directory's code.
HRESULT GXRegisterMoreServers(IGXGDSKey* root, const char* classIdText, const char* name, const char* server,
                              unsigned long reserved);
// ClassImp\{id}\1.0 "Enabled" = flag below `root`. 0 or the directory's code.
HRESULT GXToggleEnabledClassImp(IGXGDSKey* root, const char* classIdText, unsigned long flag);
