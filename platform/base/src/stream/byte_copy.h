// Byte copies shared by the streams and the template data: appending to a
// held byte vector and handing bytes out as a new IGXBuffer, with memory
// exhaustion turned into result codes.
#pragma once

#include <cstddef>
#include <vector>

#include "gx/value.h"

namespace gx::stream {

// Appends length bytes of data; GXE_OUTOFMEMORY leaves bytes unchanged.
HRESULT AppendBytes(std::vector<char>& bytes, const char* data, size_t length);

// A new buffer holding a copy of the bytes, followed by a zero byte when
// terminate is set (the size then counts it). Sizes above GX_BUFFER_MAX and
// failed allocations give GXE_OUTOFMEMORY.
HRESULT CopyToBuffer(const void* data, size_t length, bool terminate, IGXBuffer** out);

}  // namespace gx::stream
