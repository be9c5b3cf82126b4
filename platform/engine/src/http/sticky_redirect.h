// What the front door does for the unit binder and the load balancer:
//
//   sticky clients   with HTTP\Sticky 1 every request's input holds
//                    "GX_sticky", and the client's "GX_cst" / "GX_jst" cookie
//                    goes in as the value of the same name; when the unit
//                    binder placed a new sticky client ("GX_eng" in the
//                    input), the reply sets the cookie to a new token:
//                    "%08x%04x%04x", two random groups and the engine's
//                    table index XOR the token mask, "Path=/; HttpOnly".
//   redirects        the load balancer's "host;port;hops;" becomes 307 with
//                    a Location at the front door of the ENG\<n> whose Host
//                    and Port match (its HTTP Address and Port), the same
//                    path and query and, last, the hop count as
//                    "RAVovevHops=<n>.<digest>": the digest, under the
//                    installation's key, vouches for the count together with
//                    the path and the query before it. The receiving front
//                    door puts a count that it can check into the request's
//                    input; a client cannot make one up (one it changes or
//                    moves counts as none: the request starts afresh).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gx/value.h"
#include "http/http_request.h"

namespace gx::engine {

inline constexpr char kHopsField[] = "RAVovevHops";

// Puts "GX_sticky" and the client's sticky cookies into the input.
void AddStickyValues(const HttpRequest& request, IGXValList* input);
// The Set-Cookie header line (without CRLF, with CookieAttributes) for a
// new sticky client of the class, or empty when the input holds no "GX_eng".
std::string StickyCookieHeader(IGXValList* input, const GUID& classId, bool secure = false);
// A token of the form the unit binder and the load balancer read: this
// server's main engine address and port, then table index `index`, each
// under its mask.
std::string MakeStickyToken(uint32_t index);

struct RedirectTarget {
  uint32_t host = 0;
  uint16_t port = 0;
  int32_t hops = 0;
};
// "host;port;hops;" as the request text reader sends it; nothing when the
// text does not parse.
std::optional<RedirectTarget> ParseRedirect(std::string_view text);
// "http://address:port/path?query&RAVovevHops=n.digest" at the front door of
// the engine whose ENG\<n> Host and Port match, in this instance or else in
// any other of the installation (hop fields of the query
// itself left out); nothing when no engine does or it has no HTTP port.
// Without a key the count goes without a digest.
std::optional<std::string> RedirectLocation(const RedirectTarget& target, const HttpRequest& request,
                                            const std::vector<uint8_t>& key);
// The hop count of a redirected request: its query's last field
// "RAVovevHops", when its digest under the key fits the path and the query
// before it (without a key: the bare count); nothing otherwise.
std::optional<int32_t> HopsOfQuery(std::string_view path, std::string_view query,
                                   const std::vector<uint8_t>& key);
// The installation's key as this process read it first (empty when it
// could not be read).
const std::vector<uint8_t>& HopKey();

}  // namespace gx::engine
