// The escape function tables and their lookups.
#include "jdbc/common/escape_functions.h"

#include <cstdio>
#include <cstring>

#include "gx/results.h"

// Holds the escape function names in one table per category and finds a name's position by a
// linear, case-sensitive scan. The five public lookups share one template and differ in the table
// they pass; the system one also prints the index. Order matters, because the position found is
// the whole answer: "ATAN" gives 3 in the numeric table.
const char* const NumericFunctions[GX_NUMERIC_FUNCTION_COUNT] = {
    "ABS",   "ACOS",  "ASIN",  "ATAN",    "ATAN2", "CEILING", "COS",  "COT",  "DEGREES", "EXP", "FLOOR", "LOG",
    "LOG10", "MOD",   "PI",    "POWER",   "RADIANS", "RAND", "ROUND", "SIGN", "SQRT",   "TAN", "TRUNCATE"};
const char* const StringFunctions[GX_STRING_FUNCTION_COUNT] = {
    "ASCII", "CHAR",   "CONCAT",  "DIFFERENCE", "INSERT", "LCASE",   "LEFT",  "LENGTH",    "LOCATE",
    "LTRIM", "REPEAT", "REPLACE", "RIGHT",      "RTRIM",  "SOUNDEX", "SPACE", "SUBSTRING", "UCASE"};
const char* const DateTimeFunctions[GX_DATETIME_FUNCTION_COUNT] = {
    "CURDATE", "CURTIME", "DAYNAME", "DAYOFMONTH", "DAYOFWEEK",    "DAYOFYEAR",     "HOUR", "MINUTE", "MONTH",
    "MONTHNAME", "NOW",   "QUARTER", "SECOND",     "TIMESTAMPADD", "TIMESTAMPDIFF", "WEEK", "YEAR"};
const char* const SystemFunctions[GX_SYSTEM_FUNCTION_COUNT] = {"DATABASE", "IFNULL", "USER"};
const char* const ConversionFunctions[GX_CONVERSION_FUNCTION_COUNT] = {"CONVERT"};

namespace {

// N is deduced from the table, so the scan follows its declared size. Each table needs as many
// names as that size: a missing one would be a null pointer handed to strcmp.
template <unsigned long N>
HRESULT FindIn(const char* const (&table)[N], const char* name, unsigned long* index) {
  // Tested before the index, so two nulls give GXE_NOTAVAILABLE.
  if (!name) return GXE_NOTAVAILABLE;
  if (!index) return GXE_POINTER;
  for (unsigned long i = 0; i < N; ++i)
    if (std::strcmp(table[i], name) == 0) *index = i;
  return GX_OK;
}

}  // namespace

HRESULT GetNumericNativeFuncIndex(const char* name, unsigned long* index) {
  return FindIn(NumericFunctions, name, index);
}

HRESULT GetStringNativeFuncIndex(const char* name, unsigned long* index) {
  return FindIn(StringFunctions, name, index);
}

HRESULT GetDateTimeNativeFuncIndex(const char* name, unsigned long* index) {
  return FindIn(DateTimeFunctions, name, index);
}

HRESULT GetSystemNativeFuncIndex(const char* name, unsigned long* index) {
  HRESULT hr = FindIn(SystemFunctions, name, index);
  // GX_OK implies a non-null index, which makes the dereference below valid.
  if (hr == GX_OK) {
    std::printf("the index is %lu \n", *index);
    std::fflush(stdout);
  }
  return hr;
}

HRESULT GetConversionNativeFuncIndex(const char* name, unsigned long* index) {
  return FindIn(ConversionFunctions, name, index);
}
