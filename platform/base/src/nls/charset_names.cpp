// GXIsCharsetNameValid: a name is valid when text can be converted both ways
// between it and UTF-8, so a file or request may be read and written in it.
#include <iconv.h>

#include "charset_conversion.h"
#include "gx/nls.h"

namespace {

bool CanOpen(const char* from, const char* to) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

}  // namespace

bool GXIsCharsetNameValid(const char* name) {
  return gx::nls::IsAllowedCharsetName(name) && CanOpen(name, "UTF-8") && CanOpen("UTF-8", name);
}

bool GXIsCharsetNameValid(IGXContext* /*context*/, const char* name) {
  return GXIsCharsetNameValid(name);
}
