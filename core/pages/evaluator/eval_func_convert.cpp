// The conversions of GXEvalFunc: a result-set value to text, to an integer,
// a double or a date.
#include <cstring>

#include "calendar.h"
#include "eval_func.h"
#include "gx/ptr.h"

namespace {

constexpr unsigned int kDateTimeSize = sizeof(tagGXDATETIME);

bool IsDateType(tagGXDBTYPE type) { return type == GXDT_DATETIME || type == GXDT_DATE || type == GXDT_TIME; }

template <class T>
T Read(const unsigned char* value) {
  T v;
  std::memcpy(&v, value, sizeof v);  // result-set bytes need not be aligned
  return v;
}

// The struct tm of a date value: time fields unless it is a date only, date
// fields unless it is a time only and only when day, month and year are set.
std::tm TimeOf(tagGXDBTYPE type, const tagGXDATETIME& d) {
  // Zeroed first, so fields the type leaves out stay 0; tm_yday and tm_isdst are not set for any
  // type.
  std::tm t{};
  if (type != GXDT_DATE) {
    t.tm_sec = d.second;
    t.tm_min = d.minute;
    t.tm_hour = d.hour;
  }
  // With a zero day, month or year the date fields stay 0 instead of getting, say, month -1. The
  // date 2024-03-05 gives tm_mday 5, tm_mon 2 and tm_year 124.
  if (type != GXDT_TIME && d.day && d.month && d.year) {
    t.tm_mday = d.day;
    t.tm_mon = d.month - 1;
    t.tm_year = d.year - 1900;
    // tm_wday counts from Sunday as 0, one below what DayOfWeek returns.
    t.tm_wday = gx::eval::DayOfWeek(d.year, d.month, d.day) - 1;
  }
  return t;
}

}  // namespace

// Picks the formatter by type and lets it fill a new buffer. `*out` gets that buffer only when the
// formatter returns GX_OK; on failure it stays null and the smart pointer releases the buffer. A
// type with no branch here keeps the initial GXE_CF_FAIL.
HRESULT GXEvalFunc::ResultConvertToString(tagGXDBTYPE type, unsigned long, unsigned long scale,
                                          const unsigned char* value, unsigned int size, const char* pattern,
                                          IGXBuffer** out, IGXObject* inputs, GXEvalMgr* evaluator,
                                          IGXNLSEnvironment* nls) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  if (!value || type == 0) return GXE_CF_FAIL;
  GXPtr<IGXBuffer> buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!buffer) return GXE_CF_FAIL;

  HRESULT hr = GXE_CF_FAIL;
  if (IsDateType(type)) {
    if (size < kDateTimeSize) return GXE_CF_FAIL;
    const std::tm t = TimeOf(type, Read<tagGXDATETIME>(value));
    hr = ResultFmtDateTime(&t, pattern, buffer.get(), inputs, evaluator, nls);
  } else if (type == GXDT_DOUBLE) {
    // Without a pattern, scale 0 means the pattern "0"; with another scale the pattern stays null
    // and ResultFmtDbl gets the scale.
    if (!pattern && scale == 0) pattern = "0";
    hr = ResultFmtDbl(Read<double>(value), 0, scale, pattern, buffer.get(), inputs, evaluator, nls);
  } else if (type == GXDT_INT) {
    hr = ResultFmtLong(Read<int32_t>(value), pattern ? pattern : "0", buffer.get(), inputs, evaluator, nls);
  } else if (type == GXDT_TEXT) {
    // Text ends at its first zero byte or, without one, at `size`: the 6 bytes "abc\0xy" give
    // length 3.
    const void* end = std::memchr(value, 0, size);
    const size_t length = end ? static_cast<const unsigned char*>(end) - value : size;
    hr = GXEvalWriteText(buffer.get(), std::string_view(reinterpret_cast<const char*>(value), length));
  }
  if (hr != GX_OK) return hr;
  *out = buffer.detach();
  return GX_OK;
}

// Only the double and 32-bit integer types convert; other types and values too short for their
// type end in GXE_CF_FAIL with `*out` untouched. A double of -2.7 gives -2.
HRESULT GXEvalFunc::ResultConvertToInt(tagGXDBTYPE type, const unsigned char* value, unsigned int size,
                                       long* out, IGXNLSEnvironment*) {
  if (!value || !out || type == 0) return GXE_CF_FAIL;
  if (type == GXDT_DOUBLE && size >= sizeof(double)) {
    const double d = Read<double>(value);
    // Truncated toward zero; a value beyond a long's range has no integer.
    if (!(d > -9.3e18 && d < 9.3e18)) return GXE_CF_FAIL;
    *out = static_cast<long>(d);
    return GX_OK;
  }
  if (type == GXDT_INT && size >= sizeof(int32_t)) {
    *out = Read<int32_t>(value);
    return GX_OK;
  }
  return GXE_CF_FAIL;
}

HRESULT GXEvalFunc::ResultConvertToDouble(tagGXDBTYPE type, const unsigned char* value, unsigned int size,
                                          double* out, IGXNLSEnvironment*) {
  if (!value || !out || type == 0) return GXE_CF_FAIL;
  if (type == GXDT_DOUBLE && size >= sizeof(double)) {
    *out = Read<double>(value);
    return GX_OK;
  }
  if (type == GXDT_INT && size >= sizeof(int32_t)) {
    *out = Read<int32_t>(value);
    return GX_OK;
  }
  return GXE_CF_FAIL;
}

HRESULT GXEvalFunc::ResultConvertToDateTime(tagGXDBTYPE type, const unsigned char* value, unsigned int size,
                                            tagGXDATETIME* out, IGXNLSEnvironment*) {
  // `*out` is written only after type and size have passed; the fields are copied as they are,
  // without checking that they form a real date.
  if (!value || !out || !IsDateType(type) || size < kDateTimeSize) return GXE_CF_FAIL;
  std::memcpy(out, value, kDateTimeSize);
  return GX_OK;
}
