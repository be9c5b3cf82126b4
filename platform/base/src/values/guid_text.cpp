// GUID text in the registry form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
#include <cstdint>
#include <cstring>

#include "gx/value.h"

namespace {

constexpr size_t kTextLength = GX_GUID_STRING_SIZE - 1;
// Where each byte of the GUID's 16 bytes in text order starts (two hex digits).
constexpr size_t kBytePositions[16] = {1, 3, 5, 7, 10, 12, 15, 17, 20, 22, 25, 27, 29, 31, 33, 35};
constexpr size_t kDashPositions[4] = {9, 14, 19, 24};

// The value of each hex digit, 0xFF for every other character: one look a
// character (class ids are parsed for each request between engines).
constexpr auto kHexValues = [] {
  struct Table {
    uint8_t value[256];
  } table{};
  for (int c = 0; c < 256; ++c) {
    table.value[c] = c >= '0' && c <= '9'   ? static_cast<uint8_t>(c - '0')
                     : c >= 'a' && c <= 'f' ? static_cast<uint8_t>(c - 'a' + 10)
                     : c >= 'A' && c <= 'F' ? static_cast<uint8_t>(c - 'A' + 10)
                                            : uint8_t{0xFF};
  }
  return table;
}();

bool ReadByte(const char* p, uint8_t& out) {
  uint8_t hi = kHexValues.value[static_cast<unsigned char>(p[0])];
  uint8_t lo = kHexValues.value[static_cast<unsigned char>(p[1])];
  if ((hi | lo) & 0xF0) return false;
  out = static_cast<uint8_t>(hi << 4 | lo);
  return true;
}

// The text order of the bytes is the wire order: the first three groups
// most significant byte first.
bool ParseText(const char* text, uint8_t (&bytes)[16]) {
  if (text[0] != '{' || text[kTextLength - 1] != '}') return false;
  for (size_t dash : kDashPositions) {
    if (text[dash] != '-') return false;
  }
  for (size_t i = 0; i < 16; ++i) {
    if (!ReadByte(text + kBytePositions[i], bytes[i])) return false;
  }
  return true;
}

}  // namespace

HRESULT GXStringToGUID(const char* text, size_t length, GUID* guid) {
  if (!text || !guid) return GXE_POINTER;
  uint8_t bytes[16];
  if (length != kTextLength || !ParseText(text, bytes)) return GXE_VAL_INVALID;
  return GXntohGUID(bytes, guid);
}

HRESULT GXStringToGUID(const char* text, GUID* guid) {
  if (!text || !guid) return GXE_POINTER;
  // strnlen: a long text is refused without reading it to its end.
  return GXStringToGUID(text, strnlen(text, kTextLength + 1), guid);
}

HRESULT GXGUIDToString(const GUID* guid, char* buffer, size_t size) {
  if (!guid || !buffer) return GXE_POINTER;
  if (size < GX_GUID_STRING_SIZE) return GXE_VAL_TOOSMALL;
  static constexpr char kDigits[] = "0123456789ABCDEF";
  uint8_t bytes[16];
  GXhtonGUID(guid, bytes);
  std::memset(buffer, '-', kTextLength);
  buffer[0] = '{';
  buffer[kTextLength - 1] = '}';
  buffer[kTextLength] = '\0';
  for (size_t i = 0; i < 16; ++i) {
    buffer[kBytePositions[i]] = kDigits[bytes[i] >> 4];
    buffer[kBytePositions[i] + 1] = kDigits[bytes[i] & 0x0F];
  }
  return GX_OK;
}

HRESULT GXGUIDToString(const GUID* guid, char* buffer) {
  return GXGUIDToString(guid, buffer, GX_GUID_STRING_SIZE);
}
