/*
 * Wraps the socket calls the front door and its loops use. A text address becomes a socket
 * address, on which the listener is opened; the ends of a client's connection and the listener's
 * own port are read back through one numeric conversion. Failures come back as return values:
 * opening also fills in an error text, accepting leaves errno for the caller.
 */
#include "http/http_listener.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace gx::engine {
namespace {

bool ParseAddress(std::string text, uint16_t port, sockaddr_storage* out, socklen_t* length) {
  std::memset(out, 0, sizeof(*out));
  auto* v4 = reinterpret_cast<sockaddr_in*>(out);
  if (inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    *length = sizeof(sockaddr_in);
    return true;
  }
  // Brackets go only when something stands between them: "[::1]" has 5 characters, so the 3 from
  // index 1 give "::1".
  if (text.size() > 2 && text.front() == '[' && text.back() == ']')
    text = text.substr(1, text.size() - 2);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(out);
  if (inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    *length = sizeof(sockaddr_in6);
    return true;
  }
  return false;
}

HttpEndpoint EndpointOf(const sockaddr_storage& address, socklen_t length) {
  char host[NI_MAXHOST] = "";
  char service[NI_MAXSERV] = "";
  HttpEndpoint endpoint;
  // The numeric flags avoid a name lookup, which would hold up the accepting loop; on failure the
  // endpoint stays as constructed.
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof(host), service,
                  sizeof(service), NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
    endpoint.address = host;
    endpoint.port = static_cast<uint16_t>(std::atoi(service));
  }
  return endpoint;
}

std::string Reason(const char* call) { return std::string(call) + ": " + std::strerror(errno); }

}  // namespace

int OpenListener(const std::string& address, uint16_t port, uint16_t* boundPort,
                 std::string* error) {
  sockaddr_storage where;
  socklen_t length = 0;
  if (!ParseAddress(address, port, &where, &length)) {
    *error = "not a numeric IPv4 or IPv6 address";
    return -1;
  }
  const int fd = socket(where.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = Reason("socket");
    return -1;
  }
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  if (bind(fd, reinterpret_cast<sockaddr*>(&where), length) != 0 || listen(fd, SOMAXCONN) != 0) {
    *error = Reason("bind/listen");
    // Closed only after the reason is taken, as close may change errno.
    close(fd);
    return -1;
  }
  sockaddr_storage bound;
  socklen_t boundLength = sizeof(bound);
  // With port 0 the kernel picks one at bind, so the number is asked of the socket.
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength);
  *boundPort = EndpointOf(bound, boundLength).port;
  return fd;
}

int AcceptClient(int listener) {
  const int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return -1;
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  return fd;
}

HttpEndpoints EndpointsOf(int fd) {
  HttpEndpoints ends;
  sockaddr_storage address;
  socklen_t length = sizeof(address);
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    ends.peer = EndpointOf(address, length);
  // getpeername wrote the size it used into length, so the full room is given again for the second
  // call.
  length = sizeof(address);
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    ends.local = EndpointOf(address, length);
  return ends;
}

}  // namespace gx::engine
