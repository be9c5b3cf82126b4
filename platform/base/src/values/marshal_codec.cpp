// The marshalled form of a value list: the bytes one engine sends another for
// a request's input and output lists, and that stored cache criteria keep.
//
// Every number is big-endian; nothing is padded or aligned.
//
//   list  := count:u32 value[count]
//            A list with nothing to marshal (empty, or holding only objects
//            and pointers) is 0 bytes long: not even the count is written.
//   value := nameSize:u16 name[nameSize]
//                 nameSize counts the name with its terminating NUL (1..65535);
//                 the last byte is the NUL and no NUL comes before it
//            type:u16 reserved1:u16 reserved2:u16 reserved3:u16
//                 the value's type word (GXVT_BYREF never set) and reserved words
//            payload, by the type masked with 0x0FFF:
//                 0 empty, 1 null       nothing
//                 16, 17                u8
//                 2, 11, 18             u16
//                 3, 10, 19             u32
//                 4 float               u32, the IEEE bits
//                 5 double              u64, the IEEE bits
//                 30, 31 text           length:u32 then length bytes, no NUL
//                                       (length 0xFFFFFFFF: a null text pointer)
//                 65 byte block         reserved1 | reserved2 << 16 bytes
//                 72 class id           16 bytes, the GUID in network order
//
// Objects (13) and plain pointers (24) are left out: a pointer means nothing
// in another process. Reading refuses, with GXE_VAL_INVALID, anything this
// writer would not produce: a value cut short, bytes left over after the last
// value, a count the remaining bytes cannot hold, a type that is unknown or
// never written, the GXVT_BYREF flag, a name without its terminator, a name
// or text with a NUL inside, a name given twice. The input is read completely before any list is
// touched, and nothing is allocated beyond what the input's bytes describe.
#include "marshal_codec.h"

#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>

#include "gx/bigendian.h"

namespace gx::values {
namespace {

constexpr uint32_t kNullText = 0xFFFFFFFFu;
// nameSize, the shortest name (its NUL), type and reserved words.
constexpr size_t kMinValueSize = 2 + 1 + 2 + 6;

bool PayloadSize(const tagGXVAL& v, uint64_t& n) {
  switch (TypeOf(v)) {
    case GXVT_EMPTY: case GXVT_NULL: n = 0; return true;
    case GXVT_I1: case GXVT_UI1: n = 1; return true;
    case GXVT_I2: case GXVT_BOOL: case GXVT_UI2: n = 2; return true;
    case GXVT_I4: case GXVT_ERROR: case GXVT_UI4: case GXVT_R4: n = 4; return true;
    case GXVT_R8: n = 8; return true;
    case GXVT_STR: case GXVT_STR2: {
      uint64_t length = v.pstrVal ? std::strlen(v.pstrVal) : 0;
      n = 4 + length;
      return length < kNullText;
    }
    case GXVT_BLOB: n = GXVALBlobLength(v); return true;
    case GXVT_CLSID: n = GX_GUID_WIRE_SIZE; return true;
    default: return false;
  }
}

void WritePayload(const tagGXVAL& v, be::Writer& w) {
  switch (TypeOf(v)) {
    case GXVT_I1: case GXVT_UI1: w.u8(v.bVal); break;
    case GXVT_I2: case GXVT_BOOL: case GXVT_UI2: w.u16(v.uiVal); break;
    case GXVT_I4: case GXVT_ERROR: case GXVT_UI4: w.u32(v.ulVal); break;
    case GXVT_R4: { uint32_t bits; std::memcpy(&bits, &v.fltVal, 4); w.u32(bits); break; }
    case GXVT_R8: { uint64_t bits; std::memcpy(&bits, &v.dblVal, 8); w.u64(bits); break; }
    case GXVT_STR: case GXVT_STR2:
      if (!v.pstrVal) {
        w.u32(kNullText);
      } else {
        size_t length = std::strlen(v.pstrVal);
        w.u32(static_cast<uint32_t>(length));
        w.bytes(v.pstrVal, length);
      }
      break;
    case GXVT_BLOB: w.bytes(v.pbyteVal, GXVALBlobLength(v)); break;
    case GXVT_CLSID: {
      uint8_t wire[GX_GUID_WIRE_SIZE];
      GXhtonGUID(v.pguidVal, wire);
      w.bytes(wire, sizeof wire);
      break;
    }
    default: break;
  }
}

void WriteValue(const ValueTable::Entry& e, be::Writer& w) {
  const tagGXVAL& v = e.value.get();
  w.u16(static_cast<uint16_t>(e.name.size() + 1));
  w.bytes(e.name.data(), e.name.size() + 1);
  w.u16(static_cast<uint16_t>(v.vt & ~GXVT_BYREF));
  w.u16(v.wReserved1);
  w.u16(v.wReserved2);
  w.u16(v.wReserved3);
  WritePayload(v, w);
}

bool HasNul(const uint8_t* p, size_t n) { return n != 0 && std::memchr(p, 0, n) != nullptr; }

// Reads n bytes of text into a new NUL-terminated string.
HRESULT ReadText(be::Reader& r, char*& text) {
  uint32_t length;
  if (!r.u32(length)) return GXE_VAL_INVALID;
  if (length == kNullText) {
    text = nullptr;
    return GX_OK;
  }
  const uint8_t* p;
  if (!r.bytes(p, length) || HasNul(p, length)) return GXE_VAL_INVALID;
  text = new (std::nothrow) char[size_t{length} + 1];
  if (!text) return GXE_OUTOFMEMORY;
  std::memcpy(text, p, length);
  text[length] = '\0';
  return GX_OK;
}

HRESULT ReadBlob(be::Reader& r, tagGXVAL& v) {
  uint32_t length = GXVALBlobLength(v);
  const uint8_t* p;
  if (!r.bytes(p, length)) return GXE_VAL_INVALID;
  v.pbyteVal = nullptr;
  if (length == 0) return GX_OK;
  v.pbyteVal = new (std::nothrow) uint8_t[length];
  if (!v.pbyteVal) return GXE_OUTOFMEMORY;
  std::memcpy(v.pbyteVal, p, length);
  return GX_OK;
}

HRESULT ReadGuid(be::Reader& r, tagGXVAL& v) {
  const uint8_t* p;
  if (!r.bytes(p, GX_GUID_WIRE_SIZE)) return GXE_VAL_INVALID;
  v.pguidVal = new (std::nothrow) GUID;
  if (!v.pguidVal) return GXE_OUTOFMEMORY;
  GXntohGUID(p, v.pguidVal);
  return GX_OK;
}

// Fills the payload of v, whose type word is already read and known.
HRESULT ReadPayload(be::Reader& r, tagGXVAL& v) {
  bool ok = true;
  switch (TypeOf(v)) {
    case GXVT_EMPTY: case GXVT_NULL: break;
    case GXVT_I1: case GXVT_UI1: ok = r.u8(v.bVal); break;
    case GXVT_I2: case GXVT_BOOL: case GXVT_UI2: ok = r.u16(v.uiVal); break;
    case GXVT_I4: case GXVT_ERROR: case GXVT_UI4: ok = r.u32(v.ulVal); break;
    case GXVT_R4: { uint32_t bits = 0; ok = r.u32(bits); std::memcpy(&v.fltVal, &bits, 4); break; }
    case GXVT_R8: { uint64_t bits = 0; ok = r.u64(bits); std::memcpy(&v.dblVal, &bits, 8); break; }
    case GXVT_STR: case GXVT_STR2: return ReadText(r, v.pstrVal);
    case GXVT_BLOB: return ReadBlob(r, v);
    case GXVT_CLSID: return ReadGuid(r, v);
    default: return GXE_VAL_INVALID;
  }
  return ok ? GX_OK : GXE_VAL_INVALID;
}

struct ParsedValue {
  std::string name;
  size_t hash;
  OwnedValue value;
};

HRESULT ParseValue(be::Reader& r, ParsedValue& out) {
  uint16_t nameSize;
  const uint8_t* name;
  if (!r.u16(nameSize) || nameSize == 0 || !r.bytes(name, nameSize)) return GXE_VAL_INVALID;
  if (name[nameSize - 1] != 0 || HasNul(name, nameSize - 1u)) return GXE_VAL_INVALID;

  tagGXVAL v{};
  if (!r.u16(v.vt) || !r.u16(v.wReserved1) || !r.u16(v.wReserved2) || !r.u16(v.wReserved3)) {
    return GXE_VAL_INVALID;
  }
  if ((v.vt & GXVT_BYREF) || !IsMarshalledType(v.vt)) return GXE_VAL_INVALID;
  if (HRESULT e = ReadPayload(r, v)) return e;
  out.value = OwnedValue(v);

  out.name.assign(reinterpret_cast<const char*>(name), nameSize - 1u);
  out.hash = HashName(out.name);
  return GX_OK;
}

HRESULT ParseValues(be::Reader& r, ValueTable& out) {
  uint32_t count;
  if (!r.u32(count)) return GXE_VAL_INVALID;
  if (count > r.remaining() / kMinValueSize) return GXE_VAL_INVALID;
  // The table grows with the values actually read, not with the count the
  // input claims (an entry is several times the smallest value's bytes).
  for (uint32_t i = 0; i < count; ++i) {
    ParsedValue value;
    if (HRESULT e = ParseValue(r, value)) return e;
    // The writer never repeats a name: a list that does is not one of ours.
    if (out.Find(NameKey{value.name, value.hash}) != ValueTable::npos) return GXE_VAL_INVALID;
    out.Exchange(std::move(value.name), value.hash, value.value);
  }
  return r.remaining() == 0 ? GX_OK : GXE_VAL_INVALID;
}

}  // namespace

HRESULT MarshalledSize(const ValueTable& table, uint64_t& size) {
  uint64_t total = 0;
  uint64_t count = 0;
  for (size_t i = 0; i < table.size(); ++i) {
    const ValueTable::Entry& e = table.at(i);
    if (!IsMarshalledType(e.value.get().vt)) continue;
    uint64_t payload;
    if (!PayloadSize(e.value.get(), payload)) return GXE_VAL_INVALID;
    total += kMinValueSize + e.name.size() + payload;
    ++count;
  }
  if (count > std::numeric_limits<uint32_t>::max()) return GXE_VAL_INVALID;
  size = count ? total + 4 : 0;
  return GX_OK;
}

void WriteMarshalled(const ValueTable& table, uint8_t* out, size_t size) {
  if (size == 0) return;
  be::Writer w(out, size);
  w.u32(0);  // the count, filled in below
  uint32_t count = 0;
  for (size_t i = 0; i < table.size(); ++i) {
    if (!IsMarshalledType(table.at(i).value.get().vt)) continue;
    WriteValue(table.at(i), w);
    ++count;
  }
  be::put32(out, count);
}

HRESULT ParseMarshalled(const uint8_t* in, size_t size, ValueTable& out) {
  if (size == 0) return GX_OK;
  be::Reader r(in, size);
  try {
    return ParseValues(r, out);
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
}

}  // namespace gx::values
