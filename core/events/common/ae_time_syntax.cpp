// Checking a time specification: one pass from left to right over the text,
// which records where each field starts and ends and the values it allows.
#include <cstring>

#include "ae_time.h"

namespace {

constexpr unsigned long kNumberCap = 99'999'999;  // far above any field's range

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

uint64_t Bits(unsigned low, unsigned high) {
  // low..high inclusive, high < 64
  const uint64_t upTo = high >= 63 ? ~0ull : (1ull << (high + 1)) - 1;
  return upTo & ~((1ull << low) - 1);
}

// One field at p: '*' or a list in low..high. Leaves p on the character after
// the field; false when the field is empty or wrong.
bool ScanField(const char*& p, unsigned low, unsigned high, uint64_t& mask, bool& all) {
  mask = 0;
  all = false;
  if (*p == '*') {
    ++p;
    mask = Bits(low, high);
    all = true;
    return true;
  }
  for (;;) {
    if (!IsDigit(*p)) return false;
    const unsigned long a = ScanNumber(p, &p);
    unsigned long b = a;
    if (*p == '-') {
      ++p;
      if (!IsDigit(*p)) return false;
      b = ScanNumber(p, &p);
    }
    if (a < low || b > high || b < a) return false;
    mask |= Bits(static_cast<unsigned>(a), static_cast<unsigned>(b));
    if (*p != ',') return true;
    ++p;
  }
}

struct FieldRule {
  unsigned low, high;
};
constexpr FieldRule kRules[GXAE_FIELDS] = {{0, 23}, {0, 59}, {0, 59}, {0, 6}, {1, 31}, {1, 12}};

// Where each field of a checked text starts and the character that ends it.
struct ParsedTime {
  const char* start[GXAE_FIELDS];
  const char* end[GXAE_FIELDS];
  GXAETimeMasks masks;
};

GXAETimeMasks MakeMasks(const uint64_t masks[GXAE_FIELDS], const bool all[GXAE_FIELDS]) {
  GXAETimeMasks m;
  m.hour = static_cast<uint32_t>(masks[GXAE_HOUR]);
  m.minute = masks[GXAE_MINUTE];
  m.second = masks[GXAE_SECOND];
  m.weekday = static_cast<uint8_t>(masks[GXAE_WEEKDAY]);
  m.day = static_cast<uint32_t>(masks[GXAE_DAY]);
  m.month = static_cast<uint16_t>(masks[GXAE_MONTH]);
  m.weekdayAll = all[GXAE_WEEKDAY];
  m.dayAll = all[GXAE_DAY];
  return m;
}

bool EndsField(int field, char c) {
  switch (field) {
    case GXAE_HOUR: case GXAE_MINUTE: return c == ':';
    case GXAE_SECOND: return IsBlank(c);
    case GXAE_WEEKDAY: case GXAE_DAY: return c == '/';
    default: return c == '\0' || IsBlank(c);
  }
}

// Whether some listed day exists in some listed month. Matters only when the
// weekday is '*': a weekday list makes every month fire.
bool DaysCanFire(const GXAETimeMasks& m) {
  if (m.dayAll || !m.weekdayAll) return true;
  static constexpr int kMostDays[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int month = 1; month <= 12; ++month)
    if ((m.month >> month & 1) && (m.day & static_cast<uint32_t>(Bits(1, kMostDays[month])))) return true;
  return false;
}

bool ParseTimeText(const char* text, ParsedTime& out) {
  if (!text || std::strlen(text) > GXAE_TIME_MAX) return false;
  const char* p = text;
  while (IsBlank(*p)) ++p;
  if (*p == '\0') return false;
  uint64_t masks[GXAE_FIELDS];
  bool all[GXAE_FIELDS];
  for (int f = 0; f < GXAE_FIELDS; ++f) {
    out.start[f] = p;
    if (!ScanField(p, kRules[f].low, kRules[f].high, masks[f], all[f])) return false;
    if (!EndsField(f, *p)) return false;
    out.end[f] = p;
    if (f == GXAE_SECOND) {
      while (IsBlank(*p)) ++p;
    } else if (f != GXAE_MONTH) {
      ++p;
    }
  }
  out.masks = MakeMasks(masks, all);
  return DaysCanFire(out.masks);
}

// Cuts a checked text into its fields: each field's end becomes a terminator.
void CutFields(char* text, const ParsedTime& parsed, char* fields[GXAE_FIELDS]) {
  for (int f = 0; f < GXAE_FIELDS; ++f) {
    fields[f] = text + (parsed.start[f] - text);
    text[parsed.end[f] - text] = '\0';
  }
}

}  // namespace

unsigned long ScanNumber(const char* text, const char** end) {
  unsigned long value = 0;
  const char* p = text;
  for (; IsDigit(*p); ++p) {
    value = value * 10 + static_cast<unsigned long>(*p - '0');
    if (value > kNumberCap) value = kNumberCap;
  }
  if (end) *end = p;
  return value;
}

const char* CheckEntry(const char** cursor, int low, int high) {
  if (!cursor || !*cursor || low < 0 || high > 63 || low > high) return nullptr;
  const char* start = *cursor;
  const char* p = start;
  uint64_t mask;
  bool all;
  if (!ScanField(p, static_cast<unsigned>(low), static_cast<unsigned>(high), mask, all)) return nullptr;
  *cursor = p;
  return start;
}

HRESULT GXAETime::ValidateTime(const char* text) {
  m_valid = false;
  ParsedTime parsed;
  if (!ParseTimeText(text, parsed)) {
    for (const char*& field : m_fields) field = "";
    return GXE_NOTAVAILABLE;
  }
  std::memmove(m_text, text, std::strlen(text) + 1);  // at most GXAE_TIME_MAX bytes, checked above
  // The parse's positions are moved onto the copy, which is cut there.
  for (int f = 0; f < GXAE_FIELDS; ++f) {
    parsed.start[f] = m_text + (parsed.start[f] - text);
    parsed.end[f] = m_text + (parsed.end[f] - text);
  }
  char* fields[GXAE_FIELDS];
  CutFields(m_text, parsed, fields);
  for (int f = 0; f < GXAE_FIELDS; ++f) m_fields[f] = fields[f];
  m_masks = parsed.masks;
  m_valid = true;
  return GX_OK;
}

time_t GXAETime::CalcNextTimeout(time_t now) const { return m_valid ? GXAENextFiring(m_masks, now) : 0; }

HRESULT ValidateTime(char* text, AETime* record) {
  ParsedTime parsed;
  if (!ParseTimeText(text, parsed)) return GXE_NOTAVAILABLE;
  char* fields[GXAE_FIELDS];
  CutFields(text, parsed, fields);
  if (record) *record = AETime{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
  return GX_OK;
}

time_t GXAECalcNextTimeout(const AETime& record, time_t now) {
  const char* fields[GXAE_FIELDS] = {record.hour, record.minute, record.second,
                                     record.weekday, record.day, record.month};
  uint64_t masks[GXAE_FIELDS];
  bool all[GXAE_FIELDS];
  for (int f = 0; f < GXAE_FIELDS; ++f) {
    const char* p = fields[f];
    if (!p || !ScanField(p, kRules[f].low, kRules[f].high, masks[f], all[f]) || *p != '\0') return 0;
  }
  const GXAETimeMasks m = MakeMasks(masks, all);
  return DaysCanFire(m) ? GXAENextFiring(m, now) : 0;
}
