// The administration buffers: "inbuf" and "outbuf" as buffer objects in an
// administration request's input list, and the byte layouts of the general
// commands 100, 110 and 140, read and written in one place for every module.
//
// Numbers are big-endian and may stand at any address.
//
//   100 set    inbuf   u16 count, u8 flag, count × (u16 id, '(', s32 value)
//   110 get    inbuf   u16 count, u8 flag, count × u16 id
//              outbuf  u16 byte count (5 × count), count × ('(', s32 value)
//   140 stats  inbuf   u16 count, count × u16 id
//              outbuf  count × s32 value
//
// The flag of 100 and 110 is 0 when the configuration directory is written or
// read as well, nonzero when only the values in use count.
//
// Every failure of the layout (an inbuf shorter than its count says, an
// outbuf without room, a missing '(') is GXE_NOTAVAILABLE, the code an
// administration object gives for a command it cannot carry out.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "gx/types.h"
#include "gx/value.h"

constexpr uint8_t GXADMIN_VALUE_MARK = '(';  // stands before every value of 100 and 110

// The buffer stored under `name` (an object value, type 13, that answers
// IGXBuffer), with one reference for the caller. Absent: the list's lookup
// code (GXE_NOTAVAILABLE); present but not a buffer object: GXE_NOTAVAILABLE.
HRESULT GXAdminGetBuffer(IGXValList* list, const char* name, IGXBuffer** out);
// Stores the buffer under `name` as an object value (the list counts it).
HRESULT GXAdminSetBuffer(IGXValList* list, const char* name, IGXBuffer* buffer);

// --- The administration object's side --------------------------------------

// Applies one value of 100; its result stops the command when nonzero.
using GXAdminSetFn = std::function<HRESULT(uint16_t id, int32_t value)>;
// Gives the value of one id for 110 or 140; nonzero (an unknown id) stops the command.
using GXAdminGetFn = std::function<HRESULT(uint16_t id, int32_t* value)>;

// Command 100 on the "inbuf" of `in`. *flag is set before the first call of
// `set`. An inbuf that is missing or too short is refused before any value is
// applied; then the entries are applied in order until a missing '('
// (GXE_NOTAVAILABLE) or a failing `set` (its result): values applied before stay.
HRESULT GXAdminDecodeSet(IGXValList* in, uint8_t* flag, const GXAdminSetFn& set);
// Command 110: asks `get` for each id of "inbuf" and writes '(' and the value
// into "outbuf"; when every id was answered, writes the byte count in the
// first two bytes. *flag is set before the first call. Missing or short
// buffers are refused before anything is written.
HRESULT GXAdminEncodeGet(IGXValList* in, uint8_t* flag, const GXAdminGetFn& get);
// Command 140: asks `get` for each id of "inbuf" and writes the values into
// "outbuf" in order. A count of 0 writes nothing.
HRESULT GXAdminEncodeStats(IGXValList* in, const GXAdminGetFn& get);

// Text values (value type 10), for settings that are texts:
//
//   100 set    inbuf   u16 count, u8 flag, count × (u16 id, u8 10, text, NUL)
//   110 get    inbuf   u16 count, u8 flag, count × u16 id
//              outbuf  u16 byte count, count × (u8 10, text, NUL)
constexpr uint8_t GXADMIN_TEXT_TYPE = 10;
using GXAdminSetTextFn = std::function<HRESULT(uint16_t id, const std::string& text)>;
using GXAdminGetTextFn = std::function<HRESULT(uint16_t id, std::string* text)>;

// Command 100 with texts: applies the entries in order until one is short,
// of another type or without its NUL (GXE_NOTAVAILABLE) or `set` fails (its
// result); entries applied before stay. With `anyType` each entry's type
// byte is taken whatever it holds (for senders that leave it unset).
HRESULT GXAdminDecodeSetText(IGXValList* in, uint8_t* flag, const GXAdminSetTextFn& set, bool anyType = false);
// Command 110 with texts: an outbuf without room for the byte count is
// refused before anything is asked; a text without room stops the command
// (GXE_NOTAVAILABLE) with the byte count unwritten.
HRESULT GXAdminEncodeGetText(IGXValList* in, uint8_t* flag, const GXAdminGetTextFn& get);

// --- The sender's side (administration clients, modules commanding others) --

struct GXAdminValue {
  uint16_t id;
  int32_t value;
};

// Each fills `buffer` (sized to fit with Alloc) with the inbuf of the command.
HRESULT GXAdminWriteSetRequest(IGXBuffer* buffer, uint8_t flag, std::span<const GXAdminValue> values);
HRESULT GXAdminWriteGetRequest(IGXBuffer* buffer, uint8_t flag, std::span<const uint16_t> ids);
HRESULT GXAdminWriteStatsRequest(IGXBuffer* buffer, std::span<const uint16_t> ids);
// Reads the outbuf of 110: refuses a byte count beyond the buffer or not a
// multiple of 5, and a missing '('.
HRESULT GXAdminReadGetReply(IGXBuffer* buffer, std::vector<int32_t>* values);
// Reads `count` values from the outbuf of 140; refuses a buffer too short.
HRESULT GXAdminReadStatsReply(IGXBuffer* buffer, size_t count, std::vector<int32_t>* values);
