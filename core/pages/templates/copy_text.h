// Copying texts into callers' buffers: cut to the buffer, never past it.
#pragma once

#include <cstring>
#include <string_view>

#include "gx/results.h"

namespace gx::tmpl {

// Copies as much of text as fits with a terminator (nothing for size 0).
inline void CopyCut(std::string_view text, char* out, unsigned long size) {
  if (size == 0) return;
  const size_t n = text.size() < size ? text.size() : size - 1;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// A tag's text reader: GXE_POINTER for a null buffer, GXE_NOTAVAILABLE when
// the tag has no such text.
inline HRESULT CopyTagText(std::string_view text, char* out, unsigned long size) {
  if (!out) return GXE_POINTER;
  if (text.empty()) return GXE_NOTAVAILABLE;
  CopyCut(text, out, size);
  return GX_OK;
}

}  // namespace gx::tmpl
