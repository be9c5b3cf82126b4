#include "number_separators.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

namespace gx::eval {
namespace {

// An item of the calling thread's locale (uselocale), never a process-wide
// structure that another thread could be rewriting (as localeconv's is).
const char* ThreadLangInfo(nl_item item) {
  locale_t current = uselocale(static_cast<locale_t>(0));
  return current == LC_GLOBAL_LOCALE ? nl_langinfo(item) : nl_langinfo_l(item, current);
}

// A separator is one byte of the output. A locale without one (C has no
// grouping separator) or with a multi-byte one (a narrow no-break space)
// gets a byte that still reads as a separator, never a NUL that would end
// the text or half a character.
char SeparatorByte(const char* text, char fallbackEmpty, char fallbackWide) {
  if (!text || !*text) return fallbackEmpty;
  return text[1] ? fallbackWide : text[0];
}

}  // namespace

void GetNumSeperatorsDetails(IGXNLSEnvironment* nls, char& decimal, char& grouping,
                             char& localPatterns) {
  decimal = SeparatorByte(ThreadLangInfo(RADIXCHAR), '.', '.');
  grouping = SeparatorByte(ThreadLangInfo(THOUSEP), decimal == ',' ? '.' : ',', ' ');
  if (!nls) {
    localPatterns = 1;
    return;
  }
  GXNLSNumberFormat format{};
  if (nls->GetNumberFormat(&format) == GX_OK) {
    decimal = format.decimal;
    grouping = format.grouping;
  }
  bool local = false;
  localPatterns = nls->GetPatternSettings(&local) == GX_OK && local ? 1 : 0;
}

GXNumberSeparators NumberSeparators(IGXNLSEnvironment* nls) {
  char decimal, grouping, local;
  GetNumSeperatorsDetails(nls, decimal, grouping, local);
  return {decimal, grouping, local ? decimal : '.', local ? grouping : ','};
}

}  // namespace gx::eval
