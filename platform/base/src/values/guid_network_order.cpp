// GUIDs on a wire: 16 bytes with Data1, Data2 and Data3 big-endian, then Data4.
#include <cstring>

#include "gx/bigendian.h"
#include "gx/value.h"

HRESULT GXhtonGUID(const GUID* guid, uint8_t* bytes) {
  if (!guid || !bytes) return GXE_POINTER;
  gx::be::put32(bytes, guid->Data1);
  gx::be::put16(bytes + 4, guid->Data2);
  gx::be::put16(bytes + 6, guid->Data3);
  std::memcpy(bytes + 8, guid->Data4, 8);
  return GX_OK;
}

HRESULT GXntohGUID(const uint8_t* bytes, GUID* guid) {
  if (!bytes || !guid) return GXE_POINTER;
  guid->Data1 = gx::be::get32(bytes);
  guid->Data2 = gx::be::get16(bytes + 4);
  guid->Data3 = gx::be::get16(bytes + 6);
  std::memcpy(guid->Data4, bytes + 8, 8);
  return GX_OK;
}
