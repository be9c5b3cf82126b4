/*
 * Turns a broken-down time and a letter pattern into text through one pattern walk shared by two
 * formatters. Each entry point makes a style object and an empty text; WalkPattern then cuts the
 * pattern into designators, letter runs and literal units, and WriteRun writes the numbers itself
 * and asks the style for month and day names. English text is built in bytes, while locale text is
 * built in UCS-2, so a given pattern is converted before the walk and the result after it. The
 * caller's string is assigned only once every step has succeeded.
 */
#include "date_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <memory>
#include <string_view>

#include "calendar.h"

namespace gx::eval {
namespace {

constexpr std::array<const char*, 12> kMonths = {"January", "February", "March",     "April",
                                                 "May",     "June",     "July",      "August",
                                                 "September", "October", "November", "December"};
constexpr std::array<const char*, 12> kMonthsAbbrev = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Sunday comes first to match tm_wday, where 0 is Sunday.
constexpr std::array<const char*, 7> kDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 7> kDaysAbbrev = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// UCS-2 units of the locale names: room for 256 characters and the terminator.
constexpr unsigned long kNameUnits = 257;
constexpr unsigned long kPatternUnits = 301;

int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

// The fields a pattern reads, held within their ranges.
struct DateFields {
  // Month and weekday are clamped because they index the name tables: a tm_mon of 12 becomes 11
  // and prints as December instead of reading past the array. Hours, minutes and seconds index
  // nothing and are taken as they are. hour12 turns 0 into 12, keeps 1 to 12 and turns 13 into 1.
  explicit DateFields(const std::tm& t)
      : year(1900L + t.tm_year),
        month0(Clamp(t.tm_mon, 0, 11)),
        mday(Clamp(t.tm_mday, 1, 31)),
        wday(Clamp(t.tm_wday, 0, 6)),
        yday(DayOfYear(t.tm_year, t.tm_mon, t.tm_mday)),
        hour(t.tm_hour),
        hour12(t.tm_hour > 12 ? t.tm_hour - 12 : (t.tm_hour == 0 ? 12 : t.tm_hour)),
        minute(t.tm_min),
        second(t.tm_sec) {}
  long year;
  int month0, mday, wday, yday, hour, hour12, minute, second;
};

// The text being built, in bytes or in UCS-2 units.
template <class Unit>
class DateText {
 public:
  void Put(Unit u) { m_text.push_back(u); }
  void Ascii(std::string_view s) {
    // Going through unsigned char keeps a byte above 0x7F from being sign-extended when Unit is
    // char16_t.
    for (char c : s) Put(static_cast<Unit>(static_cast<unsigned char>(c)));
  }
  void Units(const std::basic_string<Unit>& s) { m_text += s; }
  // At least minDigits digits, as "%.1d", "%.2d" and "%.3d" write them.
  void Number(long v, int minDigits) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v < 0 ? -v : v);
    // The sign precedes the padding and does not count towards minDigits: -5 with three digits
    // gives "-005".
    if (v < 0) Put('-');
    for (long pad = minDigits - (r.ptr - buf); pad > 0; --pad) Put('0');
    Ascii(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
  }
  const std::basic_string<Unit>& Text() const { return m_text; }

 private:
  std::basic_string<Unit> m_text;
};

// What the two formatters write differently.
template <class Unit>
struct DateStyle {
  // WriteRun and WalkPattern read this directly for the width of Y and for whether N, d and
  // "am/pm" are copied or interpreted.
  bool english;
  // Month 1-12 and day 1-7 (Sunday 1); the locale's names or English ones.
  virtual HRESULT Month(int month, bool abbreviated, DateText<Unit>& out) = 0;
  virtual HRESULT Day(int day, bool abbreviated, DateText<Unit>& out) = 0;
  virtual HRESULT Designator(bool pm, DateText<Unit>& out) = 0;

 protected:
  explicit DateStyle(bool isEnglish) : english(isEnglish) {}
  ~DateStyle() = default;
};

// Compares at most five units, the length of both designators, and near the pattern's end only
// those that remain, so a final "AM" matches "AM/PM". An empty rest would match too; the loop in
// WalkPattern passes at least one unit.
template <class Unit>
bool MatchesDesignator(std::basic_string_view<Unit> rest, const char* word) {
  const size_t n = std::min<size_t>(5, rest.size());
  for (size_t i = 0; i < n; ++i)
    if (rest[i] != static_cast<Unit>(word[i])) return false;
  return true;
}

template <class Unit>
void Copy(std::basic_string_view<Unit> run, DateText<Unit>& out) {
  for (Unit u : run) out.Put(u);
}

// One run of a pattern letter.
template <class Unit>
HRESULT WriteRun(char letter, std::basic_string_view<Unit> run, const DateFields& f,
                 DateStyle<Unit>& style, DateText<Unit>& out) {
  const size_t n = run.size();
  // Longer runs of a purely numeric letter stay at two digits: "HHH" at 7 o'clock gives "07".
  const int digits = n == 1 ? 1 : 2;
  switch (letter) {
    case 'Y':
      // A DayOfYear result of 4 prints as "5" in English and "005" for the locale. The two-digit
      // year is kept non-negative: 2005 gives "05", and year -1 gives a remainder of -1, then 99.
      if (n == 1) out.Number(f.yday + 1, style.english ? 1 : 3);
      else if (n == 2) out.Number(((f.year % 100) + 100) % 100, 2);
      else out.Number(f.year, 1);
      return GX_OK;
    case 'M':
      if (n <= 2) out.Number(f.month0 + 1, digits);
      else return style.Month(f.month0 + 1, n == 3, out);
      return GX_OK;
    case 'N':
      if (style.english) Copy(run, out);
      else if (n <= 2) out.Number(f.month0 + 1, digits);
      else out.Ascii(n == 3 ? kMonthsAbbrev[f.month0] : kMonths[f.month0]);
      return GX_OK;
    case 'D':
      if (n <= 2) out.Number(f.mday, digits);
      else return style.Day(f.wday + 1, n == 3, out);
      return GX_OK;
    case 'd':
      if (style.english) Copy(run, out);
      else if (n <= 2) out.Number(f.mday, digits);
      else out.Ascii(n == 3 ? kDaysAbbrev[f.wday] : kDays[f.wday]);
      return GX_OK;
    case 'H': out.Number(f.hour, digits); return GX_OK;
    case 'h': out.Number(f.hour12, digits); return GX_OK;
    case 'm': out.Number(f.minute, digits); return GX_OK;
    case 's': out.Number(f.second, digits); return GX_OK;
  }
  // Literal units end up here, since WalkPattern passes '\0' for them and no case matches it.
  Copy(run, out);
  return GX_OK;
}

// Designators are tested before letter runs; otherwise "AM/PM" would come out as a literal A, the
// month number, "/P" and the month number again. Each branch advances i by at least one, so the
// loop ends. The first failing code stops the walk and leaves `out` partly filled.
template <class Unit>
HRESULT WalkPattern(std::basic_string_view<Unit> pattern, const std::tm& time, DateStyle<Unit>& style,
                    DateText<Unit>& out) {
  const DateFields fields(time);
  const bool pm = time.tm_hour >= 12;
  static constexpr std::string_view kLetters = "YMNDdHhms";
  size_t i = 0;
  while (i < pattern.size()) {
    const std::basic_string_view<Unit> rest = pattern.substr(i);
    const size_t designator = std::min<size_t>(5, rest.size());
    if (MatchesDesignator(rest, "AM/PM")) {
      if (HRESULT hr = style.Designator(pm, out); hr != GX_OK) return hr;
      i += designator;
      continue;
    }
    if (MatchesDesignator(rest, "am/pm")) {
      // English copies the word whole, because going through it unit by unit would read each m as
      // minutes.
      if (style.english) Copy(rest.substr(0, designator), out);
      else out.Ascii(pm ? "PM" : "AM");
      i += designator;
      continue;
    }
    const Unit u = pattern[i];
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == u) ++run;
    // The range test must come before the narrowing to char: the unit 0x014D would otherwise
    // shrink to 0x4D, the letter M.
    const bool letter = u < 0x80 && kLetters.find(static_cast<char>(u)) != std::string_view::npos;
    // Repeated literals advance one at a time so that a designator can start at the next unit: in
    // "AAM/PM" the first A is copied and the rest then matches.
    if (!letter) run = 1;
    if (HRESULT hr = WriteRun(letter ? static_cast<char>(u) : '\0', pattern.substr(i, run), fields, style, out);
        hr != GX_OK)
      return hr;
    i += run;
  }
  return GX_OK;
}

// Month and day arrive counted from 1, hence the subtraction; the clamped fields in DateFields
// keep the indexes inside the tables.
struct EnglishStyle final : DateStyle<char> {
  EnglishStyle() : DateStyle(true) {}
  HRESULT Month(int month, bool abbreviated, DateText<char>& out) override {
    out.Ascii(abbreviated ? kMonthsAbbrev[month - 1] : kMonths[month - 1]);
    return GX_OK;
  }
  HRESULT Day(int day, bool abbreviated, DateText<char>& out) override {
    out.Ascii(abbreviated ? kDaysAbbrev[day - 1] : kDays[day - 1]);
    return GX_OK;
  }
  HRESULT Designator(bool pm, DateText<char>& out) override {
    out.Ascii(pm ? "PM" : "AM");
    return GX_OK;
  }
};

// Copies up to the first zero unit, so the array must be terminated.
std::u16string Units16(const uint16_t* units) {
  std::u16string s;
  for (; *units; ++units) s.push_back(static_cast<char16_t>(*units));
  return s;
}

// Borrows the environment, which must outlive the style. Whatever code a name lookup fails with,
// the walk ends with GXE_NOTAVAILABLE.
struct LocaleStyle final : DateStyle<char16_t> {
  explicit LocaleStyle(IGXNLSEnvironment* environment) : DateStyle(false), nls(environment) {}
  HRESULT Month(int month, bool abbreviated, DateText<char16_t>& out) override {
    uint16_t name[kNameUnits];
    if (nls->GetMonthName(month, abbreviated, name, kNameUnits) != GX_OK) return GXE_NOTAVAILABLE;
    out.Units(Units16(name));
    return GX_OK;
  }
  HRESULT Day(int day, bool abbreviated, DateText<char16_t>& out) override {
    uint16_t name[kNameUnits];
    if (nls->GetDayName(day, abbreviated, name, kNameUnits) != GX_OK) return GXE_NOTAVAILABLE;
    out.Units(Units16(name));
    return GX_OK;
  }
  HRESULT Designator(bool pm, DateText<char16_t>& out) override {
    uint16_t name[kNameUnits];
    if (nls->GetAMPMDesignator(pm, name, kNameUnits) != GX_OK) return GXE_NOTAVAILABLE;
    out.Units(Units16(name));
    return GX_OK;
  }
  IGXNLSEnvironment* nls;
};

// The pattern in UCS-2: the given one converted, or the locale's default.
HRESULT LocalePattern(const char* pattern, IGXNLSEnvironment* nls, std::u16string& out) {
  // Only a null pattern selects the default; an empty one goes on to the conversion. A failed
  // lookup and an empty locale default both fall back to kDefaultDatePattern, whose ASCII
  // characters widen one by one.
  if (!pattern) {
    uint16_t units[kPatternUnits];
    if (nls->GetDefaultDatePattern(units, kPatternUnits) == GX_OK && units[0]) {
      out = Units16(units);
    } else {
      out.assign(kDefaultDatePattern, kDefaultDatePattern + std::strlen(kDefaultDatePattern));
    }
    return GX_OK;
  }
  uint16_t* units = nullptr;
  unsigned long count = 0;
  if (HRESULT hr = GXConvertOperatingCharsetToUnicode(nls, pattern, &units, &count); hr != GX_OK) return hr;
  // Takes over the converter's array so that it is freed on return, after its units are copied.
  std::unique_ptr<uint16_t[]> owned(units);
  out.assign(reinterpret_cast<const char16_t*>(units), count);
  return GX_OK;
}

}  // namespace

bool UsesEnglishDates(IGXNLSEnvironment* nls) {
  if (!nls) return true;
  char name[101];
  // A failed name lookup counts as not English. The search accepts "en_" at any position in the
  // name.
  return nls->GetLocaleName(name, sizeof name) == GX_OK && std::strstr(name, "en_");
}

HRESULT FormatDateEnglish(const std::tm& time, const char* pattern, std::string& out) {
  EnglishStyle style;
  DateText<char> text;
  if (HRESULT hr = WalkPattern<char>(pattern ? pattern : kDefaultDatePattern, time, style, text); hr != GX_OK)
    return hr;
  out = text.Text();
  return GX_OK;
}

HRESULT FormatDateLocal(const std::tm& time, const char* pattern, IGXNLSEnvironment* nls,
                        std::string& out) {
  if (!nls) return GXE_NOTAVAILABLE;
  // Walking UCS-2 units keeps a trailing byte of a multi-byte character from being taken for a
  // pattern letter.
  std::u16string units;
  if (HRESULT hr = LocalePattern(pattern, nls, units); hr != GX_OK) return hr;
  LocaleStyle style(nls);
  DateText<char16_t> text;
  if (HRESULT hr = WalkPattern<char16_t>(units, time, style, text); hr != GX_OK) return hr;
  char* converted = nullptr;
  const std::u16string& built = text.Text();
  if (HRESULT hr = GXConvertUnicodeToOperatingCharset(nls, reinterpret_cast<const uint16_t*>(built.data()),
                                                      built.size(), &converted);
      hr != GX_OK)
    return hr;
  std::unique_ptr<char[]> owned(converted);
  // The assignment copies up to the first NUL, before `owned` frees the array.
  out = converted;
  return GX_OK;
}

}  // namespace gx::eval
