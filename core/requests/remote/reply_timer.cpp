#include "reply_timer.h"

#include <utility>
#include <vector>

namespace gx::reqp {

std::shared_ptr<ReplyTimer> ReplyTimer::Make() { return std::shared_ptr<ReplyTimer>(new ReplyTimer()); }

ReplyTimer::~ReplyTimer() {
  // The last owner is the thread itself once Stop let it go: it ends on its own.
  if (m_thread.joinable()) m_thread.detach();
}

void ReplyTimer::Unlink(Entry& entry) {
  (entry.m_prev ? entry.m_prev->m_next : m_head) = entry.m_next;
  (entry.m_next ? entry.m_next->m_prev : m_tail) = entry.m_prev;
  entry.m_prev = entry.m_next = nullptr;
  entry.m_armed = false;
  --m_count;
}

bool ReplyTimer::Arm(Entry& entry, Clock::time_point due) {
  std::unique_lock<std::mutex> hold(m_mutex);
  if (m_stopped || entry.m_armed || entry.DeadlineMoot()) return false;
  if (!m_thread.joinable()) {
    try {
      m_thread = std::thread(&ReplyTimer::Main, shared_from_this());
    } catch (...) {
      return false;  // no thread to expire it: the entry waits without a bound
    }
  }
  // From the tail: with one reply time-out the new deadline is the latest.
  Entry* after = m_tail;
  while (after && after->m_due > due) after = after->m_prev;
  entry.m_prev = after;
  entry.m_next = after ? after->m_next : m_head;
  (entry.m_next ? entry.m_next->m_prev : m_tail) = &entry;
  (after ? after->m_next : m_head) = &entry;
  entry.m_due = due;
  entry.m_armed = true;
  ++m_count;
  entry.DeadlineHold();
  const Clock::time_point now = Clock::now();
  m_span = due > now ? due - now : Clock::duration{};
  m_armedSinceSleep = true;
  if (due < m_wakeAt) m_changed.notify_one();
  return true;
}

void ReplyTimer::Disarm(Entry& entry) {
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (!entry.m_armed) return;
    Unlink(entry);
  }
  // The thread is not told: it wakes at the deadline it planned and finds
  // the next one (or an empty list) then.
  entry.DeadlineRelease();
}

void ReplyTimer::Stop() {
  std::vector<Entry*> dropped;
  std::thread thread;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_stopped = true;
    while (m_head) {
      dropped.push_back(m_head);
      Unlink(*m_head);
    }
    thread.swap(m_thread);
    m_changed.notify_one();
  }
  if (thread.joinable()) {
    if (thread.get_id() == std::this_thread::get_id())
      thread.detach();  // an expiry freed the timer's owner: the thread ends on its own
    else
      thread.join();
  }
  // Outside the lock: letting go may free proxies.
  for (Entry* entry : dropped) entry->DeadlineRelease();
}

size_t ReplyTimer::Armed() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_count;
}

void ReplyTimer::Main(std::shared_ptr<ReplyTimer> self) {
  ReplyTimer& t = *self;
  std::unique_lock<std::mutex> hold(t.m_mutex);
  while (!t.m_stopped) {
    const Clock::time_point now = Clock::now();
    if (t.m_head && t.m_head->m_due <= now) {
      Entry& due = *t.m_head;
      t.Unlink(due);
      hold.unlock();
      due.DeadlinePassed();
      due.DeadlineRelease();
      hold.lock();
      continue;
    }
    // Nothing due: sleep until the earliest deadline. An empty list is
    // looked at again one span later while arms keep coming (so that they
    // find the thread's wake-up before their deadlines and need not wake
    // it), and without a bound once a whole span passed without one.
    if (t.m_head)
      t.m_wakeAt = t.m_head->m_due;
    else if (t.m_armedSinceSleep && t.m_span > Clock::duration{})
      t.m_wakeAt = now + t.m_span;
    else
      t.m_wakeAt = Clock::time_point::max();
    t.m_armedSinceSleep = false;
    if (t.m_wakeAt == Clock::time_point::max())
      t.m_changed.wait(hold);
    else
      t.m_changed.wait_until(hold, t.m_wakeAt);
  }
  t.m_wakeAt = Clock::time_point::max();
}

}  // namespace gx::reqp
