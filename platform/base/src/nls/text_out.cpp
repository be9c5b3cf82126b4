#include "text_out.h"

#include <algorithm>

#include "gx/nls.h"

namespace gx::nls {
namespace {

template <class Char, class Out>
HRESULT CopyInto(std::basic_string_view<Char> text, Out* out, unsigned long size) {
  if (!out) return GXE_POINTER;
  if (text.size() + 1 > size) {
    if (size > 0) out[0] = 0;
    return GXE_NLS_NOROOM;
  }
  std::copy(text.begin(), text.end(), out);
  out[text.size()] = 0;
  return GX_OK;
}

}  // namespace

HRESULT CopyText(std::string_view text, char* out, unsigned long size) {
  return CopyInto(text, out, size);
}

HRESULT CopyText(std::u16string_view text, uint16_t* out, unsigned long units) {
  return CopyInto(text, out, units);
}

}  // namespace gx::nls
