#include "http/http_loop.h"

#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "engine_messages.h"
#include "free_memory.h"
#include "http/http_listener.h"

namespace gx::engine {
namespace {

// epoll keys below the first connection id.
constexpr uint64_t kListenerKey = 1;
constexpr uint64_t kCompletionKey = 2;
constexpr uint64_t kStopKey = 3;
constexpr uint64_t kHandKey = 4;
constexpr uint64_t kFirstConnectionId = 16;

constexpr int kMaxEvents = 64;
constexpr int kAcceptsPerTurn = 64;  // so a flood of clients cannot starve the others
constexpr auto kSweepInterval = std::chrono::seconds(1);
// Sweeps after a large request that give the allocator's free room back.
constexpr int kGiveBackSweeps = 10;

// Makes an eventfd readable, waking the loop that watches it.
void Wake(int eventFd) {
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t written = write(eventFd, &one, sizeof(one));
}

constexpr auto kAddressLimitLogInterval = std::chrono::minutes(1);

}  // namespace

bool HttpLoopGroup::TakeAddress(const std::string& address, uint32_t limit) {
  std::lock_guard<std::mutex> lock(addressLock);
  uint32_t& open = perAddress[address];
  if (open >= limit) {
    if (open == 0) perAddress.erase(address);
    return false;
  }
  ++open;
  return true;
}

uint32_t HttpLoopGroup::AddressClients(const std::string& address) {
  std::lock_guard<std::mutex> lock(addressLock);
  auto it = perAddress.find(address);
  return it == perAddress.end() ? 0 : it->second;
}

void HttpLoopGroup::ReleaseAddress(const std::string& address) {
  std::lock_guard<std::mutex> lock(addressLock);
  auto it = perAddress.find(address);
  if (it == perAddress.end()) return;
  if (--it->second == 0) perAddress.erase(it);
}

HttpLoop::HttpLoop(const HttpSettings& settings, GXPtr<IGXContext> context, HttpLoopGroup& group,
                   int listener)
    : m_settings(settings),
      m_limits{m_settings.maxHeaderBytes, m_settings.maxBodyBytes, m_settings.maxHeaders},
      m_context(std::move(context)),
      m_completions(std::make_shared<RequestCompletionQueue>()),
      m_runner(m_context, m_completions, group.startFailures, m_settings.maxFormFields, m_settings.sticky != 0,
               m_settings.reachedOverTls != 0),
      m_group(group),
      m_listener(listener),
      m_nextId(kFirstConnectionId) {}

HttpLoop::~HttpLoop() {
  Stop();
  CloseDescriptors();
}

bool HttpLoop::Start(std::string* error) {
  m_epoll = epoll_create1(EPOLL_CLOEXEC);
  m_stopFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  m_handFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (m_epoll < 0 || m_stopFd < 0 || m_handFd < 0 || !m_completions->Ready()) {
    *error = std::string("epoll/eventfd: ") + std::strerror(errno);
  } else if (!((m_listener < 0 || Watch(m_listener, kListenerKey, EPOLLIN)) &&
               Watch(m_completions->EventFd(), kCompletionKey, EPOLLIN) && Watch(m_stopFd, kStopKey, EPOLLIN) &&
               Watch(m_handFd, kHandKey, EPOLLIN))) {
    *error = std::string("epoll_ctl: ") + std::strerror(errno);
  } else {
    m_lastSweep = HttpClock::now();
    m_thread = std::thread(&HttpLoop::Run, this);
    return true;
  }
  CloseDescriptors();
  return false;
}

void HttpLoop::Stop() {
  if (!m_thread.joinable()) return;
  Wake(m_stopFd);
  m_thread.join();
  // Clients handed over after the loop's last turn.
  std::lock_guard<std::mutex> lock(m_handLock);
  for (const Handed& h : m_handed) {
    if (h.room != Room::kNone) {  // its address not counted yet
      close(h.fd);
      m_group.sockets.fetch_sub(1, std::memory_order_relaxed);
    } else {
      CloseCounted(h.fd, h.ends.peer.address);
    }
  }
  m_handed.clear();
}

// A client counted in the group but never made a connection.
void HttpLoop::CloseCounted(int fd, const std::string& address) {
  close(fd);
  m_group.ReleaseAddress(address);
  m_group.sockets.fetch_sub(1, std::memory_order_relaxed);
}

void HttpLoop::CloseDescriptors() {
  for (int* fd : {&m_epoll, &m_stopFd, &m_handFd}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

void HttpLoop::Hand(int fd, HttpEndpoints ends, Room room) {
  {
    std::lock_guard<std::mutex> lock(m_handLock);
    m_handed.push_back({fd, std::move(ends), room});
  }
  Wake(m_handFd);
}

bool HttpLoop::Watch(int fd, uint64_t key, uint32_t events) {
  epoll_event event{};
  event.events = events;
  event.data.u64 = key;
  return epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) == 0;
}

// --- The loop ------------------------------------------------------------

void HttpLoop::Run() {
  // Named, so that per-thread figures (top -H, perf) tell the loops apart.
  pthread_setname_np(pthread_self(), "gx-http-loop");
  epoll_event events[kMaxEvents];
  bool stopping = false;
  while (!stopping) {
    const int count = epoll_wait(m_epoll, events, kMaxEvents, 1000);
    const HttpClock::time_point now = HttpClock::now();
    for (int i = 0; i < count; ++i) {
      if (events[i].data.u64 == kStopKey) stopping = true;
      HandleEvent(events[i].data.u64, events[i].events, now);
    }
    Reap();
    if (now - m_lastSweep >= kSweepInterval) Sweep(now);
  }
  // Running requests are killed as their connections go (HttpConnection).
  m_connections.clear();
}

void HttpLoop::HandleEvent(uint64_t key, uint32_t events, HttpClock::time_point now) {
  switch (key) {
    case kListenerKey: AcceptAll(now); return;
    case kCompletionKey: OnCompletions(now); return;
    case kStopKey: return;
    case kHandKey: OnHanded(now); return;
    default: break;
  }
  auto it = m_connections.find(key);
  if (it == m_connections.end() || !it->second->HasSocket()) return;
  OnClient(*it->second, events, now);
  UpdateInterest(*it->second);
}

void HttpLoop::UpdateInterest(HttpConnection& connection) {
  if (!connection.HasSocket()) return;
  const uint32_t wanted = connection.WantedEvents();
  if (wanted == connection.RegisteredEvents()) return;
  epoll_event event{};
  event.events = wanted;
  event.data.u64 = connection.Id();
  if (epoll_ctl(m_epoll, EPOLL_CTL_MOD, connection.Fd(), &event) == 0)
    connection.SetRegisteredEvents(wanted);
  else
    Retire(connection);
}

void HttpLoop::Retire(HttpConnection& connection) {
  if (connection.HasSocket()) {
    connection.DropSocket();  // closing also takes it out of the epoll set
    m_group.ReleaseAddress(connection.Endpoints().peer.address);
    m_group.sockets.fetch_sub(1, std::memory_order_relaxed);
  }
  m_retired.push_back(connection.Id());
}

void HttpLoop::Reap() {
  if (!m_retired.empty()) ResumeAccepting();  // a descriptor may have come free
  for (uint64_t id : m_retired) {
    auto it = m_connections.find(id);
    // A connection whose request still runs stays until the request ends.
    if (it != m_connections.end() && !it->second->HasSocket() && !it->second->HasRunning())
      m_connections.erase(it);
  }
  m_retired.clear();
}

// --- Accepting -------------------------------------------------------------

void HttpLoop::AcceptAll(HttpClock::time_point now) {
  for (int n = 0; n < kAcceptsPerTurn; ++n) {
    const int fd = AcceptClient(m_listener);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) PauseAccepting();
      return;
    }
    HttpEndpoints ends = EndpointsOf(fd);
    if (m_group.sockets.fetch_add(1, std::memory_order_relaxed) >= m_settings.maxConnections &&
        !EvictOldestIncompleteHead()) {
      // Full: the client whose head has been on its way the longest (one
      // that never sent a byte counts) makes room for the newcomer, so that
      // clients which send nothing cannot keep the others out. This loop had
      // none: the next loop looks at its own.
      if (m_group.loops.size() > 1) {
        HttpLoop* loop = m_group.loops[m_group.nextLoop++ % m_group.loops.size()];
        if (loop == this) loop = m_group.loops[m_group.nextLoop++ % m_group.loops.size()];
        loop->Hand(fd, std::move(ends), Room::kFrontDoor);
      } else {
        RefuseFull(fd);
      }
      continue;
    }
    // Clients go to the loops in turn.
    HttpLoop* loop = m_group.loops[m_group.nextLoop++ % m_group.loops.size()];
    if (m_group.AddressClients(ends.peer.address) >= m_settings.HalfSentLimit()) {
      // The loop it goes to makes room among the clients of its address
      // whose heads are not in, so that these never take the last places.
      if (loop == this)
        AdoptInPlaceOfHalfSent(fd, std::move(ends), now);
      else
        loop->Hand(fd, std::move(ends), Room::kAddress);
      continue;
    }
    if (!TakeAddressOf(fd, ends, now)) continue;
    m_limitLogged = false;
    m_acceptFailureLogged = false;
    if (loop == this)
      Adopt(fd, std::move(ends), now);
    else
      loop->Hand(fd, std::move(ends));
  }
}

// A client counted in the group's sockets becomes a connection of this loop.
void HttpLoop::Adopt(int fd, HttpEndpoints ends, HttpClock::time_point now) {
  const uint64_t id = m_nextId++;
  auto connection = std::make_unique<HttpConnection>(fd, id, std::move(ends), m_limits, now);
  if (!Watch(fd, id, EPOLLIN)) {  // the connection's end closes the socket
    m_group.ReleaseAddress(connection->Endpoints().peer.address);
    m_group.sockets.fetch_sub(1, std::memory_order_relaxed);
    return;
  }
  connection->SetRegisteredEvents(EPOLLIN);
  m_connections.emplace(id, std::move(connection));
}

void HttpLoop::OnHanded(HttpClock::time_point now) {
  uint64_t count = 0;
  [[maybe_unused]] ssize_t got = read(m_handFd, &count, sizeof(count));
  std::vector<Handed> handed;
  {
    std::lock_guard<std::mutex> lock(m_handLock);
    handed.swap(m_handed);
  }
  for (Handed& h : handed) {
    switch (h.room) {
      case Room::kNone: break;
      case Room::kFrontDoor:  // counted, but its address not yet
        if (!EvictOldestIncompleteHead()) {
          RefuseFull(h.fd);
          continue;
        }
        if (!TakeAddressOf(h.fd, h.ends, now)) continue;
        break;
      case Room::kAddress:
        AdoptInPlaceOfHalfSent(h.fd, std::move(h.ends), now);
        continue;
    }
    Adopt(h.fd, std::move(h.ends), now);
  }
}

void HttpLoop::AdoptInPlaceOfHalfSent(int fd, HttpEndpoints ends, HttpClock::time_point now) {
  EvictOldestIncompleteHead(&ends.peer.address);
  if (!TakeAddressOf(fd, ends, now)) return;
  Adopt(fd, std::move(ends), now);
}

bool HttpLoop::TakeAddressOf(int fd, const HttpEndpoints& ends, HttpClock::time_point now) {
  // One address cannot take every place: the others are still served.
  if (m_group.TakeAddress(ends.peer.address, m_settings.AddressLimit())) return true;
  m_group.sockets.fetch_sub(1, std::memory_order_relaxed);
  if (now - m_addressLimitLogged >= kAddressLimitLogInterval) {
    EngineLog(MSG_HTTP_ADDRESS_LIMIT, GX_SEV_WARNING, ends.peer.address, m_settings.AddressLimit());
    m_addressLimitLogged = now;
  }
  Refuse(fd, "Your address has as many connections open as it may; close one and try again.");
  return false;
}

bool HttpLoop::EvictOldestIncompleteHead(const std::string* address) {
  // Clients adopted in one turn of the loop share its time; of those, the
  // one adopted first (the lower id) is the older. The map's order says
  // nothing, so the id decides between equal times.
  HttpConnection* oldest = nullptr;
  for (auto& [id, connection] : m_connections)
    if (connection->HeadIncomplete() && (!address || connection->Endpoints().peer.address == *address) &&
        (!oldest || std::pair(connection->HeadBegan(), id) < std::pair(oldest->HeadBegan(), oldest->Id())))
      oldest = connection.get();
  if (!oldest) return false;
  Retire(*oldest);
  return true;
}

void HttpLoop::RefuseFull(int fd) {
  m_group.sockets.fetch_sub(1, std::memory_order_relaxed);
  if (!m_limitLogged) EngineLog(MSG_HTTP_CONN_LIMIT, GX_SEV_WARNING, m_settings.maxConnections);
  m_limitLogged = true;
  Refuse(fd, "The server is serving as many clients as it may; try again later.");
}

// A client over a limit is told so and closed, without a connection of
// its own: one send, then what it already sent is read away, so that
// closing does not reset the connection before the 503 is read.
void HttpLoop::Refuse(int fd, const std::string& why) {
  HttpReply reply = ErrorReply(503, why);
  reply.close = true;
  const std::string bytes = FormatReply(reply);
  [[maybe_unused]] ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  shutdown(fd, SHUT_WR);
  char drop[4096];
  while (recv(fd, drop, sizeof(drop), MSG_DONTWAIT) > 0) {
  }
  close(fd);
}

// Out of descriptors: the listener stays ready, so watching it would spin.
// It is watched again when a connection of the accepting loop closes or at
// its next sweep (a connection closing on another loop waits for the sweep).
void HttpLoop::PauseAccepting() {
  if (m_listener < 0 || m_acceptPaused) return;
  if (!m_acceptFailureLogged) EngineLog(MSG_HTTP_ACCEPT_FAILED, GX_SEV_ERROR, std::strerror(errno));
  m_acceptFailureLogged = true;
  epoll_event event{};
  event.data.u64 = kListenerKey;
  if (epoll_ctl(m_epoll, EPOLL_CTL_MOD, m_listener, &event) == 0) m_acceptPaused = true;
}

void HttpLoop::ResumeAccepting() {
  if (m_listener < 0 || !m_acceptPaused) return;
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = kListenerKey;
  if (epoll_ctl(m_epoll, EPOLL_CTL_MOD, m_listener, &event) == 0) m_acceptPaused = false;
}

// --- Clients ---------------------------------------------------------------

void HttpLoop::OnClient(HttpConnection& connection, uint32_t events,
                             HttpClock::time_point now) {
  using Phase = HttpConnection::Phase;
  using IoResult = HttpConnection::IoResult;
  switch (connection.CurrentPhase()) {
    case Phase::kLingering:
      if (!connection.Drain()) Retire(connection);
      return;
    case Phase::kRunning:
      // The client is gone; its request ends without it.
      if (events & (EPOLLHUP | EPOLLERR)) Retire(connection);
      else if (events & EPOLLIN) connection.SetInputWhileRunning();
      return;
    default: break;
  }
  if (events & EPOLLERR) {
    Retire(connection);
    return;
  }
  if (connection.CurrentPhase() == Phase::kReading) {
    if ((events & EPOLLOUT) && connection.Flush(now) == IoResult::kClosed) {
      Retire(connection);
      return;
    }
    if ((events & (EPOLLIN | EPOLLHUP)) && connection.Receive(now) == IoResult::kClosed)
      connection.SetPeerClosed();
  }
  Advance(connection, now);
  // Nothing more will come to complete a request begun.
  if (connection.PeerClosed() && connection.CurrentPhase() == Phase::kReading) Retire(connection);
}

// Moves the connection on as far as its bytes allow: parse, start or answer
// requests, write replies, and again for pipelined requests.
void HttpLoop::Advance(HttpConnection& connection, HttpClock::time_point now) {
  bool more = true;
  while (more && connection.HasSocket()) {
    switch (connection.CurrentPhase()) {
      case HttpConnection::Phase::kReading: more = ReadNext(connection, now); break;
      case HttpConnection::Phase::kReplying: more = WriteReply(connection, now); break;
      default: more = false; break;
    }
  }
}

// False when the connection waits for more bytes.
bool HttpLoop::ReadNext(HttpConnection& connection, HttpClock::time_point now) {
  switch (connection.Parse()) {
    case HttpRequestParser::Status::kNeedMore:
      if (connection.NeedsContinue()) {
        connection.QueueBytes(kContinueReply);
        if (connection.Flush(now) == HttpConnection::IoResult::kClosed) Retire(connection);
      }
      return false;
    case HttpRequestParser::Status::kFailed:
      connection.QueueReply(FailureReply(connection.ParseFailure()), now);
      return true;
    case HttpRequestParser::Status::kComplete:
      Dispatch(connection, connection.TakeRequest(), now);
      return true;
  }
  return false;
}

// False when the socket takes no more for now or the connection ends.
bool HttpLoop::WriteReply(HttpConnection& connection, HttpClock::time_point now) {
  switch (connection.Flush(now)) {
    case HttpConnection::IoResult::kClosed: Retire(connection); return false;
    case HttpConnection::IoResult::kPending: return false;
    case HttpConnection::IoResult::kOk: return connection.FinishReply(now);
  }
  return false;
}

void HttpLoop::Dispatch(HttpConnection& connection, HttpRequest request,
                             HttpClock::time_point now) {
  RunningRequest running;
  HttpReply reply;
  if (request.body.size() >= kGiveBackAfterBytes) connection.MarkLarge();
  if (m_runner.Start(request, connection.Endpoints(), connection.Id(), m_nextTicket++,
                     connection.NewEnd(), &running, &reply)) {
    if (!running.ended) {
      connection.StartRunning(std::move(running));
      return;
    }
    QueueEnd(connection, *running.end, now);  // its steps ended on this loop
    if (connection.TakeLarge()) GiveBackAfterLarge();
    return;
  }
  reply.headOnly = request.IsHead();
  connection.QueueReply(std::move(reply), now);
}

HttpReply HttpLoop::FailureReply(int status) const {
  const std::string headerLimit = std::to_string(m_settings.maxHeaderBytes) + " bytes";
  std::string detail;
  switch (status) {
    case 408:
      detail = "The request did not arrive in time (its head within " +
               std::to_string(std::min(m_settings.headerTimeoutSeconds, m_settings.idleTimeoutSeconds)) +
               " seconds, the whole within " + std::to_string(m_settings.idleTimeoutSeconds) + ").";
      break;
    case 413:
      detail = "The request body is larger than the " + std::to_string(m_settings.maxBodyBytes) +
               " bytes this server takes.";
      break;
    case 414: detail = "The request line is longer than " + headerLimit + "."; break;
    case 417: detail = "The only expectation this server meets is 100-continue."; break;
    case 431:
      detail = "The request line and headers are longer than " + headerLimit + " or more than " +
               std::to_string(m_settings.maxHeaders) + " header lines.";
      break;
    case 501: detail = "The only transfer coding this server reads is chunked."; break;
    case 505: detail = "This server speaks HTTP/1.0 and HTTP/1.1."; break;
    default: detail = "The request could not be read."; break;
  }
  HttpReply reply = ErrorReply(status, detail);
  reply.close = true;  // what follows on the connection cannot be trusted
  return reply;
}

// --- Ends of requests and time-outs ----------------------------------------

void HttpLoop::OnCompletions(HttpClock::time_point now) {
  bool large = false;
  for (const RequestCompletion& done : m_completions->TakeAll()) {
    auto it = m_connections.find(done.connection);
    if (it == m_connections.end() || !it->second->IsRunning(done.ticket)) continue;
    HttpConnection& connection = *it->second;
    large = connection.TakeLarge() || large;
    const RunningRequest running = connection.TakeRunning();
    if (!connection.HasSocket()) {
      m_connections.erase(it);
      continue;
    }
    QueueEnd(connection, *running.end, now);
    Advance(connection, now);
    UpdateInterest(connection);
  }
  if (large) GiveBackAfterLarge();
}

void HttpLoop::QueueEnd(HttpConnection& connection, RequestEnd& end, HttpClock::time_point now) {
  if (end.Finished())
    connection.QueueFinished(end, now);
  else  // the end found nothing to reply to: not one of ours
    connection.QueueReply(ErrorReply(500, "The request ended without its reply."), now);
}

// A large request's copies are freed by now, or soon: its handler thread
// may still let go of some, later still on a loaded machine, where it can
// wait seconds for a processor. The allocator would keep their room: it is
// given back now and at each of the next sweeps, for what was freed after.
void HttpLoop::GiveBackAfterLarge() {
  GiveBackFreeMemory();
  m_giveBackSweeps = kGiveBackSweeps;
}

void HttpLoop::Sweep(HttpClock::time_point now) {
  m_lastSweep = now;
  ResumeAccepting();
  if (m_giveBackSweeps > 0) {
    --m_giveBackSweeps;
    GiveBackFreeMemory();
  }
  const std::chrono::seconds timeout(m_settings.idleTimeoutSeconds);
  const std::chrono::seconds headTimeout(m_settings.headerTimeoutSeconds);
  for (auto& [id, connection] : m_connections) {
    switch (connection->Check(now, timeout, headTimeout)) {
      case HttpConnection::Expiry::kNone: break;
      case HttpConnection::Expiry::kClose: Retire(*connection); break;
      case HttpConnection::Expiry::kRequestTimeout:
        connection->QueueReply(FailureReply(408), now);
        Advance(*connection, now);
        UpdateInterest(*connection);
        break;
    }
  }
  Reap();
}

}  // namespace gx::engine
