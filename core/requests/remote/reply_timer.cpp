#include "reply_timer.h"

#include <utility>

namespace gx::reqp {

bool ReplyTimer::Arm(Clock::time_point deadline, std::function<void()> expire) {
  State& s = *m_state;
  std::lock_guard<std::mutex> hold(s.mutex);
  if (s.stopped) return false;
  bool earliest = s.due.empty() || deadline < s.due.begin()->first;
  s.due.emplace(deadline, std::move(expire));
  if (!m_thread.joinable())
    m_thread = std::thread(&ReplyTimer::Main, m_state);
  else if (earliest)
    s.changed.notify_one();
  return true;
}

void ReplyTimer::Stop() {
  State& s = *m_state;
  std::multimap<Clock::time_point, std::function<void()>> dropped;
  std::thread thread;
  {
    std::lock_guard<std::mutex> hold(s.mutex);
    s.stopped = true;
    dropped.swap(s.due);
    thread.swap(m_thread);
    s.changed.notify_one();
  }
  if (thread.joinable()) {
    if (thread.get_id() == std::this_thread::get_id())
      thread.detach();  // an expiry freed the timer's owner: the thread ends on its own
    else
      thread.join();
  }
  // `dropped` goes here, outside the lock: what it holds may free proxies.
}

void ReplyTimer::Main(std::shared_ptr<State> state) {
  State& s = *state;
  std::unique_lock<std::mutex> hold(s.mutex);
  while (!s.stopped) {
    if (s.due.empty()) {
      s.changed.wait(hold);
      continue;
    }
    auto first = s.due.begin();
    if (Clock::now() < first->first) {
      s.changed.wait_until(hold, first->first);
      continue;
    }
    std::function<void()> expire = std::move(first->second);
    s.due.erase(first);
    hold.unlock();
    expire();
    expire = nullptr;  // frees what it held before the lock is taken again
    hold.lock();
  }
}

}  // namespace gx::reqp
