/*
 * Supplies the default behaviour of evaluator functions and turns numbers and dates into text
 * buffers. Each formatter checks its arguments, builds the whole text in a local string and then
 * hands it to GXEvalWriteText, so a formatting failure returns before the output buffer is
 * touched. Dates first pass through a choice between the English and the locale formatter.
 */
#include "eval_func.h"

#include <cstring>

#include "date_format.h"
#include "number_format.h"

// The size is checked again after Alloc because the copy writes the text and one more byte:
// "12/31/99" needs 9. The text may be a view without a terminator, so the NUL is written
// separately.
HRESULT GXEvalWriteText(IGXBuffer* out, std::string_view text) {
  if (!out) return GXE_POINTER;
  if (HRESULT hr = out->Alloc(text.size() + 1); hr != GX_OK) return hr;
  uint8_t* bytes = out->GetAddress();
  if (!bytes || out->GetSize() < text.size() + 1) return GXE_OUTOFMEMORY;
  std::memcpy(bytes, text.data(), text.size());
  bytes[text.size()] = 0;
  return GX_OK;
}

HRESULT GXEvalFunc::Exec(tagGXVAL*, unsigned long, GXEvalMgr*, IGXObject*, IGXObject*, tagGXVAL* result,
                         IGXNLSEnvironment*) {
  if (!result) return GXE_POINTER;
  GXVALClear(result);
  return GX_OK;
}

unsigned long GXEvalFunc::DecRef() {
  // The count is kept in a local, so returning it after the delete reads no member.
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXEvalFunc::ResultFmtLong(long value, const char* pattern, IGXBuffer* out, IGXObject*,
                                  GXEvalMgr* evaluator, IGXNLSEnvironment* nls) {
  if (!evaluator) return GXE_NOTAVAILABLE;
  std::string text;
  if (HRESULT hr = gx::eval::FormatLongText(value, pattern, gx::eval::NumberSeparators(nls), text); hr != GX_OK)
    return hr;
  return GXEvalWriteText(out, text);
}

HRESULT GXEvalFunc::ResultFmtDbl(double value, unsigned long, unsigned long, const char* pattern,
                                 IGXBuffer* out, IGXObject*, GXEvalMgr* evaluator, IGXNLSEnvironment* nls) {
  if (!evaluator) return GXE_NOTAVAILABLE;
  std::string text;
  if (HRESULT hr = gx::eval::FormatDoubleText(value, pattern, gx::eval::NumberSeparators(nls), text); hr != GX_OK)
    return hr;
  return GXEvalWriteText(out, text);
}

HRESULT GXEvalFunc::ResultFmtDateTime(const std::tm* time, const char* pattern, IGXBuffer* out,
                                      IGXObject* inputs, GXEvalMgr* evaluator, IGXNLSEnvironment* nls) {
  // A null environment takes the English branch, so the locale branch gets a non-null one from
  // here; its own check serves direct calls.
  if (gx::eval::UsesEnglishDates(nls))
    return ResultFmtDateTimeEnglish(time, pattern, out, inputs, evaluator, nls);
  return ResultFmtDateTimeNonEnglish(time, pattern, out, inputs, evaluator, nls);
}

HRESULT GXEvalFunc::ResultFmtDateTimeEnglish(const std::tm* time, const char* pattern, IGXBuffer* out,
                                             IGXObject*, GXEvalMgr* evaluator, IGXNLSEnvironment*) {
  if (!evaluator) return GXE_NOTAVAILABLE;
  if (!time) return GXE_POINTER;
  std::string text;
  if (HRESULT hr = gx::eval::FormatDateEnglish(*time, pattern, text); hr != GX_OK) return hr;
  return GXEvalWriteText(out, text);
}

HRESULT GXEvalFunc::ResultFmtDateTimeNonEnglish(const std::tm* time, const char* pattern, IGXBuffer* out,
                                                IGXObject*, GXEvalMgr* evaluator, IGXNLSEnvironment* nls) {
  // These checks come before the time check, so a missing environment or evaluator gives
  // GXE_NOTAVAILABLE even when `time` is null too.
  if (!nls || !evaluator) return GXE_NOTAVAILABLE;
  if (!time) return GXE_POINTER;
  std::string text;
  if (HRESULT hr = gx::eval::FormatDateLocal(*time, pattern, nls, text); hr != GX_OK) return hr;
  return GXEvalWriteText(out, text);
}
