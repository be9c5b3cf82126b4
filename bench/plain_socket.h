// Whole-buffer reads and writes on a plain socket, for the benchmarks' plain
// TCP peers.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// A plain listener on a free loopback port; the port in *port.
inline int ListenPlain(uint16_t* port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(fd, 64);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  *port = ntohs(a.sin_port);
  return fd;
}

// A plain connection to a loopback port, without Nagle's delay; -1 when
// nobody listens.
inline int ConnectPlain(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

inline bool ReadAll(int fd, void* data, size_t n) {
  auto* p = static_cast<uint8_t*>(data);
  while (n) {
    ssize_t got = ::read(fd, p, n);
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

inline bool WriteAll(int fd, const void* data, size_t n) {
  auto* p = static_cast<const uint8_t*>(data);
  while (n) {
    ssize_t put = ::write(fd, p, n);
    if (put <= 0) return false;
    p += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

// Lines from a plain socket through a read buffer, for the benchmarks'
// plain text-protocol peers (a POP3 reader): each line with its line feed.
class PlainLineReader {
 public:
  explicit PlainLineReader(int fd) : m_fd(fd) {}
  bool Line(std::string& line) {
    for (;;) {
      const void* lf = std::memchr(m_buffer.data() + m_scanned, '\n', m_buffer.size() - m_scanned);
      if (lf) {
        const size_t end = static_cast<size_t>(static_cast<const char*>(lf) - m_buffer.data()) + 1;
        line.assign(m_buffer, m_begin, end - m_begin);
        m_begin = m_scanned = end;
        return true;
      }
      m_scanned = m_buffer.size();
      if (m_begin > 0 && m_begin * 2 >= m_buffer.size()) {
        m_buffer.erase(0, m_begin);
        m_scanned -= m_begin;
        m_begin = 0;
      }
      const size_t had = m_buffer.size();
      m_buffer.resize(had + 16384);
      const ssize_t got = ::read(m_fd, m_buffer.data() + had, 16384);
      m_buffer.resize(had + (got > 0 ? static_cast<size_t>(got) : 0));
      if (got <= 0) return false;
    }
  }

 private:
  int m_fd;
  std::string m_buffer;
  size_t m_begin = 0, m_scanned = 0;
};
