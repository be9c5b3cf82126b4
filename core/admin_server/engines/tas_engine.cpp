#include "tas_engine.h"

#include "admin_messages.h"
#include "alert_settings.h"

#include <cstring>
#include <ctime>
#include <thread>

#include "engine_launch.h"
#include "gx/admin_wire.h"
#include "gx/bigendian.h"
#include "gx/eventlog.h"
#include "port_probe.h"
#include "proc_mon.h"
#include "snmp_subagent.h"
#include "tas_instance.h"
#include "tas_messages.h"
#include "tas_state.h"

namespace gx::tas {
namespace {

constexpr size_t kEngineMessageBytes = 64;

// A 64-byte message that begins with the request header.
std::vector<uint8_t> HeaderedMessage() {
  std::vector<uint8_t> message(kEngineMessageBytes, 0);
  unsigned char* cursor = message.data();
  const unsigned char record[8] = {0, 0, 0, 1, 0, 0, 0, 0};
  GXSetInPrefix(&cursor, record, 1);
  return message;
}

void Put16(std::vector<uint8_t>& m, size_t at, uint32_t v) { gx::be::put16(m.data() + at, static_cast<uint16_t>(v)); }
void Put32(std::vector<uint8_t>& m, size_t at, uint32_t v) { gx::be::put32(m.data() + at, v); }

// The status of a reply's prefix; false when there is no whole prefix.
bool ReplyStatus(IGXBuffer* reply, uint8_t* status) {
  if (!reply || !reply->GetAddress()) return false;
  return GXCheckOutPrefix(reinterpret_cast<const unsigned char*>(reply->GetAddress()), reply->GetSize(), status,
                          nullptr, 0) != 0;
}

// Sends one message to a target and collects its reply: the status of the
// reply's prefix, or nonzero for none.
HRESULT Exchange(GXCmdTarget* target, uint16_t command, const std::vector<uint8_t>& message, uint8_t* status) {
  *status = 0xFF;
  HRESULT hr = target->DispatchWork(AdminType(command), message.data(), static_cast<uint32_t>(message.size()));
  if (hr != GX_OK) return hr;
  IGXBuffer* raw = nullptr;
  hr = target->WaitForCompletion(&raw);
  auto reply = GXPtr<IGXBuffer>::Adopt(raw);
  if (hr != GX_OK) return hr;
  return ReplyStatus(reply.get(), status) ? GX_OK : GXE_TAS_NO_REPLY;
}

void CopyText(unsigned long id, char* text, uint16_t size) {
  if (!text || size == 0) return;
  text[0] = '\0';
  if (id == 0) return;
  const std::string message = GXMsgText(g_tas.msgDB.get(), id);
  std::strncpy(text, message.c_str(), size - 1);
  text[size - 1] = '\0';
}

unsigned long StepMs() { return g_tas.settings.engineBackoffStepMs; }
unsigned Attempts() {
  const uint32_t retries = ReadSetting(g_tas.settings.connRetries);
  return retries == 0 ? 1 : retries;
}

}  // namespace

std::vector<uint8_t> EngineStopMessage(uint32_t mainAddress, uint32_t mainPort, uint16_t engine) {
  std::vector<uint8_t> m = HeaderedMessage();
  m[24] = 20;
  Put32(m, 25, mainAddress);
  Put32(m, 29, mainPort);
  Put16(m, 33, 1);
  Put16(m, 35, engine);
  return m;
}

std::vector<uint8_t> EngineNoticeMessage(uint16_t subCommand, uint32_t mainAddress, uint32_t mainPort,
                                         uint32_t type, uint32_t address, uint32_t port) {
  std::vector<uint8_t> m = HeaderedMessage();
  Put16(m, 24, 4);  // the unit binder
  Put16(m, 26, subCommand);
  m[28] = 30;       // the main engine
  Put32(m, 29, mainAddress);
  Put32(m, 33, mainPort);
  Put16(m, 37, 16);
  Put32(m, 39, 1);
  Put32(m, 43, type);
  Put32(m, 47, address);
  Put32(m, 51, port);
  return m;
}

GXEng::GXEng(GXTES* instance, IGXGDSKey* engineDir, const char* keyName)
    : m_instanceName(instance ? instance->Name() : ""),
      m_keyName(keyName ? keyName : ""),
      m_engineDir(GXPtr<IGXGDSKey>::Share(engineDir)) {
  if (m_keyName.size() > 31) m_keyName.resize(31);
}

GXEng::~GXEng() {
  DropConnection(false);
  if (m_main && m_main != this) m_main->Release();
}

HRESULT GXEng::Init() {
  std::lock_guard<RankedLock> hold(m_lock);
  if (!m_engineDir) return GXE_TAS_REFUSED;
  m_engineKey.reset();
  if (m_engineDir->GetSubKey(m_keyName.c_str(), m_engineKey.put()) != GX_OK || !m_engineKey) {
    m_engineKey.reset();
    return GXE_TAS_REFUSED;
  }
  m_number = static_cast<uint32_t>(std::strtoul(m_keyName.c_str(), nullptr, 10));
  unsigned long disable = 0, port = 0, type = 0;
  std::string host;
  const char* missing = nullptr;
  if (GXGDSGetKeyValueLong(m_engineKey.get(), "Disable", &disable) != GX_OK)
    missing = "Disable";
  else if (GXGDSGetKeyValueText(m_engineKey.get(), "Host", &host) != GX_OK)
    missing = "Host";
  else if (GXGDSGetKeyValueLong(m_engineKey.get(), "Port", &port) != GX_OK)
    missing = "Port";
  else if (GXGDSGetKeyValueLong(m_engineKey.get(), "ID", &type) != GX_OK)
    missing = "ID";
  if (missing) {
    TasLog(MSG_TAS_ENGINE_VALUE, GX_SEV_ERROR, missing, static_cast<unsigned long>(m_number), m_instanceName);
    return GXE_TAS_REFUSED;
  }
  m_enabled = disable == 0;
  m_host = host.substr(0, 299);
  m_address = HostToAddress(m_host);
  m_port = static_cast<uint32_t>(port);
  m_type = static_cast<uint32_t>(type);
  unsigned long console = 0;
  if (GXGDSGetKeyValueLong(m_engineKey.get(), "NewConsole", &console) == GX_OK) {
    m_newConsole = static_cast<uint32_t>(console);
  } else {
    m_newConsole = 1;
    m_engineKey->SetValue("NewConsole", GX_GDS_TYPE_NUMBER, &m_newConsole, sizeof m_newConsole);
  }
  return GX_OK;
}

void GXEng::SetMainEngine(uint32_t address, uint32_t port, GXEng* main) {
  std::lock_guard<RankedLock> hold(m_lock);
  m_mainAddress = address;
  m_mainPort = port;
  if (m_main && m_main != this) m_main->Release();
  m_main = main;
  if (m_main && m_main != this) m_main->AddRef();
}

const char* GXEng::ExeName() {
  const char* exe = EngineExeName(m_type);
  if (!exe)
    TasLog(MSG_TAS_ENGINE_TYPE, GX_SEV_ERROR, static_cast<unsigned long>(m_number),
           static_cast<unsigned long>(m_type), m_instanceName);
  return exe;
}

bool GXEng::Connected() {
  std::lock_guard<RankedLock> hold(m_lock);
  return static_cast<bool>(m_conn);
}

IGXConn* GXEng::GetConn() {
  std::lock_guard<RankedLock> hold(m_lock);
  if (!m_conn) return nullptr;
  m_conn->AddRef();
  return m_conn.get();
}

std::vector<uint16_t> GXEng::CrashTime() {
  std::lock_guard<RankedLock> hold(m_lock);
  return m_crashTime;
}

uint32_t GXEng::GetNewConsole(bool stored) {
  std::lock_guard<RankedLock> hold(m_lock);
  if (stored) return m_newConsole;
  unsigned long value = 0;
  if (!m_engineKey || GXGDSGetKeyValueLong(m_engineKey.get(), "NewConsole", &value) != GX_OK) return 0;
  return static_cast<uint32_t>(value);
}

void GXEng::SetNewConsole(uint32_t value, bool noWrite) {
  std::lock_guard<RankedLock> hold(m_lock);
  m_newConsole = value;
  if (!noWrite && m_engineKey) m_engineKey->SetValue("NewConsole", GX_GDS_TYPE_NUMBER, &value, sizeof value);
}

void GXEng::WriteDisable(uint32_t value) {
  if (m_engineKey) m_engineKey->SetValue("Disable", GX_GDS_TYPE_NUMBER, &value, sizeof value);
}

HRESULT GXEng::StartEng() {
  const char* exe = ExeName();
  if (!exe) return GXE_TAS_REFUSED;
  ReapEnded();
  EngineLaunch launch;
  launch.exe = exe;
  launch.instance = m_instanceName;
  launch.engine = m_number;
  launch.workDir = g_tas.settings.basePath;
  launch.logFile = EngineLogPath(LogBaseDir(), exe, m_number, m_instanceName);
  std::string problem;
  const pid_t pid = LaunchEngine(launch, &problem);
  m_launchPid = pid;
  if (pid < 0) {
    TasLog(MSG_TAS_NO_LAUNCH, GX_SEV_ERROR, problem);
    return GXE_TAS_REFUSED;
  }
  if (pSnmpSubAgent) pSnmpSubAgent->CreateEngine(this);
  return GX_OK;
}

HRESULT GXEng::ConnectEng(bool retry) {
  if (!g_tas.connMgr) return GXE_TAS_REFUSED;
  DropConnection(false);
  GXPtr<IGXConn> conn;
  HRESULT hr = GXE_TAS_REFUSED;
  const unsigned attempts = retry ? Attempts() : 1;
  GXLogMsgSwitchTL(1);  // an engine that is not up yet is expected: no record per attempt
  for (unsigned attempt = 1; attempt <= attempts; ++attempt) {
    unsigned short made = 0;
    conn.reset();
    hr = g_tas.connMgr->MakeConn(m_address, static_cast<unsigned short>(m_port & 0xFFFF), conn.put(), &made);
    if (hr == GX_OK && conn && made) break;
    if (hr == GX_OK) {
      if (conn) conn->Close();
      hr = GXE_TAS_REFUSED;
    }
    conn.reset();
    if (g_tas.stopping) break;
    std::this_thread::sleep_for(BackoffAfter(attempt, StepMs()));
  }
  GXLogMsgSwitchTL(0);
  if (hr != GX_OK || !conn) return hr == GX_OK ? GXE_TAS_REFUSED : hr;
  conn->ConnBreakDetection(0);
  // The reading thread holds a reference of its own.
  IGXConn* reader = conn.get();
  reader->AddRef();
  try {
    std::thread([reader] { RunOutboundConn(reader); }).detach();
  } catch (const std::system_error&) {
    reader->Release();
    conn->Close();
    return GXE_TAS_REFUSED;
  }
  hr = UseConnection(conn.get(), g_tas.settings.replyTimeoutSeconds * 1000UL);
  if (hr != GX_OK) {
    DropConnection(true);
    return hr;
  }
  m_connectTime = static_cast<int64_t>(GXGetTimeNS());
  ++m_linkGeneration;
  if (m_isMain) {
    m_noticesDue = true;  // sent by FlushNotices, once the engine lock is released
  } else {
    NotifyMainEngine(true);
  }
  return GX_OK;
}

HRESULT GXEng::MonitorEng(bool retry) {
  if (!g_tas.connMgr) return GXE_TAS_REFUSED;
  HRESULT hr = ConnectEng(retry);
  if (hr != GX_OK) return hr;
  return g_tas.monitor ? g_tas.monitor->AddEngine(this) : GX_OK;
}

void GXEng::StopWatching() {
  if (g_tas.monitor) g_tas.monitor->RemoveEngine(this);
}

void GXEng::ConnectionLost() { DropConnection(false); }

void GXEng::DropConnection(bool close) {
  std::lock_guard<RankedLock> hold(m_lock);
  GXPtr<IGXConn> conn = m_conn;
  UseConnection(nullptr, 0);
  ++m_linkGeneration;
  if (conn && close) conn->Close();
}

void GXEng::FlushNotices() {
  if (!m_noticesDue.exchange(false)) return;
  GXTES* instance = FindTES(m_mainAddress, m_mainPort);
  if (!instance) return;
  instance->NotifyMainEngineAll();
  instance->Release();
}

HRESULT GXEng::StartLocked(bool noStart) {
  m_restartCount = 0;
  m_crashReported = false;
  if (!m_enabled) {
    // A disabled engine has its row too; a launched one is registered by
    // StartEng, an attached one here.
    if (pSnmpSubAgent) pSnmpSubAgent->CreateEngine(this);
    return GX_OK;
  }
  if (m_conn) return GX_OK;
  const unsigned long number = m_number;
  HRESULT hr = MonitorEng(false);
  if (hr == GX_OK) {
    if (pSnmpSubAgent) pSnmpSubAgent->CreateEngine(this);
    TasLog(MSG_TAS_ENGINE_RUNNING, GX_SEV_INFO, number, m_instanceName);
    return GX_OK;
  }
  if (noStart) {
    TasLog(MSG_TAS_ENGINE_RUNNING, GX_SEV_INFO, number, m_instanceName);
    TasLog(MSG_TAS_ENGINE_NOT_STARTED, GX_SEV_ERROR, number, m_instanceName);
    return hr;
  }
  if ((hr = StartEng()) != GX_OK || (hr = MonitorEng(true)) != GX_OK) {
    TasLog(MSG_TAS_ENGINE_NOT_STARTED, GX_SEV_ERROR, number, m_instanceName);
    return hr;
  }
  TasLog(MSG_TAS_ENGINE_STARTED, GX_SEV_INFO, number, m_instanceName);
  return GX_OK;
}

HRESULT GXEng::Start(bool noStart) {
  HRESULT hr;
  {
    std::lock_guard<RankedLock> hold(m_lock);
    hr = StartLocked(noStart);
  }
  FlushNotices();
  return hr;
}

HRESULT GXEng::StopEngLocked(bool quiet) {
  std::lock_guard<RankedLock> hold(m_lock);
  bool answered = false;
  if (m_conn) {
    uint8_t status = 0xFF;
    const std::vector<uint8_t> message = EngineStopMessage(m_mainAddress, m_mainPort, static_cast<uint16_t>(m_number));
    answered = Exchange(this, kEngineStopCommand, message, &status) == GX_OK && status == 0;
  }
  DropConnection(true);
  const pid_t pid = m_launchPid.exchange(0);
  // Only a child of this server that is not yet reaped is killed: an
  // attached engine (0) or a failed launch (-1) never.
  if (!answered && pid > 0) KillEngineGroup(pid);
  if (!WaitPortClosed(m_address, static_cast<uint16_t>(m_port & 0xFFFF), Attempts(), StepMs()))
    TasLog(MSG_TAS_ENGINE_PORT_KEPT, GX_SEV_WARNING, static_cast<unsigned long>(m_number), m_instanceName,
           static_cast<unsigned long>(m_port));
  int status = 0;
  if (pid > 0) {
    if (ReapEngine(pid, &status)) {
      if (WIFSIGNALED(status))
        TasLog(MSG_TAS_ENGINE_ENDED_SIGNAL, GX_SEV_INFO, static_cast<unsigned long>(m_number), m_instanceName,
               static_cast<unsigned long>(WTERMSIG(status)));
    } else {
      ReapLater(pid);
    }
  }
  // A stop by request (not the one of a crash restart) is the state-1 trap.
  if (!quiet && pSnmpSubAgent) pSnmpSubAgent->ShutdownEngine(m_address, m_mainPort, m_port);
  if (!quiet) TasLog(MSG_TAS_ENGINE_STOPPED, GX_SEV_INFO, static_cast<unsigned long>(m_number), m_instanceName);
  return GX_OK;
}

HRESULT GXEng::Stop() {
  std::lock_guard<RankedLock> hold(m_lock);
  if (m_enabled || m_conn) {
    StopWatching();
    StopEngLocked(false);
  }
  return GX_OK;
}

HRESULT GXEng::Restart() {
  HRESULT hr;
  {
    std::lock_guard<RankedLock> hold(m_lock);
    if (m_enabled || m_conn) {
      StopWatching();
      StopEngLocked(false);
    }
    hr = StartLocked(false);
  }
  FlushNotices();
  return hr;
}

bool GXEng::UnSchedRestartLocked(bool crashed) {
  const unsigned long number = m_number;
  TasLog(crashed ? MSG_TAS_ENGINE_CRASH_RESTART : MSG_TAS_ENGINE_RESTART, GX_SEV_INFO, number, m_instanceName);
  if (!m_isMain) NotifyMainEngine(false);
  if (crashed) DropConnection(false);  // the engine is gone: no stop message
  StopEngLocked(true);
  if (crashed) {
    ++m_restartCount;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    m_crashTime = {static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
                   static_cast<uint16_t>(local.tm_mday), static_cast<uint16_t>(local.tm_hour),
                   static_cast<uint16_t>(local.tm_min), static_cast<uint16_t>(local.tm_sec), 0,
                   static_cast<uint16_t>(local.tm_wday)};
    const AlertSettings alerts = CopyAlertSettings();
    if (alerts.CrashMailed(m_type)) SendCrashMessage();
    const uint32_t limit = ReadSetting(g_tas.settings.maxRestarts);
    if (m_restartCount > limit) {
      if (pSnmpSubAgent) pSnmpSubAgent->SendStatusTrap(m_address, m_mainPort, m_port, 3);
      TasLog(MSG_TAS_ENGINE_RESTARTS_EXCEEDED, GX_SEV_ERROR, number, static_cast<unsigned long>(limit),
             m_instanceName);
      if (alerts.restartsExceeded) SendRestartsExceededMessage();
      if (m_restartCount == limit + 1) m_crashReported = false;
      return false;
    }
    m_crashReported = false;
  }
  if (StartEng() != GX_OK) {
    TasLog(MSG_TAS_ENGINE_RELAUNCH_FAILED, GX_SEV_ERROR, number, m_instanceName);
    return false;
  }
  if (ConnectEng(true) != GX_OK) {
    TasLog(MSG_TAS_ENGINE_RECONNECT_FAILED, GX_SEV_ERROR, number, m_instanceName);
    StopEngLocked(true);
    return false;
  }
  TasLog(MSG_TAS_ENGINE_STARTED, GX_SEV_INFO, number, m_instanceName);
  return true;
}

bool GXEng::TakeCrashRecord(std::vector<uint8_t>* record) {
  std::lock_guard<RankedLock> hold(m_lock);
  if (m_restartCount == 0 || m_crashReported) return false;
  m_crashReported = true;
  record->clear();
  Append32(record, m_mainAddress);
  Append32(record, m_mainPort);
  Append16(record, static_cast<uint16_t>(m_number));
  Append8(record, m_restartCount > ReadSetting(g_tas.settings.maxRestarts) ? 10 : 20);
  for (uint16_t v : m_crashTime) Append16(record, v);
  record->resize(35, 0);
  return true;
}

bool GXEng::UnSchedRestart(bool crashed) {
  bool restarted;
  {
    std::lock_guard<RankedLock> hold(m_lock);
    restarted = UnSchedRestartLocked(crashed);
  }
  FlushNotices();
  return restarted;
}

HRESULT GXEng::NotifyMainEngine(bool enabled) {
  GXEng* main = nullptr;
  uint32_t mainAddress, mainPort;
  {
    std::lock_guard<RankedLock> hold(m_lock);
    if (!m_main || m_main == this) return GXE_TAS_REFUSED;
    main = m_main;
    main->AddRef();
    mainAddress = m_mainAddress;
    mainPort = m_mainPort;
  }
  const std::vector<uint8_t> message = EngineNoticeMessage(enabled ? kUseEngine : kDropEngine, mainAddress,
                                                           mainPort, m_type, m_address, m_port);
  uint8_t status = 0xFF;
  HRESULT hr = Exchange(main, kEngineModuleCommand, message, &status);
  main->Release();
  if (hr != GX_OK) return hr;
  return status == 0 ? GX_OK : GXE_TAS_REFUSED;
}

HRESULT GXEng::RunStatusLocked(uint8_t operation, unsigned long* textId) {
  HRESULT result = GX_OK;
  switch (operation) {
    case kRunStop:
    case kRunStopToo:
      if (!m_conn) {
        *textId = MSG_TAS_TEXT_ENGINE_NOT_CONNECTED;
        break;
      }
      StopWatching();
      StopEngLocked(false);
      *textId = MSG_TAS_TEXT_ENGINE_STOPPED;
      break;
    case kRunStart:
      m_enabled = true;
      WriteDisable(0);
      if (m_conn) {
        NotifyMainEngine(true);
        *textId = MSG_TAS_TEXT_ENGINE_CONNECTED;
      } else if ((result = StartLocked(false)) != GX_OK) {
        *textId = MSG_TAS_TEXT_START_FAILED;
      } else {
        *textId = MSG_TAS_TEXT_ENGINE_STARTED;
      }
      break;
    case kRunRestart:
      m_enabled = true;
      WriteDisable(0);
      StopWatching();
      StopEngLocked(false);
      result = StartLocked(false);
      *textId = result != GX_OK ? MSG_TAS_TEXT_RESTART_FAILED : MSG_TAS_TEXT_ENGINE_RESTARTED;
      break;
    case kRunEnable:
      WriteDisable(0);
      if (m_enabled) {
        *textId = MSG_TAS_TEXT_ALREADY_ENABLED;
        break;
      }
      m_enabled = true;
      if (!m_conn)
        StartLocked(false);
      else
        NotifyMainEngine(true);
      *textId = MSG_TAS_TEXT_ENABLED;
      break;
    case kRunDisable:
      WriteDisable(1);
      if (!m_enabled) {
        *textId = MSG_TAS_TEXT_ALREADY_DISABLED;
        break;
      }
      m_enabled = false;
      NotifyMainEngine(false);
      *textId = MSG_TAS_TEXT_DISABLED;
      break;
    case kRunStatusOnly:
      *textId = !m_conn ? MSG_TAS_TEXT_STATUS_NOT_CONNECTED
                : !m_enabled ? MSG_TAS_TEXT_STATUS_DISABLED
                             : MSG_TAS_TEXT_STATUS_RUNNING;
      break;
    default:
      TasLog(MSG_TAS_UNKNOWN_OPERATION, GX_SEV_ERROR);
      break;
  }
  return result;
}

HRESULT GXEng::RunStatus(uint8_t operation, char* text, uint16_t size) {
  unsigned long textId = 0;
  HRESULT hr;
  {
    std::lock_guard<RankedLock> hold(m_lock);
    hr = RunStatusLocked(operation, &textId);
  }
  FlushNotices();
  CopyText(textId, text, size);
  return hr;
}

}  // namespace gx::tas
