// Ownership of tagGXVAL values inside the base library: which types exist,
// how a value is copied, taken over and freed, and an RAII holder.
#pragma once

#include <utility>

#include "gx/value.h"

// Internal to libgxbase: hidden, so calls between its files bind directly.
#pragma GCC visibility push(hidden)

namespace gx::values {

inline uint16_t TypeOf(const tagGXVAL& v) { return v.vt & GXVT_TYPEMASK; }
// Types 0-5, 10, 11, 13, 16-19, 24, 30, 31 (the bits of kKnownLow), 65 and 72.
inline constexpr uint64_t kKnownLow = 0xC10F2C3Full;
inline bool IsKnownType(uint16_t type) {
  uint16_t t = type & GXVT_TYPEMASK;
  return t < 64 ? ((kKnownLow >> t) & 1) != 0 : (t == GXVT_BLOB || t == GXVT_CLSID);
}
// Types whose payload travels in the marshalled form (all known ones except
// objects and plain pointers).
inline bool IsMarshalledType(uint16_t type) {
  uint16_t t = type & GXVT_TYPEMASK;
  return t != GXVT_UNKNOWN && t != GXVT_PTR && IsKnownType(t);
}
// Checks that a value can be stored: a known type, and a pointer wherever its
// type requires one (a byte block with bytes, a class id).
inline HRESULT CheckStorable(const tagGXVAL& v) {
  if (!IsKnownType(v.vt)) return GXE_VAL_WRONGTYPE;
  if (TypeOf(v) == GXVT_BLOB && GXVALBlobLength(v) != 0 && !v.pbyteVal) return GXE_POINTER;
  if (TypeOf(v) == GXVT_CLSID && !v.pguidVal) return GXE_POINTER;
  return GX_OK;
}

// Deep copy of src into dst (dst is overwritten only on success). The copy
// owns its text, bytes and GUID and drops GXVT_BYREF; an object gains a reference.
HRESULT CopyValue(const tagGXVAL& src, tagGXVAL& dst);
// Moves src into dst without copying what src owns; what src only refers to
// (GXVT_BYREF) is copied. src is left empty on success.
HRESULT TakeValue(tagGXVAL& src, tagGXVAL& dst);
// True for the types whose value points at text, bytes, a GUID or an object
// (a plain pointer, type 24, is only a number here).
inline constexpr uint64_t kPointeeLow = (1ull << GXVT_UNKNOWN) | (1ull << GXVT_STR) | (1ull << GXVT_STR2);
inline bool HasPointee(const tagGXVAL& v) {
  uint16_t t = TypeOf(v);
  return t < 64 ? ((kPointeeLow >> t) & 1) != 0 : (t == GXVT_BLOB || t == GXVT_CLSID);
}
// True when clearing v has something to free or release.
inline bool OwnsPayload(const tagGXVAL& v) { return !(v.vt & GXVT_BYREF) && HasPointee(v); }
// Frees or releases the payload of a value for which OwnsPayload is true.
void FreePayload(tagGXVAL& v);
// Frees what v owns and leaves it empty.
inline void ClearValue(tagGXVAL& v) {
  if (OwnsPayload(v)) FreePayload(v);
  v = tagGXVAL{};
}

// Owns one value and clears it on destruction.
class OwnedValue {
 public:
  OwnedValue() : m_v{} {}
  // Adopts a value that already owns what it points at.
  explicit OwnedValue(const tagGXVAL& adopted) : m_v(adopted) {}
  OwnedValue(OwnedValue&& o) noexcept : m_v(o.m_v) { o.m_v = tagGXVAL{}; }
  OwnedValue& operator=(OwnedValue&& o) noexcept {
    if (this != &o) {
      ClearValue(m_v);
      m_v = std::exchange(o.m_v, tagGXVAL{});
    }
    return *this;
  }
  OwnedValue(const OwnedValue&) = delete;
  OwnedValue& operator=(const OwnedValue&) = delete;
  ~OwnedValue() { ClearValue(m_v); }

  void swap(OwnedValue& o) noexcept { std::swap(m_v, o.m_v); }
  const tagGXVAL& get() const { return m_v; }
  tagGXVAL& get() { return m_v; }

 private:
  tagGXVAL m_v;
};

}  // namespace gx::values

#pragma GCC visibility pop
