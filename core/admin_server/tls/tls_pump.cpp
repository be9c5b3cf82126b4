/*
 * Builds TLS sessions over connected sockets and relays bytes between such a session and a plain
 * socket. A caller makes a context first, then a session with Accept or Connect while the socket
 * still blocks, and hands both sockets to PumpTls. That drives a Pipe: Step moves bytes through
 * two buffers until nothing moves, then poll waits for the events the Pipe asks for. Functions
 * that fail report through *problem or a -1 result, and release what they had made themselves.
 */
#include "tls_pump.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace gx::tas::tls {
namespace {

// Reading from a side pauses while the buffer it fills holds this much or more. The test comes
// before the read, so a buffer at 65535 bytes can still take one more block of 16384.
constexpr size_t kBufferBytes = 64 * 1024;

std::string LastError(const char* what) {
  char text[256] = {};
  ERR_error_string_n(ERR_get_error(), text, sizeof text);
  // The queue belongs to the thread and SSL_get_error looks at it, so entries left here could
  // distort the result of a later call.
  ERR_clear_error();
  return std::string(what) + ": " + text;
}

// The limit holds for each blocking read or write, not for their sum, and 0 seconds means no
// limit. It matters during the handshake; a Pipe later makes the socket non-blocking.
void Timeouts(int fd, int seconds) {
  timeval limit{seconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

void NonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

SSL* Session(SSL_CTX* context, int fd, int timeoutSeconds, std::string* problem) {
  SSL* ssl = context ? SSL_new(context) : nullptr;
  if (!ssl) {
    *problem = LastError("no TLS session");
    return nullptr;
  }
  // SSL_set_fd does not hand over the descriptor: SSL_free leaves it open, and the caller still
  // has to close it.
  SSL_set_fd(ssl, fd);
  // Partial writes let SSL_write report progress before the whole buffer is out. The moving buffer
  // mode is needed because a retry may come from another address, after the vector behind it has
  // grown and reallocated.
  SSL_set_mode(ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  Timeouts(fd, timeoutSeconds);
  return ssl;
}

}  // namespace

SSL_CTX* NewServerContext(const std::string& certificateFile, const std::string& keyFile, std::string* problem) {
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  if (!context || SSL_CTX_set_min_proto_version(context, TLS1_3_VERSION) != 1 ||
      SSL_CTX_use_certificate_chain_file(context, certificateFile.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_check_private_key(context) != 1) {
    *problem = LastError("the certificate or key cannot be used");
    SSL_CTX_free(context);
    return nullptr;
  }
  return context;
}

SSL_CTX* NewClientContext(const std::string& caFile, std::string* problem) {
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  if (!context || SSL_CTX_set_min_proto_version(context, TLS1_3_VERSION) != 1 ||
      SSL_CTX_load_verify_locations(context, caFile.c_str(), nullptr) != 1) {
    *problem = LastError("the CA certificates cannot be used");
    SSL_CTX_free(context);
    return nullptr;
  }
  // With SSL_VERIFY_PEER and no callback, a chain that does not lead to the loaded CA certificates
  // makes the handshake itself fail.
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  return context;
}

SSL* Accept(SSL_CTX* context, int fd, int timeoutSeconds, std::string* problem) {
  SSL* ssl = Session(context, fd, timeoutSeconds, problem);
  if (ssl && SSL_accept(ssl) != 1) {
    *problem = LastError("TLS handshake");
    SSL_free(ssl);
    return nullptr;
  }
  return ssl;
}

SSL* Connect(SSL_CTX* context, int fd, const std::string& host, int timeoutSeconds, std::string* problem) {
  SSL* ssl = Session(context, fd, timeoutSeconds, problem);
  if (!ssl) return nullptr;
  in_addr dotted{};
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  // The expected identity must be set before SSL_connect, which checks it during the handshake. A
  // dotted address is matched against the certificate's IP entries; a name is matched as a host
  // and also sent as SNI, which does not allow literal addresses.
  const bool named = inet_pton(AF_INET, host.c_str(), &dotted) == 1
                         ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1
                         : SSL_set1_host(ssl, host.c_str()) == 1 && SSL_set_tlsext_host_name(ssl, host.c_str()) == 1;
  if (!named || SSL_connect(ssl) != 1 || SSL_get_verify_result(ssl) != X509_V_OK) {
    *problem = LastError("TLS handshake or the server's certificate");
    SSL_free(ssl);
    return nullptr;
  }
  return ssl;
}

int ConnectTcp(uint32_t address, uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(address);
  to.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return -1;
  }
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

Pipe::Pipe(SSL* ssl, int clientFd, int plainFd) : m_ssl(ssl), m_client(clientFd), m_plain(plainFd) {
  NonBlocking(clientFd);
  NonBlocking(plainFd);
}

// -1 with EAGAIN for "not now" (a TLS session that wants to write counts
// so, and asks for room), 0 at the end, else the bytes moved.
ssize_t Pipe::ReadClient(char* into, size_t n) {
  if (!m_ssl) return ::read(m_client, into, n);
  const int got = SSL_read(m_ssl, into, static_cast<int>(n));
  if (got > 0) return got;
  const int error = SSL_get_error(m_ssl, got);
  // A read can need to send first. Without this flag ClientEvents would ask only for POLLIN, and
  // poll could wait for bytes that never come.
  if (error == SSL_ERROR_WANT_WRITE) m_clientWantsWrite = true;
  if (error == SSL_ERROR_WANT_WRITE || error == SSL_ERROR_WANT_READ) {
    errno = EAGAIN;
    return -1;
  }
  // A regular close and a failed session both count as the end here, so Step still delivers what
  // the client sent before.
  return 0;
}

ssize_t Pipe::WriteClient(const char* from, size_t n) {
  if (!m_ssl) return ::send(m_client, from, n, MSG_NOSIGNAL);
  const int put = SSL_write(m_ssl, from, static_cast<int>(n));
  if (put > 0) return put;
  const int error = SSL_get_error(m_ssl, put);
  if (error == SSL_ERROR_WANT_WRITE) m_clientWantsWrite = true;
  if (error == SSL_ERROR_WANT_WRITE || error == SSL_ERROR_WANT_READ) {
    errno = EAGAIN;
    return -1;
  }
  // Step decides by errno whether to retry, so a stale EAGAIN must not remain after a real
  // failure.
  errno = EPIPE;
  return -1;
}

bool Pipe::Step() {
  char block[16384];
  bool progress = true;
  // Repeats until a whole pass moves nothing. This also drains bytes that the session has already
  // decrypted, which poll on the socket cannot see.
  while (progress) {
    progress = false;
    if (m_plainOpen && m_toClient.size() < kBufferBytes) {
      const ssize_t n = ::read(m_plain, block, sizeof block);
      if (n > 0) {
        m_toClient.insert(m_toClient.end(), block, block + n);
        progress = true;
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        m_plainOpen = false;
      }
    }
    // Cleared before both client calls, so that after the pass it tells only what this pass's
    // write or read asked for.
    m_clientWantsWrite = false;
    if (!m_toClient.empty()) {
      const ssize_t n = WriteClient(m_toClient.data(), m_toClient.size());
      if (n > 0) {
        m_toClient.erase(m_toClient.begin(), m_toClient.begin() + n);
        progress = true;
      } else if (errno != EAGAIN && errno != EINTR) {
        return false;
      }
    }
    if (m_clientOpen && m_toPlain.size() < kBufferBytes) {
      const ssize_t n = ReadClient(block, sizeof block);
      if (n > 0) {
        m_toPlain.insert(m_toPlain.end(), block, block + n);
        progress = true;
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        m_clientOpen = false;
      }
    }
    if (!m_toPlain.empty()) {
      const ssize_t n = ::send(m_plain, m_toPlain.data(), m_toPlain.size(), MSG_NOSIGNAL);
      if (n > 0) {
        m_toPlain.erase(m_toPlain.begin(), m_toPlain.begin() + n);
        progress = true;
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        return false;
      }
    }
  }
  // The plain side's end closes the session only after its buffered bytes have gone out.
  if (!m_plainOpen && m_toClient.empty()) {
    if (m_ssl) SSL_shutdown(m_ssl);
    return false;
  }
  // Once the client has ended, the relay lasts only until its remaining bytes reach the plain
  // side.
  return m_clientOpen || !m_toPlain.empty();
}

short Pipe::PlainEvents() const {
  short events = 0;
  if (m_plainOpen && m_toClient.size() < kBufferBytes) events |= POLLIN;
  if (!m_toPlain.empty()) events |= POLLOUT;
  return events;
}

short Pipe::ClientEvents() const {
  short events = 0;
  if (m_clientOpen && m_toPlain.size() < kBufferBytes) events |= POLLIN;
  if (!m_toClient.empty() || m_clientWantsWrite) events |= POLLOUT;
  return events;
}

void PumpTls(SSL* ssl, int tlsFd, int plainFd) {
  Pipe pipe(ssl, tlsFd, plainFd);
  // Step runs before the first poll because the session may already hold data. The returned events
  // need no look, since Step tries both directions anyway.
  while (pipe.Step()) {
    pollfd fds[2] = {{plainFd, pipe.PlainEvents(), 0}, {tlsFd, pipe.ClientEvents(), 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
  }
}

}  // namespace gx::tas::tls
