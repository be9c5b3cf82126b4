/*
 * Makes and sends the reply of one request while two threads may reach for it. Whoever moves the
 * started request out under the lock, Finish or Abandon, is the one that ends it. The socket has
 * its own atomic state, so a handler's write and the loop's closing never overlap.
 */
#include "http/request_end.h"

#include <sys/socket.h>

#include <cerrno>
#include <thread>
#include <utility>

namespace gx::engine {

void ShapeReply(const ReplyShape& shape, HttpReply* reply) {
  if (!shape.keepAlive || shape.peerClosed) reply->close = true;
  if (!reply->close && shape.http10) reply->keepAliveHeader = true;
}

void RequestEnd::Hold(StartedRequest started) {
  std::lock_guard hold(m_lock);
  m_started = std::move(started);
}

void RequestEnd::Finish(unsigned long end) {
  StartedRequest started;
  {
    // The lock covers just the move; the slower work of ending the request runs outside it.
    std::lock_guard hold(m_lock);
    if (!m_started.request) return;
    started = std::move(m_started);
  }
  HttpReply reply = HttpRequestRunner::Finish(std::move(started), end);
  ShapeReply(m_shape, &reply);
  m_close = reply.close;
  m_bytes = FormatReply(reply);
  m_finished = true;
  if (m_write) WriteToSocket();
}

// What the socket takes now; the loop writes the rest, and finds out there
// when the client has gone.
void RequestEnd::WriteToSocket() {
  int open = kOpen;
  if (!m_socket.compare_exchange_strong(open, kWriting)) return;
  while (m_written < m_bytes.size()) {
    const ssize_t n = send(m_fd, m_bytes.data() + m_written, m_bytes.size() - m_written,
                           MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    // A full socket and a failed one both stop here. If 600 of 1000 bytes went out, m_written
    // stays 600 and the loop goes on from there.
    if (n <= 0) break;
    m_written += static_cast<size_t>(n);
  }
  m_socket.store(kWritten);
}

void RequestEnd::TakeSocket() {
  for (;;) {
    int state = kOpen;
    // A failed exchange loads the actual state: kWritten or kClosed needs no wait, kWriting does.
    if (m_socket.compare_exchange_strong(state, kClosed) || state != kWriting) return;
    std::this_thread::yield();  // a write without waiting is under way
  }
}

void RequestEnd::Abandon() {
  StartedRequest started;
  {
    std::lock_guard hold(m_lock);
    started = std::move(m_started);
  }
  if (started.request) HttpRequestRunner::Abandon(std::move(started));
}

}  // namespace gx::engine
