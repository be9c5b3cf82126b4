// Conversions between UTF-16 and an environment's operating character set,
// handing out new[] buffers that the caller frees with delete[].
#include <algorithm>
#include <new>
#include <string>

#include "charset_conversion.h"
#include "gx/nls.h"
#include "gx/ptr.h"

namespace {

// The environment's operating charset name.
HRESULT OperatingCharset(IGXNLSEnvironment* env, char (&name)[GX_CHARSET_NAME_MAX + 1]) {
  if (!env) return GXE_POINTER;
  return env->GetCharset(name, sizeof name);
}

// A new[] copy of n characters and a terminating 0.
template <class Char, class Source>
Char* NewCopy(const Source* text, size_t n) {
  Char* copy = new (std::nothrow) Char[n + 1];
  if (!copy) return nullptr;
  std::copy(text, text + n, copy);
  copy[n] = 0;
  return copy;
}

size_t UnitLength(const uint16_t* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace

HRESULT GXConvertUnicodeToOperatingCharset(IGXNLSEnvironment* environment, const uint16_t* units,
                                           unsigned long count, char** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!units && count != 0) return GXE_POINTER;
  char charset[GX_CHARSET_NAME_MAX + 1];
  if (HRESULT hr = OperatingCharset(environment, charset); GXFailed(hr)) return hr;
  std::string text;
  std::u16string source(units, units + count);
  if (HRESULT hr = gx::nls::FromUtf16(charset, source, text); GXFailed(hr)) return hr;
  *out = NewCopy<char>(text.data(), text.size());
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

HRESULT GXConvertOperatingCharsetToUnicode(IGXNLSEnvironment* environment, const char* text,
                                           uint16_t** out, unsigned long* count) {
  if (!out || !count || !text) return GXE_POINTER;
  *out = nullptr;
  *count = 0;
  char charset[GX_CHARSET_NAME_MAX + 1];
  if (HRESULT hr = OperatingCharset(environment, charset); GXFailed(hr)) return hr;
  std::u16string units;
  if (HRESULT hr = gx::nls::ToUtf16(charset, text, units); GXFailed(hr)) return hr;
  *out = NewCopy<uint16_t>(units.data(), units.size());
  if (!*out) return GXE_OUTOFMEMORY;
  *count = units.size();
  return GX_OK;
}

uint16_t* GXStrConvOperatingCharsetToUnicode(const char* text) {
  if (!text) return nullptr;
  GXPtr<IGXNLSEnvironment> env = GXPtr<IGXNLSEnvironment>::Adopt(GXGetThreadNLSEnvironment());
  uint16_t* units = nullptr;
  unsigned long count = 0;
  if (!env || GXFailed(GXConvertOperatingCharsetToUnicode(env.get(), text, &units, &count)))
    return nullptr;
  return units;
}

char* GXStrConvUnicodeToOperatingCharset(const uint16_t* text) {
  if (!text) return nullptr;
  GXPtr<IGXNLSEnvironment> env = GXPtr<IGXNLSEnvironment>::Adopt(GXGetThreadNLSEnvironment());
  char* bytes = nullptr;
  if (!env || GXFailed(GXConvertUnicodeToOperatingCharset(env.get(), text, UnitLength(text), &bytes)))
    return nullptr;
  return bytes;
}
