#include "tls_front.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "tas_messages.h"
#include "tas_state.h"
#include "tls_pump.h"

namespace gx::tas {

inline constexpr int kHandshakeSeconds = 10;

TlsFront& ServerTlsFront() {
  static TlsFront front;
  return front;
}

bool TlsFront::Start(uint32_t address, uint16_t port, const std::string& certificateFile,
                     const std::string& keyFile) {
  std::string problem;
  SSL_CTX* context = tls::NewServerContext(certificateFile, keyFile, &problem);
  if (!context) {
    TasLog(MSG_TAS_TLS_UNUSABLE, GX_SEV_ERROR, problem);
    return false;
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(address);
  at.sin_port = htons(port);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd, 64) != 0) {
    TasLog(MSG_TAS_NO_LISTENER, GX_SEV_ERROR, DottedAddress(address), static_cast<unsigned long>(port),
           static_cast<unsigned long>(errno));
    if (fd >= 0) ::close(fd);
    SSL_CTX_free(context);
    return false;
  }
  m_context = context;
  m_listener = fd;
  m_port = port;
  try {
    std::thread([this] { AcceptLoop(); }).detach();
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void TlsFront::Stop() {
  if (m_listener >= 0) ::shutdown(m_listener, SHUT_RDWR);
}

bool TlsFront::ClientOf(uint16_t sourcePort, uint32_t* address) {
  std::lock_guard<std::mutex> hold(m_lock);
  auto it = m_clients.find(sourcePort);
  if (it == m_clients.end()) return false;
  *address = it->second;
  return true;
}

void TlsFront::AcceptLoop() {
  for (;;) {
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const int fd = ::accept4(m_listener, reinterpret_cast<sockaddr*>(&from), &length, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE) continue;
      return;
    }
    const uint32_t client = ntohl(from.sin_addr.s_addr);
    try {
      std::thread([this, fd, client] { Serve(fd, client); }).detach();
    } catch (const std::system_error&) {
      ::close(fd);
    }
  }
}

void TlsFront::Serve(int fd, uint32_t client) {
  std::string problem;
  SSL* ssl = tls::Accept(static_cast<SSL_CTX*>(m_context), fd, kHandshakeSeconds, &problem);
  if (!ssl) {
    TasLog(MSG_TAS_TLS_HANDSHAKE, GX_SEV_WARNING, DottedAddress(client), problem);
    ::close(fd);
    return;
  }
  const int inner = tls::ConnectTcp(0x7F000001, m_port);
  uint16_t sourcePort = 0;
  if (inner >= 0) {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    getsockname(inner, reinterpret_cast<sockaddr*>(&local), &length);
    sourcePort = ntohs(local.sin_port);
    {
      // Known before a byte passes, so before the listener sees its hello.
      std::lock_guard<std::mutex> hold(m_lock);
      m_clients[sourcePort] = client;
    }
    tls::PumpTls(ssl, fd, inner);
    std::lock_guard<std::mutex> hold(m_lock);
    m_clients.erase(sourcePort);
    ::close(inner);
  }
  SSL_free(ssl);
  ::close(fd);
}

}  // namespace gx::tas
