/*
 * Carries one client socket through its phases: reading, running, replying, then reading again or
 * lingering until it is closed. Receive fills m_in, Parse works on it, and TakeRequest removes
 * what the parser used. While the request runs, m_running holds its RequestEnd; the reply then
 * goes into m_out, Flush sends it, and FinishReply picks the next phase. WantedEvents and Check
 * derive the epoll interest and the expiry from the phase, so each change of phase must also set
 * the time Check measures from.
 */
#include "http/http_connection.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace gx::engine {
namespace {

constexpr size_t kReadChunk = 65536;
// With chunks of 65536 bytes, one call of Drain drops at most 1 MiB.
constexpr int kDrainChunksPerTurn = 16;

bool WouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

// The input buffer's room kept between requests.
constexpr size_t kKeptInputBytes = 256 * 1024;

}  // namespace

HttpConnection::HttpConnection(int fd, uint64_t id, HttpEndpoints ends, HttpLimits limits,
                               HttpClock::time_point now)
    : m_fd(fd), m_id(id), m_ends(std::move(ends)), m_parser(limits), m_idleSince(now), m_requestBegan(now) {}

HttpConnection::~HttpConnection() {
  DropSocket();
  // The request may still be running, and its end is shared, so the end is told that nobody waits
  // for it here.
  if (m_running.end) m_running.end->Abandon();
}

HttpConnection::IoResult HttpConnection::Receive(HttpClock::time_point now) {
  if (!HasSocket()) return IoResult::kClosed;
  char chunk[kReadChunk];
  const ssize_t n = recv(m_fd, chunk, sizeof(chunk), 0);
  if (n < 0) return WouldBlock() ? IoResult::kPending : IoResult::kClosed;
  if (n == 0) return IoResult::kClosed;
  m_silent = false;
  // Only the first bytes of a request set its start time; later ones do not extend the limit in
  // Check.
  if (!m_requestBegun) {
    m_requestBegun = true;
    m_requestBegan = now;
  }
  m_in.append(chunk, static_cast<size_t>(n));
  return IoResult::kOk;
}

HttpRequestParser::Status HttpConnection::Parse() { return m_parser.Parse(m_in); }

HttpRequest HttpConnection::TakeRequest() {
  // The request and the consumed count are taken from the parser before Reset readies it for the
  // next request.
  HttpRequest request = m_parser.TakeRequest();
  m_in.erase(0, m_parser.Consumed());
  // A large request left its room in the input: what stays there (a
  // pipelined request's bytes) gets a buffer of its size.
  if (m_in.capacity() > kKeptInputBytes && m_in.size() < kKeptInputBytes) std::string(m_in).swap(m_in);
  m_parser.Reset();
  // Kept here because the request is handed away, while the shape of its reply still depends on
  // both.
  m_keepAlive = request.keepAlive;
  m_http10 = request.minorVersion == 0;
  m_continueSent = false;
  m_requestBegun = false;
  return request;
}

// True at most once per request: m_continueSent stays set until TakeRequest clears it.
bool HttpConnection::NeedsContinue() {
  if (m_continueSent || !m_parser.HeadComplete() || !m_parser.Request().expectContinue)
    return false;
  m_continueSent = true;
  return true;
}

std::shared_ptr<RequestEnd> HttpConnection::NewEnd() const {
  // The second argument is true when no earlier output waits, which is when the end may write its
  // bytes to the socket itself.
  return std::make_shared<RequestEnd>(m_fd, m_out.size() == m_outSent,
                                      ReplyShape{m_keepAlive, m_http10, m_peerClosed});
}

void HttpConnection::StartRunning(RunningRequest running) {
  m_running = std::move(running);
  m_phase = Phase::kRunning;
  m_inputWhileRunning = false;
}

bool HttpConnection::IsRunning(uint64_t ticket) const {
  // An emptied m_running could still match by number, so the ticket counts only while an end is
  // held.
  return m_running.end && m_running.ticket == ticket;
}

// Leaves an empty record behind, so DropSocket and the destructor no longer reach the end that was
// taken.
RunningRequest HttpConnection::TakeRunning() { return std::exchange(m_running, RunningRequest()); }

void HttpConnection::QueueReply(HttpReply reply, HttpClock::time_point now) {
  ShapeReply(ReplyShape{m_keepAlive, m_http10, m_peerClosed}, &reply);
  m_closeAfterReply = reply.close;
  QueueBytes(FormatReply(reply));
  m_phase = Phase::kReplying;
  m_lastProgress = now;
}

void HttpConnection::QueueFinished(RequestEnd& end, HttpClock::time_point now) {
  m_closeAfterReply = end.Closes();
  // The end writes only when nothing is queued before its bytes.
  if (m_out.empty()) {
    // The end may have sent a part already: with 600 of 1000 bytes written, m_outSent starts at
    // 600 and Flush sends the other 400.
    m_out = end.TakeBytes();
    m_outSent = end.Written();
  } else {
    QueueBytes(end.TakeBytes());
  }
  m_phase = Phase::kReplying;
  m_lastProgress = now;
}

void HttpConnection::QueueBytes(std::string_view bytes) { m_out.append(bytes); }

HttpConnection::IoResult HttpConnection::Flush(HttpClock::time_point now) {
  if (!HasSocket()) return IoResult::kClosed;
  while (m_outSent < m_out.size()) {
    const ssize_t n = send(m_fd, m_out.data() + m_outSent, m_out.size() - m_outSent, MSG_NOSIGNAL);
    // m_outSent keeps its place, so the next Flush goes on with the first unsent byte.
    if (n < 0) return WouldBlock() ? IoResult::kPending : IoResult::kClosed;
    m_outSent += static_cast<size_t>(n);
    m_lastProgress = now;
  }
  m_out.clear();
  m_outSent = 0;
  return IoResult::kOk;
}

bool HttpConnection::FinishReply(HttpClock::time_point now) {
  if (m_closeAfterReply) {
    // Only the sending side is closed. Closing the socket with unread input can make TCP reset the
    // connection, and the client could lose the reply, so Drain reads the rest first.
    shutdown(m_fd, SHUT_WR);
    m_phase = Phase::kLingering;
    m_lingerSince = now;
    return false;
  }
  m_phase = Phase::kReading;
  m_idleSince = now;
  m_requestBegun = !m_in.empty();  // a pipelined request is already on its way
  m_requestBegan = now;
  return true;
}

bool HttpConnection::Drain() {
  char chunk[kReadChunk];
  // A bounded amount per turn, so a client that keeps sending fast cannot
  // hold the loop; the linger time bounds the whole.
  for (int turn = 0; turn < kDrainChunksPerTurn && HasSocket(); ++turn) {
    const ssize_t n = recv(m_fd, chunk, sizeof(chunk), 0);
    // True means the client may still send and the lingering goes on; its end of stream or a real
    // error gives false.
    if (n <= 0) return n < 0 && WouldBlock();
  }
  return HasSocket();
}

void HttpConnection::DropSocket() {
  // The end was given the same descriptor by NewEnd, so it must let go before the close: the
  // system may reuse the number for another connection.
  if (m_fd >= 0 && m_running.end) m_running.end->TakeSocket();
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
}

uint32_t HttpConnection::WantedEvents() const {
  switch (m_phase) {
    // Output can be queued while a request is still being read, so writing is asked for only as
    // long as some is unsent.
    case Phase::kReading: return EPOLLIN | (m_out.size() > m_outSent ? EPOLLOUT : 0u);
    // Nothing is read while the request runs; the reading interest stays
    // until bytes (a pipelined request, the client's end) make it fire, so
    // that a client that waits for its reply costs no epoll change.
    case Phase::kRunning: return m_inputWhileRunning ? 0u : EPOLLIN;
    case Phase::kReplying: return EPOLLOUT;
    case Phase::kLingering: return EPOLLIN;
  }
  return 0;
}

HttpConnection::Expiry HttpConnection::Check(HttpClock::time_point now, std::chrono::seconds timeout,
                                             std::chrono::seconds headTimeout) const {
  if (!HasSocket()) return Expiry::kNone;
  switch (m_phase) {
    case Phase::kReading:
      if (m_requestBegun) {
        // With a timeout of 60 s and a head timeout of 10 s, an unfinished head expires after 10
        // s; once it is complete, the body has until 60 s after the request's first bytes.
        const auto limit = m_parser.HeadComplete() ? timeout : std::min(timeout, headTimeout);
        if (now - m_requestBegan <= limit) return Expiry::kNone;
        return m_silent ? Expiry::kClose : Expiry::kRequestTimeout;
      }
      return now - m_idleSince > timeout ? Expiry::kClose : Expiry::kNone;
    case Phase::kRunning: return Expiry::kNone;
    // Flush moves m_lastProgress at every successful send, so a slow client is kept as long as it
    // goes on taking bytes.
    case Phase::kReplying: return now - m_lastProgress > timeout ? Expiry::kClose : Expiry::kNone;
    case Phase::kLingering:
      return now - m_lingerSince > kLingerTime ? Expiry::kClose : Expiry::kNone;
  }
  return Expiry::kNone;
}

}  // namespace gx::engine
