// Byte copies into vectors and buffers.
#include "byte_copy.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "gx/ptr.h"

namespace gx::stream {

HRESULT AppendBytes(std::vector<char>& bytes, const char* data, size_t length) {
  try {
    bytes.insert(bytes.end(), data, data + length);
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  } catch (const std::length_error&) {
    return GXE_OUTOFMEMORY;
  }
  return GX_OK;
}

HRESULT CopyToBuffer(const void* data, size_t length, bool terminate, IGXBuffer** out) {
  *out = nullptr;
  size_t size = length + (terminate ? 1 : 0);
  if (length > GX_BUFFER_MAX || size > GX_BUFFER_MAX) return GXE_OUTOFMEMORY;
  GXPtr<IGXBuffer> buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!buffer) return GXE_OUTOFMEMORY;
  if (size == 0) {
    *out = buffer.detach();
    return GX_OK;
  }
  HRESULT r = buffer->Alloc(size);
  if (GXFailed(r)) return r;
  if (length) std::memcpy(buffer->GetAddress(), data, length);  // Alloc zeroed the terminator
  *out = buffer.detach();
  return GX_OK;
}

}  // namespace gx::stream
