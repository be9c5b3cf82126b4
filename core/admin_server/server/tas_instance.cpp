/*
 * Builds one server instance from its configuration keys and runs its engines as a group. The
 * constructor reads just the main engine's host and port; Activate then makes a GXEng for each ENG
 * sub-key, moves the main one to slot 0 and starts them. The slot table and the texts are shared
 * under m_lock, and engines leave the table with an added reference, so callers can go on using
 * them after the lock is dropped. EnumTES and FindTES do the same for the instances in g_tas.
 */
#include "tas_instance.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <cstdlib>
#include <cstring>

#include "proc_mon.h"
#include "snmp_subagent.h"
#include "tas_engine.h"
#include "tas_messages.h"
#include "tas_settings.h"
#include "tas_state.h"

namespace gx::tas {
namespace {

// A failed open gives a null pointer, whatever the call left in key, so callers need only test for
// null.
GXPtr<IGXGDSKey> Open(const std::string& path) {
  GXPtr<IGXGDSKey> key;
  if (GXGDSOpenKey(path.c_str(), key.put()) != GX_OK) key.reset();
  return key;
}

// Gives `otherwise` only when the key is null or the read fails; a value that is present but empty
// comes back empty. The strnlen is bounded by size, so a value that fills the buffer without a
// zero is still cut correctly.
std::string Text(IGXGDSKey* key, const char* value, size_t size, const char* otherwise) {
  std::string text(size, '\0');
  if (!key || GXGDSGetKeyValueString(key, value, text.data(), static_cast<unsigned long>(size)) != GX_OK) return otherwise;
  text.resize(strnlen(text.data(), size));
  return text;
}

// A host text or dotted address as an IPv4 address (host order); 0 when it
// names none.
uint32_t HostAddress(const std::string& host) {
  in_addr parsed{};
  if (inet_pton(AF_INET, host.c_str(), &parsed) == 1) return ntohl(parsed.s_addr);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return 0;
  // Only the first result is used. The AF_INET hint is what makes the cast to sockaddr_in valid.
  const uint32_t address = ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
  freeaddrinfo(found);
  return address;
}

}  // namespace

uint32_t HostToAddress(const std::string& host) { return HostAddress(host); }

// The identity is read here, ahead of MakeEngines, so FindTES can match the instance before it has
// any engines. MakeEngines later replaces it with the values the main engine itself reports.
GXTES::GXTES(const char* name) : m_name(name ? name : "") {
  // The shortened name is also the one used for the key paths below.
  if (m_name.size() > kMaxInstanceName) m_name.resize(kMaxInstanceName);
  const std::string root = std::string(kServerKey) + "\\" + m_name;
  GXPtr<IGXGDSKey> engines = Open(root + "\\ENG");
  if (!engines) TasLog(MSG_TAS_NO_ENGINE_DIR, GX_SEV_ERROR, m_name);
  m_txnKey = Open(root + "\\TXNMGR");
  if (!m_txnKey) TasLog(MSG_TAS_NO_TXN_KEY, GX_SEV_ERROR, m_name);
  const std::string main = Text(engines.get(), "Main", 32, "0");
  // "Main" is used here as a sub-key name: "3" opens ENG\3. MakeEngines instead compares it as a
  // number.
  GXPtr<IGXGDSKey> mainKey = engines ? Open(root + "\\ENG\\" + main) : GXPtr<IGXGDSKey>();
  if (engines && !mainKey) TasLog(MSG_TAS_NO_ENGINE_DIR, GX_SEV_ERROR, m_name);
  unsigned long port = 0;
  m_mainHost = Text(mainKey.get(), "Host", 300, "");
  if (mainKey && !m_mainHost.empty() && GXGDSGetKeyValueLong(mainKey.get(), "Port", &port) == GX_OK)
    m_mainPort = static_cast<uint32_t>(port);
  m_mainAddress = HostAddress(m_mainHost);
  // Comes last, so the subagent is handed an object whose name, host and port are already set.
  if (pSnmpSubAgent) pSnmpSubAgent->CreateTes(this);
}

HRESULT GXTES::MakeEngines() {
  std::lock_guard<RankedLock> hold(m_lock);
  const std::string root = std::string(kServerKey) + "\\" + m_name;
  m_key = Open(root);
  if (!m_key) {
    TasLog(MSG_TAS_NO_INSTANCE_KEY, GX_SEV_ERROR, m_name);
    return GXE_NOTAVAILABLE;
  }
  GXPtr<IGXGDSKey> cluster = Open(root + "\\ClusterName");
  if (cluster) {
    char valueName[101] = {};
    char data[512];
    unsigned long nameSize = sizeof valueName - 1, type = 0, dataSize = sizeof data;
    // The cluster's name is the name of the first value below the key; the data read with it is
    // not used.
    if (cluster->EnumValues(0, valueName, &nameSize, &type, data, &dataSize) == GX_OK) m_clusterName = valueName;
  }
  m_engineKey = Open(root + "\\ENG");
  if (!m_engineKey) {
    TasLog(MSG_TAS_NO_ENGINE_DIR, GX_SEV_ERROR, m_name);
    return GXE_NOTAVAILABLE;
  }
  for (unsigned long index = 0;; ++index) {
    char keyName[101] = {};
    unsigned long size = sizeof keyName - 1;
    if (m_engineKey->EnumSubKeys(index, keyName, &size) != GX_OK) break;
    // Tested once a further sub-key has been found, so exactly 64 engines pass and the 65th fails
    // the activation.
    if (m_count == kMaxEngines) {
      TasLog(MSG_TAS_TOO_MANY_ENGINES, GX_SEV_ERROR, static_cast<unsigned long>(kMaxEngines));
      return GXE_TAS_REFUSED;
    }
    auto* engine = new (std::nothrow) GXEng(this, m_engineKey.get(), keyName);
    if (!engine) return GXE_TAS_REFUSED;
    // Stored before Init, so an engine whose Init fails is still owned by the table and released
    // by the destructor.
    m_engines[m_count++] = engine;
    if (engine->Init() != GX_OK) {
      TasLog(MSG_TAS_ENGINE_INIT, GX_SEV_ERROR, std::string(keyName), m_name);
      return GXE_TAS_REFUSED;
    }
  }
  const std::string mainText = Text(m_engineKey.get(), "Main", 32, "0");
  const uint32_t mainNumber = static_cast<uint32_t>(std::atoi(mainText.c_str()));
  // m_count stands for "not found", as it is one past the last used slot. The first engine with
  // the number wins.
  uint16_t mainSlot = m_count;
  for (uint16_t i = 0; i < m_count && mainSlot == m_count; ++i)
    if (m_engines[i] && m_engines[i]->Number() == mainNumber) mainSlot = i;
  if (mainSlot == m_count) {
    TasLog(MSG_TAS_NO_MAIN_ENGINE, GX_SEV_ERROR, mainText, m_name);
    return GXE_TAS_REFUSED;
  }
  GXEng* main = m_engines[mainSlot];
  main->SetMain(true);
  m_mainAddress = main->Address();
  m_mainPort = main->Port();
  m_mainHost = main->Host();
  // The engine that was in slot 0 takes the main one's old place: numbers 0, 1, 2 with main 2
  // become 2, 1, 0. AddEngine and AskMainEngine rely on slot 0.
  std::swap(m_engines[0], m_engines[mainSlot]);
  for (uint16_t i = 0; i < m_count; ++i)
    if (m_engines[i]) m_engines[i]->SetMainEngine(m_mainAddress, m_mainPort, main);
  TasLog(MSG_TAS_INSTANCE, GX_SEV_INFO, m_name, DottedAddress(m_mainAddress), m_mainPort.load());
  return GX_OK;
}

HRESULT GXTES::Activate() {
  const HRESULT hr = MakeEngines();
  if (hr != GX_OK) return hr;
  // Started without the instance lock: a start waits for its connect
  // attempts, and the main engine's start takes the lock to notify.
  const bool noStart = ReadSetting(g_tas.settings.autoStart) == 0;
  // Engines() took a reference for each entry, given back after its start. Activate returns GX_OK
  // however the starts go.
  for (GXEng* engine : Engines()) {
    engine->Start(noStart);
    engine->Release();
  }
  return GX_OK;
}

GXTES::~GXTES() {
  for (GXEng*& engine : m_engines) {
    if (engine) engine->Release();
    engine = nullptr;
  }
}

std::string GXTES::MainHost() const {
  std::lock_guard<RankedLock> hold(m_lock);
  return m_mainHost;
}

std::string GXTES::ClusterName() const {
  std::lock_guard<RankedLock> hold(m_lock);
  return m_clusterName;
}

// Skips the empty slots RemoveEngine leaves. The caller must release every entry.
std::vector<GXEng*> GXTES::Engines() {
  std::lock_guard<RankedLock> hold(m_lock);
  std::vector<GXEng*> engines;
  for (uint16_t i = 0; i < m_count; ++i)
    if (m_engines[i]) {
      m_engines[i]->AddRef();
      engines.push_back(m_engines[i]);
    }
  return engines;
}

// Counts slots in use up to the highest, holes included: after one of three engines is removed it
// is still 3, while Engines() returns two.
uint16_t GXTES::EngineCount() {
  std::lock_guard<RankedLock> hold(m_lock);
  return m_count;
}

HRESULT GXTES::DeActivate() {
  if (ReadSetting(g_tas.settings.autoStart) == 0) return GX_OK;  // the engines outlive this server
  for (GXEng* engine : Engines()) {
    {
      std::lock_guard<RankedLock> hold(engine->Lock());
      if (engine->Enabled() || engine->Connected()) {
        // The monitor drops the engine before it is stopped, so it is no longer watching when the
        // engine goes down.
        if (g_tas.monitor) g_tas.monitor->RemoveEngine(engine);
        engine->StopEngLocked(false);
      }
    }
    engine->Release();
  }
  return GX_OK;
}

GXEng* GXTES::GetEngine(uint32_t number) {
  std::lock_guard<RankedLock> hold(m_lock);
  for (uint16_t i = 0; i < m_count; ++i)
    if (m_engines[i] && m_engines[i]->Number() == number) {
      m_engines[i]->AddRef();
      return m_engines[i];
    }
  return nullptr;
}

// *count is not reset, so the caller must set it first, and repeated calls append. Filter 2 gives
// the main engine if it is enabled and connected, 10 gives it in any state, and 8 alone names no
// role and selects nothing.
HRESULT GXTES::EnumEngines(GXCmdTarget** targets, uint16_t* count, uint16_t capacity, uint32_t filter) {
  if (!targets || !count) return GXE_TAS_REFUSED;
  std::lock_guard<RankedLock> hold(m_lock);
  for (uint16_t i = 0; i < m_count && *count < capacity; ++i) {
    GXEng* engine = m_engines[i];
    if (!engine) continue;
    const bool role = (filter & kAllEngines) || ((filter & kMainEngine) && engine->IsMain()) ||
                      ((filter & kOtherEngines) && !engine->IsMain());
    const bool state = (filter & kAnyState) || (engine->Enabled() && engine->Connected());
    if (role && state) {
      engine->AddRef();
      targets[(*count)++] = engine;
    }
    if (filter == kMainEngine && engine->IsMain()) break;
  }
  return GX_OK;
}

HRESULT GXTES::RunStatus(uint8_t operation, char* text, uint16_t size) {
  std::lock_guard<RankedLock> hold(m_lock);
  if (text && size) text[0] = '\0';
  bool failed = false;
  const bool applied = operation == kRunStop || operation == kRunStopToo || operation == kRunStart ||
                       operation == kRunRestart || operation == kRunEnable || operation == kRunDisable;
  if (applied)
    for (GXEng* engine : Engines()) {
      // A failure does not stop the walk; the remaining engines still get the operation. Each
      // engine is given the same text buffer, which the summary below overwrites.
      if (engine->RunStatus(operation, text, size) != GX_OK) failed = true;
      engine->Release();
    }
  unsigned long logged = 0, textId = 0;
  switch (operation) {
    case kRunStop:
    case kRunStopToo:
      logged = MSG_TAS_INSTANCE_STOPPED, textId = MSG_TAS_TEXT_INSTANCE_STOPPED;
      break;
    case kRunStart:
      logged = MSG_TAS_INSTANCE_STARTED, textId = failed ? MSG_TAS_TEXT_START_FAILED : MSG_TAS_TEXT_INSTANCE_STARTED;
      break;
    case kRunRestart:
      logged = MSG_TAS_INSTANCE_RESTARTED,
      textId = failed ? MSG_TAS_TEXT_RESTART_FAILED : MSG_TAS_TEXT_INSTANCE_RESTARTED;
      break;
    case kRunEnable:
      logged = MSG_TAS_INSTANCE_ENABLED, textId = MSG_TAS_TEXT_INSTANCE_ENABLED;
      break;
    case kRunDisable:
      logged = MSG_TAS_INSTANCE_DISABLED, textId = MSG_TAS_TEXT_INSTANCE_DISABLED;
      break;
    case kRunStatusOnly: {
      textId = MSG_TAS_TEXT_INSTANCE_RESTARTED;
      for (uint16_t i = 0; i < m_count; ++i)
        if (m_engines[i] && m_engines[i]->Type() == 0 && m_engines[i]->Connected()) {
          textId = MSG_TAS_TEXT_INSTANCE_RUNNING;
          break;
        }
      break;
    }
    default:
      TasLog(MSG_TAS_UNKNOWN_OPERATION, GX_SEV_ERROR);
      return GX_OK;
  }
  // A status query leaves `logged` at 0 and so writes no log line.
  if (logged && !failed) TasLog(logged, GX_SEV_INFO, m_name);
  if (text && size) {
    const std::string message = GXMsgText(g_tas.msgDB.get(), textId);
    std::strncpy(text, message.c_str(), size - 1);
    // strncpy adds no zero when the message fills the room, so the last byte is set by hand.
    text[size - 1] = '\0';
  }
  return GX_OK;
}

HRESULT GXTES::NotifyMainEngineAll() {
  std::lock_guard<RankedLock> hold(m_lock);
  for (uint16_t i = 0; i < m_count; ++i)
    if (m_engines[i] && !m_engines[i]->IsMain()) m_engines[i]->NotifyMainEngine(m_engines[i]->Enabled());
  return GX_OK;
}

HRESULT GXTES::RestartEngines() {
  std::lock_guard<RankedLock> hold(m_lock);
  for (uint16_t i = 0; i < m_count; ++i) {
    GXEng* engine = m_engines[i];
    if (!engine || engine->IsMain() || !engine->Enabled()) continue;
    // Only an engine whose restart succeeded is handed to the monitor.
    if (engine->UnSchedRestart(false) && g_tas.monitor) g_tas.monitor->AddEngine(engine);
  }
  return GX_OK;
}

HRESULT EnumTES(GXTES** out, uint16_t* count, uint16_t capacity, uint32_t) {
  if (!out || !count) return GXE_POINTER;
  for (GXTES* instance : g_tas.instances) {
    if (*count >= capacity) break;
    if (!instance) continue;
    instance->AddRef();
    out[(*count)++] = instance;
  }
  return GX_OK;
}

// Compares with the atomics, so no instance lock is needed.
GXTES* FindTES(uint32_t address, uint32_t port) {
  for (GXTES* instance : g_tas.instances)
    if (instance && instance->MainAddress() == address && instance->MainPort() == port) {
      instance->AddRef();
      return instance;
    }
  return nullptr;
}

}  // namespace gx::tas
