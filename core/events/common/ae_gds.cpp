/*
 * Reads one configuration value into a StoredValue, growing the buffer to the size the key reports
 * and trying at most three times.
 */
#include "ae_gds.h"

#include <cstring>
#include <new>
#include <vector>

namespace gx::ae {
namespace {

constexpr size_t kFirstRead = 256;

}  // namespace

HRESULT GXAEGdsKey(IGXGDSKey* key, const char* name, StoredValue* out) {
  *out = StoredValue{};
  try {
    std::vector<char> buffer(kFirstRead);
    for (int attempt = 0; attempt < 3; ++attempt) {
      unsigned long type = 0, size = static_cast<unsigned long>(buffer.size());
      const HRESULT r = key->GetValue(name, &type, buffer.data(), &size);
      // A value of 300 bytes fails the first read at 256 and fits the second at 300.
      if (r == GXE_GDS_TOOSMALL && size > buffer.size()) {
        buffer.resize(size);  // rewritten by another process meanwhile: read again
        continue;
      }
      if (r == GXE_GDS_NOTFOUND) return GX_OK;
      if (r != GX_OK) return r;
      out->present = true;
      out->type = type;
      if (type == GX_GDS_TYPE_NUMBER && size >= 4) std::memcpy(&out->number, buffer.data(), 4);
      // The length stops at the first zero or at size, so text stored without a zero is not
      // overrun.
      if (type == GX_GDS_TYPE_TEXT) out->text.assign(buffer.data(), strnlen(buffer.data(), size));
      return GX_OK;
    }
    return GXE_GDS_TOOSMALL;
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
}

}  // namespace gx::ae
