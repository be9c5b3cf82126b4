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

constexpr const char* kWeekdays[] = {"Sun ", "Mon ", "Tue ", "Wed ", "Thu ", "Fri ", "Sat "};
constexpr const char* kMonths[] = {"Jan ", "Feb ", "Mar ", "Apr ", "May ", "Jun ",
                                   "Jul ", "Aug ", "Sep ", "Oct ", "Nov ", "Dec "};

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// atoi's reading, bounded: white space, a sign, digits. Values far out of
// every range are clamped so that no overflow happens on long digit runs.
long Number(const char* p) {
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long value = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
    if (value < 100000) value = value * 10 + (*p - '0');
  return negative ? -value : value;
}

void Store(int16_t* field, long value, long low, long high) {
  if (value >= low && value <= high) *field = static_cast<int16_t>(value);
}

const char* SkipNumber(const char* p) {
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (*p == '+' || *p == '-') ++p;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  return p;
}

const char* ToDigit(const char* p) {
  while (*p && !std::isdigit(static_cast<unsigned char>(*p))) ++p;
  return p;
}

void FreeForm(const char* p, tagGXDATETIME* out) {
  for (const char* w : kWeekdays)
    if (StartsWith(p, w)) {
      p += 4;
      break;
    }
  for (int m = 0; m < 12; ++m)
    if (StartsWith(p, kMonths[m])) {
      out->month = static_cast<int16_t>(m + 1);
      p += 4;
      break;
    }
  if (!*p) return;
  Store(&out->day, Number(p), 1, 31);
  p = std::strchr(p, ' ');
  if (!p) return;
  ++p;
  Store(&out->hour, Number(p), 0, 23);
  for (int16_t* field : {&out->minute, &out->second}) {
    p = std::strchr(p, ':');
    if (!p) return;
    ++p;
    Store(field, Number(p), 0, 59);
  }
  p += std::strcspn(p, ". ");
  if (*p == '.') {
    Store(&out->millisecond, Number(p + 1), 0, 999);
    p += std::strcspn(p, " ");
  }
  if (!*p) return;
  ++p;
  if (std::isalpha(static_cast<unsigned char>(*p))) {
    for (const Zone& z : kZones)
      if (StartsWith(p, z.name)) {
        out->zone = z.hoursWest;
        p += std::strlen(z.name);
      }
    p = std::strchr(p, ' ');
    if (!p) return;
    ++p;
  }
  if (!*p) return;
  Store(&out->year, Number(p), 0, 9999);
}

}  // namespace

HRESULT ParseDateInDate(const char** cursor, tagGXDATETIME* out) {
  const char* p = *cursor;
  Store(&out->year, Number(p), 0, 9999);
  const char* dash = std::strchr(p, '-');
  if (!dash) return GXE_NOTAVAILABLE;
  Store(&out->month, Number(dash + 1), 1, 12);
  dash = std::strchr(dash + 1, '-');
  if (!dash) return GXE_NOTAVAILABLE;
  Store(&out->day, Number(dash + 1), 1, 31);
  *cursor = SkipNumber(dash + 1);
  return GX_OK;
}

HRESULT ParseTimeInDate(const char** cursor, tagGXDATETIME* out) {
  const char* p = *cursor;
  Store(&out->hour, Number(p), 0, 23);
  const char* colon = std::strchr(p, ':');
  if (!colon) return GXE_NOTAVAILABLE;
  Store(&out->minute, Number(colon + 1), 0, 59);
  colon = std::strchr(colon + 1, ':');
  if (!colon) return GXE_NOTAVAILABLE;
  Store(&out->second, Number(colon + 1), 0, 59);
  const char* q = colon + 1 + std::strcspn(colon + 1, ". ");
  if (*q == '.') {
    Store(&out->millisecond, Number(q + 1), 0, 999);
    *cursor = q + 1;
  }
  return GX_OK;
}

HRESULT GXParseDate(tagGXDATETIME* out, const char* text, unsigned long) {
  if (!out) return GXE_POINTER;
  if (!text) return GXE_NOTAVAILABLE;
  const char* p = text;
  if (StartsWith(text, "{ts")) {
    p = ToDigit(text + 3);
    if (HRESULT hr = ParseDateInDate(&p, out); hr != GX_OK) return hr;
    p = ToDigit(p);
    return ParseTimeInDate(&p, out);
  }
  if (StartsWith(text, "{d")) {
    p = ToDigit(text + 2);
    return ParseDateInDate(&p, out);
  }
  if (StartsWith(text, "{t")) {
    p = ToDigit(text + 2);
    return ParseTimeInDate(&p, out);
  }
  if (std::isdigit(static_cast<unsigned char>(*text))) {
    if (HRESULT hr = ParseDateInDate(&p, out); hr != GX_OK) return hr;
    const char* blank = std::strchr(p, ' ');
    if (blank && std::isdigit(static_cast<unsigned char>(blank[1]))) {
      p = blank + 1;
      return ParseTimeInDate(&p, out);
    }
    return GX_OK;
  }
  FreeForm(text, out);
  return GX_OK;
}
