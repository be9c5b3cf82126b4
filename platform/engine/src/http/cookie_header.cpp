/*
 * Cuts the header at each semicolon and each piece at its first '=', trimming white space around
 * both halves, so later '=' signs stay in the value.
 */
#include "http/cookie_header.h"

#include "http/http_request.h"

namespace gx::engine {

std::vector<Cookie> ParseCookieHeader(std::string_view header) {
  std::vector<Cookie> cookies;
  while (!header.empty()) {
    const size_t semicolon = header.find(';');
    const std::string_view piece = TrimWhiteSpace(header.substr(0, semicolon));
    header =
        semicolon == std::string_view::npos ? std::string_view() : header.substr(semicolon + 1);
    const size_t eq = piece.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view name = TrimWhiteSpace(piece.substr(0, eq));
    std::string_view value = TrimWhiteSpace(piece.substr(eq + 1));
    if (name.empty()) continue;
    // The size test keeps a lone quote, which is both front and back, as it is; a pair with
    // nothing inside becomes an empty value.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    cookies.push_back({std::string(name), std::string(value)});
  }
  return cookies;
}

}  // namespace gx::engine
