#include "http/request_completion_queue.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace gx::engine {

RequestCompletionQueue::RequestCompletionQueue()
    : m_eventFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

RequestCompletionQueue::~RequestCompletionQueue() {
  if (m_eventFd >= 0) close(m_eventFd);
}

// Only the first completion since the loop last took them writes the
// eventfd: the loop takes the others with it (it reads the eventfd before it
// takes the list, so a completion pushed after its take wakes it again).
void RequestCompletionQueue::Push(const RequestCompletion& completion) {
  bool first = false;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    first = m_items.empty();
    m_items.push_back(completion);
  }
  if (!first) return;
  const uint64_t one = 1;
  // A full counter (never reached) or a closed loop needs no second wake-up.
  [[maybe_unused]] ssize_t written = write(m_eventFd, &one, sizeof(one));
}

std::vector<RequestCompletion> RequestCompletionQueue::TakeAll() {
  uint64_t count = 0;
  [[maybe_unused]] ssize_t read = ::read(m_eventFd, &count, sizeof(count));
  std::vector<RequestCompletion> items;
  std::lock_guard<std::mutex> hold(m_mutex);
  items.swap(m_items);
  return items;
}

}  // namespace gx::engine
