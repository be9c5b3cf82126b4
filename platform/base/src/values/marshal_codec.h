// The marshalled form of a value list (see the format in marshal_codec.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "owned_value.h"
#include "value_table.h"

// Internal to libgxbase: hidden, so calls between its files bind directly.
#pragma GCC visibility push(hidden)

namespace gx::values {

// The byte count of the marshalled form; GXE_VAL_INVALID when a value cannot
// be represented (a text of 4 GiB or more).
HRESULT MarshalledSize(const ValueTable& table, uint64_t& size);
// Writes the marshalled form into exactly size bytes (size from MarshalledSize).
void WriteMarshalled(const ValueTable& table, uint8_t* out, size_t size);

// Reads the whole input into a table of its own (a name given twice keeps
// the later value). On any fault the code says why (GXE_VAL_INVALID for
// malformed input, GXE_OUTOFMEMORY) and the table is to be dropped.
HRESULT ParseMarshalled(const uint8_t* in, size_t size, ValueTable& out);

}  // namespace gx::values

#pragma GCC visibility pop
