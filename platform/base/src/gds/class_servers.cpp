/*
 * Reads class registrations from the GDS settings: the servers under a class's "GDS" key and the
 * ids below the class definition root. Both readers clear the caller's vector, then enumerate by a
 * rising index until the key gives no more or GX_CLASS_SERVERS_MAX entries are held. Running out
 * of memory becomes a result code, not an exception. A server's name has the form host:port, which
 * GXSplitClassServer takes apart.
 */
#include "gx/class_servers.h"

#include <charconv>
#include <new>

#include "gx/gds.h"
#include "gx/ptr.h"
#include "gx/value.h"

HRESULT GXReadClassServers(const char* classIdText, std::vector<GXClassServer>* out) try {
  out->clear();
  if (!classIdText) return GXE_GDS_NOTFOUND;
  const std::string path = std::string(GX_GDS_CLASSDEF_ROOT "\\") + classIdText + "\\GDS";
  GXPtr<IGXGDSKey> key;
  if (HRESULT hr = GXGDSOpenKey(path.c_str(), key.put()); hr != GX_OK || !key) return hr != GX_OK ? hr : GXE_GDS_NOTFOUND;
  for (unsigned long index = 0; out->size() < GX_CLASS_SERVERS_MAX; ++index) {
    char name[256];
    unsigned long size = sizeof name;
    unsigned long type = 0, dataSize = sizeof(uint32_t);
    uint32_t data = 0;
    HRESULT hr = key->EnumValues(index, name, &size, &type, &data, &dataSize);
    // Either buffer may have been too small, the 256 bytes for the name or the 4 for the data, so
    // the name is asked for again without data.
    if (hr == GXE_GDS_TOOSMALL) {
      // A long name or a text value: the name alone, flags 0.
      size = sizeof name;
      if (key->EnumValues(index, name, &size, nullptr, nullptr, nullptr) != GX_OK) {
        // The name itself does not fit. A row of question marks keeps the entry in the list;
        // having no colon, it is refused by GXSplitClassServer.
        out->push_back({std::string(sizeof name, '?'), 0});
        continue;
      }
      data = 0;
      type = 0;
    } else if (hr != GX_OK) {
      // Any other result ends the list, and what was read so far is returned with GX_OK.
      break;
    }
    // The length is capped at 255, inside the buffer. Data counts as flags only for type 4, the
    // type GXRegisterMoreServers writes.
    out->push_back({std::string(name, std::min<unsigned long>(size, sizeof name - 1)), type == 4 ? data : 0u});
  }
  return GX_OK;
} catch (const std::bad_alloc&) {
  return GXE_OUTOFMEMORY;
}

HRESULT GXReadClassServers(const GUID& classId, std::vector<GXClassServer>* out) {
  char text[GX_GUID_STRING_SIZE];
  if (GXGUIDToString(&classId, text, sizeof text) != GX_OK) return GXE_GDS_NOTFOUND;
  return GXReadClassServers(text, out);
}

HRESULT GXListClassDefs(std::vector<std::string>* out) try {
  out->clear();
  GXPtr<IGXGDSKey> key;
  if (HRESULT hr = GXGDSOpenKey(GX_GDS_CLASSDEF_ROOT, key.put()); hr != GX_OK || !key) return hr != GX_OK ? hr : GXE_GDS_NOTFOUND;
  for (unsigned long index = 0; out->size() < GX_CLASS_SERVERS_MAX; ++index) {
    char name[256];
    unsigned long size = sizeof name;
    HRESULT hr = key->EnumSubKeys(index, name, &size);
    if (hr == GXE_GDS_TOOSMALL) continue;
    if (hr != GX_OK) break;
    // Longer names are left out; the writing functions refuse ids above the same limit.
    if (size <= GX_CLASS_ID_TEXT_MAX) out->emplace_back(name, size);
  }
  return GX_OK;
} catch (const std::bad_alloc&) {
  return GXE_OUTOFMEMORY;
}

// Splits at the first colon: "alpha:80" gives "alpha" and 80. The outputs are written only on
// success, and an empty host, as in ":80", is accepted.
bool GXSplitClassServer(std::string_view name, std::string* host, uint16_t* port) {
  if (name.size() > GX_CLASS_SERVER_NAME_MAX) return false;
  const size_t colon = name.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view digits = name.substr(colon + 1);
  unsigned number = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The digits must fill the rest of the name: "alpha:", "alpha:8x", "alpha:1:2" and "alpha:65536"
  // all fail.
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() || number > 0xFFFF) return false;
  host->assign(name.substr(0, colon));
  *port = static_cast<uint16_t>(number);
  return true;
}
