// The session cookies a reply sets: an AppLogic that makes a session for
// its caller puts "gx_session_id_<application>" = the session's id in its
// output values; each such value becomes a Set-Cookie header, so that the
// browser sends the id back with its next request.
#pragma once

#include <string>
#include <vector>

#include "gx/value.h"

namespace gx::engine {

// The attributes of every cookie the front door sets: "; Path=/; HttpOnly;
// SameSite=Lax" (no other site's page makes the browser send it along with
// a request that changes something), and "; Secure" when the clients reach
// the front door over TLS (HTTP\ReachedOverTLS).
std::string CookieAttributes(bool secure);

// "Set-Cookie: <name>=<id>" and the attributes for each output value whose
// name is the prefix and a token and whose value is an id of 1 to 99
// characters of [0-9A-Za-z._-]; other values are not sent.
std::vector<std::string> SessionCookieHeaders(IGXValList* output, bool secure = false);

}  // namespace gx::engine
