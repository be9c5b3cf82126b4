#include "number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>

#include "fixed_digits.h"
#include "text_scan.h"

namespace gx::eval {
namespace {

constexpr size_t npos = std::string_view::npos;

bool HasNegativeSection(const char* pattern) { return pattern && std::strchr(pattern, ';'); }

// Writes right to left into a work area of `room` characters, the way the
// merge fills it, and hands the text out the right way round.
class ReversedText {
 public:
  explicit ReversedText(size_t room) : m_room(std::min(room, sizeof m_area)) {}
  size_t Places() const { return m_room - m_size; }
  void Put(char c) { m_area[m_size++] = c; }
  void Finish(std::string& out) const {
    out.resize(m_size);
    for (size_t i = 0; i < m_size; ++i) out[i] = m_area[m_size - 1 - i];
  }

 private:
  size_t m_room;
  size_t m_size = 0;
  char m_area[kNumberRoom];
};

// Writes digits from the right, a grouping character before every third.
class DigitFeed {
 public:
  DigitFeed(std::string_view digits, bool grouping, char groupChar)
      : m_digits(digits), m_left(digits.size()), m_grouping(grouping), m_groupChar(groupChar) {}
  bool Empty() const { return m_left == 0; }
  void ResetCount() { m_count = 0; }
  // One digit place: the grouping character when due, then the digit when
  // two places remain.
  void Place(ReversedText& out) {
    if (m_grouping && m_count > 0 && m_count % 3 == 0) out.Put(m_groupChar);
    if (out.Places() >= 2) {
      out.Put(m_digits[--m_left]);
      ++m_count;
    }
  }

 private:
  std::string_view m_digits;
  size_t m_left;
  bool m_grouping;
  char m_groupChar;
  size_t m_count = 0;
};

// The integer part of `section` merged with `digits`, the rest of the
// section from its decimal character on appended.
HRESULT FormatIntegerDigits(std::string_view digits, bool negative, const char* pattern,
                            const GXNumberSeparators& seps, std::string& out) {
  const std::string_view section = GetFmtNum(negative, pattern);
  const bool minus = negative && !HasNegativeSection(pattern);
  const size_t dec = FindUnescaped(section, seps.patternDecimal);
  if (HRESULT hr = MergeFmtLong(digits, section.substr(0, dec), seps, minus, kNumberRoom, out); hr != GX_OK)
    return hr;
  if (dec == npos) return GX_OK;
  out += seps.decimal;
  for (char c : section.substr(dec + 1))
    if (c != '#' && c != seps.patternGrouping) out += c;
  return GX_OK;
}

// 10^-n, from a table for the patterns people write.
double PowerOfTenBelowOne(size_t n) {
  static constexpr double kPowers[] = {1, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9, 1e-10};
  return n < std::size(kPowers) ? kPowers[n] : std::pow(10.0, -static_cast<double>(n));
}

std::string DecimalDigits(unsigned long long magnitude) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, magnitude);
  return std::string(buf, r.ptr);
}

// "%f" of a non-negative finite double in the C locale.
std::string FixedDigits(double magnitude, int decimals) {
  char buf[kFixedDigitsRoom];
  return std::string(buf, FixedDigitsText(magnitude, decimals, buf));
}

// The fraction of a double merged into the pattern part after the decimal
// character; `digitWritten` tells whether any digit or padding zero went in.
std::string MergeFraction(std::string_view part, std::string_view fraction, bool hasHash,
                          bool& digitWritten) {
  std::string out;
  const size_t lastHash = part.rfind('#');
  const size_t limit = lastHash == npos ? part.size() : lastHash + 1;
  size_t j = 0, f = 0;
  digitWritten = false;
  for (; j < limit && f < fraction.size(); ++j) {
    if (part[j] == '0' || part[j] == '#') {
      out += fraction[f++];
      digitWritten = true;
    } else {
      out += part[j];
    }
  }
  if (hasHash)
    for (; f < fraction.size(); ++f, digitWritten = true) out += fraction[f];
  for (; j < part.size(); ++j) {
    if (part[j] == '#') continue;
    if (part[j] == '0') digitWritten = true;
    out += part[j];
  }
  return out;
}

}  // namespace

std::string_view GetFmtNum(bool negative, const char* pattern) {
  if (!pattern) return {};
  const std::string_view all(pattern);
  const size_t semi = all.find(';');
  if (semi == npos) return all;
  return negative ? all.substr(semi + 1) : all.substr(0, semi);
}

HRESULT MergeFmtLong(std::string_view digits, std::string_view section, const GXNumberSeparators& seps,
                     bool minus, size_t room, std::string& out) {
  const bool grouping = FindUnescaped(section, seps.patternGrouping) != npos;
  const size_t firstHash = FindUnescaped(section, '#');
  ReversedText text(room);
  DigitFeed feed(digits, grouping, seps.grouping);

  long i = static_cast<long>(section.size()) - 1;
  for (; i >= 0; --i) {
    if (firstHash != npos && static_cast<size_t>(i) < firstHash) break;
    if (feed.Empty() || text.Places() < 2) break;
    const char c = section[i];
    if (c == '0' || c == '#') {
      feed.Place(text);
    } else if (c == seps.patternGrouping) {
      continue;
    } else if (c == seps.patternDecimal) {
      text.Put(seps.decimal);
      feed.ResetCount();
    } else {
      text.Put(c);
    }
  }
  while (!feed.Empty() && text.Places() >= 2) feed.Place(text);
  if (!feed.Empty()) return GXE_NOTAVAILABLE;

  for (; i >= 0 && text.Places() >= 2; --i) {
    const char c = section[i];
    if (c == '#') continue;
    if (c == seps.patternGrouping) {
      if (firstHash == npos) text.Put(seps.grouping);
      continue;
    }
    text.Put(c);
  }
  if (minus && text.Places() >= 2) text.Put('-');
  text.Finish(out);
  return GX_OK;
}

HRESULT FormatLongText(long value, const char* pattern, const GXNumberSeparators& seps,
                       std::string& out) {
  // The magnitude in unsigned arithmetic: -LONG_MIN does not fit a long.
  const unsigned long long magnitude =
      value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  return FormatIntegerDigits(DecimalDigits(magnitude), value < 0, pattern, seps, out);
}

HRESULT FormatDoubleText(double value, const char* pattern, const GXNumberSeparators& seps,
                         std::string& out) {
  if (!std::isfinite(value)) return GXE_NOTAVAILABLE;
  if (!pattern) pattern = "0.00";
  const bool negative = value < 0;
  const std::string_view section = GetFmtNum(negative, pattern);
  const size_t dec = FindUnescaped(section, seps.patternDecimal);
  if (dec == npos) {
    const double whole = std::trunc(negative ? value - 0.5 : value + 0.5);
    return FormatIntegerDigits(FixedDigits(std::fabs(whole), 0), whole < 0, pattern, seps, out);
  }

  const std::string_view part = section.substr(dec + 1);
  const bool hasHash = FindUnescaped(part, '#') != npos;
  if (!hasHash) {
    // Half a unit of the last shown decimal away from zero; the digit text
    // then always carries a digit beyond it, so every "0" gets one.
    size_t zeros = 0;
    while (zeros < part.size() && part[zeros] == '0') ++zeros;
    const double half = 0.5 * PowerOfTenBelowOne(zeros);
    value += negative ? -half : half;
  }

  std::string digits = FixedDigits(std::fabs(value), 6);
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  const size_t point = digits.find('.');
  if (digits.empty() || point == npos) return GXE_NOTAVAILABLE;

  std::string integer;
  const bool minus = negative && !HasNegativeSection(pattern);
  if (HRESULT hr = MergeFmtLong(std::string_view(digits).substr(0, point), section.substr(0, dec), seps,
                                minus, kNumberRoom, integer);
      hr != GX_OK)
    return hr;
  bool digitWritten = false;
  const std::string fraction =
      MergeFraction(part, std::string_view(digits).substr(point + 1), hasHash, digitWritten);
  out = std::move(integer);
  if (digitWritten) out += seps.decimal;
  out += fraction;
  return GX_OK;
}

}  // namespace gx::eval
