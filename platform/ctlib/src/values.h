// Values of the data types 0-19: decoding a value held in a type's own
// bytes, encoding it into another type (what cs_convert, ct_bind and
// ct_param share), and the date arithmetic of datetime and smalldatetime.
#pragma once

#include <ctpublic.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace gxct {

// A value between two types. Text and binary values point into storage the
// caller keeps alive.
struct Datum {
  enum Kind { kNull, kInt, kFloat, kDecimal, kText, kBinary, kDate } kind = kNull;
  int64_t i = 0;
  double d = 0;
  __int128 m = 0;  // decimal: value = m / 10^scale
  int scale = 0;
  std::string_view bytes;
  int32_t days = 0;  // date: days since 1900-01-01
  int32_t ms = 0;    // date: milliseconds since midnight
};

constexpr int kMaxPrecision = 38;

bool IsCharType(CS_INT type);
bool IsBinaryType(CS_INT type);
bool IsLongType(CS_INT type);  // text, image, long char, long binary
bool IsKnownType(CS_INT type); // 0-19
CS_INT FixedLength(CS_INT type);  // bytes of a fixed-size type, 0 for others
int NumericBytes(int precision);  // magnitude bytes of a numeric of that precision

// `var_struct`: CS_VARCHAR_TYPE and CS_VARBINARY_TYPE are the structures of
// the header (length and 256 bytes) rather than plain bytes.
bool Decode(CS_INT type, const void* data, CS_INT length, const CS_DATAFMT* format, bool var_struct,
            Datum& out, std::string& error);

enum class EncodeResult { kOk, kTruncated, kFailed };
// Writes the value in the destination format. *outlen gets the bytes
// written, *fulllen (when given) the length the whole value needs.
EncodeResult Encode(const Datum& in, const CS_DATAFMT& dst, bool var_struct, void* out, CS_INT* outlen,
                    CS_INT* fulllen, std::string& error);

// The value as a column of that format holds it (a text in a datetime
// column becomes a date, a real in a money column is rounded to 4 places).
bool Canonicalize(const Datum& in, const CS_DATAFMT& column, Datum& out, std::string& storage,
                  std::string& error);

bool ParseDateTime(std::string_view text, int32_t& days, int32_t& ms);
std::string FormatDateTime(int32_t days, int32_t ms);
void CrackDate(int32_t days, int32_t ms, CS_DATEREC* rec, bool with_fraction);

}  // namespace gxct
