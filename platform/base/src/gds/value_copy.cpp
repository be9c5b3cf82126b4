/*
 * Copies names, values and texts to callers' buffers, testing the size before the copy. When a
 * buffer is too small, a name or value is not copied and the needed size is reported, while
 * CopyTextCut copies what fits.
 */
#include "value_copy.h"

#include <cstring>

#include "gx/gds.h"

namespace gx::gds {

HRESULT CopyNameOut(std::string_view name, char* buffer, unsigned long* size) {
  if (!buffer || !size) return GXE_POINTER;
  if (*size < name.size() + 1) {
    if (*size > 0) buffer[0] = '\0';
    *size = name.size() + 1;
    return GXE_GDS_TOOSMALL;
  }
  std::memcpy(buffer, name.data(), name.size());
  buffer[name.size()] = '\0';
  *size = name.size();
  return GX_OK;
}

HRESULT CopyValueOut(const ConfValue& value, unsigned long* type, void* data, unsigned long* size) {
  if (type) *type = value.type;
  const bool number = value.type == kTypeNumber;
  const unsigned long needed = number ? sizeof(uint32_t) : value.text.size() + 1;
  // No buffer means a query: type and size are filled in and nothing is copied.
  if (!data) {
    if (size) *size = needed;
    return GX_OK;
  }
  if (!size) return GXE_POINTER;
  if (*size < needed) {
    if (!number && *size > 0) static_cast<char*>(data)[0] = '\0';
    *size = needed;
    return GXE_GDS_TOOSMALL;
  }
  if (number) {
    std::memcpy(data, &value.number, sizeof(uint32_t));
  } else {
    std::memcpy(data, value.text.c_str(), needed);
  }
  *size = needed;
  return GX_OK;
}

HRESULT CopyTextCut(std::string_view text, char* buffer, unsigned long size) {
  if (!buffer || size == 0) return GXE_POINTER;
  // One byte is kept for the zero: five characters in a size of 5 give n = 4 and GXE_GDS_TOOSMALL,
  // in a size of 6 they fit.
  size_t n = text.size() < size ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n == text.size() ? GX_OK : GXE_GDS_TOOSMALL;
}

}  // namespace gx::gds
