// Typed values (tagGXVAL), value lists (IGXValList), their marshalled form
// (IGXMarshal) and byte buffers (IGXBuffer).
#pragma once

#include <cstddef>
#include <cstdint>

#include "gx/results.h"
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

// The members of a value's 8-byte union, all starting at its first byte;
// shared by tagGXVAL (anonymous union) and GXVALUE (named), so the two agree.
#define GX_VALUE_MEMBERS \
  int16_t iVal;          \
  uint16_t uiVal;        \
  int16_t boolVal;       \
  int32_t lVal;          \
  uint32_t ulVal;        \
  HRESULT codeVal;       \
  void* pvoidVal;        \
  float fltVal;          \
  double dblVal;         \
  int8_t cVal;           \
  uint8_t bVal;          \
  IUnknown* punkVal;     \
  char* pstrVal;         \
  uint8_t* pbyteVal;     \
  GUID* pguidVal;

// One typed value: 16-bit type, three reserved 16-bit words, an 8-byte union.
struct tagGXVAL {
  uint16_t vt;
  uint16_t wReserved1;
  uint16_t wReserved2;
  uint16_t wReserved3;
  union {
    GX_VALUE_MEMBERS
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

// ---------------------------------------------------------------------------
// Plain functions of the base library: values, value lists, buffers, GUID
// text and wire order, time.
//
// What a value owns. A value of type 30 or 31 owns its text, 65 its bytes and
// 72 its GUID, unless its type word carries GXVT_BYREF; type 13 holds one
// counted reference on its object; every other type holds its number inline
// (type 24's pointer is never owned). Owned text is allocated with new char[],
// bytes with new uint8_t[], a GUID with new GUID: GXVALClear frees them that
// way, so a value handed over with SetValByRef must be built the same way
// (given a value flagged GXVT_BYREF, SetValByRef stores a copy instead).
// Copies (SetVal, GetVal, GXVALCopy) always own what they point at and never
// carry GXVT_BYREF. Types other than those listed above are refused with
// GXE_VAL_WRONGTYPE: the list could not know what such a value owns.
//
// Result codes: a null argument gives GXE_POINTER and the codes below; on
// failure no out-value is touched.
// ---------------------------------------------------------------------------

constexpr HRESULT GXE_VAL_NOTFOUND = GXE_NOTAVAILABLE;  // no value of that name; end of an enumeration
constexpr HRESULT GXE_VAL_WRONGTYPE = GXE_WRONGTYPE;    // the value is not of the type asked for, or of no known type
constexpr HRESULT GXE_VAL_INVALID = 0x80240006;         // malformed input: marshalled bytes, GUID text, a name or block too long
constexpr HRESULT GXE_VAL_TOOSMALL = GXE_OUTOFMEMORY;   // the caller's buffer has no room for the result

// Longest value name in bytes, without its terminator (the marshalled form
// counts a name with its terminator in 16 bits).
constexpr size_t GX_VALNAME_MAX = 65534;
// Largest size IGXBuffer::Alloc accepts; larger requests give GXE_OUTOFMEMORY.
constexpr unsigned long GX_BUFFER_MAX = 1ul << 30;
// Bytes GXGUIDToString writes: 38 characters of "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" and a NUL.
constexpr size_t GX_GUID_STRING_SIZE = 39;
// Bytes of a GUID in network order.
constexpr size_t GX_GUID_WIRE_SIZE = 16;

// The byte count of a type-65 value, kept in its first two reserved words.
inline uint32_t GXVALBlobLength(const tagGXVAL& v) {
  return static_cast<uint32_t>(v.wReserved1) | (static_cast<uint32_t>(v.wReserved2) << 16);
}
inline void GXVALSetBlobLength(tagGXVAL& v, uint32_t length) {
  v.wReserved1 = static_cast<uint16_t>(length);
  v.wReserved2 = static_cast<uint16_t>(length >> 16);
}

// Values.
// Frees what the value owns (see above), releases an object, and leaves the
// value empty (type 0). A value of no known type is only emptied.
HRESULT GXVALClear(tagGXVAL* value);
// Deep copy into dest, which is treated as uninitialised: it is overwritten,
// not cleared, so clear it first when it holds an owned value. A source of no
// known type gives GXE_VAL_WRONGTYPE; a failed allocation GXE_OUTOFMEMORY.
HRESULT GXVALCopy(tagGXVAL* dest, const tagGXVAL* src);

// The 8-byte value part of a tagGXVAL, for GXGetValList and GXSetValList.
union GXVALUE {
  GX_VALUE_MEMBERS
};
static_assert(sizeof(GXVALUE) == 8, "GXVALUE must be 8 bytes");

// Value lists. A list is safe to use from several threads at once. Values
// read by reference (GXGetValList, GXGetValListString, GXGetValListBLOB,
// GetValByRef) stay valid while the value stays in the list unreplaced.

// A new empty list with one reference for the caller (it also answers
// IID_IGXMarshal); null when memory runs out.
IGXValList* GXCreateValList();

// Writes the list's marshalled form (IGXMarshal's) into the room of `out`
// and its length into *written, in one pass over the list: for a caller
// that puts the length in front of the form. GXE_VAL_TOOSMALL when the room
// is short; a list without IGXMarshal gives GXE_NOINTERFACE.
HRESULT GXMarshalValList(IGXValList* list, uint8_t* out, unsigned long room, unsigned long* written);

// The type word and the value itself, by reference (an object gains no
// reference, text is not copied); 0 when found.
HRESULT GXGetValList(IGXValList* list, const char* name, uint16_t* type, GXVALUE* value);
// Stores a copy of the value under the name, as SetVal does. Type 65 needs its
// byte count and is refused here (use GXSetValListBLOB).
HRESULT GXSetValList(IGXValList* list, const char* name, uint16_t type, GXVALUE value);

// The text of a type-30 or type-31 value, by reference. A text value whose
// pointer is null gives GXE_VAL_NOTFOUND.
HRESULT GXGetValListString(IGXValList* list, const char* name, const char** text);
// Stores a copy of the text as type 30.
HRESULT GXSetValListString(IGXValList* list, const char* name, const char* text);
// A name and a text by address and length; neither needs a terminating
// zero, and each counts up to its first zero if it holds one.
struct GXNamedText {
  const char* name;
  size_t nameLength;
  const char* text;
  size_t textLength;
};
// Stores a copy of each text as type 30 under its name, in order, as that
// many GXSetValListString calls would (a name given twice keeps the last
// text). A list made by GXCreateValList takes them all at once. 0, or the
// first failure (GXE_VAL_INVALID for a name longer than GX_VALNAME_MAX); the
// other texts are stored all the same, except when memory runs out
// (GXE_OUTOFMEMORY), when some may be missing.
HRESULT GXSetValListStrings(IGXValList* list, const GXNamedText* texts, size_t count);

// Any integer value (types 2, 3, 10, 11, 16, 17, 18, 19) as 32 bits: signed
// types sign-extended, unsigned ones zero-extended, type 19 bit for bit.
HRESULT GXGetValListInt(IGXValList* list, const char* name, int32_t* value);
// The same, 0 when the list or the value is missing or not an integer.
int32_t GXGetValListInt(IGXValList* list, const char* name);
// Stores a signed 32-bit value (type 3).
HRESULT GXSetValListInt(IGXValList* list, const char* name, int32_t value);

// The class id of a type-72 value, copied.
HRESULT GXGetValListGUID(IGXValList* list, const char* name, GUID* guid);

// The bytes and byte count of a type-65 value, by reference.
HRESULT GXGetValListBLOB(IGXValList* list, const char* name, const uint8_t** bytes,
                         unsigned long* length);
// Stores a copy of the bytes as type 65. bytes may be null only when length is
// 0; a length beyond 32 bits gives GXE_VAL_INVALID.
HRESULT GXSetValListBLOB(IGXValList* list, const char* name, const void* bytes,
                         unsigned long length);

// Buffers: a new empty IGXBuffer (size 0, null address) with one reference
// for the caller; null when memory runs out.
IGXBuffer* GXCreateBuffer();

// GUID text, the registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": the
// first three groups are the 32-bit and two 16-bit numbers, the last two the
// eight bytes of Data4 in order. Reading takes either case and refuses
// anything else (GXE_VAL_INVALID): a wrong length, missing braces or dashes, a
// non-hex digit, trailing characters.
HRESULT GXStringToGUID(const char* text, GUID* guid);
// The same for text that is not NUL-terminated (a GUID inside a message):
// exactly length characters are read, and they must be the 38 of the form.
HRESULT GXStringToGUID(const char* text, size_t length, GUID* guid);
// Writes the text in upper case with its NUL: the buffer must hold
// GX_GUID_STRING_SIZE (39) bytes.
HRESULT GXGUIDToString(const GUID* guid, char* buffer);
// The same, refusing a buffer of fewer than GX_GUID_STRING_SIZE bytes with GXE_VAL_TOOSMALL.
HRESULT GXGUIDToString(const GUID* guid, char* buffer, size_t size);

// A GUID on a wire: 16 bytes, the first three groups big-endian, then Data4.
// bytes need no alignment.
HRESULT GXhtonGUID(const GUID* guid, uint8_t* bytes);
HRESULT GXntohGUID(const uint8_t* bytes, GUID* guid);

// Monotonic time in nanoseconds; only differences of two readings mean anything.
uint64_t GXGetTimeNS();
