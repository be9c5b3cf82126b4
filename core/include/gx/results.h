// Result codes: 0 is success; a failure has the top bit set, its facility in
// the second byte and a code in the low 16 bits. Message ids share the layout.
#pragma once

#include "gx/types.h"

constexpr bool GXFailed(HRESULT r) { return (r & 0x80000000u) != 0; }
constexpr bool GXSucceeded(HRESULT r) { return !GXFailed(r); }
constexpr uint8_t GXFacilityOf(HRESULT r) { return static_cast<uint8_t>((r >> 16) & 0xFFu); }
constexpr uint16_t GXCodeOf(HRESULT r) { return static_cast<uint16_t>(r & 0xFFFFu); }
constexpr HRESULT GXMakeResult(uint8_t facility, uint16_t code) {
  return 0x80000000u | (static_cast<uint32_t>(facility) << 16) | code;
}

// Facilities.
enum : uint8_t {
  GX_FAC_BINDER = 0x04,
  GX_FAC_REQ = 0x0B,
  GX_FAC_REQSTEP = 0x0C,
  GX_FAC_PROT = 0x0F,
  GX_FAC_REPOSIT = 0x11,
  GX_FAC_EVAL = 0x14,
  GX_FAC_TEMPLATE = 0x15,
  GX_FAC_DATA = 0x16,
  GX_FAC_DATAP = 0x17,
  GX_FAC_ADMINSRV = 0x1F,
  GX_FAC_FRAMEWORK = 0x24,
  GX_FAC_ADMINCLI = 0x27,
  GX_FAC_LOADQ = 0x34,
};

constexpr HRESULT GX_OK = 0;

// Framework codes (facility 0x24). A library's own classes use one set
// consistently: the plain set or the cfdll set.
constexpr HRESULT GXE_POINTER = 0x80240002;       // a required out-pointer or argument is null
constexpr HRESULT GXE_NOINTERFACE = 0x80240003;   // QueryInterface: interface not answered
constexpr HRESULT GXE_NONZERO_ARG = 0x80240004;   // an argument that must be 0 is not 0
constexpr HRESULT GXE_OUTOFMEMORY = 0x80240008;   // an allocation failed
constexpr HRESULT GXE_NOTAVAILABLE = 0x8024000D;  // object not available, owner gone, or a call failed
constexpr HRESULT GXE_CF_FAIL = 0x80240011;       // cfdll set: class not available or creation failed
constexpr HRESULT GXE_CF_POINTER = 0x80240014;    // cfdll set: null out-pointer
constexpr HRESULT GXE_CF_NOINTERFACE = 0x80240015;// cfdll set: interface not answered
constexpr HRESULT GXE_CF_AGGREGATION = 0x80240016;// cfdll set: aggregation requested
// Codes of this system's own base library, each with one meaning (no Part
// gives these; the cfdll set's 0x80240011 and the "interface not answered"
// 0x8024000E of later modules keep theirs).
constexpr HRESULT GXE_WRONGTYPE = 0x80240012;      // a value is of another type than the one asked for
constexpr HRESULT GXE_CLOSED = 0x80240013;         // the object was closed and takes nothing more
constexpr HRESULT GXE_FILE = 0x80240017;           // a file is damaged or cannot be read or written
// A message queue (gx/msgqueue.h) was closed: a reader's loop ends.
constexpr HRESULT GXE_QUEUE_CLOSED = 0x80080010;

// The two code sets, for code shared by classes of either kind.
struct GXCodeSet {
  HRESULT nullPointer;
  HRESULT noInterface;
  HRESULT notAvailable;
};
inline constexpr GXCodeSet GX_PLAIN_CODES{GXE_POINTER, GXE_NOINTERFACE, GXE_NOTAVAILABLE};
inline constexpr GXCodeSet GX_CFDLL_CODES{GXE_CF_POINTER, GXE_CF_NOINTERFACE, GXE_CF_FAIL};
