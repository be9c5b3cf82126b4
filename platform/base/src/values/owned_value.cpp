// Copying, taking over and freeing tagGXVAL values, and the plain functions
// GXVALClear and GXVALCopy built on them.
#include "owned_value.h"

#include <cstring>
#include <new>

namespace gx::values {
namespace {

char* DupText(const char* text) {
  size_t n = std::strlen(text) + 1;
  char* copy = new (std::nothrow) char[n];
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

uint8_t* DupBytes(const uint8_t* bytes, uint32_t length) {
  uint8_t* copy = new (std::nothrow) uint8_t[length];
  if (copy) std::memcpy(copy, bytes, length);
  return copy;
}

// Replaces the owned pointer of out (a bitwise copy of its source) with a
// copy of what it points at.
HRESULT DuplicatePayload(tagGXVAL& out) {
  switch (TypeOf(out)) {
    case GXVT_STR:
    case GXVT_STR2:
      if (out.pstrVal && !(out.pstrVal = DupText(out.pstrVal))) return GXE_OUTOFMEMORY;
      return GX_OK;
    case GXVT_BLOB: {
      uint32_t length = GXVALBlobLength(out);
      if (length == 0) {
        out.pbyteVal = nullptr;
        return GX_OK;
      }
      return (out.pbyteVal = DupBytes(out.pbyteVal, length)) ? GX_OK : GXE_OUTOFMEMORY;
    }
    case GXVT_CLSID:
      return (out.pguidVal = new (std::nothrow) GUID(*out.pguidVal)) ? GX_OK : GXE_OUTOFMEMORY;
    case GXVT_UNKNOWN:
      if (out.punkVal) out.punkVal->AddRef();
      return GX_OK;
    default:
      return GX_OK;
  }
}

}  // namespace

HRESULT CopyValue(const tagGXVAL& src, tagGXVAL& dst) {
  if (HRESULT r = CheckStorable(src)) return r;
  tagGXVAL out = src;
  out.vt = static_cast<uint16_t>(out.vt & ~GXVT_BYREF);
  if (HRESULT r = DuplicatePayload(out)) return r;
  dst = out;
  return GX_OK;
}

HRESULT TakeValue(tagGXVAL& src, tagGXVAL& dst) {
  if (src.vt & GXVT_BYREF) {
    // The caller does not own what the value points at: keep a copy instead.
    if (HRESULT r = CopyValue(src, dst)) return r;
  } else {
    if (HRESULT r = CheckStorable(src)) return r;
    dst = src;
  }
  src = tagGXVAL{};
  return GX_OK;
}

void FreePayload(tagGXVAL& v) {
  switch (TypeOf(v)) {
    case GXVT_STR:
    case GXVT_STR2: delete[] v.pstrVal; break;
    case GXVT_BLOB: delete[] v.pbyteVal; break;
    case GXVT_CLSID: delete v.pguidVal; break;
    case GXVT_UNKNOWN: if (v.punkVal) v.punkVal->Release(); break;
    default: break;
  }
  v = tagGXVAL{};
}

}  // namespace gx::values

HRESULT GXVALClear(tagGXVAL* value) {
  if (!value) return GXE_POINTER;
  gx::values::ClearValue(*value);
  return GX_OK;
}

HRESULT GXVALCopy(tagGXVAL* dest, const tagGXVAL* src) {
  if (!dest || !src) return GXE_POINTER;
  if (dest == src) return GX_OK;  // a copy over itself would lose what it owns
  return gx::values::CopyValue(*src, *dest);
}
