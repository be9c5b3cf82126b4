// One client connection of the front door, driven by its event loop. Its
// phases:
//
//   reading    bytes are read and parsed; a complete request is handed to
//              the loop, which starts it (-> running) or answers at once
//              (-> replying)
//   running    the request runs on a handler thread; nothing is read (later
//              pipelined requests wait in the buffer) and no time-out runs:
//              a slow AppLogic is not the client's fault. The handler thread
//              makes and writes the reply (request_end.h)
//   replying   the reply is written as the socket takes it; then back to
//              reading, or lingering when the connection is to end
//   lingering  the write side is shut and what the client still sends is
//              read and dropped for a short time, so that closing does not
//              reset the connection before the client has read the reply
//
// When the client goes away while its request runs, the socket is closed at
// once and the connection is kept only until the request ends, so that the
// request is still killed and released.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "http/http_reply.h"
#include "http/http_request_parser.h"
#include "http/http_request_runner.h"
#include "http/http_request_text.h"
#include "http/request_end.h"

namespace gx::engine {

using HttpClock = std::chrono::steady_clock;

// How long a closing connection reads what the client still sends.
inline constexpr std::chrono::seconds kLingerTime{2};

class HttpConnection {
 public:
  enum class Phase { kReading, kRunning, kReplying, kLingering };
  enum class IoResult { kOk, kPending, kClosed };
  // What a time-out check asks the loop to do.
  enum class Expiry { kNone, kClose, kRequestTimeout };

  HttpConnection(int fd, uint64_t id, HttpEndpoints ends, HttpLimits limits,
                 HttpClock::time_point now);
  ~HttpConnection();
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;

  uint64_t Id() const { return m_id; }
  int Fd() const { return m_fd; }
  bool HasSocket() const { return m_fd >= 0; }
  Phase CurrentPhase() const { return m_phase; }
  const HttpEndpoints& Endpoints() const { return m_ends; }

  // Reading: one read of what the socket holds. kClosed when the client is
  // gone; kPending when nothing was there.
  IoResult Receive(HttpClock::time_point now);
  // Parses the buffered bytes; after kComplete, TakeRequest.
  HttpRequestParser::Status Parse();
  int ParseFailure() const { return m_parser.FailureStatus(); }
  HttpRequest TakeRequest();
  // True once for a request whose client waits for "100 Continue".
  bool NeedsContinue();

  // The end the next request started here shares with the thread that
  // ends it: the socket, whether that thread may write the reply to it
  // (nothing else is waiting to be written) and the reply's shape.
  std::shared_ptr<RequestEnd> NewEnd() const;
  void StartRunning(RunningRequest running);
  bool HasRunning() const { return static_cast<bool>(m_running.end); }
  // The request started last was large (kGiveBackAfterBytes): once it ends,
  // the room it took is given back. True once.
  void MarkLarge() { m_large = true; }
  bool TakeLarge() { return std::exchange(m_large, false); }
  bool IsRunning(uint64_t ticket) const;
  RunningRequest TakeRunning();

  // Queues the reply to the request taken last (or to a request that could
  // not be read), adding what the connection knows: whether it ends.
  void QueueReply(HttpReply reply, HttpClock::time_point now);
  // Queues the reply the request's end made: `written` of its bytes are
  // on the socket already.
  void QueueFinished(RequestEnd& end, HttpClock::time_point now);
  void QueueBytes(std::string_view bytes);
  // Writes what is queued: kOk when all is written, kPending when the socket
  // is full, kClosed when the client is gone.
  IoResult Flush(HttpClock::time_point now);
  // After the whole reply is written: back to reading, or false when the
  // connection ends (lingering has begun).
  bool FinishReply(HttpClock::time_point now);

  // Lingering: drops what the client sends; false when it is done.
  bool Drain();
  // Closes the socket; a running request stays until its end.
  void DropSocket();
  // The client has sent all it will: the requests already read are
  // answered, then the connection ends.
  void SetPeerClosed() { m_peerClosed = true; }
  // Running: the socket turned readable; it is not watched for reading
  // again until the reply is written.
  void SetInputWhileRunning() { m_inputWhileRunning = true; }
  bool PeerClosed() const { return m_peerClosed; }

  // The epoll events the phase needs.
  uint32_t WantedEvents() const;
  uint32_t RegisteredEvents() const { return m_registered; }
  void SetRegisteredEvents(uint32_t events) { m_registered = events; }

  // `headTimeout` runs from a request's first byte until its head is in,
  // and for the first request from the accept, so a client that trickles
  // header lines or sends nothing cannot hold a connection for long (one
  // that sent nothing is closed, one that began gets 408); `timeout` bounds
  // the rest (idle between requests, the body, a reply the client is slow
  // to read).
  Expiry Check(HttpClock::time_point now, std::chrono::seconds timeout,
               std::chrono::seconds headTimeout) const;
  // A request's head is on its way and not in yet (a new client that has
  // sent nothing counts), and since when.
  bool HeadIncomplete() const {
    return HasSocket() && m_phase == Phase::kReading && m_requestBegun && !m_parser.HeadComplete();
  }
  HttpClock::time_point HeadBegan() const { return m_requestBegan; }

 private:
  int m_fd;
  const uint64_t m_id;
  const HttpEndpoints m_ends;
  Phase m_phase = Phase::kReading;
  uint32_t m_registered = 0;

  std::string m_in;
  HttpRequestParser m_parser;
  bool m_continueSent = false;
  bool m_keepAlive = true;  // of the request taken last
  bool m_http10 = false;
  bool m_closeAfterReply = false;
  bool m_peerClosed = false;
  bool m_inputWhileRunning = false;
  bool m_large = false;

  std::string m_out;
  size_t m_outSent = 0;
  RunningRequest m_running;

  HttpClock::time_point m_idleSince;     // reading: when the last request ended
  HttpClock::time_point m_requestBegan;  // reading: first byte of the request (the accept for the first)
  bool m_requestBegun = true;
  bool m_silent = true;                  // no byte came yet
  HttpClock::time_point m_lastProgress;  // replying: last write that took bytes
  HttpClock::time_point m_lingerSince;
};

}  // namespace gx::engine
