// Request values as parameters of dynamic statements and procedure calls,
// and output parameters back as values.
#pragma once

#include <ctpublic.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gx/dataaccess.h"
#include "gx/value.h"

class GXDSSYBModule;
class GXDSSYBResultSet;

// One value as Client-Library takes it: its data type, bytes and indicator
// (-1 for a null).
struct GXSYBParam {
  CS_INT datatype = CS_CHAR_TYPE;
  std::vector<uint8_t> bytes;
  CS_SMALLINT indicator = 0;
  CS_INT Length() const { return static_cast<CS_INT>(bytes.size()); }
};

// The parameter of a value: integers of 8, 16 and 32 bits, floats, a
// boolean as a bit, texts (a date escape "{ts '...'}" unwrapped to its
// date, and the value's text replaced by it). 0; GXE_NOTAVAILABLE for an escape
// without an end; 0x80240011 for a type without a parameter form.
HRESULT SetParamVals(tagGXVAL* value, GXSYBParam* out);
// The values of a dynamic statement's execute, in marker order (an empty
// value is sent as no bytes, not as null). 0, or GXE_NOTAVAILABLE.
HRESULT GXSYBSendParams(CS_COMMAND* command, std::vector<GXSYBParam>* params);
// Column `ordinal` of the current row of an output result set as a value of
// the kind its parameter was sent as (a null as GXVT_NULL). 0, or
// GXE_NOTAVAILABLE.
HRESULT GetParamVals(unsigned long ordinal, IGXResultSet* results, CS_INT datatype, tagGXVAL* value);

// The keys parameter n is looked up under in the caller's list: its
// marker's text (`marker`, null or "?" for none), ":n", "n".
struct GXSYBParamKeys {
  std::string keys[3];
  int count = 0;
};
GXSYBParamKeys GXSYBMakeParamKeys(const char* marker, unsigned long n);
// The value of a parameter under the first of its keys the list has. 0 with
// the value (GXVALClear it); GXE_NOTAVAILABLE (logged 0x8031002C with the last
// key tried).
HRESULT GXSYBFindParam(GXDSSYBModule* module, const GXSYBParamKeys& keys, IGXValList* values, tagGXVAL* value);
inline HRESULT GXSYBFindParam(GXDSSYBModule* module, const char* marker, IGXValList* values, unsigned long n,
                              tagGXVAL* value) {
  return GXSYBFindParam(module, GXSYBMakeParamKeys(marker, n), values, value);
}
