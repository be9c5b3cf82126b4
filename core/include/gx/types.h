// Basic value types shared by every interface: result codes and GUIDs.
#pragma once

#include <cstdint>
#include <cstring>

using HRESULT = uint32_t;

// A 16-byte interface or class id. In memory the first three groups are a
// 32-bit and two 16-bit numbers in host order and the last eight bytes in the
// order of the registry text form; ids compare byte for byte.
struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16, "GUID must be 16 bytes");

using _GUID = GUID;
using IID = GUID;
using CLSID = GUID;

inline bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

// The all-zero id: "no class".
inline constexpr GUID IID_INULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// Builds a GUID from its registry text groups at compile time:
// GX_GUID(0x2F522100, 0x60D5, 0x11CF, 0x96, 0xFB, 0x00, 0x20, 0xAF, 0xED, 0x9A, 0x65).
#define GX_GUID(d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7) \
  GUID { (d1), (d2), (d3), { (b0), (b1), (b2), (b3), (b4), (b5), (b6), (b7) } }
