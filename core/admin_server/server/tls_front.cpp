/*
 * Relays outside clients to the plain listener on loopback at the same port, from one thread that
 * polls non-blocking sockets. A client's first bytes decide whether it goes through a TLS
 * handshake or, with the key proof's mark, passes as it is; then comes the inner connect and the
 * relay through tls::Pipe. Sessions belong to the loop thread alone. m_lock guards the running and
 * stopping flags and m_clients, through which other threads learn who is behind an inner
 * connection. A step that returns false makes the loop end its session.
 */
#include "tls_front.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "tas_messages.h"
#include "tas_state.h"
#include "tls_pump.h"

namespace gx::tas {

// Granted afresh for each stage before the relay, so a TLS client may take up to 10 + 10 + 10
// seconds for opening, handshake and connect. The relay has no deadline here.
inline constexpr int kHandshakeSeconds = 10;

namespace {

using Clock = std::chrono::steady_clock;

// The key proof's hello begins "GXC2"; a TLS record never does.
constexpr char kKeyProofMark[4] = {'G', 'X', 'C', '2'};

// Reports the oldest error of this thread's OpenSSL queue and empties the rest, so that nothing
// left over shows up in the next session's result.
std::string TlsProblem(const char* what) {
  char text[256] = {};
  ERR_error_string_n(ERR_get_error(), text, sizeof text);
  ERR_clear_error();
  return std::string(what) + ": " + text;
}

}  // namespace

// Holds raw descriptors and a raw SSL with no destructor to free them: call End before erasing a
// session from m_sessions.
struct TlsFront::Session {
  // States only move forward. A TLS client passes through all four; a key holder goes from
  // kOpening straight to kConnecting.
  enum class State { kOpening, kHandshake, kConnecting, kRelay };
  int fd;
  uint32_t client;
  State state = State::kOpening;
  Clock::time_point deadline;     // of the opening, the handshake or the connect
  Clock::time_point peekAgain{};  // part of the mark came: look again then
  SSL* ssl = nullptr;
  bool wantsWrite = false;  // the handshake waits for room
  int inner = -1;
  // 0 means that m_clients has no entry for this session, so End has none to remove.
  uint16_t sourcePort = 0;
  std::optional<tls::Pipe> pipe;

  // Only sessions in these two states count against the opening limits and can be pushed out by a
  // newcomer.
  bool Opening() const { return state == State::kOpening || state == State::kHandshake; }
};

TlsFront& ServerTlsFront() {
  static TlsFront front;
  return front;
}

bool TlsFront::Start(uint32_t address, uint16_t port, const std::string& certificateFile,
                     const std::string& keyFile) {
  std::string problem;
  // Loaded before any socket is made, so an unusable certificate or key fails without touching the
  // port.
  SSL_CTX* context = tls::NewServerContext(certificateFile, keyFile, &problem);
  if (!context) {
    TasLog(MSG_TAS_TLS_UNUSABLE, GX_SEV_ERROR, problem);
    return false;
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(address);
  at.sin_port = htons(port);
  const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0 || wake < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd, 64) != 0) {
    TasLog(MSG_TAS_NO_LISTENER, GX_SEV_ERROR, DottedAddress(address), static_cast<unsigned long>(port),
           static_cast<unsigned long>(errno));
    if (fd >= 0) ::close(fd);
    if (wake >= 0) ::close(wake);
    SSL_CTX_free(context);
    return false;
  }
  m_context = context;
  m_listener = fd;
  m_wake = wake;
  m_port = port;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // Set before the thread exists, so that a Stop right after Start waits for the loop instead of
    // taking it as not running.
    m_running = true;
  }
  try {
    // Detached because Stop waits for a limited time only, which a join could not do.
    std::thread([this] { LoopMain(); }).detach();
  } catch (const std::system_error&) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_running = false;
    return false;
  }
  return true;
}

void TlsFront::Stop() {
  std::unique_lock<std::mutex> hold(m_lock);
  // Set even when no loop runs. Nothing in these methods clears it, so a loop started later would
  // end at its first check.
  m_stopping = true;
  if (!m_running) return;
  const uint64_t one = 1;
  // The eventfd keeps its count until it is read, so the wake-up is not lost if the loop is not in
  // poll yet.
  ssize_t written = ::write(m_wake, &one, sizeof one);
  (void)written;
  if (!m_ended.wait_for(hold, std::chrono::seconds(kStopSeconds), [this] { return !m_running; })) {
    hold.unlock();
    TasLog(MSG_TAS_TLS_STOP_LATE, GX_SEV_WARNING, static_cast<unsigned long>(kStopSeconds));
  }
}

// Takes the source port of an inner connection, as the listener sees it. An entry lasts from
// Connect to End; for an unknown port the result is false and the outputs stay untouched.
bool TlsFront::ClientOf(uint16_t sourcePort, uint32_t* address, bool* tls) {
  std::lock_guard<std::mutex> hold(m_lock);
  auto it = m_clients.find(sourcePort);
  if (it == m_clients.end()) return false;
  *address = it->second.address;
  *tls = it->second.tls;
  return true;
}

void TlsFront::LoopMain() {
  std::vector<pollfd> fds;
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      if (m_stopping) break;
    }
    // Sessions past their deadline end; the rest say what they wait for.
    const Clock::time_point now = Clock::now();
    Clock::time_point next = now + std::chrono::seconds(60);
    for (size_t i = m_sessions.size(); i-- > 0;) {
      Session& s = *m_sessions[i];
      if (s.state != Session::State::kRelay && s.deadline <= now) {
        if (s.Opening())
          TasLog(MSG_TAS_TLS_HANDSHAKE, GX_SEV_WARNING, DottedAddress(s.client),
                 std::string(s.state == Session::State::kOpening ? "nothing came" : "the handshake took too long"));
        End(s);
        m_sessions.erase(m_sessions.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      if (s.state != Session::State::kRelay) next = std::min(next, s.deadline);
      if (s.peekAgain > now) next = std::min(next, s.peekAgain);
    }
    // Slot 0 is the listener, slot 1 the wake-up, and session i has slots 2 + 2i and 3 + 2i:
    // session 3 is at 8 and 9. Each session takes both slots even without an inner socket, or the
    // sums below would be off.
    fds.clear();
    fds.push_back({m_listener, POLLIN, 0});
    fds.push_back({m_wake, POLLIN, 0});
    for (const auto& session : m_sessions) {
      const Session& s = *session;
      short client = 0, inner = 0;
      switch (s.state) {
        // Peeked bytes stay in the socket, so POLLIN would fire at once again and again; it is
        // left out until the look-again time.
        case Session::State::kOpening: client = s.peekAgain > now ? 0 : POLLIN; break;
        case Session::State::kHandshake: client = s.wantsWrite ? POLLOUT : POLLIN; break;
        case Session::State::kConnecting: inner = POLLOUT; break;
        case Session::State::kRelay:
          client = s.pipe->ClientEvents();
          inner = s.pipe->PlainEvents();
          break;
      }
      fds.push_back({s.fd, client, 0});
      fds.push_back({s.inner, inner, 0});  // -1 while there is none: poll skips it
    }
    // The cast drops the fraction, so 1 is added: with 4.6 ms left poll waits 5 ms, not 4, and
    // does not wake just short of the deadline.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
    if (::poll(fds.data(), fds.size(), static_cast<int>(wait)) < 0 && errno != EINTR) break;
    if (fds[1].revents) {
      // Reading resets the count; otherwise the descriptor would stay readable and poll would not
      // sleep.
      uint64_t count = 0;
      ssize_t got = ::read(m_wake, &count, sizeof count);
      (void)got;
    }
    // From the newest down, so that ending one moves none still to look at;
    // a session whose look-again time came is looked at too.
    const Clock::time_point after = Clock::now();
    for (size_t i = m_sessions.size(); i-- > 0;) {
      Session& s = *m_sessions[i];
      // Any event counts, errors and hang-ups included, so that the session's own step finds the
      // failure and ends it.
      const bool ready =
          fds[2 + 2 * i].revents != 0 || fds[3 + 2 * i].revents != 0 ||
          (s.state == Session::State::kOpening && s.peekAgain != Clock::time_point{} && s.peekAgain <= after);
      if (ready && !Advance(s)) {
        End(s);
        m_sessions.erase(m_sessions.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    // Last in the round, because it adds and removes sessions and the slots of fds would no longer
    // match their indexes.
    if (fds[0].revents) AcceptWaiting();
  }
  // End takes m_lock itself, so the sessions go before the lock is held below.
  for (auto& session : m_sessions) End(*session);
  m_sessions.clear();
  ::close(m_listener);
  std::lock_guard<std::mutex> hold(m_lock);
  // Set only after all sockets are closed, so a Stop that returns in time leaves the port no
  // longer listened on.
  m_running = false;
  m_ended.notify_all();
}

void TlsFront::AcceptWaiting() {
  // At most 64 a round, so that a rush of newcomers does not hold up the other sessions; poll
  // reports those still waiting.
  for (int taken = 0; taken < 64; ++taken) {
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const int fd = ::accept4(m_listener, reinterpret_cast<sockaddr*>(&from), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;  // none waits, or a failure the next round retries
    const uint32_t client = ntohl(from.sin_addr.s_addr);
    // The newcomer takes the place of the oldest opening client of its
    // address, else of all, when either is full.
    size_t opening = 0, ofAddress = 0;
    std::optional<size_t> oldest, oldestOfAddress;
    for (size_t i = 0; i < m_sessions.size(); ++i) {
      if (!m_sessions[i]->Opening()) continue;
      ++opening;
      // New sessions go to the end of the vector, so the first opening one found is the oldest.
      if (!oldest) oldest = i;
      if (m_sessions[i]->client == client && ofAddress++ == 0) oldestOfAddress = i;
    }
    // The limit per address is tested first, so an address that fills its own share loses its own
    // oldest client and not another's.
    const std::optional<size_t> out = ofAddress >= kMaxOpeningPerAddress ? oldestOfAddress
                                      : opening >= kMaxOpening           ? oldest
                                                                         : std::nullopt;
    if (out) {
      TasLog(MSG_TAS_TLS_HANDSHAKE, GX_SEV_WARNING, DottedAddress(m_sessions[*out]->client),
             std::string("not opened when a newer client came"));
      End(*m_sessions[*out]);
      m_sessions.erase(m_sessions.begin() + static_cast<std::ptrdiff_t>(*out));
    }
    auto session = std::make_unique<Session>();
    session->fd = fd;
    session->client = client;
    session->deadline = Clock::now() + std::chrono::seconds(kHandshakeSeconds);
    m_sessions.push_back(std::move(session));
  }
}

bool TlsFront::Advance(Session& s) {
  switch (s.state) {
    case Session::State::kOpening: return Opening(s);
    case Session::State::kHandshake: return Handshake(s);
    case Session::State::kConnecting: return Connected(s);
    case Session::State::kRelay: return s.pipe->Step();
  }
  return false;
}

bool TlsFront::Opening(Session& s) {
  // How the client opens, from its first 4 bytes, peeked and not taken.
  char bytes[4] = {};
  const ssize_t n = ::recv(s.fd, bytes, sizeof bytes, MSG_PEEK | MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
  if (n <= 0) {
    TasLog(MSG_TAS_TLS_HANDSHAKE, GX_SEV_WARNING, DottedAddress(s.client), std::string("nothing came"));
    return false;
  }
  // Compares only the bytes that came. "GX" matches so far and is looked at again; "GET " differs
  // at its second byte and goes on to the TLS handshake, where it fails.
  if (std::memcmp(bytes, kKeyProofMark, static_cast<size_t>(n)) == 0) {
    if (n < static_cast<ssize_t>(sizeof bytes)) {
      // The deadline is not moved, so a client that stops after part of the mark still ends in
      // time.
      s.peekAgain = Clock::now() + std::chrono::milliseconds(5);  // the rest of the mark is on its way
      return true;
    }
    return Connect(s);  // a key holder: its bytes pass as they come
  }
  s.peekAgain = {};
  SSL* ssl = SSL_new(static_cast<SSL_CTX*>(m_context));
  if (!ssl) return false;
  SSL_set_fd(ssl, s.fd);
  // Lets a write be taken in part and tried again from a buffer that has moved.
  SSL_set_mode(ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  s.ssl = ssl;
  s.state = Session::State::kHandshake;
  s.deadline = Clock::now() + std::chrono::seconds(kHandshakeSeconds);
  // Run at once, as the client's first bytes are already waiting in the socket.
  return Handshake(s);
}

bool TlsFront::Handshake(Session& s) {
  const int done = SSL_accept(s.ssl);
  if (done == 1) return Connect(s);
  const int error = SSL_get_error(s.ssl, done);
  // A handshake may stall in either direction; this chooses POLLOUT or POLLIN for the next poll.
  s.wantsWrite = error == SSL_ERROR_WANT_WRITE;
  if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return true;
  TasLog(MSG_TAS_TLS_HANDSHAKE, GX_SEV_WARNING, DottedAddress(s.client), TlsProblem("TLS handshake"));
  return false;
}

bool TlsFront::Connect(Session& s) {
  // The client has opened: its inner connection, known by its source port
  // before a byte passes, so before the listener sees its hello.
  s.peekAgain = {};
  const int inner = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (inner < 0) return false;
  s.inner = inner;
  const int on = 1;
  setsockopt(inner, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(0x7F000001);
  to.sin_port = htons(m_port);
  // On a non-blocking socket EINPROGRESS is the usual answer; the outcome is read in Connected.
  // The connect also gives the socket its source port, so getsockname has to come after it.
  if (::connect(inner, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) return false;
  sockaddr_in local{};
  socklen_t length = sizeof local;
  getsockname(inner, reinterpret_cast<sockaddr*>(&local), &length);
  s.sourcePort = ntohs(local.sin_port);
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // A key holder has no SSL, so its entry says that the client came without TLS.
    m_clients[s.sourcePort] = {s.client, s.ssl != nullptr};
  }
  s.state = Session::State::kConnecting;
  s.deadline = Clock::now() + std::chrono::seconds(kHandshakeSeconds);
  return true;
}

bool TlsFront::Connected(Session& s) {
  int error = 0;
  socklen_t length = sizeof error;
  // A failed connect makes the socket ready as well; SO_ERROR tells it from a finished one.
  if (::getsockopt(s.inner, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return false;
  s.state = Session::State::kRelay;
  s.pipe.emplace(static_cast<SSL*>(s.ssl), s.fd, s.inner);
  return s.pipe->Step();
}

void TlsFront::End(Session& s) {
  if (s.sourcePort != 0) {
    std::lock_guard<std::mutex> hold(m_lock);
    // Removed before the inner socket closes, since the port may then be used again and would
    // still name this client.
    m_clients.erase(s.sourcePort);
  }
  // The pipe was built on the SSL and both descriptors, so it goes before they do.
  s.pipe.reset();
  if (s.inner >= 0) ::close(s.inner);
  if (s.ssl) SSL_free(static_cast<SSL*>(s.ssl));
  ::close(s.fd);
  s.inner = s.fd = -1;
  s.ssl = nullptr;
}

}  // namespace gx::tas
