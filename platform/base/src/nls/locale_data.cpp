/*
 * Reads the names, separators and short date form of one locale from glibc and converts them to
 * UTF-16. LoadLocaleData checks the name, opens the first candidate of SystemNames that the system
 * has, and lets ReadAll fill a local GXLocaleData. The caller's structure is assigned only once
 * each item has been converted, so a failed load leaves it as it was.
 */
#include "locale_data.h"

#include <langinfo.h>
#include <locale.h>

#include <vector>

#include "charset_conversion.h"
#include "gx/nls.h"
#include "locale_name.h"

namespace gx::nls {
namespace {

// Owns one glibc locale object.
class LocaleHandle {
 public:
  // newlocale returns null for a locale that is not installed, so get() must be tested before use.
  explicit LocaleHandle(const std::string& name)
      : m_loc(newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(0))) {}
  ~LocaleHandle() {
    if (m_loc) freelocale(m_loc);
  }
  LocaleHandle(const LocaleHandle&) = delete;
  LocaleHandle& operator=(const LocaleHandle&) = delete;

  locale_t get() const { return m_loc; }

 private:
  locale_t m_loc;
};

// The glibc names to try for a locale, best first.
std::vector<std::string> SystemNames(const std::string& locale) {
  if (locale.empty() || locale == "C" || locale == "POSIX") return {"C.UTF-8", "C"};
  // A codeset given by the caller is binding: if that form is not installed, no other one is
  // tried.
  if (locale.find('.') != std::string::npos) return {locale};
  std::string base = locale, modifier;
  if (size_t at = locale.find('@'); at != std::string::npos) {
    base = locale.substr(0, at);
    modifier = locale.substr(at);
  }
  // The modifier has to follow the codeset: "sr_RS@latin" is tried as "sr_RS.UTF-8@latin", then
  // "sr_RS.utf8@latin", and last as given.
  return {base + ".UTF-8" + modifier, base + ".utf8" + modifier, locale};
}

// Reads one text item of the locale data in UTF-16.
HRESULT Item(locale_t loc, const std::string& codeset, nl_item item, std::u16string& out) {
  return ToUtf16(codeset.c_str(), nl_langinfo_l(item, loc), out);
}

// N is shared by the item table and the output array, so a table of the wrong length does not
// compile.
template <size_t N>
HRESULT Items(locale_t loc, const std::string& codeset, const nl_item (&items)[N],
              std::array<std::u16string, N>& out) {
  for (size_t i = 0; i < N; ++i)
    if (HRESULT hr = Item(loc, codeset, items[i], out[i]); GXFailed(hr)) return hr;
  return GX_OK;
}

constexpr nl_item kMonths[] = {MON_1, MON_2, MON_3, MON_4, MON_5, MON_6,
                               MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
constexpr nl_item kAbbrevMonths[] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                     ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
constexpr nl_item kDays[] = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};
constexpr nl_item kAbbrevDays[] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5, ABDAY_6, ABDAY_7};

HRESULT ReadAll(locale_t loc, GXLocaleData& d) {
  // This must come first, because the codeset tells Item how to decode the bytes of each text
  // below.
  d.codeset = nl_langinfo_l(CODESET, loc);
  std::u16string dateFormat;
  HRESULT hr = Items(loc, d.codeset, kMonths, d.months);
  // After the first failure the remaining reads are skipped, and hr still holds that first error
  // at the end.
  if (GXSucceeded(hr)) hr = Items(loc, d.codeset, kAbbrevMonths, d.abbrevMonths);
  if (GXSucceeded(hr)) hr = Items(loc, d.codeset, kDays, d.days);
  if (GXSucceeded(hr)) hr = Items(loc, d.codeset, kAbbrevDays, d.abbrevDays);
  if (GXSucceeded(hr)) hr = Item(loc, d.codeset, AM_STR, d.am);
  if (GXSucceeded(hr)) hr = Item(loc, d.codeset, PM_STR, d.pm);
  if (GXSucceeded(hr)) hr = Item(loc, d.codeset, D_FMT, dateFormat);
  if (GXSucceeded(hr)) hr = Item(loc, d.codeset, RADIXCHAR, d.decimal);
  if (GXSucceeded(hr)) hr = Item(loc, d.codeset, THOUSEP, d.thousands);
  if (GXSucceeded(hr)) d.datePattern = DatePatternFromStrftime(dateFormat);
  return hr;
}

}  // namespace

HRESULT LoadLocaleData(const std::string& locale, GXLocaleData& out) {
  if (!locale.empty() && !IsPlainLocaleName(locale)) return GXE_NLS_BADLOCALE;
  for (const std::string& name : SystemNames(locale)) {
    LocaleHandle loc(name);
    if (!loc.get()) continue;
    GXLocaleData data;
    // Only a name that cannot be opened leads to the next candidate. A locale that opens but holds
    // text that does not convert ends the load with that error.
    if (HRESULT hr = ReadAll(loc.get(), data); GXFailed(hr)) return hr;
    out = std::move(data);
    return GX_OK;
  }
  return GXE_NLS_BADLOCALE;
}

}  // namespace gx::nls
