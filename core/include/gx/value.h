// Typed values (tagGXVAL), value lists (IGXValList), their marshalled form
// (IGXMarshal) and byte buffers (IGXBuffer).
#pragma once

#include <cstdint>

#include "gx/types.h"
#include "gx/unknown.h"

// Type numbers of tagGXVAL. The top four bits of the type word are flags and
// are masked off (GXVT_TYPEMASK) before a type test.
enum : uint16_t {
  GXVT_EMPTY = 0,
  GXVT_NULL = 1,
  GXVT_I2 = 2,        // signed 16-bit
  GXVT_I4 = 3,        // signed 32-bit
  GXVT_R4 = 4,        // single float
  GXVT_R8 = 5,        // double
  GXVT_ERROR = 10,    // result code
  GXVT_BOOL = 11,     // boolean (16-bit)
  GXVT_UNKNOWN = 13,  // interface object (counted reference)
  GXVT_I1 = 16,       // signed byte
  GXVT_UI1 = 17,      // unsigned byte
  GXVT_UI2 = 18,      // unsigned 16-bit
  GXVT_UI4 = 19,      // unsigned 32-bit
  GXVT_PTR = 24,      // plain pointer, never owned, never marshalled
  GXVT_STR = 30,      // NUL-terminated text
  GXVT_STR2 = 31,     // NUL-terminated text (second string type, same handling)
  GXVT_BLOB = 65,     // byte block; byte count in wReserved1 (low) and wReserved2 (high)
  GXVT_CLSID = 72,    // class id: pguidVal points at a 16-byte GUID
};
constexpr uint16_t GXVT_TYPEMASK = 0x0FFF;
constexpr uint16_t GXVT_BYREF = 0x1000;  // text or bytes owned elsewhere

// One typed value: 16-bit type, three reserved 16-bit words, an 8-byte union.
struct tagGXVAL {
  uint16_t vt;
  uint16_t wReserved1;
  uint16_t wReserved2;
  uint16_t wReserved3;
  union {
    int16_t iVal;
    uint16_t uiVal;
    int16_t boolVal;
    int32_t lVal;
    uint32_t ulVal;
    HRESULT codeVal;
    void* pvoidVal;
    float fltVal;
    double dblVal;
    int8_t cVal;
    uint8_t bVal;
    IUnknown* punkVal;
    char* pstrVal;
    uint8_t* pbyteVal;
    GUID* pguidVal;
  };
};
static_assert(sizeof(tagGXVAL) == 16, "tagGXVAL must be 16 bytes");
using GXVAL = tagGXVAL;

struct IGXBuffer;

// A list of named, typed values. The list owns its values: SetVal copies the
// value (text, bytes and class ids are duplicated, objects gain a reference).
// Names are case-sensitive; enumeration follows insertion order.
struct IGXValList : IGXObject {
  virtual HRESULT ResetPosition() = 0;
  // Copies the next name into the buffer; nonzero at the end of the list, and
  // when the buffer cannot hold the name (the position then stays put).
  virtual HRESULT GetNextKey(char* name, unsigned long size) = 0;
  virtual unsigned long GetCount() = 0;
  // A copy of the value, owned by the caller (free it with GXVALClear); 0 when found.
  virtual HRESULT GetVal(const char* name, tagGXVAL* out) = 0;
  // The value itself; the list keeps ownership of what it points at.
  virtual HRESULT GetValByRef(const char* name, tagGXVAL* out) = 0;
  // Copies the value; replaces an earlier value of the same name.
  virtual HRESULT SetVal(const char* name, const tagGXVAL* value) = 0;
  // Takes the value over without copying (the caller's tagGXVAL is emptied).
  virtual HRESULT SetValByRef(const char* name, tagGXVAL* value) = 0;
  virtual HRESULT RemoveVal(const char* name) = 0;

 protected:
  ~IGXValList() = default;
};

// The marshalled form of a value list (big-endian, the same on every engine).
struct IGXMarshal : IGXObject {
  virtual HRESULT MarshalSize(unsigned long* size) = 0;
  virtual HRESULT Marshal(uint8_t* out, unsigned long size) = 0;
  virtual HRESULT Unmarshal(const uint8_t* in, unsigned long size) = 0;
  virtual HRESULT MarshalBuffer(IGXBuffer* buffer, unsigned long offset) = 0;
  virtual HRESULT UnmarshalBuffer(IGXBuffer* buffer, unsigned long offset) = 0;

 protected:
  ~IGXMarshal() = default;
};

// A byte buffer. Alloc sets the size (the bytes are zeroed); the address is
// writable in place and stays valid until the next Alloc.
struct IGXBuffer : IGXObject {
  virtual HRESULT Alloc(unsigned long size) = 0;
  virtual unsigned long GetSize() = 0;
  virtual uint8_t* GetAddress() = 0;

 protected:
  ~IGXBuffer() = default;
};

// Plain functions of the base library follow (value lists, values, buffers,
// GUID text, time).
