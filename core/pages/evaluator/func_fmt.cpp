/*
 * Fetches the value that the first argument names and turns it into a text buffer, using the
 * second argument as the pattern. Text takes a path of its own: it is returned untouched unless a
 * pattern is given and it starts like a number, in which case it is converted to a double and
 * formatted like one.
 */
#include "func_fmt.h"

#include <locale.h>
#include <stdlib.h>

#include <cstring>
#include <optional>
#include <string>

#include "data_lookup.h"
#include "eval_arg_text.h"
#include "eval_mgr.h"
#include "gx/ptr.h"

namespace {

std::string BufferText(IGXBuffer* b) {
  const char* bytes = reinterpret_cast<const char*>(b->GetAddress());
  // The length is bounded by the buffer's size, so text that fills the buffer without a
  // terminating NUL is still read within it.
  return bytes ? std::string(bytes, strnlen(bytes, b->GetSize())) : std::string();
}

// After an optional "-" and then an optional ".", a digit.
bool LooksLikeNumber(const std::string& text) {
  size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  if (i < text.size() && text[i] == '.') ++i;
  return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

// The number a text starts with, read in the C locale whatever locale the
// thread runs in (as atof reads it in the C locale).
double CLocaleNumber(const std::string& text) {
  // Created once, on the first call, and kept for the life of the process; initialisation of a
  // local static is thread-safe.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return strtod_l(text.c_str(), nullptr, c);
}

}  // namespace

HRESULT GXEvalFunc_fmt::Exec(tagGXVAL* args, unsigned long count, GXEvalMgr* evaluator, IGXObject* data,
                             IGXObject* inputs, tagGXVAL* result, IGXNLSEnvironment* nls) {
  if (!result) return GXE_POINTER;
  GXVALClear(result);
  // Comes before the argument check, so without data even a count of zero succeeds and leaves the
  // result empty.
  if (!data) return count >= 1 && args ? GXVALCopy(result, &args[0]) : GX_OK;
  if (count < 1 || count > 2 || !args) return GXE_EVAL_FMTARGS;

  alignas(8) unsigned char area[kGXEvalValueArea] = {};
  IGXBuffer* fetched = nullptr;
  tagGXDBTYPE type = 0;
  unsigned long precision = 0, scale = 0, size = 0;
  if (HRESULT hr = GXEvalGetData(&args[0], data, &fetched, area, sizeof area, &type, &precision, &scale, &size);
      hr != GX_OK)
    return hr;
  GXPtr<IGXBuffer> text = GXPtr<IGXBuffer>::Adopt(fetched);

  if (type == GXDT_TEXT) {
    if (!text) return GXE_NOTAVAILABLE;
    const std::string chars = count == 2 ? BufferText(text.get()) : std::string();
    if (count == 1 || !LooksLikeNumber(chars)) {
      result->vt = GXVT_UNKNOWN;
      result->punkVal = text.detach();
      return GX_OK;
    }
    const double number = CLocaleNumber(chars);
    // From here on the area holds a double, so type and size must change with it.
    std::memcpy(area, &number, sizeof number);
    type = GXDT_DOUBLE;
    size = sizeof number;
    precision = scale = 0;
  }

  const std::optional<gx::eval::ArgChars> format = count == 2 ? gx::eval::ArgTextView(args[1]) : std::nullopt;
  // Declared out here because the pattern may point into it until the conversion is done.
  std::string spare;
  const char* pattern = format ? format->CStr(spare) : nullptr;
  GXPtr<IGXBuffer> out;
  HRESULT hr = ResultConvertToString(type, precision, scale, area, size, pattern, out.put(), inputs,
                                     evaluator, nls);
  if (hr != GX_OK) {
    if (evaluator) evaluator->LogFormatFailure(hr, type, pattern ? pattern : "");
    return hr;
  }
  if (!out) return GXE_NOTAVAILABLE;
  result->vt = GXVT_UNKNOWN;
  // The result takes over the reference, which GXVALClear later releases.
  result->punkVal = out.detach();
  return GX_OK;
}
