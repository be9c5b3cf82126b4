/*
 * Walks a reply's output values and turns the session ids among them into Set-Cookie lines. Name
 * and id are both checked before they are joined, so neither can bring in a ';' or a line break
 * that would alter the header.
 */
#include "http/session_cookie.h"

#include <cctype>
#include <cstring>

#include "gx/security.h"
#include "http/http_request.h"

namespace gx::engine {
namespace {

constexpr const char* kPrefix = GX_SESSION_ID_PREFIX;
// sizeof counts the literal's closing NUL, hence the minus one.
constexpr size_t kPrefixLength = sizeof GX_SESSION_ID_PREFIX - 1;

bool IsSessionId(const char* id) {
  const size_t length = std::strlen(id);
  if (length == 0 || length > 99) return false;
  for (const char* c = id; *c; ++c)
    if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '.' && *c != '_' && *c != '-') return false;
  return true;
}

}  // namespace

std::string CookieAttributes(bool secure) {
  return secure ? "; Path=/; HttpOnly; SameSite=Lax; Secure" : "; Path=/; HttpOnly; SameSite=Lax";
}

std::vector<std::string> SessionCookieHeaders(IGXValList* output, bool secure) {
  std::vector<std::string> headers;
  if (!output) return headers;
  char name[256];
  // The walk uses the list's own position, so it must start from the beginning whatever was read
  // before.
  output->ResetPosition();
  while (output->GetNextKey(name, sizeof name) == GX_OK) {
    // A name that is the bare prefix names no application and is skipped.
    if (std::strncmp(name, kPrefix, kPrefixLength) != 0 || std::strlen(name) == kPrefixLength ||
        !IsToken(name))
      continue;
    const char* id = nullptr;
    if (GXGetValListString(output, name, &id) != GX_OK || !id || !IsSessionId(id)) continue;
    headers.push_back(std::string("Set-Cookie: ") + name + "=" + id + CookieAttributes(secure));
  }
  return headers;
}

}  // namespace gx::engine
