// Replies of the front door: the status line and headers it writes, and the
// page it sends for an error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gx::engine {

struct HttpReply {
  int status = 200;
  std::string contentType = "text/html";
  std::string body;
  bool close = false;            // "Connection: close"; the connection ends after the reply
  bool keepAliveHeader = false;  // "Connection: keep-alive", for an HTTP/1.0 client that asked
  bool headOnly = false;         // a reply to HEAD: the headers of the body, not the body
  std::vector<std::string> headers;  // further header lines, without CRLF (Location, Set-Cookie)
};

// "OK", "Not Found", ...; "Unknown" for a status not used here.
std::string_view StatusText(int status);

// An HTML page naming the status, with `detail` escaped into it.
HttpReply ErrorReply(int status, std::string_view detail);

// The bytes to send: status line, Date, Content-Type, Content-Length,
// Connection when needed, a blank line and the body.
std::string FormatReply(const HttpReply& reply);

// The interim answer to "Expect: 100-continue".
inline constexpr std::string_view kContinueReply = "HTTP/1.1 100 Continue\r\n\r\n";

}  // namespace gx::engine
