// The administration server's process-wide state: set at start-up, read by
// every part of the server. One instance, `g_tas`.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "gx/connmgr.h"
#include "gx/context.h"
#include "gx/eventlog.h"
#include "gx/gds.h"
#include "gx/log_args.h"
#include "gx/msgdb.h"
#include "gx/ptr.h"
#include "login_guard.h"
#include "request_lock.h"
#include "tas_settings.h"

namespace gx::tas {

class GXTES;
class GXProcMon;

inline constexpr size_t kMaxInstances = 32;
inline constexpr size_t kMaxInstanceName = 31;

struct TasState {
  GXPtr<IGXContext> context;
  GXPtr<IGXConnMgr> connMgr;
  GXPtr<IGXEventLog> eventLog;
  GXPtr<IGXMsgDB> msgDB;
  GXPtr<IGXGDSKey> keyAdmin, keyServer, keyGlobal, keyProjectDef;
  RequestLock clientLock;  // one administration request at a time
  uint32_t localHost = 0x7F000001;
  TasSettings settings;
  uint32_t adminHost = 0;           // the Host value's IPv4 address
  std::vector<GXTES*> instances;    // filled at start-up, each with one reference
  GXProcMon* monitor = nullptr;     // the process monitor, from start-up to shutdown
  LoginGuard loginGuard;
  std::atomic<bool> stopping{false};
  std::mutex settingsLock;  // the texts of `settings` that requests change
};

extern TasState g_tas;

// The numbers of `settings` that requests change while other threads read
// them (module 31's parameters).
inline uint32_t ReadSetting(uint32_t& field) {
  return std::atomic_ref<uint32_t>(field).load(std::memory_order_relaxed);
}
inline void WriteSetting(uint32_t& field, uint32_t value) {
  std::atomic_ref<uint32_t>(field).store(value, std::memory_order_relaxed);
}
// The engines' log directory, copied under the settings lock.
std::string LogBaseDir();

// Logs a message of "gxadmin" with typed arguments.
template <class... Args>
void TasLog(unsigned long id, unsigned long severity, const Args&... args) {
  GXLogMsg(g_tas.eventLog.get(), g_tas.msgDB.get(), id, severity, 0, args...);
}

// The text of a message, cut to 255 characters: what failure replies carry.
template <class... Args>
std::string TasText(unsigned long id, const Args&... args) {
  std::string text = GXMsgText(g_tas.msgDB.get(), id, args...);
  if (text.size() > 255) text.resize(255);
  return text;
}

// A line on stderr that begins "tas> ", for start-up errors before the log.
void Console(const char* text);

// The dotted form of an IPv4 address (host order).
std::string DottedAddress(uint32_t address);
// A host name or dotted address as an IPv4 address (host order); 0 when it
// names none.
uint32_t HostToAddress(const std::string& host);

}  // namespace gx::tas
