// Shared by the value-list tests: a reference-counting fake object, sample
// values of every type, and a deep comparison of two values.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "gx/iids.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/value.h"

namespace valuetest {

// Counts references without ever deleting itself, so a test can read the
// count at any time; it lives on the test's stack.
struct CountedObject : IGXObject {
  // Starts at one for the test's own reference, so a count back at 1 means that nobody else still
  // holds the object.
  unsigned long refs = 1;
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}});
  }
  unsigned long AddRef() override { return ++refs; }
  unsigned long Release() override { return --refs; }
};

// Adopt takes over the reference the new list is born with, so a fresh list has a count of exactly
// 1.
inline GXPtr<IGXValList> NewList() { return GXPtr<IGXValList>::Adopt(GXCreateValList()); }

inline GXPtr<IGXMarshal> MarshalOf(const GXPtr<IGXValList>& list) {
  return list.as<IGXMarshal>(IID_IGXMarshal);
}

// Callers rely on the value starting zeroed: Val(GXVT_BLOB) serves as a block of length 0, and
// Val(GXVT_CLSID) as one with a null pointer.
inline tagGXVAL Val(uint16_t vt) {
  tagGXVAL v{};
  v.vt = vt;
  return v;
}

// The value only borrows the vector's bytes: the vector must outlive it and must not be resized
// meanwhile, and the value must not be passed to GXVALClear.
inline tagGXVAL Blob(std::vector<uint8_t>& bytes) {
  tagGXVAL v = Val(GXVT_BLOB);
  GXVALSetBlobLength(v, static_cast<uint32_t>(bytes.size()));
  v.pbyteVal = bytes.data();
  return v;
}

struct Sample {
  const char* name;
  tagGXVAL value;
};

// One value of every type that crosses a wire, pointing at storage owned by
// the caller's SampleData.
struct SampleData {
  char text[16] = "hello, world";
  char text2[8] = "second";
  char empty[1] = "";
  std::vector<uint8_t> small{0, 1, 2, 0xFF};
  std::vector<uint8_t> large;  // 70000 bytes: a count above 16 bits
  GUID guid = GX_GUID(0x2F522100, 0x60D5, 0x11CF, 0x96, 0xFB, 0x00, 0x20, 0xAF, 0xED, 0x9A, 0x65);

  SampleData() : large(70000) {
    // Neighbouring bytes differ and the pattern repeats only after 256 bytes (3, 10, 17, ... 255,
    // 6), so a copy shifted by a few bytes does not compare equal.
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 7 + 3);
  }

  // The values point into this object, so it must outlive them and they are never cleared. Names
  // must stay distinct, because the list test uses them as keys and compares the final count with
  // the number of samples.
  std::vector<Sample> Marshalled() {
    std::vector<Sample> s;
    s.push_back({"EMPTY", Val(GXVT_EMPTY)});
    s.push_back({"NULL", Val(GXVT_NULL)});
    tagGXVAL v = Val(GXVT_I2); v.iVal = -12345; s.push_back({"I2", v});
    v = Val(GXVT_I4); v.lVal = -123456789; s.push_back({"I4", v});
    v = Val(GXVT_R4); v.fltVal = 3.25f; s.push_back({"R4", v});
    // A third has no exact binary form, so a detour through a float would change this value.
    v = Val(GXVT_R8); v.dblVal = -1.0 / 3.0; s.push_back({"R8", v});
    v = Val(GXVT_ERROR); v.codeVal = GXE_NOTAVAILABLE; s.push_back({"ERROR", v});
    v = Val(GXVT_BOOL); v.boolVal = -1; s.push_back({"BOOL", v});
    v = Val(GXVT_I1); v.cVal = -7; s.push_back({"I1", v});
    v = Val(GXVT_UI1); v.bVal = 250; s.push_back({"UI1", v});
    v = Val(GXVT_UI2); v.uiVal = 65000; s.push_back({"UI2", v});
    v = Val(GXVT_UI4); v.ulVal = 0xC0A80001; s.push_back({"UI4", v});
    v = Val(GXVT_STR); v.pstrVal = text; s.push_back({"STR", v});
    v = Val(GXVT_STR2); v.pstrVal = text2; s.push_back({"STR2", v});
    v = Val(GXVT_STR); v.pstrVal = empty; s.push_back({"STR_EMPTY", v});
    v = Val(GXVT_STR); v.pstrVal = nullptr; s.push_back({"STR_NULL", v});
    s.push_back({"BLOB", Blob(small)});
    s.push_back({"BLOB_LARGE", Blob(large)});
    v = Val(GXVT_BLOB); s.push_back({"BLOB_EMPTY", v});
    v = Val(GXVT_CLSID); v.pguidVal = &guid; s.push_back({"CLSID", v});
    // The only sample with the third reserved word set; SameContent compares that word for every
    // type.
    v = Val(GXVT_I4); v.lVal = 7; v.wReserved3 = 0xBEEF; s.push_back({"RESERVED", v});
    return s;
  }
};

// Flags are masked off, so a borrowed value equals its owned copy.
inline bool SameContent(const tagGXVAL& a, const tagGXVAL& b) {
  uint16_t type = a.vt & GXVT_TYPEMASK;
  if (type != (b.vt & GXVT_TYPEMASK) || a.wReserved3 != b.wReserved3) return false;
  switch (type) {
    case GXVT_EMPTY: case GXVT_NULL: return true;
    case GXVT_I1: case GXVT_UI1: return a.bVal == b.bVal;
    case GXVT_I2: case GXVT_BOOL: case GXVT_UI2: return a.uiVal == b.uiVal;
    case GXVT_I4: case GXVT_ERROR: case GXVT_UI4: return a.ulVal == b.ulVal;
    case GXVT_R4: return a.fltVal == b.fltVal;
    case GXVT_R8: return a.dblVal == b.dblVal;
    case GXVT_UNKNOWN: return a.punkVal == b.punkVal;
    case GXVT_PTR: return a.pvoidVal == b.pvoidVal;
    case GXVT_STR: case GXVT_STR2:
      // Null equals only null, not the empty text, and strcmp must not see a null pointer.
      if (!a.pstrVal || !b.pstrVal) return a.pstrVal == b.pstrVal;
      return std::strcmp(a.pstrVal, b.pstrVal) == 0;
    case GXVT_BLOB: {
      uint32_t n = GXVALBlobLength(a);
      // The zero test comes before memcmp because an empty block may have no bytes to point at.
      return n == GXVALBlobLength(b) && (n == 0 || std::memcmp(a.pbyteVal, b.pbyteVal, n) == 0);
    }
    case GXVT_CLSID: return *a.pguidVal == *b.pguidVal;
    default: return false;
  }
}

// The pointer a value owns (text, bytes, GUID), or null.
inline const void* OwnedPointer(const tagGXVAL& v) {
  // Object and raw pointers are left out because their copies share the same address.
  switch (v.vt & GXVT_TYPEMASK) {
    case GXVT_STR: case GXVT_STR2: case GXVT_BLOB: case GXVT_CLSID: return v.pvoidVal;
    default: return nullptr;
  }
}

}  // namespace valuetest
