// Number separators as single bytes of the operating character set, and the
// test for a character set in which UTF-16 units map to bytes one to one.
#include <cctype>
#include <string>

#include "charset_conversion.h"
#include "nls_environment.h"

namespace gx::nls {
namespace {

// The single byte that stands in for a separator the charset cannot write as
// one byte: spaces of any width become a space, apostrophe-like marks an
// apostrophe.
char StandIn(char16_t c, char fallback) {
  switch (c) {
    case u'\u00A0': case u'\u2007': case u'\u2008': case u'\u2009': case u'\u200A':
    case u'\u202F': case u'\u2002': case u'\u2003': case u'\u2004': case u'\u2005':
    case u'\u2006':
      return ' ';
    case u'\u2019': case u'\u02BC': case u'\u2018':
      return '\'';
    default:
      return fallback;
  }
}

}  // namespace

char SeparatorByte(std::u16string_view separator, const std::string& charset, char fallback) {
  if (separator.empty()) return fallback;
  std::string bytes;
  if (GXSucceeded(FromUtf16(charset.c_str(), separator, bytes)) && bytes.size() == 1)
    return bytes[0];
  return separator.size() == 1 ? StandIn(separator[0], fallback) : fallback;
}

bool IsLatin1Name(std::string_view charset) {
  std::string key;
  for (char c : charset)
    if (std::isalnum(static_cast<unsigned char>(c)))
      key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* alias : {"ISO88591", "ISO885911987", "LATIN1", "L1", "IBM819", "CP819",
                            "CSISOLATIN1", "ISOIR100"})
    if (key == alias) return true;
  return false;
}

}  // namespace gx::nls
