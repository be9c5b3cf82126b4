// Deleting a key's tree, and writing a packed value list into a key.
#include <cstring>
#include <string>
#include <vector>

#include "gx/bigendian.h"
#include "gx/gds.h"
#include "gx/ptr.h"

HRESULT GXGDSDeleteTree(IGXGDSKey* parent, const char* name) {
  if (!parent || !name || !*name) return GXE_POINTER;
  GXPtr<IGXGDSKey> key;
  if (parent->GetSubKey(name, key.put()) != GX_OK || !key) return GXE_POINTER;
  // One rewrite of the file removes the key with all below it.
  return parent->DeleteKey(name);
}

namespace {

constexpr size_t kMaxValueName = 99;
// Each value is one rewrite of the file: a list holds at most this many.
constexpr uint16_t kMaxValues = 256;
constexpr uint8_t kTagText = 10, kTagU8 = 20, kTagU16 = 30, kTagU32 = 40;

struct Packed {
  std::string name;
  bool text = false;
  std::string textValue;
  uint32_t number = 0;
};


bool ReadList(gx::be::Reader& reader, std::vector<Packed>* values) {
  uint16_t count = 0;
  if (!reader.u16(count) || count > kMaxValues) return false;
  for (uint16_t i = 0; i < count; ++i) {
    Packed value;
    uint8_t tag = 0;
    if (!reader.text(value.name) || value.name.empty() || value.name.size() > kMaxValueName ||
        value.name.find('\\') != std::string::npos || !reader.u8(tag))
      return false;
    if (tag == kTagText) {
      value.text = true;
      if (!reader.text(value.textValue)) return false;
    } else if (tag == kTagU8) {
      uint8_t v;
      if (!reader.u8(v)) return false;
      value.number = v;
    } else if (tag == kTagU16) {
      uint16_t v;
      if (!reader.u16(v)) return false;
      value.number = v;
    } else if (tag == kTagU32) {
      if (!reader.u32(value.number)) return false;
    } else {
      return false;
    }
    values->push_back(std::move(value));
  }
  return true;
}

}  // namespace

HRESULT GXRegisterValues(const uint8_t** position, const uint8_t* end, IGXGDSKey* key) {
  if (!position || !*position || !end || end < *position) return GXE_NOTAVAILABLE;
  gx::be::Reader reader(*position, static_cast<size_t>(end - *position));
  std::vector<Packed> values;
  if (!ReadList(reader, &values)) return GXE_NOTAVAILABLE;
  if (key)
    for (const Packed& v : values) {
      const HRESULT hr = v.text ? key->SetValue(v.name.c_str(), GX_GDS_TYPE_TEXT, v.textValue.c_str(),
                                                static_cast<unsigned long>(v.textValue.size() + 1))
                                : key->SetValue(v.name.c_str(), GX_GDS_TYPE_NUMBER, &v.number, sizeof v.number);
      if (hr != GX_OK) return hr;
    }
  *position = reader.position();
  return GX_OK;
}
