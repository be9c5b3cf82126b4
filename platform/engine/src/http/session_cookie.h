// The session cookies a reply sets: an AppLogic that makes a session for
// its caller puts "gx_session_id_<application>" = the session's id in its
// output values; each such value becomes a Set-Cookie header, so that the
// browser sends the id back with its next request.
#pragma once

#include <string>
#include <vector>

#include "gx/value.h"

namespace gx::engine {

// "Set-Cookie: <name>=<id>; Path=/; HttpOnly" for each output value whose
// name is the prefix and a token and whose value is an id of 1 to 99
// characters of [0-9A-Za-z._-]; other values are not sent.
std::vector<std::string> SessionCookieHeaders(IGXValList* output);

}  // namespace gx::engine
