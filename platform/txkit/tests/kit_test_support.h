// What the kit's tests share: starting the kit once per test program with
// its resource managers (the kit is one per process), and recording the
// callbacks of a transaction in the order they run.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "txkit/tmxa.h"
#include "txkit/tran.h"

namespace kittest {

struct Rm {
  xa_switch_t* sw;
  std::string openInfo;
};

// The microseconds of the alarm upcall's last request; 0 when none since
// the last reset.
inline std::atomic<unsigned long> g_alarmUsec{0};
inline void AlarmUpcall(unsigned long usec) { g_alarmUsec = usec; }

// Starts the kit as the transaction manager does; the resource manager ids
// are 1, 2, ... in the order given.
inline void StartKit(const std::vector<Rm>& rms) {
  ASSERT_EQ(tran_StandardEnvironment(), 0u);
  ASSERT_EQ(tran_SpecialEnvironment(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, AlarmUpcall, 0, 0, 0), 0u);
  ASSERT_EQ(tran_Init(1), 0u);
  for (const Rm& rm : rms) {
    unsigned long rmid = 0;
    ASSERT_EQ(tmxa_RegisterRMI(rm.openInfo.c_str(), "", rm.sw, 0, &rmid), 0u);
  }
  ASSERT_EQ(tmxa_Init(), 0u);
  ASSERT_EQ(tmxa_OpenRMIs(), 0u);
  ASSERT_EQ(tran_Ready(), 0u);
}

// The callbacks of a transaction as "name" or "name:state".
class Recorder {
 public:
  std::vector<std::string> Events() {
    std::lock_guard lock(m_mutex);
    return m_events;
  }

  // Registers all four callbacks on `tid`.
  void Watch(tran_tid_t tid) {
    ASSERT_EQ(tran_CallBeforeAbort(tid, &Recorder::BeforeAbort, this), 0u);
    ASSERT_EQ(tran_CallTransactionallyBeforePrepare(tid, &Recorder::BeforePrepare, this), 0u);
    ASSERT_EQ(tran_CallAfterResolution(tid, &Recorder::AfterResolution, this), 0u);
    ASSERT_EQ(tran_CallAfterFinished(tid, &Recorder::AfterFinished, this), 0u);
  }

 private:
  void Add(const char* name, tran_tid_t tid, bool withState) {
    std::string event = name;
    if (withState) {
      int state = -1, heuristic = 0;
      tran_GetLocalState(tid, &state, &heuristic);
      event += ":" + std::to_string(state);
    }
    std::lock_guard lock(m_mutex);
    m_events.push_back(event);
  }
  static int BeforeAbort(tran_tid_t tid, void* self) {
    static_cast<Recorder*>(self)->Add("BeforeAbort", tid, false);
    return 0;
  }
  static int BeforePrepare(tran_tid_t tid, void* self) {
    static_cast<Recorder*>(self)->Add("BeforePrepare", tid, false);
    return 0;
  }
  static int AfterResolution(tran_tid_t tid, void* self) {
    static_cast<Recorder*>(self)->Add("AfterResolution", tid, true);
    return 0;
  }
  static int AfterFinished(tran_tid_t tid, void* self) {
    static_cast<Recorder*>(self)->Add("AfterFinished", tid, false);
    return 0;
  }

  std::mutex m_mutex;
  std::vector<std::string> m_events;
};

// A transaction begun as the transaction manager begins one: resolution
// prolonged, the callbacks watched.
inline tran_tid_t BeginWatched(Recorder& recorder) {
  tran_tid_t tid = 0;
  EXPECT_EQ(tran_Begin(0, &tid), 0u);
  EXPECT_EQ(tran_ProlongResolution(tid, 1), 0u);
  recorder.Watch(tid);
  return tid;
}

// Ends it as the manager's commit does: the thread leaves, then the end and
// the release.
inline void CommitReleased(tran_tid_t tid) {
  EXPECT_EQ(tran_End(tid), 0u);
  EXPECT_EQ(tran_ProlongResolution(tid, 0), 0u);
}

inline int LocalState(tran_tid_t tid) {
  int state = -1, heuristic = 0;
  EXPECT_EQ(tran_GetLocalState(tid, &state, &heuristic), 0u);
  return state;
}

inline int Heuristic(tran_tid_t tid) {
  int state = -1, heuristic = 0;
  EXPECT_EQ(tran_GetGlobalState(tid, &state, &heuristic), 0u);
  return heuristic;
}

}  // namespace kittest
