// The session with the master agent: the TCP connection, the Open, the
// registrations and their responses, the reading of the master agent's PDUs
// and the answers, the traps. Every call takes the session's lock.
#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <sys/time.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>

#include "dispatch.h"
#include "log.h"
#include "mib_tree.h"
#include "smux_pdu.h"

using Clock = std::chrono::steady_clock;

namespace {
constexpr int kConnectTimeoutMs = 5000;
constexpr int kSendTimeoutMs = 5000;
constexpr int kRegisterTimeoutMs = 5000;   // for the RRsp to an RReq
constexpr size_t kReadChunk = 16384;

// An RReq waiting for its RRsp; the master agent answers them in order.
struct PendingRegistration {
  // Also set when the session ends, so that the waiting loop stops; the priority then stays at -1.
  bool answered = false;
  int64_t priority = -1;
};
}  // namespace

// The state of one connection, guarded by the lock.
struct mgmt_session {
  // Recursive because a callback run while a PDU is served may register or send a trap on the same
  // thread.
  std::recursive_mutex lock;
  int fd = -1;
  // Goes from false to true once and is not reset; the socket itself stays open until
  // mgmt_term_env.
  bool ended = false;
  // Bytes received and not yet served; the last PDU in it may be incomplete.
  std::vector<uint8_t> inbox;
  gxsmux::MibTree tree;
  // Holds a reference to the tree, so the tree must be declared before it.
  gxsmux::Dispatcher dispatch{tree};
  // In the order the RReqs were sent. The entries live on the stacks of the mgmt_new_instance
  // calls that wait for them.
  std::deque<PendingRegistration*> registering;
  // The zero point of the time stamps in traps.
  Clock::time_point started = Clock::now();
  // In host byte order; the sender address of a trap that names none, and 0 if it could not be
  // read.
  uint32_t local_addr = 0;
};

namespace gxsmux {
namespace {

// Marks the session as ended and releases whoever waits on it. The first reason is the one logged,
// as later calls return at once. Nothing can be sent afterwards, so a Close has to go out before
// this is called.
void End(mgmt_session& s, const char* why) {
  if (s.ended) return;
  s.ended = true;
  Log("the session with the master agent ended: %s", why);
  // Closed by mgmt_term_env; shut down here so that a thread waiting in
  // poll() on it wakes up.
  shutdown(s.fd, SHUT_RDWR);
  // The waiting calls see the answered mark and then test for the ended session. The pointers are
  // dropped here because those stack entries are about to go away.
  for (PendingRegistration* p : s.registering) p->answered = true;
  s.registering.clear();
}

// Writes the whole buffer or ends the session: after a PDU sent in part, the master agent could no
// longer tell where the next one starts. If send takes 200 of 300 bytes, the loop goes on at byte
// 200.
bool Send(mgmt_session& s, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (!s.ended && done < bytes.size()) {
    // MSG_NOSIGNAL makes a broken connection return EPIPE here, where otherwise SIGPIPE could stop
    // the whole process.
    const ssize_t n = send(s.fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The socket is a blocking one with a send timeout, so EAGAIN means that the timeout ran
      // out.
      End(s, errno == EAGAIN || errno == EWOULDBLOCK ? "the master agent takes nothing more" : strerror(errno));
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return !s.ended;
}

// Waits up to `timeout_ms` for the socket to be readable; false on time-out.
bool WaitReadable(int fd, int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    const int r = poll(&p, 1, timeout_ms);
    if (r < 0 && errno == EINTR) continue;
    // A closed or shut down socket also counts as readable; the recv that follows then reports the
    // end.
    return r > 0;
  }
}

// Takes what has arrived without waiting.
void ReadAvailable(mgmt_session& s) {
  uint8_t chunk[kReadChunk];
  while (!s.ended) {
    const ssize_t n = recv(s.fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      End(s, n == 0 ? "the master agent closed the connection" : strerror(errno));
      return;
    }
    s.inbox.insert(s.inbox.end(), chunk, chunk + n);
    // A short read means the socket was drained for now. A full chunk may have more behind it, so
    // the loop asks again.
    if (static_cast<size_t>(n) < sizeof chunk) return;
  }
}

// Serves the complete PDUs in the inbox; how many requests were answered.
int ServeInbox(mgmt_session& s) {
  int served = 0;
  while (!s.ended && !s.inbox.empty()) {
    size_t total = 0;
    const char* why = "";
    const HeaderState state = MasterPduSize(s.inbox.data(), s.inbox.size(), total, why);
    // Without a valid header there is no way to find the start of the next PDU, so the session
    // cannot go on.
    if (state == HeaderState::kBad) {
      Send(s, EncodeClose(kCloseProtocolError));
      End(s, why);
      break;
    }
    // The header can give the size before the rest has come: with a total of 120 and 50 bytes in
    // the inbox, the PDU waits for the next read.
    if (state == HeaderState::kNeedMore || s.inbox.size() < total) break;
    // Decoded, then taken out of the inbox before it is served: a callback
    // may read the socket again.
    MasterPdu pdu;
    const bool decoded = DecodeMasterPdu(s.inbox.data(), total, pdu, why);
    s.inbox.erase(s.inbox.begin(), s.inbox.begin() + static_cast<std::ptrdiff_t>(total));
    if (!decoded) {
      Send(s, EncodeClose(kCloseProtocolError));
      End(s, why);
      break;
    }
    switch (pdu.kind) {
      case MasterPdu::kClose: {
        char why_text[64];
        // The text is at most 59 characters even for the longest number, and End uses it before
        // the buffer goes out of scope.
        std::snprintf(why_text, sizeof why_text, "a Close from the master agent (reason %lld)",
                      static_cast<long long>(pdu.number));
        End(s, why_text);
        break;
      }
      case MasterPdu::kRegisterResponse:
        if (s.registering.empty()) {
          Log("an RRsp that no RReq waits for; dropped");
          break;
        }
        // An RRsp carries nothing that names its RReq, so it goes to the oldest one waiting. If a
        // callback registers a group while an outer registration waits, the first RRsp settles the
        // outer one even when the inner loop reads it.
        s.registering.front()->answered = true;
        s.registering.front()->priority = pdu.number;
        s.registering.pop_front();
        break;
      case MasterPdu::kCommitOrRollback:
        // A number of 0 commits, and any other value rolls back.
        s.dispatch.CommitOrRollback(pdu.number == 0);
        break;
      case MasterPdu::kRequest:
        Send(s, s.dispatch.Answer(pdu.request));
        ++served;
        break;
    }
  }
  return served;
}

// Connects without blocking so that poll can limit the wait. When it fails the socket may be left
// non-blocking, and the caller closes it.
bool ConnectWithin(int fd, const sockaddr_in& to, int timeout_ms) {
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int r = connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  if (r < 0 && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    do {
      r = poll(&p, 1, timeout_ms);
    } while (r < 0 && errno == EINTR);
    if (r <= 0) return false;
    int error = 0;
    socklen_t n = sizeof error;
    // A failed connect makes the socket writable too; SO_ERROR tells the two apart.
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &n) < 0 || error != 0) return false;
    r = 0;
  }
  // Back to blocking mode, which the send timeout set by the caller relies on.
  fcntl(fd, F_SETFL, flags);
  return r == 0;
}

// Fills in an IPv4 address. Port 0 means the system's entry for smux over TCP, or 199 if there is
// none. No host means the loopback address, and a name is looked up only if it does not parse as a
// dotted address.
bool Resolve(const char* host, int port, sockaddr_in& to) {
  std::memset(&to, 0, sizeof to);
  to.sin_family = AF_INET;
  if (port == 0) {
    const servent* service = getservbyname("smux", "tcp");
    port = service ? ntohs(static_cast<uint16_t>(service->s_port)) : 199;
  }
  if (port < 1 || port > 65535) return false;
  to.sin_port = htons(static_cast<uint16_t>(port));
  if (!host || !*host) {
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return true;
  }
  if (inet_pton(AF_INET, host, &to.sin_addr) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
  to.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}

}  // namespace
}  // namespace gxsmux

using namespace gxsmux;

// Connects, sends the Open and returns the session, or null when any step fails. A missing or
// empty identity goes out as 0.0.
mgmt_session* mgmt_init_env(const char* host, const char* identity, const char* description, const char* password,
                            int /*flags*/, int port) {
  Oid id{0, 0};
  if (identity && *identity && !ParseOid(identity, id)) {
    Log("the identity \"%s\" is not an OID", identity);
    return nullptr;
  }
  sockaddr_in to;
  if (!Resolve(host, port, to)) {
    Log("the master agent's address %s, port %d, cannot be resolved", host && *host ? host : "127.0.0.1", port);
    return nullptr;
  }
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  if (!ConnectWithin(fd, to, kConnectTimeoutMs)) {
    close(fd);
    return nullptr;
  }
  const timeval send_timeout{kSendTimeoutMs / 1000, (kSendTimeoutMs % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send_timeout, sizeof send_timeout);
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

  auto* s = new mgmt_session;
  s->fd = fd;
  sockaddr_in local{};
  socklen_t n = sizeof local;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &n) == 0) s->local_addr = ntohl(local.sin_addr.s_addr);
  std::string text = description ? description : "";
  if (text.size() > 255) text.resize(255);  // a DisplayString
  // The password goes out in the Open and nowhere else.
  if (Send(*s, EncodeOpen(id, text, password ? password : ""))) {
    // A master agent that refuses the Open answers with a Close; take one
    // that is already there.
    ReadAvailable(*s);
    // The wait for a refusal is not worth a delay here: a Close that arrives later ends the
    // session at the next read.
    ServeInbox(*s);
  }
  if (s->ended) {
    mgmt_term_env(s);
    return nullptr;
  }
  return s;
}

// Registers the group's subtree with the master agent, if needed, and then adds its objects to the
// tree. The lock is held during the wait, and this thread reads the socket itself. Requests that
// arrive before the RRsp are answered meanwhile, still without the new group.
mgmt_instance* mgmt_new_instance(mgmt_session* s, const mgmt_group* group, void* context) {
  if (!s || !group) return nullptr;
  std::lock_guard<std::recursive_mutex> hold(s->lock);
  if (s->ended) return nullptr;
  const std::string problem = MibTree::Check(*group);
  if (!problem.empty()) {
    Log("the group %s is not registered: %s", OidText(group->base).c_str(), problem.c_str());
    return nullptr;
  }
  // A base under one already registered is covered by that subtree, so no second RReq is sent.
  if (!s->tree.Encloses(group->base)) {
    PendingRegistration pending;
    s->registering.push_back(&pending);
    // When this fails, End has already removed the pending entry from the queue, so returning
    // leaves no pointer to it.
    if (!Send(*s, EncodeRegisterRequest(group->base, -1, 2 /* readWrite */))) return nullptr;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kRegisterTimeoutMs);
    while (!pending.answered) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0 || !WaitReadable(s->fd, static_cast<int>(left))) {
        if (pending.answered) break;
        // An RRsp that comes later would be taken for the next RReq's.
        Send(*s, EncodeClose(kCloseProtocolError));
        End(*s, "no RRsp to an RReq");
        return nullptr;
      }
      ReadAvailable(*s);
      ServeInbox(*s);
    }
    // Tested before the priority, since the end of the session also sets the answered mark and
    // would look like a refusal.
    if (s->ended) return nullptr;
    if (pending.priority < 0) {
      Log("the master agent refused the registration of %s", OidText(group->base).c_str());
      return nullptr;
    }
  }
  return s->tree.Add(group, context);
}

// Returns the number of requests answered, 0 when nothing came in time, or -1 once the session has
// ended. A negative timeout waits without limit.
int mgmt_poll(mgmt_session* s, int timeout_ms) {
  if (!s) return -1;
  int fd;
  {
    std::lock_guard<std::recursive_mutex> hold(s->lock);
    if (s->ended) return -1;
    fd = s->fd;
  }
  // Waited for without the lock, so that traps and registrations can go out.
  const bool readable = WaitReadable(fd, timeout_ms < 0 ? -1 : timeout_ms);
  std::lock_guard<std::recursive_mutex> hold(s->lock);
  // Another thread may have ended the session during the wait; its shutdown is what wakes the
  // poll.
  if (s->ended) return -1;
  if (!readable) return 0;
  ReadAvailable(*s);
  const int served = ServeInbox(*s);
  return s->ended ? -1 : served;
}

int mgmt_trap(mgmt_session* s, const mgmt_trap_def* trap) {
  if (!s || !trap) return -1;
  std::lock_guard<std::recursive_mutex> hold(s->lock);
  if (s->ended) return -1;
  std::vector<VarBind> vars;
  if (!s->dispatch.TrapVariables(*trap, vars)) {
    Log("a trap of %s is dropped: one of its variables cannot be taken", OidText(trap->enterprise).c_str());
    return -1;
  }
  // Time stamps count hundredths of a second: 12345 ms give 1234. The cast to 32 bits makes them
  // start again at 0 after about 497 days.
  const auto ticks =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - s->started).count() / 10;
  const uint32_t agent = trap->agent_addr ? trap->agent_addr : s->local_addr;
  return Send(*s, EncodeTrap(trap->enterprise, agent, trap->generic, trap->specific, static_cast<uint32_t>(ticks),
                             vars))
             ? 0
             : -1;
}

// Says goodbye if the session is still up, then closes the socket and frees the session. No other
// call may be using the session or follow this one.
void mgmt_term_env(mgmt_session* s) {
  if (!s) return;
  {
    std::lock_guard<std::recursive_mutex> hold(s->lock);
    if (!s->ended) {
      Send(*s, EncodeClose(kCloseGoingDown));
      // Set directly and not through End, so a planned shutdown logs no line.
      s->ended = true;
    }
    close(s->fd);
  }
  // Outside the block above, because the guard must unlock the mutex before the session that
  // contains it is deleted.
  delete s;
}
