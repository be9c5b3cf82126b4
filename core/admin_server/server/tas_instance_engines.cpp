// Engines added to and removed from a running instance, and the component
// flags at its main engine's local binder.
#include <algorithm>
#include <cstring>
#include <string>

#include "admin_messages.h"
#include "file_ops.h"
#include "forwarding.h"
#include "gx/admin_wire.h"
#include "gx/bigendian.h"
#include "gx/gds.h"
#include "proc_mon.h"
#include "tas_engine.h"
#include "tas_instance.h"
#include "tas_messages.h"
#include "tas_state.h"

namespace gx::tas {
namespace {

HRESULT SetNumber(IGXGDSKey* key, const char* name, uint32_t value) {
  return key->SetValue(name, GX_GDS_TYPE_NUMBER, &value, sizeof value);
}
HRESULT SetText(IGXGDSKey* key, const char* name, const std::string& value) {
  // The size includes the closing zero, so "ab" is stored as three bytes.
  return key->SetValue(name, GX_GDS_TYPE_TEXT, value.c_str(), static_cast<unsigned long>(value.size() + 1));
}
std::string Text(IGXGDSKey* key, const char* name) {
  std::string text;
  if (!key || GXGDSGetKeyValueText(key, name, &text) != GX_OK) return {};
  if (text.size() > 511) text.resize(511);
  return text;
}

// The engine type for which AddEngine also calls MakeLogVolume.
inline constexpr uint32_t kJavaEngine = 1000;

}  // namespace

std::string ConvertHostToString(uint32_t address) { return DottedAddress(address); }

// Prepares the directories and the volume file, then describes the volume in a sub-key of the
// transaction manager's key. With root "/data" and number 3 the file is "/data/ENG3/logVol".
// Trouble with directories or the copy is only logged; a missing root or a failed key write is
// returned.
HRESULT GXTES::MakeLogVolume(uint16_t number) {
  const std::string s = "ENG" + std::to_string(number);
  std::string root;
  if (!m_txnKey || GXGDSGetKeyValueText(m_txnKey.get(), "DirectoryRoot", &root) != GX_OK) return GXE_NOTAVAILABLE;
  if (root.size() > 511) root.resize(511);
  std::string volume = root + "/" + s + "/logVol";
  std::string source = g_tas.settings.basePath + "/bin/logVol";
  const std::string mirror = Text(m_txnKey.get(), "MirrorDirectoryRoot");
  if (!mirror.empty()) {
    std::string mirrorPath = mirror + "/" + s + "/";
    if (!UtilMakePath(mirrorPath)) TasLog(MSG_TAS_LOG_VOLUME_DIRS, GX_SEV_ERROR, mirror + "/" + s + "/");
  }
  // Taken before `volume` is passed to UtilMakePath; the log lines and LogVolumeDiskName use this
  // copy.
  const std::string shown = volume;
  if (!UtilMakePath(volume))
    TasLog(MSG_TAS_LOG_VOLUME_DIRS, GX_SEV_ERROR, shown);
  else if (!UtilCopyFile(source, volume))
    TasLog(MSG_TAS_LOG_VOLUME_COPY, GX_SEV_ERROR, shown);
  GXPtr<IGXGDSKey> key;
  if (HRESULT hr = m_txnKey->CreateSubKey(s.c_str(), "", 0, key.put()); hr != GX_OK) return hr;
  HRESULT hr = SetNumber(key.get(), "AdminMode", 0);
  // The first failed write skips the rest, and its code is returned.
  if (hr == GX_OK) hr = SetNumber(key.get(), "IsRawPartition", 0);
  if (hr == GX_OK) hr = SetNumber(key.get(), "LogVolumeSize", 1000);
  if (hr == GX_OK) hr = SetNumber(key.get(), "LogVolumeOffset", 0);
  if (hr == GX_OK) hr = SetText(key.get(), "LogVolumeDiskName", shown);
  return hr;
}

// Works in three steps: check the packed values, then write the key and fill a slot under the
// instance lock, then start the engine with the lock released.
HRESULT GXTES::AddEngine(uint32_t port, uint32_t type, uint32_t disable, const uint8_t** position,
                         const uint8_t* end, uint16_t* number) {
  if (!number) return GXE_POINTER;
  // The packed values are checked whole before anything is written.
  if (position && *position) {
    // A copy of the pointer, so the checking pass does not move the caller's *position; the second
    // pass, which has a key to write to, is given the caller's own pointer.
    const uint8_t* probe = *position;
    if (GXRegisterValues(&probe, end, nullptr) != GX_OK) return GXE_TAS_REFUSED;
  }
  GXEng* added = nullptr;
  uint16_t made = 0;
  {
    std::lock_guard<RankedLock> hold(m_lock);
    if (!m_engineKey) return GXE_TAS_REFUSED;
    uint32_t highest = 0;
    bool any = false;
    for (uint16_t i = 0; i < m_count; ++i) {
      if (!m_engines[i]) continue;
      // Ports must differ among the engines of an instance, and this is tested before any key is
      // made.
      if (m_engines[i]->Port() == port) return GXE_TAS_REFUSED;
      highest = any ? std::max(highest, m_engines[i]->Number()) : m_engines[i]->Number();
      any = true;
    }
    // Gaps in the numbering are not filled: engines 0, 1 and 4 give 5.
    made = static_cast<uint16_t>(any ? highest + 1 : 1);
    const std::string keyName = std::to_string(made);
    GXPtr<IGXGDSKey> key;
    if (HRESULT hr = m_engineKey->CreateSubKey(keyName.c_str(), "", 0, key.put()); hr != GX_OK) return hr;
    // Whatever fails from here on takes the key away again: a half-made
    // engine would be activated at the next start.
    auto undo = [&](HRESULT hr) {
      // Lets go of the handle to the sub-key before its tree is deleted.
      key.reset();
      GXGDSDeleteTree(m_engineKey.get(), keyName.c_str());
      return hr;
    };
    HRESULT hr = SetNumber(key.get(), "Disable", disable);
    if (hr == GX_OK) hr = SetNumber(key.get(), "ID", type);
    if (hr == GX_OK) hr = SetNumber(key.get(), "Port", port);
    if (hr == GX_OK) hr = SetText(key.get(), "Host", m_mainHost);
    if (hr == GX_OK && position && *position) hr = GXRegisterValues(position, end, key.get());
    if (hr != GX_OK) return undo(hr);
    key.reset();
    // A hole left by RemoveEngine is used first. Without one the slot is m_count, which reaches
    // kMaxEngines only when the table is full.
    uint16_t slot = m_count;
    for (uint16_t i = 0; i < m_count; ++i)
      if (!m_engines[i]) {
        slot = i;
        break;
      }
    if (slot >= kMaxEngines) return undo(GXE_TAS_NO_SLOT);
    GXEng* main = m_count ? m_engines[0] : nullptr;
    // A new engine has to be told its main engine, so an instance without one in slot 0 gets no
    // more engines.
    if (!main || !main->IsMain()) return undo(GXE_TAS_NO_MAIN);
    auto* engine = new (std::nothrow) GXEng(this, m_engineKey.get(), keyName.c_str());
    if (!engine) return undo(GXE_OUTOFMEMORY);
    // Grows only when appending; filling a hole leaves the count as it is.
    if (slot == m_count) ++m_count;
    m_engines[slot] = engine;
    engine->Init();
    engine->SetMainEngine(m_mainAddress, m_mainPort, main);
    if (type == kJavaEngine)
      if ((hr = MakeLogVolume(made)) != GX_OK) return hr;  // it stays, unstarted
    // A second reference beside the table's, as RemoveEngine may empty the slot between the unlock
    // and the end of Start.
    engine->AddRef();
    added = engine;
  }
  *number = made;
  TasLog(MSG_TAS_ENGINE_ADDED, GX_SEV_INFO, static_cast<unsigned long>(made), static_cast<unsigned long>(type),
         static_cast<unsigned long>(port), m_name);
  // Runs without the instance lock, for the reason given in Activate.
  added->Start(false);
  added->Release();
  return GX_OK;
}

HRESULT GXTES::RemoveEngine(uint16_t number) {
  GXEng* engine = nullptr;
  {
    std::lock_guard<RankedLock> hold(m_lock);
    for (uint16_t i = 0; i < m_count && !engine; ++i) {
      if (!m_engines[i] || m_engines[i]->Number() != number) continue;
      if (m_engines[i]->IsMain()) return GXE_TAS_REFUSED;
      engine = m_engines[i];
      // Emptying the slot passes the table's reference to this function, which releases it below.
      // No other caller can find the engine from here on, and m_count stays, leaving a hole.
      m_engines[i] = nullptr;
    }
  }
  if (!engine) return GXE_TAS_NO_ENGINE;
  {
    // Taken after the instance lock has been dropped, so stopping the engine does not hold up the
    // rest of the instance.
    std::lock_guard<RankedLock> hold(engine->Lock());
    if (engine->Enabled() || engine->Connected()) {
      // The main engine stops handing it work first.
      if (engine->Enabled()) engine->NotifyMainEngine(false);
      if (g_tas.monitor) g_tas.monitor->RemoveEngine(engine);
      engine->StopEngLocked(false);
    }
  }
  // Copied first, because the Release may destroy the engine.
  const std::string keyName = engine->KeyName();
  engine->Release();
  const HRESULT hr = GXGDSDeleteTree(m_engineKey.get(), keyName.c_str());
  if (hr == GX_OK) TasLog(MSG_TAS_ENGINE_REMOVED, GX_SEV_INFO, static_cast<unsigned long>(number), m_name);
  return hr;
}

// Holds a reference rather than the lock while it waits, so a slow answer does not block the
// instance. A reply that comes back belongs to the caller.
HRESULT GXTES::AskMainEngine(const std::vector<uint8_t>& message, IGXBuffer** reply) {
  *reply = nullptr;
  GXEng* main = nullptr;
  {
    std::lock_guard<RankedLock> hold(m_lock);
    main = m_count ? m_engines[0] : nullptr;
    if (main) main->AddRef();
  }
  if (!main) return GXE_TAS_REFUSED;
  HRESULT hr = main->DispatchWork(AdminType(151), message.data(), static_cast<uint32_t>(message.size()));
  // Waits only if the message was dispatched; otherwise there is no answer to wait for.
  if (hr == GX_OK) hr = main->WaitForCompletion(reply);
  main->Release();
  return hr;
}

// Only the value 1 switches a flag on; 2, for example, is sent as off. The reply is released
// unread.
HRESULT GXTES::SetAppLogicFlags(uint32_t, uint32_t, const GUID& classId, uint32_t enabled, uint32_t sticky) {
  IGXBuffer* reply = nullptr;
  AskMainEngine(AppLogicFlagsMessage(true, classId, m_mainAddress, m_mainPort, enabled == 1, sticky == 1), &reply);
  if (reply) reply->Release();
  return GX_OK;
}

// `port` is not sent; it only picks the entry from the answer. Both outputs stay untouched unless
// an entry matches.
HRESULT GXTES::GetAppLogicFlags(uint32_t, uint32_t port, const GUID& classId, uint32_t* enabled, uint32_t* sticky) {
  if (!enabled || !sticky) return GXE_TAS_REFUSED;
  IGXBuffer* raw = nullptr;
  const HRESULT hr = AskMainEngine(AppLogicFlagsMessage(false, classId, m_mainAddress, m_mainPort, false, false), &raw);
  // Takes over the reference from AskMainEngine without adding one, so every return below releases
  // the reply.
  auto reply = GXPtr<IGXBuffer>::Adopt(raw);
  uint8_t status = 1;
  if (hr != GX_OK || !ReadReplyStatus(reply.get(), &status, nullptr) || status != 0) return GXE_TAS_REFUSED;
  // Behind the status prefix, the engine's answer to 151: u16 1, its
  // instance host and port, its number, u32 L and the binder's L bytes:
  // the class id, u16 n, n entries of a host text, u32 port, u32 flags.
  const auto* bytes = static_cast<const uint8_t*>(reply->GetAddress());
  const size_t prefix = GXCheckOutPrefix(bytes, reply->GetSize(), &status, nullptr, 0);
  gx::be::Reader engine(bytes + prefix, reply->GetSize() - prefix);
  uint16_t one = 0, number = 0, count = 0;
  uint32_t host = 0, enginePort = 0, length = 0;
  const uint8_t* answer = nullptr;
  const uint8_t* id = nullptr;
  if (!engine.u16(one) || !engine.u32(host) || !engine.u32(enginePort) || !engine.u16(number) ||
      !engine.u32(length) || !engine.bytes(answer, length))
    return GXE_TAS_REFUSED;
  // A reader over the inner L bytes alone, so an entry count that is too high ends in a failed
  // read instead of running on into other data.
  gx::be::Reader binder(answer, length);
  if (!binder.bytes(id, 16) || !binder.u16(count)) return GXE_TAS_REFUSED;
  // Hosts are compared as text, so an entry matches only when it gives the address in this dotted
  // form.
  const std::string ours = ConvertHostToString(m_mainAddress);
  for (uint16_t i = 0; i < count; ++i) {
    const char* host = nullptr;
    size_t hostLength = 0;
    uint32_t entryPort = 0, flags = 0;
    if (!binder.text(host, hostLength) || !binder.u32(entryPort) || !binder.u32(flags)) return GXE_TAS_REFUSED;
    // Bit 0 of the flags is `enabled` and bit 31 is `sticky`: 0x80000001 sets both, 0x80000000
    // only `sticky`.
    if (std::string(host, hostLength) == ours && entryPort == port) {
      *enabled = (flags & 0x1u) ? 1 : 0;
      *sticky = (flags & 0x80000000u) ? 1 : 0;
      return GX_OK;
    }
  }
  return GXE_TAS_REFUSED;
}

}  // namespace gx::tas
