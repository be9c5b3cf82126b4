/*
 * Runs a TCP listener on one detached thread that polls the listening socket, an eventfd and the
 * socket of each pending proof. Listen opens the sockets and starts LoopMain; a new client goes
 * through AcceptWaiting and Admit into m_proving, and Advance then reads it message by message.
 * Opened (a client hello) or Passed (a finished key proof) ends in HandOut, which tells the hub
 * and queues the connection for Accept. m_proving and m_acceptPausedUntil are touched by the
 * accept thread alone and need no lock, while m_mutex guards the queue and the two end flags,
 * which callers share.
 */
#include "conn_acceptor.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <thread>

#include "client_hello.h"
#include "frame_seal.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "known_engines.h"
#include "socket_options.h"
#include "tcp_conn.h"

namespace gx::conn {

namespace {

// Clients taken off the listening socket in one round, before the pending
// proofs are looked at again.
constexpr int kAcceptsPerRound = 256;

// Errors after which the listening socket itself still works: shortages, and network errors of a
// single client, which Linux reports through accept.
bool Transient(int error) {
  switch (error) {
    case EMFILE: case ENFILE: case ENOBUFS: case ENOMEM: case ECONNABORTED: case EPROTO:
    case EPERM: case ENETDOWN: case ENOPROTOOPT: case EHOSTDOWN: case ENONET: case EHOSTUNREACH:
    case EOPNOTSUPP: case ENETUNREACH: case ETIMEDOUT:
      return true;
    default:
      return false;
  }
}

}  // namespace

HRESULT GXConnAcceptor::Listen(uint32_t address, uint16_t port, EngineIdentity self,
                               std::shared_ptr<ConnEnvironment> env, std::shared_ptr<NotifyHub> hub,
                               IGXObject* source, GXConnAcceptor** out, bool takesClients) {
  *out = nullptr;
  // Non-blocking, so that AcceptWaiting can empty the queue and stop at EAGAIN instead of hanging
  // the proofs.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return GXE_CONN_LISTEN;
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in bound{};
  bound.sin_family = AF_INET;
  bound.sin_addr.s_addr = htonl(address);
  bound.sin_port = htons(port);
  socklen_t length = sizeof bound;
  // getsockname writes the port really taken back into `bound`, which matters when the caller
  // asked for port 0.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 || ::listen(fd, 1024) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
    ::close(fd);
    return GXE_CONN_LISTEN;
  }
  int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) {
    ::close(fd);
    return GXE_CONN_LISTEN;
  }
  if (self.port == 0) self.port = ntohs(bound.sin_port);
  if (self.address == 0) self.address = address != INADDR_ANY ? address : INADDR_LOOPBACK;
  auto* acceptor =
      new (std::nothrow) GXConnAcceptor(fd, wake, ntohs(bound.sin_port), self, std::move(env), std::move(hub), source,
                                        takesClients);
  // Until the object exists the descriptors are closed by hand; from here on its destructor closes
  // them.
  if (!acceptor) {
    ::close(fd);
    ::close(wake);
    return GXE_OUTOFMEMORY;
  }
  // Taken before the thread starts, so the object outlives LoopMain even when the caller lets go
  // at once.
  acceptor->AddRef();  // the accept thread's
  try {
    std::thread([acceptor] {
      acceptor->LoopMain();
      acceptor->Release();
    }).detach();
  } catch (...) {
    // The thread's reference and the creator's: the second call deletes the object and closes both
    // descriptors.
    acceptor->Release();
    acceptor->Release();
    return GXE_OUTOFMEMORY;
  }
  acceptor->m_env->Log(MSG_CONN_LISTENING, GX_SEV_INFO, acceptor->m_port);
  *out = acceptor;
  return GX_OK;
}

GXConnAcceptor::GXConnAcceptor(int fd, int wake, uint16_t port, EngineIdentity self,
                               std::shared_ptr<ConnEnvironment> env, std::shared_ptr<NotifyHub> hub,
                               IGXObject* source, bool takesClients)
    : m_fd(fd), m_wake(wake), m_port(port), m_self(self), m_takesClients(takesClients), m_env(std::move(env)),
      m_hub(std::move(hub)), m_source(GXPtr<IGXObject>::Share(source)) {}

GXConnAcceptor::~GXConnAcceptor() {
  ::close(m_fd);
  ::close(m_wake);
}

HRESULT GXConnAcceptor::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXConnAccept, this}});
}

// Giving up the caller's reference does not stop the listener: the accept thread holds its own
// until End makes LoopMain return.
unsigned long GXConnAcceptor::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXConnAcceptor::Close() {
  End(false);
  return GX_OK;
}

// The first call decides: either m_closed or m_dead is set, never both, and later calls do
// nothing. The flag is set before the eventfd is written, so the woken thread finds it in Ending.
void GXConnAcceptor::End(bool dead) {
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_closed || m_dead) return;
    (dead ? m_dead : m_closed) = true;
  }
  const uint64_t one = 1;
  ssize_t written = ::write(m_wake, &one, sizeof one);  // wakes the accept thread
  (void)written;
  m_ready.notify_all();
}

bool GXConnAcceptor::Ending() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_closed || m_dead;
}

// The pointer is kept without a reference, so the sink must outlive its use by the accept thread.
// The release store pairs with the acquire load in Opened.
HRESULT GXConnAcceptor::HandClientSockets(IGXClientSocketSink* sink) {
  if (!m_takesClients) return GXE_NOTAVAILABLE;
  m_clientSink.store(sink, std::memory_order_release);
  return GX_OK;
}

HRESULT GXConnAcceptor::Accept(IGXConn** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  std::unique_lock<std::mutex> hold(m_mutex);
  m_ready.wait(hold, [this] { return !m_untaken.empty() || m_closed || m_dead; });
  // A close wins over connections still queued. After a failure (m_dead) those are handed out
  // first, and GXE_CONN_LISTEN comes once the queue is empty.
  if (m_closed) return GXE_CONN_CLOSED;
  if (m_untaken.empty()) return GXE_CONN_LISTEN;
  *out = m_untaken.front().detach();
  m_untaken.pop_front();
  return GX_OK;
}

void GXConnAcceptor::LoopMain() {
  std::vector<pollfd> fds;
  while (!Ending()) {
    auto now = Clock::now();
    for (size_t i = m_proving.size(); i-- > 0;)
      if (m_proving[i].deadline <= now) {
        m_env->LogProofFailed(m_proving[i].name, GXE_CONN_TIMEOUT, "no proof within CONN\\ProofTimeoutSeconds");
        Drop(i);
      }
    // During a pause the listening socket is polled for no events; a client still queued would
    // otherwise end each poll at once.
    const bool listening = now >= m_acceptPausedUntil;
    Clock::time_point next = now + std::chrono::seconds(60);
    for (const Proving& p : m_proving) next = std::min(next, p.deadline);
    if (!listening) next = std::min(next, m_acceptPausedUntil);
    fds.clear();
    fds.push_back({m_fd, static_cast<short>(listening ? POLLIN : 0), 0});
    fds.push_back({m_wake, POLLIN, 0});
    for (const Proving& p : m_proving) fds.push_back({p.fd, POLLIN, 0});
    // The cast cuts off fractions, so one is added: with 2.4 ms left, poll waits 3 ms and the
    // deadline has passed when it returns, instead of spinning through its last part.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
    if (::poll(fds.data(), fds.size(), static_cast<int>(wait)) < 0 && errno != EINTR) {
      m_env->Log(MSG_CONN_LISTENER_DEAD, GX_SEV_ERROR, m_port, std::strerror(errno));
      End(true);
      break;
    }
    if (Ending()) break;
    // From the newest down, so that taking one out moves none still to look at.
    for (size_t i = m_proving.size(); i-- > 0;)
      if (fds[2 + i].revents != 0 && Advance(m_proving[i])) Drop(i);
    // Accepting comes last because Admit adds and drops entries, after which fds[2 + i] would no
    // longer belong to m_proving[i].
    if ((fds[0].revents & POLLIN) && !AcceptWaiting()) {
      End(true);
      break;
    }
  }
  for (size_t i = m_proving.size(); i-- > 0;) Drop(i);
  ::shutdown(m_fd, SHUT_RDWR);  // no more clients queue up
}

// After a full round the rest stays in the kernel's queue, and the next poll reports the socket
// readable again.
bool GXConnAcceptor::AcceptWaiting() {
  for (int taken = 0; taken < kAcceptsPerRound; ++taken) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    int fd = ::accept4(m_fd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0) {
      Admit(fd, ntohl(peer.sin_addr.s_addr), ntohs(peer.sin_port));
      continue;
    }
    const int error = errno;
    if (error == EAGAIN || error == EWOULDBLOCK) return true;
    if (error == EINTR || error == ECONNABORTED) continue;
    if (Ending()) return true;
    if (!Transient(error)) {
      m_env->Log(MSG_CONN_LISTENER_DEAD, GX_SEV_ERROR, m_port, std::strerror(error));
      return false;
    }
    m_env->Log(MSG_CONN_ACCEPT_RETRY, GX_SEV_WARNING, m_port, std::strerror(error));
    // When descriptors run out the client stays queued and the socket readable, so trying again at
    // once would keep the thread busy for nothing.
    m_acceptPausedUntil = Clock::now() + std::chrono::milliseconds(100);
    return true;
  }
  return true;
}

// Polls afresh without waiting, since LoopMain's list may no longer match m_proving. Finished
// proofs are dropped here, so positions the caller worked out before are stale.
void GXConnAcceptor::AdvanceReady() {
  std::vector<pollfd> fds;
  fds.reserve(m_proving.size());
  for (const Proving& p : m_proving) fds.push_back({p.fd, POLLIN, 0});
  if (fds.empty() || ::poll(fds.data(), fds.size(), 0) <= 0) return;
  for (size_t i = m_proving.size(); i-- > 0;)
    if (fds[i].revents != 0 && Advance(m_proving[i])) Drop(i);
}

void GXConnAcceptor::Admit(int fd, uint32_t address, uint16_t port) {
  // The newcomer takes the place of the oldest pending proof of its
  // address, else of the oldest of all, when either is full. Pending ones
  // whose bytes are there are moved on first: clients that open together
  // (a client hello goes at once) do not push each other out.
  const size_t perAddress =
      static_cast<size_t>(std::max(1, m_env->maxProofsPerAddress.load(std::memory_order_relaxed)));
  size_t ofAddress = 0, oldestOfAddress = m_proving.size();
  // The list runs oldest first, so the first match is the oldest. With pending addresses B, A, A
  // and a newcomer from A, ofAddress is 2 and oldestOfAddress is 1.
  auto count = [&] {
    ofAddress = 0;
    oldestOfAddress = m_proving.size();
    for (size_t i = 0; i < m_proving.size(); ++i)
      if (m_proving[i].address == address && ofAddress++ == 0) oldestOfAddress = i;
  };
  count();
  if (ofAddress >= perAddress || m_proving.size() >= static_cast<size_t>(kMaxProofsRunning)) {
    AdvanceReady();
    count();
  }
  std::optional<size_t> evict;
  // The address's own limit goes first: with 64 pending, 8 of them the newcomer's and a limit of
  // 8, its own oldest goes, not entry 0. The limit is at least 1, so oldestOfAddress is a real
  // position here.
  if (ofAddress >= perAddress)
    evict = oldestOfAddress;
  else if (m_proving.size() >= static_cast<size_t>(kMaxProofsRunning))
    evict = 0;
  if (evict) {
    m_env->LogProofFailed(m_proving[*evict].name, GXE_CONN_TIMEOUT, "not proved when a newer client came");
    Drop(*evict);
  }
  // This engine itself (a connection of the process to itself) or one the
  // installation lists.
  const std::shared_ptr<ConnEnvironment>& env = m_env;
  // Captures copies instead of `this`, so the check does not depend on the acceptor's lifetime.
  IdentityCheck check = [env, self = m_self](const EngineIdentity& who) {
    return who == self || (env->knownEngine ? env->knownEngine(who) : IsInstallationEngine(who));
  };
  Proving p{fd, address, PeerName(address, port), {}, nullptr, {}, 0};
  // One deadline for the whole proof, not renewed by each message. A setting of 0 counts as 1
  // second, one of 300 as 60.
  p.deadline = Clock::now() + std::chrono::seconds(std::clamp(
                                  m_env->proofTimeoutSeconds.load(std::memory_order_relaxed), 1, 60));
  p.exchange.reset(new (std::nothrow) KeyExchange(m_env->key, Role::Acceptor, m_self, {}, std::move(check)));
  if (!p.exchange) {
    ::close(fd);
    return;
  }
  try {
    m_proving.push_back(std::move(p));
  } catch (const std::bad_alloc&) {
    ::close(fd);
  }
}

// Takes in at most one message per call. After true the caller must Drop the entry.
bool GXConnAcceptor::Advance(Proving& p) {
  KeyExchange& exchange = *p.exchange;
  // The first 4 bytes alone: behind a client hello the client's first frame
  // may follow at once, and it is the connection's to read.
  const size_t wanted = p.opened ? exchange.Wanted() : kClientHelloBytes;
  // Asks for just the missing bytes: if 3 of the first 4 came, `have` is 3 and the next call reads
  // 1.
  ssize_t got = ::recv(p.fd, p.message + p.have, wanted - p.have, MSG_DONTWAIT);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return false;
  if (got <= 0) {
    m_env->LogProofFailed(p.name, GXE_CONN_CLOSED, "it went away before the proof");
    return true;
  }
  p.have += static_cast<size_t>(got);
  if (p.have < wanted) return false;
  if (!p.opened) return Opened(p);
  p.have = 0;
  if (HRESULT hr = exchange.Take(p.message); hr != GX_OK) {
    m_env->LogProofFailed(p.name, hr, exchange.Problem());
    return true;
  }
  if (!exchange.Output().empty()) {
    // A few dozen bytes into a fresh socket: they fit its buffer at once.
    const std::vector<uint8_t>& out = exchange.Output();
    if (::send(p.fd, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT) != static_cast<ssize_t>(out.size())) {
      m_env->LogProofFailed(p.name, GXE_CONN_CLOSED, "it does not take the proof's bytes");
      return true;
    }
    exchange.Sent();
  }
  if (!exchange.Done()) return false;
  Passed(p);
  return true;
}

// For a key holder `have` stays at 4, so the next Advance reads the rest of the hello behind these
// bytes.
bool GXConnAcceptor::Opened(Proving& p) {
  p.opened = true;
  if (std::memcmp(p.message, kClientHelloMark, kClientHelloBytes) != 0) {
    if (!m_env->key.empty()) return false;  // a key holder's hello goes on
    m_env->LogProofFailed(p.name, GXE_CONN_NOKEY, "this listener has no usable installation key to prove");
    return true;
  }
  if (!m_takesClients) {
    m_env->LogProofFailed(p.name, GXE_CONN_PROOF, "a client hello on a listener for engines");
    return true;
  }
  if (::send(p.fd, kClientHelloMark, kClientHelloBytes, MSG_NOSIGNAL | MSG_DONTWAIT) !=
      static_cast<ssize_t>(kClientHelloBytes)) {
    m_env->LogProofFailed(p.name, GXE_CONN_CLOSED, "it does not take the answer to its hello");
    return true;
  }
  const int fd = p.fd;
  // Drop, which follows, skips a negative descriptor; otherwise it would close a socket that now
  // belongs to someone else.
  p.fd = -1;  // the connection's (or the sink's) from here on
  if (IGXClientSocketSink* sink = m_clientSink.load(std::memory_order_acquire)) {
    sink->TakeClientSocket(fd);
    return true;
  }
  HandOut(fd, p.name, nullptr, {});
  return true;
}

void GXConnAcceptor::Passed(Proving& p) {
  const int fd = p.fd;
  p.fd = -1;  // the connection's from here on
  std::unique_ptr<FrameSeal> seal = FrameSeal::Make(p.exchange->Keys(), Role::Acceptor);
  if (!seal) {
    ::close(fd);
    return;
  }
  HandOut(fd, p.name, std::move(seal), p.exchange->Peer());
}

void GXConnAcceptor::HandOut(int fd, const std::string& name, std::unique_ptr<FrameSeal> seal, EngineIdentity peer) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  SetLowDelay(fd);
  GXTcpConn* made = nullptr;
  if (GXTcpConn::Open(fd, name, m_env, &made, std::move(seal), peer) != GX_OK) return;
  auto conn = GXPtr<IGXConn>::Adopt(made);
  // Told without m_mutex held, so a client that calls Close on this listener from the notice does
  // not deadlock.
  m_hub->Notify(m_source.get(), GXCONN_NOTIFY_CONN, conn.get(), true);
  // Declared outside the locked block so that the connection pushed out is closed and released
  // after m_mutex is free.
  GXPtr<IGXConn> dropped;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_closed || m_dead) return;
    if (m_untaken.size() >= kMaxUntaken) {
      dropped = std::move(m_untaken.front());
      m_untaken.pop_front();
    }
    m_untaken.push_back(std::move(conn));
  }
  m_ready.notify_one();
  // A client's connection that nobody took is nobody's: its reader would
  // keep it open for as long as the client likes.
  if (dropped && !static_cast<GXTcpConn*>(dropped.get())->Proven()) dropped->Close();
}

// Erasing keeps the oldest-first order but moves later entries down one, which is why loops that
// call this run from the end.
void GXConnAcceptor::Drop(size_t at) {
  if (m_proving[at].fd >= 0) ::close(m_proving[at].fd);
  m_proving.erase(m_proving.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace gx::conn
