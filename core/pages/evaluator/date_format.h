// Date patterns: runs of one letter, the run's length choosing the form
// ("MM/DD/YY", "DDDD, MMMM D, YYYY h:mm AM/PM"), formatted from a struct tm.
//
//   Y      day of the year      YY  year of the century   YYY+  full year
//   M MM   month number         MMM abbreviated month     MMMM+ full month
//   D DD   day of the month     DDD abbreviated day       DDDD+ full day
//   H h    hour 0-23, 1-12      m   minutes               s     seconds
//   AM/PM  the designator
//
// The English formatter writes English names and copies N, d and "am/pm".
// The locale formatter takes month and day names, designators and the
// default pattern from the NLS environment, and reads N runs as months and
// d runs as days with English names. Neither touches the process's locale.
#pragma once

#include <ctime>
#include <string>

#include "gx/nls.h"
#include "gx/results.h"

namespace gx::eval {

// The default pattern of the English formatter, and of the locale
// formatter when the locale gives none.
inline constexpr const char* kDefaultDatePattern = "MM/DD/YY";

// True when dates are formatted in English: no environment, or one whose
// locale name contains "en_".
bool UsesEnglishDates(IGXNLSEnvironment* nls);

// A null pattern means kDefaultDatePattern.
HRESULT FormatDateEnglish(const std::tm& time, const char* pattern, std::string& out);

// A null pattern means the locale's default date pattern. The text is in
// the environment's operating character set. GXE_NOTAVAILABLE when the
// environment is missing or cannot give its names.
HRESULT FormatDateLocal(const std::tm& time, const char* pattern, IGXNLSEnvironment* nls,
                        std::string& out);

}  // namespace gx::eval
