#include "tls_front.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "tas_messages.h"
#include "tas_state.h"
#include "tls_pump.h"

namespace gx::tas {

inline constexpr int kHandshakeSeconds = 10;

namespace {

enum class OpeningKind { kNothing, kKeyProof, kOther };

// How the client opens, from its first 4 bytes, peeked and not taken:
// the key proof's hello begins "GXC2", a TLS record never does.
OpeningKind OpeningOf(int fd) {
  static constexpr char kMark[4] = {'G', 'X', 'C', '2'};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kHandshakeSeconds);
  char bytes[4] = {};
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) != 1) return OpeningKind::kNothing;
    const ssize_t n = ::recv(fd, bytes, sizeof bytes, MSG_PEEK);
    if (n <= 0) return OpeningKind::kNothing;
    if (std::memcmp(bytes, kMark, static_cast<size_t>(n)) != 0) return OpeningKind::kOther;
    if (n == sizeof bytes) return OpeningKind::kKeyProof;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the rest of the mark is on its way
  }
}

// Moves bytes both ways between two plain sockets until either side ends.
void PumpPlain(int a, int b) {
  char block[16384];
  pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
  for (;;) {
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (int i = 0; i < 2; ++i) {
      if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(p[i].fd, block, sizeof block);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      for (ssize_t sent = 0; sent < n;) {
        const ssize_t w = ::send(p[1 - i].fd, block + sent, static_cast<size_t>(n - sent), MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        sent += w;
      }
    }
  }
}

}  // namespace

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
  {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_threads;
  }
  try {
    std::thread([this] { AcceptLoop(); }).detach();
  } catch (const std::system_error&) {
    Ended();
    return false;
  }
  return true;
}

void TlsFront::Stop() {
  std::unique_lock<std::mutex> hold(m_lock);
  m_stopping = true;
  if (m_listener >= 0) ::shutdown(m_listener, SHUT_RDWR);
  // The sockets stay their threads' own: each closes its own once it has
  // left m_sessions, so none of these is another's by now.
  for (const int fd : m_sessions) ::shutdown(fd, SHUT_RDWR);
  if (!m_ended.wait_for(hold, std::chrono::seconds(kStopSeconds), [this] { return m_threads == 0; })) {
    hold.unlock();
    TasLog(MSG_TAS_TLS_STOP_LATE, GX_SEV_WARNING, static_cast<unsigned long>(kStopSeconds));
  }
}

void TlsFront::Ended() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (--m_threads == 0) m_ended.notify_all();
}

bool TlsFront::ClientOf(uint16_t sourcePort, uint32_t* address, bool* tls) {
  std::lock_guard<std::mutex> hold(m_lock);
  auto it = m_clients.find(sourcePort);
  if (it == m_clients.end()) return false;
  *address = it->second.address;
  *tls = it->second.tls;
  return true;
}

void TlsFront::AcceptLoop() {
  for (;;) {
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const int fd = ::accept4(m_listener, reinterpret_cast<sockaddr*>(&from), &length, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE) continue;
      Ended();
      return;
    }
    {
      // Past Stop no client starts: Stop waits only for those it has cut.
      std::lock_guard<std::mutex> hold(m_lock);
      if (m_stopping) {
        ::close(fd);
        continue;
      }
      ++m_threads;
      m_sessions.insert(fd);
    }
    const uint32_t client = ntohl(from.sin_addr.s_addr);
    Opening(fd, client);
    try {
      std::thread([this, fd, client] { Session(fd, client); }).detach();
    } catch (const std::system_error&) {
      Opened(fd);
      {
        std::lock_guard<std::mutex> hold(m_lock);
        m_sessions.erase(fd);
        ::close(fd);
      }
      Ended();
    }
  }
}

void TlsFront::Opening(int fd, uint32_t client) {
  std::lock_guard<std::mutex> hold(m_lock);
  size_t ofAddress = 0;
  auto oldestOfAddress = m_opening.end();
  for (auto it = m_opening.begin(); it != m_opening.end(); ++it)
    if (it->address == client && ofAddress++ == 0) oldestOfAddress = it;
  auto out = ofAddress >= kMaxOpeningPerAddress ? oldestOfAddress
             : m_opening.size() >= kMaxOpening  ? m_opening.begin()
                                                : m_opening.end();
  if (out != m_opening.end()) {
    // Its thread's poll or handshake fails at once; the socket stays its own.
    ::shutdown(out->fd, SHUT_RDWR);
    m_opening.erase(out);
  }
  m_opening.push_back({fd, client});
}

void TlsFront::Opened(int fd) {
  std::lock_guard<std::mutex> hold(m_lock);
  for (auto it = m_opening.begin(); it != m_opening.end(); ++it)
    if (it->fd == fd) {
      m_opening.erase(it);
      return;
    }
}

void TlsFront::Session(int fd, uint32_t client) {
  Serve(fd, client);
  {
    // Closed while still listed, so Stop never cuts a socket that another
    // connection has taken the number of.
    std::lock_guard<std::mutex> hold(m_lock);
    m_sessions.erase(fd);
    ::close(fd);
  }
  Ended();
}

void TlsFront::Serve(int fd, uint32_t client) {
  const OpeningKind opening = OpeningOf(fd);
  if (opening == OpeningKind::kKeyProof) {
    Opened(fd);
    Relay(fd, client, nullptr);
    return;
  }
  std::string problem;
  SSL* ssl = opening == OpeningKind::kNothing
                 ? nullptr
                 : tls::Accept(static_cast<SSL_CTX*>(m_context), fd, kHandshakeSeconds, &problem);
  Opened(fd);
  if (!ssl) {
    bool stopping = false;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      stopping = m_stopping;
    }
    // A client the stop cut is no failed handshake of its own.
    if (!stopping)
      TasLog(MSG_TAS_TLS_HANDSHAKE, GX_SEV_WARNING, DottedAddress(client),
             opening == OpeningKind::kNothing ? std::string("nothing came") : problem);
    return;
  }
  Relay(fd, client, ssl);
  SSL_free(ssl);
}

void TlsFront::Relay(int fd, uint32_t client, void* ssl) {
  const int inner = tls::ConnectTcp(0x7F000001, m_port);
  if (inner < 0) return;
  sockaddr_in local{};
  socklen_t length = sizeof local;
  getsockname(inner, reinterpret_cast<sockaddr*>(&local), &length);
  const uint16_t sourcePort = ntohs(local.sin_port);
  {
    // Known before a byte passes, so before the listener sees its hello.
    std::lock_guard<std::mutex> hold(m_lock);
    m_clients[sourcePort] = {client, ssl != nullptr};
  }
  if (ssl) {
    tls::PumpTls(static_cast<SSL*>(ssl), fd, inner);
  } else {
    PumpPlain(fd, inner);
  }
  std::lock_guard<std::mutex> hold(m_lock);
  m_clients.erase(sourcePort);
  ::close(inner);
}

}  // namespace gx::tas
