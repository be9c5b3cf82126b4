#include "date_parser.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

struct Zone {
  const char* name;
  int16_t hoursWest;
};

// Tried in this order at the cursor: longer names before the single letters.
constexpr Zone kZones[] = {
    {"PST", 8},   {"PDT", 8},   {"EST", 5},   {"EDT", 5},   {"AST", 4},    {"ADT", 4},   {"CST", 6},
    {"CDT", 6},   {"MST", 7},   {"MDT", 7},   {"BST", 0},   {"GMT", 0},    {"UTC", 0},   {"UT", 0},
    {"WET", 0},   {"WAT", 1},   {"AT", 2},    {"YST", 9},   {"YDT", 9},    {"AHST", 10}, {"CAT", 10},
    {"HST", 10},  {"HDT", 10},  {"NT", 11},   {"IDLW", 12}, {"CET", -1},   {"FWT", -1},  {"MET", -1},
    {"MEWT", -1}, {"SWT", -1},  {"EET", -2},  {"BT", -3},   {"ZP4", -4},   {"ZP5", -5},  {"ZP6", -6},
    {"WAST", -7}, {"CCT", -8},  {"JST", -9},  {"EAST", -10}, {"GST", -10}, {"IDLE", -12}, {"NZST", -12},
    {"NZT", -12}, {"MEST", -1}, {"MESZ", -1}, {"SST", -1},  {"FST", -1},   {"WADT", -7}, {"EADT", -10},
    {"NZDT", -12}, {"Z", 0},    {"A", 1},     {"B", 2},     {"C", 3},      {"D", 4},     {"E", 5},
    {"F", 6},     {"G", 7},     {"H", 8},     {"I", 9},     {"J", 10},     {"L", 11},    {"M", 12},
    {"N", -1},    {"O", -2},    {"P", -3},    {"Q", -4},    {"R", -5},     {"S", -6},    {"T", -7},
    {"U", -8},    {"V", -9},    {"W", -10},   {"X", -11},   {"Y", -12},
};

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
const char* SkipBlanks(const char* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

// A three-letter name followed by a blank, in any letter case.
bool NameAt(const char* p, const char* name) {
  for (int i = 0; i < 3; ++i)
    if (std::tolower(static_cast<unsigned char>(p[i])) != std::tolower(static_cast<unsigned char>(name[i])))
      return false;
  return IsBlank(p[3]);
}

// An unsigned number of digits at *p, moved past; false without a digit.
// Long runs are clamped so that no overflow happens.
bool Digits(const char** p, long* value) {
  if (!IsDigit(**p)) return false;
  long v = 0;
  for (; IsDigit(**p); ++*p)
    if (v < 100000) v = v * 10 + (**p - '0');
  *value = v;
  return true;
}

// A field read at *p and stored when in [low, high]; false when there is
// no number or it is out of range (nothing stored).
bool Field(const char** p, int16_t* field, long low, long high) {
  long v = 0;
  if (!Digits(p, &v) || v < low || v > high) return false;
  *field = static_cast<int16_t>(v);
  return true;
}

// The digits after a decimal point as a fraction of a second: .5 is 500
// milliseconds, .25 is 250, .005 is 5; digits past the third are dropped.
bool Fraction(const char** p, int16_t* millisecond) {
  if (!IsDigit(**p)) return false;
  long ms = 0;
  int n = 0;
  for (; IsDigit(**p); ++*p, ++n)
    if (n < 3) ms = ms * 10 + (**p - '0');
  for (; n < 3; ++n) ms *= 10;
  *millisecond = static_cast<int16_t>(ms);
  return true;
}

const char* ToDigit(const char* p) {
  while (*p && !IsDigit(*p)) ++p;
  return p;
}

// [Wkd ]Mon dd hh:mm:ss[.fff] [ZONE ][yyyy], blanks in runs.
HRESULT FreeForm(const char* p, tagGXDATETIME* out) {
  p = SkipBlanks(p);
  for (const char* w : kWeekdays)
    if (NameAt(p, w)) {
      p = SkipBlanks(p + 4);
      break;
    }
  int month = 0;
  for (int m = 0; m < 12 && !month; ++m)
    if (NameAt(p, kMonths[m])) month = m + 1;
  if (!month) return GXE_NOTAVAILABLE;
  out->month = static_cast<int16_t>(month);
  p = SkipBlanks(p + 4);
  if (!Field(&p, &out->day, 1, 31)) return GXE_NOTAVAILABLE;
  if (!IsBlank(*p)) return GXE_NOTAVAILABLE;
  p = SkipBlanks(p);
  if (!Field(&p, &out->hour, 0, 23) || *p++ != ':' || !Field(&p, &out->minute, 0, 59) || *p++ != ':' ||
      !Field(&p, &out->second, 0, 59))
    return GXE_NOTAVAILABLE;
  if (*p == '.' && (++p, !Fraction(&p, &out->millisecond))) return GXE_NOTAVAILABLE;
  if (*p && !IsBlank(*p)) return GXE_NOTAVAILABLE;
  p = SkipBlanks(p);
  if (std::isalpha(static_cast<unsigned char>(*p))) {
    for (const Zone& z : kZones)
      if (StartsWith(p, z.name)) {
        out->zone = z.hoursWest;
        p += std::strlen(z.name);
      }
    while (*p && !IsBlank(*p)) ++p;
    p = SkipBlanks(p);
  }
  if (!*p) return GX_OK;
  return Field(&p, &out->year, 0, 9999) ? GX_OK : GXE_NOTAVAILABLE;
}

}  // namespace

HRESULT ParseDateInDate(const char** cursor, tagGXDATETIME* out) {
  const char* p = *cursor;
  if (!Field(&p, &out->year, 0, 9999) || *p++ != '-' || !Field(&p, &out->month, 1, 12) || *p++ != '-' ||
      !Field(&p, &out->day, 1, 31))
    return GXE_NOTAVAILABLE;
  *cursor = p;
  return GX_OK;
}

HRESULT ParseTimeInDate(const char** cursor, tagGXDATETIME* out) {
  const char* p = *cursor;
  if (!Field(&p, &out->hour, 0, 23) || *p++ != ':' || !Field(&p, &out->minute, 0, 59) || *p++ != ':' ||
      !Field(&p, &out->second, 0, 59))
    return GXE_NOTAVAILABLE;
  if (*p == '.' && (++p, !Fraction(&p, &out->millisecond))) return GXE_NOTAVAILABLE;
  *cursor = p;
  return GX_OK;
}

HRESULT GXParseDate(tagGXDATETIME* out, const char* text, unsigned long) {
  if (!out) return GXE_POINTER;
  if (!text) return GXE_NOTAVAILABLE;
  const char* p = SkipBlanks(text);
  if (StartsWith(p, "{ts")) {
    p = ToDigit(p + 3);
    if (HRESULT hr = ParseDateInDate(&p, out); hr != GX_OK) return hr;
    p = ToDigit(p);
    return ParseTimeInDate(&p, out);
  }
  if (StartsWith(p, "{d")) {
    p = ToDigit(p + 2);
    return ParseDateInDate(&p, out);
  }
  if (StartsWith(p, "{t")) {
    p = ToDigit(p + 2);
    return ParseTimeInDate(&p, out);
  }
  if (IsDigit(*p)) {
    if (HRESULT hr = ParseDateInDate(&p, out); hr != GX_OK) return hr;
    // A time after a blank or an ISO "T"; anything after it is not read.
    if ((IsBlank(*p) || *p == 'T') && IsDigit(p[1])) {
      ++p;
      return ParseTimeInDate(&p, out);
    }
    return GX_OK;
  }
  return FreeForm(p, out);
}
