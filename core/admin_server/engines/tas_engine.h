// One engine of a server instance: a process of its own (launched by this
// server, or found running and attached), the administration connection to
// it with a worker, its place in the process monitor, its stop (a stop
// message, then a kill of its process group when unanswered, then a wait
// for its port to close), its restart after a crash with a limit, and the
// run-state operations of the administration commands.
//
// Locks: the engine lock (the target's, recursive) guards everything here.
// An instance's lock is never taken under it: when the main engine
// connects, the other engines' notices to it are sent once the operation
// that connected it has released the engine lock (FlushNotices).
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "cmd_target.h"
#include "gx/bigendian.h"
#include "gx/gds.h"
#include "gx/ptr.h"

namespace gx::tas {

class GXTES;

// Administration commands sent to engines.
inline constexpr uint16_t kEngineStopCommand = 70;
inline constexpr uint16_t kEngineModuleCommand = 150;
inline constexpr uint16_t kEngineWatchCommand = 180;
inline constexpr uint32_t AdminType(uint16_t command) { return (4u << 24) | (1u << 16) | command; }

// The unit binder's sub-commands of command 150: use this engine / drop it.
inline constexpr uint16_t kUseEngine = 530;
inline constexpr uint16_t kDropEngine = 540;

// Run-state operations of the administration commands.
enum RunOperation : uint8_t {
  kRunStop = 10,
  kRunStopToo = 20,
  kRunStart = 30,
  kRunRestart = 40,
  kRunEnable = 50,
  kRunDisable = 60,
  kRunStatusOnly = 70,
};

// The 64-byte stop message (command 70) and main-engine notice (command
// 150) of an engine, each in a buffer of its own.
std::vector<uint8_t> EngineStopMessage(uint32_t mainAddress, uint32_t mainPort, uint16_t engine);
std::vector<uint8_t> EngineNoticeMessage(uint16_t subCommand, uint32_t mainAddress, uint32_t mainPort,
                                         uint32_t type, uint32_t address, uint32_t port);

class GXEng final : public GXCmdTarget {
 public:
  // A disabled, unconnected engine of the instance, its configuration under
  // the instance's ENG\<keyName>.
  GXEng(GXTES* instance, IGXGDSKey* engineDir, const char* keyName);

  // Reads "Disable", "Host", "Port" and "ID" (each missing one logged and
  // GXE_TAS_REFUSED) and "NewConsole" (1, written, when missing).
  HRESULT Init();
  void SetMainEngine(uint32_t address, uint32_t port, GXEng* main);
  // The program of the engine's type; null (logged) for an unknown type.
  const char* ExeName();

  // Attaches to the running engine or (unless noStart) launches it, then
  // connects and hands it to the monitor.
  HRESULT Start(bool noStart);
  // Stops watching it and stops it.
  HRESULT Stop();
  HRESULT Restart();
  // Restart after a crash (counted against EngineMaxRestarts) or by request;
  // true when it runs and is connected again (the caller watches it again).
  bool UnSchedRestart(bool crashed);
  // Tells the main engine to hand work to this engine or not.
  HRESULT NotifyMainEngine(bool enabled);
  // Applies a run-state operation and writes its status text into text
  // (size bytes, always ended); the result of a failed start for 30 and 40.
  HRESULT RunStatus(uint8_t operation, char* text, uint16_t size);
  // The process monitor heard that the engine's connection broke: it is let
  // go at once, so that the status says "not connected" during the restart
  // delay and nothing more is sent over it.
  void ConnectionLost();
  // Under the engine lock: the stop of StopEng for callers that hold it.
  HRESULT StopEngLocked(bool quiet);

  // One statistic (command 140) of a module of the running engine, and one
  // parameter read (110) or written (100) by its type tag: 20 8-bit, 30
  // 16-bit, 40 32-bit, 10 text. 0 with the value; otherwise nonzero (the
  // hand-over, the wait or the reply failed, the reply carries a failure
  // status: GXE_TAS_ENGINE_FAILED, another type tag, or a text longer than
  // the caller's area) and the output unchanged. The engine lock is held from the message's
  // hand-over to its reply, so callers on other threads take turns.
  // `timeoutMs` (0: ReplyTimeoutSeconds) bounds the wait for the reply.
  HRESULT GetStatistics(uint16_t module, uint16_t number, uint32_t& value, unsigned long timeoutMs = 0);
  // Several numbers of one module in one request, their values in order (a
  // number the engine does not serve fails the whole request).
  HRESULT GetStatistics(uint16_t module, const std::vector<uint16_t>& numbers, std::vector<uint32_t>& values,
                        unsigned long timeoutMs = 0);
  HRESULT GetConfigurationParam(uint16_t module, uint16_t number, uint8_t& value);
  HRESULT GetConfigurationParam(uint16_t module, uint16_t number, uint16_t& value);
  HRESULT GetConfigurationParam(uint16_t module, uint16_t number, uint32_t& value, unsigned long timeoutMs = 0);
  HRESULT GetConfigurationParam(uint16_t module, uint16_t number, char* text, size_t size);
  HRESULT SetConfigurationParam(uint16_t module, uint16_t number, uint8_t value);
  HRESULT SetConfigurationParam(uint16_t module, uint16_t number, uint16_t value);
  HRESULT SetConfigurationParam(uint16_t module, uint16_t number, uint32_t value, unsigned long timeoutMs = 0);
  // `length` counts the text's zero.
  HRESULT SetConfigurationParam(uint16_t module, uint16_t number, const char* text, int length);

  // The alerts of a crash restart (mail and script), on the caller's
  // thread; failures are logged.
  void SendCrashMessage();
  void SendRestartsExceededMessage();
  // This server's crash record of the engine (35 bytes: the instance, the
  // number, state 10 past EngineMaxRestarts else 20, the crash time, eight
  // zero bytes), once per counted crash: false when the engine has not
  // crashed since its start or the record was taken already.
  bool TakeCrashRecord(std::vector<uint8_t>* record);

  // The connection, with a reference; null when none.
  IGXConn* GetConn();
  uint32_t GetNewConsole(bool stored);
  void SetNewConsole(uint32_t value, bool noWrite);

  void DisableTarget() override {}
  int TargetType() const override { return 1; }

  // What the monitor, the instance and the tests read.
  uint32_t Number() const { return m_number; }
  uint32_t Type() const { return m_type; }
  uint32_t Address() const { return m_address; }
  uint32_t Port() const { return m_port; }
  const std::string& Host() const { return m_host; }
  const std::string& InstanceName() const { return m_instanceName; }
  const std::string& KeyName() const { return m_keyName; }
  bool IsMain() const { return m_isMain; }
  void SetMain(bool main) { m_isMain = main; }
  bool Enabled() const { return m_enabled.load(); }
  uint32_t MainAddress() const { return m_mainAddress; }
  uint32_t MainPort() const { return m_mainPort; }
  int64_t ConnectTime() const { return m_connectTime.load(); }
  // Counts the connection's changes (made and dropped): what was read over
  // one connection holds only while this number stands.
  uint64_t LinkGeneration() const { return m_linkGeneration.load(); }
  uint32_t RestartCount() const { return m_restartCount.load(); }
  // Year, month, day, hour, minute, second, milliseconds, weekday of the
  // last counted crash; zeros before one.
  std::vector<uint16_t> CrashTime();
  pid_t LaunchPid() const { return m_launchPid.load(); }
  bool Connected();
  RankedLock& Lock() { return m_lock; }

 private:
  ~GXEng() override;

  HRESULT StartLocked(bool noStart);
  HRESULT StartEng();
  HRESULT ConnectEng(bool retry);
  HRESULT MonitorEng(bool retry);
  bool UnSchedRestartLocked(bool crashed);
  // Sends one module command message (the common beginning is written
  // here, `rest` behind it) and takes its reply: 0 with the bytes behind
  // the reply's status prefix.
  HRESULT AskModule(uint16_t command, uint16_t module, const std::vector<uint8_t>& rest, std::vector<uint8_t>* data,
                    unsigned long timeoutMs = 0);
  // GETPARAMS of one parameter: 0 when the reply carries `tag`, with
  // `value` reading the bytes behind it (in `data`).
  HRESULT AskParam(uint16_t module, uint16_t number, uint8_t tag, std::vector<uint8_t>* data, gx::be::Reader* value,
                   unsigned long timeoutMs = 0);
  template <class T>
  HRESULT GetParam(uint16_t module, uint16_t number, uint8_t tag, T& value, unsigned long timeoutMs = 0);
  HRESULT SetParam(uint16_t module, uint16_t number, uint8_t tag, const std::vector<uint8_t>& value,
                   unsigned long timeoutMs = 0);
  HRESULT RunStatusLocked(uint8_t operation, unsigned long* textId);
  void StopWatching();
  void DropConnection(bool close);
  void WriteDisable(uint32_t value);
  // After the engine lock is released: the other engines' notices when
  // this engine, the main one, connected.
  void FlushNotices();

  std::string m_instanceName;
  std::string m_keyName;
  std::string m_host;
  GXPtr<IGXGDSKey> m_engineDir, m_engineKey;
  GXEng* m_main = nullptr;  // a reference unless this is the main engine
  std::atomic<int64_t> m_connectTime{0};
  std::atomic<uint64_t> m_linkGeneration{0};
  std::atomic<uint32_t> m_restartCount{0};
  std::vector<uint16_t> m_crashTime = std::vector<uint16_t>(8, 0);
  std::atomic<bool> m_enabled{false};
  std::atomic<bool> m_noticesDue{false};
  bool m_isMain = false;
  bool m_crashReported = false;
  uint32_t m_mainAddress = 0, m_mainPort = 0;
  uint32_t m_address = 0, m_port = 0, m_number = 0, m_type = 0;
  uint32_t m_newConsole = 1;
  std::atomic<pid_t> m_launchPid{0};
};

}  // namespace gx::tas
