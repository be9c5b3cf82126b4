// The conventions of one locale as glibc's locale data gives them, read once
// through a locale object of its own (never the process-wide locale).
#pragma once

#include <array>
#include <string>

#include "gx/types.h"

namespace gx::nls {

struct GXLocaleData {
  std::string codeset;  // the character set the locale data is written in
  std::array<std::u16string, 12> months, abbrevMonths;
  std::array<std::u16string, 7> days, abbrevDays;  // Sunday first
  std::u16string am, pm;
  std::u16string datePattern;  // the short date form as a letter-run pattern
  std::u16string decimal, thousands;
};

// Loads the locale: "C" (and "POSIX", "") as C.UTF-8 or C; a name without a
// codeset ("de_DE") preferably in UTF-8. GXE_NLS_BADLOCALE when it is not a
// plain locale name or not installed.
HRESULT LoadLocaleData(const std::string& locale, GXLocaleData& out);

// Turns a strftime date form ("%d.%m.%Y") into the letter-run pattern of the
// date formatter ("DD.MM.YYYY"). Conversions without a letter form are left out.
std::u16string DatePatternFromStrftime(std::u16string_view format);

}  // namespace gx::nls
