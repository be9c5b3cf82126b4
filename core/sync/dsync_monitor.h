// GXDSRecvQmonitor: counts the synchroniser messages the handler queues and
// the receive worker takes, by subtype (0-32), and prints the counts through
// GXPrintf at most once an interval (SyncDebug_RecvQ seconds; 0: off).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>

#include "gx/context.h"
#include "gx/module_glue.h"

class GXDSRecvQmonitor {
 public:
  static constexpr unsigned long kTypes = 33;

  // The interval is read as the debug switches are; `now` gives seconds.
  GXDSRecvQmonitor(IGXContext* context, std::function<long()> now);
  void AddMsg(unsigned long typeWord);
  void RemMsg(unsigned long typeWord);
  void Dump();
  // Counting stops (the module's last Uninit); the object stays for the
  // threads that may still call it.
  void Disable();

  uint32_t Interval() const { return m_interval; }
  uint32_t Received();
  uint32_t Unprocessed();
  uint32_t ReceivedOf(unsigned long type);

 private:
  void DumpLocked();
  std::mutex m_mutex;
  std::function<long()> m_now;
  long m_lastDump = 0;
  uint32_t m_interval = 0;
  uint32_t m_received = 0;
  uint32_t m_unprocessed = 0;
  std::array<uint32_t, kTypes> m_receivedByType{};
  std::array<uint32_t, kTypes> m_unprocessedByType{};
};

// The monitor of the running module, for a debugger or a tool in the engine.
extern "C" GX_EXPORT GXDSRecvQmonitor* DSync_Debug_RecvQ_Monitor;
