// How finished requests get back to the front door's event loop: handler
// threads push completions (from OnNotify; pushing only takes this queue's
// own mutex and, for the first completion the loop has not taken yet, writes
// an eventfd), and the loop takes them all when the eventfd turns readable.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace gx::engine {

struct RequestCompletion {
  uint64_t connection = 0;  // the front door's id of the client connection
  uint64_t ticket = 0;      // which of its requests
  unsigned long end = 0;    // GXREQ_END_DONE, GXREQ_END_FAILED or GXREQ_END_STEP5
};

class RequestCompletionQueue {
 public:
  RequestCompletionQueue();
  ~RequestCompletionQueue();
  RequestCompletionQueue(const RequestCompletionQueue&) = delete;
  RequestCompletionQueue& operator=(const RequestCompletionQueue&) = delete;

  // False when the eventfd could not be made; the queue is then unusable.
  bool Ready() const { return m_eventFd >= 0; }
  // The descriptor the loop watches for reading.
  int EventFd() const { return m_eventFd; }

  void Push(const RequestCompletion& completion);
  // Everything pushed so far, in order; clears the eventfd.
  std::vector<RequestCompletion> TakeAll();

 private:
  int m_eventFd = -1;
  std::mutex m_mutex;
  std::vector<RequestCompletion> m_items;
};

}  // namespace gx::engine
