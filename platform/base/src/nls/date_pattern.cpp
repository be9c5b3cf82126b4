// The locale's short date form in the letter-run syntax of the date
// formatter ("DD" day, "MM" month, "YYYY" year, "MMM" month name...).
#include <string>

#include "locale_data.h"

namespace gx::nls {
namespace {

// The letter form of one strftime conversion; null for those that have none.
const char16_t* LetterForm(char16_t conversion) {
  switch (conversion) {
    case u'd': return u"DD";
    case u'e': return u"D";
    case u'm': return u"MM";
    case u'y': case u'g': return u"YY";
    case u'Y': case u'G': return u"YYYY";
    case u'b': case u'h': return u"MMM";
    case u'B': return u"MMMM";
    case u'a': return u"DDD";
    case u'A': return u"DDDD";
    case u'j': return u"Y";
    case u'H': return u"HH";
    case u'k': return u"H";
    case u'I': return u"hh";
    case u'l': return u"h";
    case u'M': return u"mm";
    case u'S': return u"ss";
    case u'p': case u'P': return u"AM/PM";
    case u'D': return u"MM/DD/YY";
    case u'F': return u"YYYY-MM-DD";
    case u'T': return u"HH:mm:ss";
    case u'R': return u"HH:mm";
    case u'n': return u"\n";
    case u't': return u"\t";
    case u'%': return u"%";
    default: return nullptr;
  }
}

// Flags, field widths and the E and O modifiers change how glibc writes a
// field, not which field it is.
bool IsModifier(char16_t c) {
  return c == u'_' || c == u'-' || c == u'0' || c == u'^' || c == u'#' || c == u'E' ||
         c == u'O' || (c >= u'1' && c <= u'9');
}

}  // namespace

std::u16string DatePatternFromStrftime(std::u16string_view format) {
  std::u16string pattern;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != u'%') {
      pattern += format[i];
      continue;
    }
    while (i + 1 < format.size() && IsModifier(format[i + 1])) ++i;
    if (i + 1 >= format.size()) break;
    if (const char16_t* letters = LetterForm(format[++i])) pattern += letters;
  }
  return pattern;
}

}  // namespace gx::nls
