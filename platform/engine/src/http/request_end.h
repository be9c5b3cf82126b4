// The end of one running request, shared by the event loop that started it
// and the notify that the request's end calls on a handler thread.
//
// The handler thread that ends the request makes its reply there: the
// request is killed and released (HttpRequestRunner::Finish) and the reply
// formatted with what the connection says about keep-alive. When the loop
// left nothing unsent on the connection, that thread also writes the reply
// to the client's socket, as far as the socket takes it without waiting.
// Then the loop is told (the completion queue) and does what belongs to the
// connection: the rest of the reply, keep-alive or close, pipelined
// requests. So the loops, which every client shares, spend nothing on the
// reply of a finished request.
//
// The socket is written by the handler thread only while it holds it
// (open -> writing -> written); the loop takes it (open -> closed) before it
// closes the socket of a running request, waiting out a write in progress,
// which never blocks.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "gx/word_lock.h"
#include "http/http_reply.h"
#include "http/http_request_runner.h"

namespace gx::engine {

// What the connection says about the reply to its request.
struct ReplyShape {
  bool keepAlive = true;    // the request asked to keep the connection
  bool http10 = false;      // an HTTP/1.0 client: keep-alive is said in a header
  bool peerClosed = false;  // the client has sent all it will
};

// Adds the connection's say to a reply: close when the client will not keep
// the connection, keep-alive spelled out for an HTTP/1.0 client that stays.
void ShapeReply(const ReplyShape& shape, HttpReply* reply);

class RequestEnd {
 public:
  // `fd` is the client's socket; `write` whether the handler thread may
  // write the reply to it (nothing else is queued on the connection).
  RequestEnd(int fd, bool write, ReplyShape shape) : m_fd(fd), m_write(write), m_shape(shape) {}
  RequestEnd(const RequestEnd&) = delete;
  RequestEnd& operator=(const RequestEnd&) = delete;

  // Before the request is queued: what its reply is made from.
  void Hold(StartedRequest started);

  // On the thread that ends the request, once: makes the reply, writes what
  // the socket takes. Nothing when the loop abandoned the request.
  void Finish(unsigned long end);

  // The loop, before it closes the socket of a running request: from now on
  // no other thread writes to it.
  void TakeSocket();
  // The loop, when nobody will send the reply (the engine stops): the
  // request is killed here unless its end has taken it.
  void Abandon();

  // After the completion reached the loop (the queue orders it after
  // Finish): whether a reply was made, its bytes, how many of them are
  // written already, and whether the connection ends after them.
  bool Finished() const { return m_finished; }
  std::string TakeBytes() { return std::move(m_bytes); }
  size_t Written() const { return m_written; }
  bool Closes() const { return m_close; }

 private:
  enum Socket : int { kOpen, kWriting, kWritten, kClosed };

  void WriteToSocket();

  const int m_fd;
  const bool m_write;
  const ReplyShape m_shape;
  std::atomic<int> m_socket{kOpen};

  GXWordLock m_lock;
  StartedRequest m_started;  // under m_lock, until Finish or Abandon takes it

  // Written by Finish before the completion is pushed.
  bool m_finished = false;
  std::string m_bytes;
  size_t m_written = 0;
  bool m_close = false;
};

}  // namespace gx::engine
