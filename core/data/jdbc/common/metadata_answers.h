// How the drivers' database metadata objects hand out a fixed answer: a
// text cut to the caller's buffer and terminated, a flag, a number; a null
// output answers GXE_POINTER.
#pragma once

#include <algorithm>
#include <cstring>

#include "gx/results.h"

// `text` into the buffer; GXE_POINTER for a null buffer, size 0 or a size
// below `least`.
inline HRESULT GXAnswerText(const char* text, char* buffer, unsigned long size, unsigned long least = 1) {
  if (!buffer || size == 0 || size < least) return GXE_POINTER;
  const size_t n = std::min<size_t>(std::strlen(text), size - 1);
  std::memcpy(buffer, text, n);
  buffer[n] = 0;
  return GX_OK;
}

inline HRESULT GXAnswerFlag(char* out, bool value) {
  if (!out) return GXE_POINTER;
  *out = value ? 1 : 0;
  return GX_OK;
}

inline HRESULT GXAnswerNumber(unsigned long* out, unsigned long value) {
  if (!out) return GXE_POINTER;
  *out = value;
  return GX_OK;
}
