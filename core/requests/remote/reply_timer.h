// ReplyTimer: ends the proxies whose final reply is overdue. An armed
// proxy is a link in one list ordered by deadline (its place is inside the
// proxy: arming takes no allocation), and leaves it the moment it ends, so
// the timer keeps only the proxies still waiting. Proxies are armed with one
// reply time-out, so a new deadline goes behind the last and arming looks at
// the list's tail only. One thread, started by the first arm, sleeps until
// the earliest deadline; it is woken only for a deadline earlier than the
// time it sleeps to, which with one time-out happens once after an idle
// spell, not per request.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace gx::reqp {

class ReplyTimer : public std::enable_shared_from_this<ReplyTimer> {
 public:
  using Clock = std::chrono::steady_clock;

  // What an armed deadline ends. The timer holds it (DeadlineHold) while it
  // is armed and lets it go (DeadlineRelease, never under the timer's lock)
  // when it is disarmed, passes or the timer stops.
  class Entry {
   public:
    // The deadline passed before the entry was disarmed: on the timer's
    // thread, without its lock.
    virtual void DeadlinePassed() = 0;
    // True once the entry needs no deadline any more (it ended): then it is
    // not armed.
    virtual bool DeadlineMoot() const = 0;
    virtual void DeadlineHold() = 0;
    virtual void DeadlineRelease() = 0;

   protected:
    ~Entry() = default;

   private:
    friend class ReplyTimer;
    // Under the timer's mutex.
    Entry* m_prev = nullptr;
    Entry* m_next = nullptr;
    Clock::time_point m_due{};
    bool m_armed = false;
  };

  // Timers are shared: by their owner, their thread (which may outlive the
  // owner when an expiry freed it) and every entry that may still disarm.
  static std::shared_ptr<ReplyTimer> Make();
  ReplyTimer(const ReplyTimer&) = delete;
  ReplyTimer& operator=(const ReplyTimer&) = delete;
  ~ReplyTimer();

  // Arms `entry` to pass at `due` unless it is disarmed first. False (and
  // nothing armed) when the timer has stopped, the entry is armed already or
  // it is moot.
  bool Arm(Entry& entry, Clock::time_point due);
  // Takes the entry out of the list if it is armed (an expiry taking it at
  // the same moment wins: then nothing happens here).
  void Disarm(Entry& entry);
  // Lets go of every armed entry without expiring it and ends the thread;
  // later arms fail.
  void Stop();

  // Entries armed now (tests).
  size_t Armed();

 private:
  ReplyTimer() = default;
  static void Main(std::shared_ptr<ReplyTimer> self);
  void Unlink(Entry& entry);

  std::mutex m_mutex;  // everything below
  std::condition_variable m_changed;
  Entry* m_head = nullptr;  // earliest
  Entry* m_tail = nullptr;  // latest
  size_t m_count = 0;
  // When the thread wakes next (max: it sleeps until woken). An arm earlier
  // than that wakes it.
  Clock::time_point m_wakeAt = Clock::time_point::max();
  // The span of the last arm (deadline minus arm time), and whether an arm
  // came since the thread last slept: an emptied list is looked at again
  // after that span, so steady traffic never has to wake the thread.
  Clock::duration m_span{};
  bool m_armedSinceSleep = false;
  bool m_stopped = false;
  std::thread m_thread;
};

}  // namespace gx::reqp
