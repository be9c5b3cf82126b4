// The process monitor: one thread that watches every started engine through
// a request (command 180) kept open on the engine's administration
// connection. The engine never answers it, so the request ends only when
// the connection breaks; the connection manager then calls the request's
// callback, and the monitor restarts the engine after EngineRestartDelayMs
// (a main engine's restart restarts its instance's other engines too).
//
// Only the monitor thread touches its tables; every other thread reaches it
// through its queue (a mutex and a deque) and the condition that wakes it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gx/basic.h"
#include "gx/conn.h"
#include "gx/ptr.h"

namespace gx::tas {

class GXEng;
class GXProcMon;

// What the monitor is told.
enum class MonEvent : uint32_t { kReply = 1, kLost = 2, kRemove = 3, kAdd = 4, kStop = 5 };

struct GXMonEventMsg {
  MonEvent kind = MonEvent::kStop;
  uint32_t slot = 0xFFFFFFFF;
  int64_t time = 0;
  GXEng* engine = nullptr;          // kRemove, kAdd: with a reference
  GXPtr<IGXBuffer> reply;           // kReply
  bool connectionDropped = false;   // kLost: the engine's connection was let go already
  GXMonEventMsg() = default;
  GXMonEventMsg(const GXMonEventMsg&) = delete;
  GXMonEventMsg& operator=(const GXMonEventMsg&) = delete;
  ~GXMonEventMsg();
};

// The callback of one slot's watch request.
class GXProcMonConnCallback final : public IGXConnCallback {
 public:
  GXProcMonConnCallback(GXProcMon* monitor, uint32_t slot);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override {
    const unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }
  HRESULT Execute(IGXBuffer* reply, unsigned long first, unsigned long type, unsigned long a,
                  unsigned long b) override;
  HRESULT Cancel(unsigned long reason) override;
  long AddReq() override { return 0; }
  long GetReq() override { return 0; }
  long RemoveReq() override { return 0; }

  // Detaches the callback: a request that ends later tells the monitor
  // nothing.
  void EraseMonitor();

 private:
  ~GXProcMonConnCallback();
  HRESULT Lost();

  GXBasic m_ref;
  std::mutex m_lock;
  GXProcMon* m_monitor;
  const uint32_t m_slot;
};

class GXProcMon {
 public:
  // Tables of instances x 64 slots.
  explicit GXProcMon(size_t instances);

  unsigned long AddRef() { return m_ref.IncrRefCount(); }
  unsigned long Release() {
    const unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }

  // Starts the monitor thread (0 when it runs already).
  HRESULT Start();
  // Ends the thread and returns once it has left its loop, after a restart
  // it was running. 0; GXE_TAS_REFUSED without room for the message.
  HRESULT Stop();
  // Start and stop watching an engine (GXE_TAS_REFUSED for none).
  HRESULT AddEngine(GXEng* engine);
  HRESULT RemoveEngine(GXEng* engine);

  // Queues a message and wakes the thread.
  void Post(std::unique_ptr<GXMonEventMsg> message);
  bool IsMsgQEmpty();

  // Whether the engine is watched (read for the tests and the status
  // commands; the tables change on the monitor thread only).
  bool Watches(const GXEng* engine);
  size_t Slots() const { return m_engines.size(); }

 private:
  ~GXProcMon();
  void MonitorLoop();
  void Arm();
  // Handles one message; false for the stop message.
  bool Handle(GXMonEventMsg& message);
  void Lost(uint32_t slot, int64_t time);
  // Waits out the restart delay, letting go of the connections of the
  // losses that queue up meanwhile; ends early when the server stops.
  void RestartDelay();
  // The connection of the engine in `slot` is let go, unless the engine
  // connected again after the loss at `time`.
  void DropLostConnection(uint32_t slot, int64_t time);
  void EraseEngine(uint32_t slot);
  void EraseCallback(uint32_t slot);
  std::unique_ptr<GXMonEventMsg> DequeueMsg();

  GXBasic m_ref;
  std::vector<GXEng*> m_engines;
  std::vector<GXProcMonConnCallback*> m_callbacks;
  std::mutex m_queueLock;
  std::condition_variable m_wake;
  std::deque<std::unique_ptr<GXMonEventMsg>> m_queue;
  std::mutex m_watchLock;  // the engine table as other threads read it
  std::mutex m_runLock;    // held by the thread for as long as its loop runs
  std::mutex m_threadLock;
  std::thread m_thread;
  GXPtr<IGXBuffer> m_request;
};

}  // namespace gx::tas
