// One HTTP request as the parser leaves it: the request line split up, the
// headers in the order received and the body with any transfer coding
// removed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gx::engine {

struct HttpHeader {
  std::string name;   // as sent
  std::string value;  // without surrounding white space
};

struct HttpRequest {
  std::string method;
  std::string target;    // the request target as sent
  std::string path;      // its path, undecoded ("/" for an absolute URL without one)
  std::string query;     // its query without the '?', undecoded
  int minorVersion = 1;  // HTTP/1.<minorVersion>
  std::vector<HttpHeader> headers;
  std::string body;
  bool keepAlive = true;        // the client wants the connection kept after the reply
  bool expectContinue = false;  // the client waits for "100 Continue" before its body

  // The value of the first header of that name (ASCII case ignored), or null.
  const std::string* Header(std::string_view name) const;
  bool IsHead() const { return method == "HEAD"; }
};

// ASCII-only helpers shared by the front door's parsers.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
std::string ToLowerAscii(std::string_view text);
std::string_view TrimWhiteSpace(std::string_view text);  // spaces and tabs
// A header name character (RFC 9110 "tchar").
bool IsTokenChar(char c);
bool IsToken(std::string_view text);

}  // namespace gx::engine
