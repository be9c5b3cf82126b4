/*
 * Carries one TCP connection and hands its input out line by line, in plain text or, after
 * StartTls, through OpenSSL. SendRaw and RecvRaw move the bytes on the socket; OpenSSL works on
 * two memory buffers, which FlushTls empties to the socket and FeedTls fills from it. Input
 * gathers in m_buffer, where m_begin marks the first byte not yet handed out, and m_fault carries
 * the reason of a failed read up to the caller. Connect or Adopt comes first; Close drops the
 * socket, the TLS session and the buffer.
 */
#include "mail_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/time.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <chrono>
#include <cstring>

GXMailLink::Clock GXMailLink::Now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The deadline is absolute, so a poll cut short by a signal waits just for what is left and not
// for the full time again.
bool GXMailLink::Wait(short events, Clock deadline) {
  for (;;) {
    const Clock left = deadline - Now();
    if (left <= 0) return false;
    pollfd p{m_fd, events, 0};
    const int n = ::poll(&p, 1, static_cast<int>(left));
    if (n > 0) return true;  // ready, or an error the next call reports
    if (n < 0 && errno != EINTR) return false;
  }
}

GXMailLink::Connected GXMailLink::Connect(uint32_t address, uint16_t port, int timeoutMs) {
  Close();
  m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (m_fd < 0) return Connected::NoSocket;
  const int on = 1;
  ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(address);
  if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
    int error = errno;
    // The socket does not block, so a pending connect returns EINPROGRESS at once. Writable then
    // means finished, not connected: SO_ERROR puts the outcome into error, 0 for success.
    if (error == EINPROGRESS) {
      socklen_t length = sizeof error;
      if (!Wait(POLLOUT, Now() + timeoutMs) || ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = ETIMEDOUT;
    }
    if (error != 0) {
      Close();
      return Connected::No;
    }
  }
  return Adopt(m_fd, timeoutMs) ? Connected::Yes : Connected::No;
}

// Takes ownership of fd and closes it on failure too. Connect passes m_fd itself, which must not
// be closed first. The limit holds for each call: 2500 ms becomes 2 s and 500000 µs, and 0 would
// mean no limit.
bool GXMailLink::Adopt(int fd, int timeoutMs) {
  if (fd != m_fd) Close();
  m_fd = fd;
  // From here on the socket blocks, each read and write at most the
  // time-out: one system call a read, where waiting first would take three.
  const timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  if (::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
      ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0 ||
      ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0) {
    Close();
    return false;
  }
  return true;
}

void GXMailLink::Close() {
  if (m_ssl) SSL_free(m_ssl);  // frees both memory buffers with it
  if (m_ctx) SSL_CTX_free(m_ctx);
  m_ssl = nullptr;
  m_ctx = nullptr;
  m_in = m_out = nullptr;
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_buffer.clear();
  m_begin = 0;
}

// A send or receive that the socket's time-out ended fails with EAGAIN.
bool GXMailLink::SendRaw(const char* data, size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE, which
    // by default ends the process.
    const ssize_t n = ::send(m_fd, data, size, MSG_NOSIGNAL);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

// Returns the bytes read, 0 at the end of the stream, -1 for the time-out and -2 for any other
// error; FeedTls and Fill turn these into m_fault.
long GXMailLink::RecvRaw(char* out, size_t size) {
  for (;;) {
    const ssize_t n = ::recv(m_fd, out, size, 0);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? -1 : -2;
  }
}

bool GXMailLink::FlushTls() {
  char chunk[kBuffer];
  while (BIO_ctrl_pending(m_out) > 0) {
    const int n = BIO_read(m_out, chunk, sizeof chunk);
    if (n <= 0) return false;
    if (!SendRaw(chunk, static_cast<size_t>(n))) return false;
  }
  return true;
}

bool GXMailLink::FeedTls() {
  char chunk[kBuffer];
  const long n = RecvRaw(chunk, sizeof chunk);
  if (n <= 0) {
    m_fault = n == 0 ? Got::Closed : n == -1 ? Got::TimedOut : Got::Failed;
    return false;
  }
  return BIO_write(m_in, chunk, static_cast<int>(n)) == n;
}

bool GXMailLink::Write(const char* data, size_t size) {
  if (m_fd < 0) return false;
  if (!m_ssl) return SendRaw(data, size);
  while (size > 0) {
    // SSL_write takes an int, and the encrypted copy stays in memory until FlushTls; 2.5 MiB goes
    // out in rounds of 1, 1 and 0.5 MiB.
    const int chunk = size > (1u << 20) ? (1 << 20) : static_cast<int>(size);
    const int n = SSL_write(m_ssl, data, chunk);  // into memory: only a broken session refuses
    if (n <= 0) return false;
    if (!FlushTls()) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool GXMailLink::Fill() {
  // The unread bytes move only once at least half the buffer is used up, which keeps the copying
  // small: with 10000 bytes held, an m_begin of 5000 moves them and one of 4000 does not.
  if (m_begin > 0 && m_begin * 2 >= m_buffer.size()) {  // drop what was handed out
    m_buffer.erase(0, m_begin);
    m_begin = 0;
  }
  const size_t had = m_buffer.size();
  m_buffer.resize(had + kBuffer);
  char* room = m_buffer.data() + had;
  long got;
  if (!m_ssl) {
    got = RecvRaw(room, kBuffer);
    if (got <= 0) m_fault = got == 0 ? Got::Closed : got == -1 ? Got::TimedOut : Got::Failed;
  } else {
    for (;;) {
      const int n = SSL_read(m_ssl, room, static_cast<int>(kBuffer));
      if (n > 0) {
        got = n;
        break;
      }
      const int error = SSL_get_error(m_ssl, n);
      if (error == SSL_ERROR_WANT_READ) {
        // OpenSSL needs more input. Its own pending output goes first, as the server may be
        // waiting for it before it sends anything.
        if (!FlushTls()) {
          m_fault = Got::Failed;
        } else if (FeedTls()) {
          continue;
        }
      } else {
        m_fault = error == SSL_ERROR_ZERO_RETURN ? Got::Closed : Got::Failed;
      }
      got = 0;
      break;
    }
  }
  m_buffer.resize(had + (got > 0 ? static_cast<size_t>(got) : 0));
  return got > 0;
}

// Appends one line with its line feed, which counts towards maxBytes: at 10, nine characters and
// the line feed pass, and ten bytes without one are too long. A line that is too long stays unread
// in the buffer.
GXMailLink::Got GXMailLink::AppendLine(std::string& out, size_t maxBytes) {
  if (m_fd < 0) return Got::Closed;
  size_t scanned = m_begin;  // bytes before it hold no line feed
  for (;;) {
    const void* lf = std::memchr(m_buffer.data() + scanned, '\n', m_buffer.size() - scanned);
    if (lf) {
      const size_t end = static_cast<const char*>(lf) - m_buffer.data() + 1;
      if (end - m_begin > maxBytes) return Got::TooLong;
      out.append(m_buffer, m_begin, end - m_begin);
      m_begin = end;
      return Got::Line;
    }
    if (m_buffer.size() - m_begin >= maxBytes) return Got::TooLong;
    const size_t offset = m_begin;
    if (!Fill()) return m_fault;
    scanned = scanned - offset + m_begin;  // Fill may have moved the unread bytes to the front
  }
}

GXMailLink::Got GXMailLink::ReadLine(std::string& line, size_t maxBytes) {
  line.clear();
  return AppendLine(line, maxBytes);
}

// On failure why is set and the objects made so far stay for Close, which has to come before
// another try.
bool GXMailLink::StartTls(const std::string& caFile, const std::string& serverName, std::string& why) {
  if (m_fd < 0) {
    why = "the connection is closed";
    return false;
  }
  // Plain bytes left in m_buffer would later be read as if they had come through TLS.
  if (m_begin != m_buffer.size()) {
    why = "the server sent data before the TLS handshake";
    return false;
  }
  m_ctx = SSL_CTX_new(TLS_client_method());
  if (!m_ctx) {
    why = "no TLS context";
    return false;
  }
  SSL_CTX_set_min_proto_version(m_ctx, TLS1_2_VERSION);
  SSL_CTX_set_verify(m_ctx, SSL_VERIFY_PEER, nullptr);
  const int loaded = caFile.empty() ? SSL_CTX_set_default_verify_paths(m_ctx)
                                    : SSL_CTX_load_verify_locations(m_ctx, caFile.c_str(), nullptr);
  if (loaded != 1) {
    why = "the CA certificates cannot be read";
    return false;
  }
  m_ssl = SSL_new(m_ctx);
  m_in = BIO_new(BIO_s_mem());
  m_out = BIO_new(BIO_s_mem());
  // Until SSL_set_bio both buffers belong to this function; from then on m_ssl frees them.
  if (!m_ssl || !m_in || !m_out) {
    if (m_in) BIO_free(m_in);
    if (m_out) BIO_free(m_out);
    m_in = m_out = nullptr;
    why = "no TLS session";
    return false;
  }
  SSL_set_bio(m_ssl, m_in, m_out);
  // The certificate must name the server as the mailbox was given it.
  in6_addr ip{};
  // An address is matched against the certificate's IP entries; a name is matched as a host name
  // and also sent to the server, which may pick its certificate by it.
  const bool literal = inet_pton(AF_INET, serverName.c_str(), &ip) == 1 || inet_pton(AF_INET6, serverName.c_str(), &ip) == 1;
  X509_VERIFY_PARAM* param = SSL_get0_param(m_ssl);
  X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  if (literal ? X509_VERIFY_PARAM_set1_ip_asc(param, serverName.c_str()) != 1
              : (SSL_set1_host(m_ssl, serverName.c_str()) != 1 ||
                 SSL_set_tlsext_host_name(m_ssl, serverName.c_str()) != 1)) {
    why = "the server name cannot be checked";
    return false;
  }
  for (;;) {
    const int r = SSL_connect(m_ssl);
    if (r == 1) {
      // The client's last handshake message can still lie in m_out.
      if (FlushTls()) return true;
      why = "the handshake could not be sent";
      return false;
    }
    const int error = SSL_get_error(m_ssl, r);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
      if (!FlushTls()) {
        why = "the handshake could not be sent";
        return false;
      }
      if (error == SSL_ERROR_WANT_READ && !FeedTls()) {
        why = m_fault == Got::TimedOut ? "the handshake timed out" : "the server closed the handshake";
        return false;
      }
      continue;
    }
    const long verified = SSL_get_verify_result(m_ssl);
    why = verified != X509_V_OK ? std::string("certificate: ") + X509_verify_cert_error_string(verified)
                                : "the TLS handshake failed";
    FlushTls();  // the alert, when there is one
    // SSL_get_error looks at the thread's error queue, so leftovers would spoil the verdict on a
    // later connection.
    ERR_clear_error();
    return false;
  }
}
