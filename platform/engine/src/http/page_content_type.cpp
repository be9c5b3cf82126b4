/*
 * Chooses a page's Content-Type value. A type given in the output values wins if it passes the
 * header check; otherwise the default is built, gaining a charset only when the NLS environment
 * yields a name that passes the same check.
 */
#include "http/page_content_type.h"

#include <cstring>

#include "gx/applogic.h"
#include "gx/nls.h"
#include "gx/ptr.h"

namespace gx::engine {
namespace {

constexpr size_t kMostTypeBytes = 127;

bool IsHeaderValue(const char* text) {
  const size_t length = std::strlen(text);
  if (length == 0 || length > kMostTypeBytes) return false;
  // A byte above 0x7F fails one of these tests either way: it is negative where char is signed,
  // and above 0x7E where it is unsigned.
  for (const char* c = text; *c; ++c)
    if (*c < 0x20 || *c > 0x7E) return false;
  return true;
}

}  // namespace

std::string PageContentType(IGXValList* output) {
  const char* given = nullptr;
  if (output && GXGetValListString(output, GX_CONTENT_TYPE_VALUE, &given) == GX_OK && given && IsHeaderValue(given))
    return given;
  std::string type = "text/html";
  if (!GXIsInternational()) return type;
  GXPtr<IGXNLSEnvironment> environment = GXPtr<IGXNLSEnvironment>::Adopt(GXGetThreadNLSEnvironment());
  char charset[GX_CHARSET_NAME_MAX + 1] = "";
  if (environment && environment->GetCharset(charset, sizeof charset) == GX_OK && charset[0] && IsHeaderValue(charset))
    type += std::string("; charset=") + charset;
  return type;
}

}  // namespace gx::engine
