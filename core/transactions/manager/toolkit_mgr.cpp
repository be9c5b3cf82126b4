// The transaction manager's settings and the kit's start-up.
#include "toolkit_mgr.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "gx/engine_identity.h"
#include "gx/gds.h"
#include "gx/results.h"
#include "kit_calls.h"
#include "txnmgr_settings.h"
#include "txnmgr_trace.h"

namespace {

// Reads the engine's settings, checks the paths among them and brings the kit up as far as its
// log. GetConfigInfo must run before Init, because it fills the engine key, directories and
// restart string that later steps use. Init then follows a fixed order: restart files, restart
// mode, volume service, and at a cold start the volumes and the log file. The first failing step
// ends the start with its code. The volume failure handler reaches the manager through g_current,
// since its own arguments are not used to find it.
constexpr HRESULT kFail = GXE_NOTAVAILABLE;
constexpr unsigned long kFlags = 0x200, kVolumeFlags = 0x201;
std::atomic<GXToolkitMgr*> g_current{nullptr};

// Compares whole components between slashes, so "a/../b" and "a/.." match while "a/..b" does not.
// An empty path has no such component and gives false.
bool HasDotDot(const std::string& path) {
  size_t at = 0;
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    if (path.compare(at, end - at, "..") == 0) return true;
    at = end + 1;
  }
  return false;
}

// Compares text only, without looking at the file system. The slash required after the root keeps
// "/data/ENG10/x" from counting as below "/data/ENG1". The root itself is not below itself, and an
// empty root contains nothing.
bool Below(const std::string& path, const std::string& root) {
  if (root.empty()) return false;
  std::string r = root;
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  return path.size() > r.size() && path.compare(0, r.size(), r) == 0 && path[r.size()] == '/';
}

// mkdir -p, each level 0700 when made.
void MakeDirs(const std::string& path) {
  // Each prefix that ends before a slash is made in turn, then the full path: "/a/b" gives "/a"
  // and "/a/b". Starting at 1 skips the leading slash. The result of mkdir is ignored, so levels
  // that already exist do not stop the loop.
  for (size_t at = 1; at <= path.size(); ++at)
    if (at == path.size() || path[at] == '/') mkdir(path.substr(0, at).c_str(), 0700);
}

// The kit's volume failure handler: the engine goes into admin mode.
int VolumeFailure(void*, void*, void*, const char* disk, unsigned page) {
  // A null disk name is replaced because %s needs a valid string.
  GXTxnWarn("VOL disk error: Disk: %s Page %d\n", disk ? disk : "", static_cast<int>(page));
  if (GXToolkitMgr* mgr = GXToolkitMgr::Current()) {
    mgr->SetAdminMode(1);
    GXTxnWarn("Switching the current engine to Admin Mode.\n");
  }
  return 1;
}

}  // namespace

// The first manager built becomes the current one; the exchange succeeds only while g_current is
// null, so a later instance does not displace it.
GXToolkitMgr::GXToolkitMgr(IGXContext* context) : m_context(GXPtr<IGXContext>::Share(context)) {
  GXToolkitMgr* none = nullptr;
  g_current.compare_exchange_strong(none, this);
}

// Clears g_current only if it points at this object. Destroying a second instance therefore leaves
// the registered one in place.
GXToolkitMgr::~GXToolkitMgr() {
  GXToolkitMgr* self = this;
  g_current.compare_exchange_strong(self, nullptr);
}

GXToolkitMgr* GXToolkitMgr::Current() { return g_current.load(); }

// A missing value that is not required becomes the row's default and counts as success. A missing
// required value, or any other lookup error, is logged and its code returned, so callers can stop
// on any nonzero result.
HRESULT GXToolkitMgr::ReadLong(const char* path, const GXSettingRow& row, unsigned long* out, bool required,
                               unsigned long flags) {
  const char* name = row.name;
  const auto def = static_cast<unsigned long>(row.defaultValue);
  HRESULT hr = GXGDSCurrentHierGetLong(m_context.get(), path, name, out, def, 0, flags);
  if (hr == GX_OK) return GX_OK;
  if (hr == GXE_GDS_NOTFOUND && !required) {
    *out = def;
    return GX_OK;
  }
  GXTxnWarn("Setting %s\\%s: %s (0x%08X)\n", path, name, hr == GXE_GDS_NOTFOUND ? "missing" : "not a number",
            static_cast<unsigned>(hr));
  return hr;
}

HRESULT GXToolkitMgr::ReadText(const char* path, const GXSettingRow& row, std::string* out, bool required) {
  const char* name = row.name;
  const char* def = row.defaultText;
  HRESULT hr = GXGDSCurrentHierGetText(m_context.get(), path, name, out);
  if (hr == GX_OK) {
    // 4,095 characters still pass; 4,096 or more become GXE_GDS_TOOSMALL, which skips the default
    // below and is returned even for an optional setting.
    if (out->size() < 4096) return GX_OK;
    hr = GXE_GDS_TOOSMALL;  // the lookup's text buffer holds 4,096 bytes
  }
  if (hr == GXE_GDS_NOTFOUND && !required) {
    *out = def ? def : "";
    return GX_OK;
  }
  GXTxnWarn("Setting %s\\%s: %s (0x%08X)\n", path, name, hr == GXE_GDS_NOTFOUND ? "missing" : "not a text",
            static_cast<unsigned>(hr));
  return hr;
}

// Needs m_engineDir and m_mirrorRoot to be set already. With an engine directory of "/data/ENG1",
// "logDisk" becomes "/data/ENG1/logDisk"; an absolute value is kept unchanged if it passes, and
// `out` is untouched on refusal.
bool GXToolkitMgr::PlaceBelowRoots(const std::string& value, std::string* out) const {
  if (value.empty() || HasDotDot(value)) return false;
  if (value[0] != '/') {
    *out = m_engineDir + "/" + value;
    return true;
  }
  if (!Below(value, m_engineDir) && !Below(value, m_mirrorRoot)) return false;
  *out = value;
  return true;
}

HRESULT GXToolkitMgr::GetConfigInfo() {
  // Only the low 16 bits are kept, to fit the field; engine 1 gives the key "TXNMGR\ENG1".
  m_engine = static_cast<uint16_t>(GXGetThisEngineNumber() & 0xFFFF);
  m_engineKey = "TXNMGR\\ENG" + std::to_string(m_engine);
  m_logFileName = "logVol/logFile";
  m_logVolumeName = "logVol";
  unsigned long enabled = 0;
  HRESULT hr = GXGDSCurrentHierGetLong(m_context.get(), "TXNMGR", "IsEnabled", &enabled, 0, 0, kFlags);
  if (hr == GXE_GDS_NOTFOUND) {
    // The environment variable counts only when the setting is missing, and its presence alone
    // enables the manager, whatever its text. A setting of 0 in the configuration therefore wins
    // over the variable.
    enabled = std::getenv("TXNMGR_ENABLED") ? 1 : 0;
  } else if (hr != GX_OK) {
    GXTxnWarn("Setting TXNMGR\\IsEnabled: not a number (0x%08X)\n", static_cast<unsigned>(hr));
    return hr;
  }
  m_enabled = enabled;
  if (!m_enabled) return GX_OK;
  if ((hr = ReadLong("TXNMGR", kTxnTimeoutRow, &m_txnTimeout, false, kFlags))) return hr;
  if ((hr = ReadText("TXNMGR", kTxnDirectoryRootRow, &m_directoryRoot, true))) return hr;
  if ((hr = ReadText("TXNMGR", kTxnMirrorRootRow, &m_mirrorRoot, true))) return hr;
  // Checked before the engine directories are derived, since the later path checks compare against
  // these roots.
  if (m_directoryRoot.empty() || m_mirrorRoot.empty() || HasDotDot(m_directoryRoot) || HasDotDot(m_mirrorRoot)) {
    GXTxnWarn("DirectoryRoot and MirrorDirectoryRoot must name directories without \"..\"\n");
    return kFail;
  }
  m_engineDir = m_directoryRoot + "/ENG" + std::to_string(m_engine);
  m_mirrorEngineDir = m_mirrorRoot + "/ENG" + std::to_string(m_engine);
  std::string dest;
  if ((hr = ReadText(m_engineKey.c_str(), kTxnTraceSpecRow, &m_traceSpec, false))) return hr;
  if ((hr = ReadText(m_engineKey.c_str(), kTxnTraceDestRow, &dest, false))) return hr;
  if (dest == "stderr") {
    m_traceDest = dest;
  } else {
    // Below the engine directory, also for a value that is itself a path.
    if (HasDotDot(dest) || dest.empty()) {
      // An unusable trace destination does not fail the start: it is replaced by a fixed name,
      // unlike a refused log disk, which ends GetConfigInfo with an error.
      GXTxnWarn("Trace destination %s refused: it must lie below %s\n", dest.c_str(), m_engineDir.c_str());
      dest = "txnmgrTrace";
    }
    // An absolute value is appended, not used as it stands: "/tmp/t.out" with engine directory
    // "/data/ENG1" becomes "/data/ENG1/tmp/t.out".
    m_traceDest = m_engineDir + (dest[0] == '/' ? "" : "/") + dest;
  }
  m_backTraceDest = m_engineDir + "/BackTrace";
  unsigned long global = 1;
  if ((hr = ReadLong("TXNMGR", kTxnGlobalRow, &global, false, kFlags))) return hr;
  m_global = global != 0;
  // Runs whether or not global transactions are on, so the required log volume settings must be
  // present in both cases.
  return GetLogVolumeInfo();
}

HRESULT GXToolkitMgr::GetLogVolumeInfo() {
  HRESULT hr;
  std::string disk;
  const char* key = m_engineKey.c_str();
  if ((hr = ReadText(key, kTxnLogDiskRow, &disk, true))) return hr;
  if ((hr = ReadLong(key, kTxnRawPartitionRow, &m_rawPartition, true, kVolumeFlags))) return hr;
  // Offset and size are required for a raw partition only; otherwise they are not read and the
  // volume later covers the pages the kit reports.
  if (m_rawPartition) {
    if ((hr = ReadLong(key, kTxnLogOffsetRow, &m_logVolumeOffset, true, kVolumeFlags))) return hr;
    if ((hr = ReadLong(key, kTxnLogSizeRow, &m_logVolumeSize, true, kVolumeFlags))) return hr;
  }
  if ((hr = ReadLong(key, kTxnAdminModeRow, &m_adminMode, true, kVolumeFlags))) return hr;
  if (!PlaceBelowRoots(disk, &m_diskName)) {
    GXTxnWarn("Log volume disk %s refused: it must lie below %s or %s\n", disk.c_str(), m_engineDir.c_str(),
              m_mirrorRoot.c_str());
    return kFail;
  }
  m_restartFile = m_engineDir + "/restart";
  m_restartBackup = m_mirrorEngineDir + "/restart.bak";
  // Both copies go to the kit as one string joined by a colon, for example
  // "/data/ENG1/restart:/mirror/ENG1/restart.bak".
  m_restartString = m_restartFile + ":" + m_restartBackup;
  return GX_OK;
}

void GXToolkitMgr::DumpConfigInfo() {
  auto trace = [](const char* format, const std::string& value) {
    if (!value.empty()) GXTxnTrace(GX_TXN_TRACE_INIT, format, value.c_str());
  };
  trace("Directory Name is %s\n", m_directoryRoot);
  trace("Mirror Directory is %s\n", m_mirrorRoot);
  trace("Trace Destination %s\n", m_traceDest);
  trace("Trace Specification %s\n", m_traceSpec);
  // The restart and log volume settings are left out here because Init does nothing further when
  // global transactions are off.
  if (!m_global) {
    GXTxnTrace(GX_TXN_TRACE_INIT, "Global transactions are disabled\n");
    return;
  }
  GXTxnTrace(GX_TXN_TRACE_INIT, "Global transactions are enabled\n");
  trace("RestartString= %s\n", m_restartString);
  trace("LogVolumeDisk %s\n", m_diskName);
  if (m_rawPartition) GXTxnTrace(GX_TXN_TRACE_INIT, "IsRawPartition %d", static_cast<int>(m_rawPartition));
  if (m_logVolumeOffset) GXTxnTrace(GX_TXN_TRACE_INIT, "LogVolumeOffset is %d\n", static_cast<int>(m_logVolumeOffset));
  if (m_logVolumeSize) GXTxnTrace(GX_TXN_TRACE_INIT, "LogVolumeSize is %d\n", static_cast<int>(m_logVolumeSize));
}

void GXToolkitMgr::MakeDirectories() const {
  if (m_engineDir.empty()) return;
  MakeDirs(m_engineDir);
  MakeDirs(m_mirrorEngineDir);
}

HRESULT GXToolkitMgr::Init() {
  DumpConfigInfo();
  if (!m_global) return GX_OK;
  MakeDirectories();
  // Must come before GetRestartMode, so that the kit does not meet an empty restart file when it
  // decides between warm and cold.
  if (HRESULT hr = ValidateRestartFiles()) return hr;
  if (HRESULT hr = GetRestartMode()) return hr;
  if (HRESULT hr = InitVolService()) return hr;
  if (!m_warm) {
    HRESULT hr = CreateVolumes();
    return hr ? hr : CreateLogFile();
  }
  // Reached at a warm start only, as a cold start has returned above. It follows InitVolService,
  // so a switch to admin mode by the failure handler during that step also counts.
  if (m_adminMode == 1) {
    GXTxnWarn("Engine %d is in Admin Mode.\n", m_engine);
    return kFail;
  }
  return GX_OK;
}

HRESULT GXToolkitMgr::ValidateRestartFiles() {
  for (const std::string& file : {m_restartFile, m_restartBackup}) {
    struct stat st;
    // lstat does not follow links, so a symbolic link is refused as not regular even when its
    // target is a plain file.
    if (lstat(file.c_str(), &st) != 0) continue;  // none yet
    if (!S_ISREG(st.st_mode)) {
      GXTxnWarn("Restart file %s is not a regular file\n", file.c_str());
      return kFail;
    }
    // An empty file is removed so that it looks the same as one that was never written.
    if (st.st_size == 0 && unlink(file.c_str()) == 0) GXTxnTrace(GX_TXN_TRACE_INIT, "Deleted file %s\n", file.c_str());
  }
  return GX_OK;
}

HRESULT GXToolkitMgr::GetRestartMode() {
  int mode = 0;
  if (encina_status_t rc = GXKit().restart_Initialize(m_restartString.c_str(), &mode)) {
    GXTxnWarn("restart_Initialize failed : %d (%s)\n", static_cast<int>(rc), GXKit().encina_StatusToString(rc));
    return kFail;
  }
  // Mode 1 means warm; any other value is taken as cold. InitVolService and Init both branch on
  // this flag.
  m_warm = mode == 1;
  return GX_OK;
}

HRESULT GXToolkitMgr::InitVolService() {
  const GXKitCalls& kit = GXKit();
  std::vector<char> data;
  unsigned size = 0;
  if (m_warm) {
    data.resize(256);
    // The first read tries 256 bytes and learns the full size. If 1,000 bytes are reported, the
    // buffer grows to 1,000 and the data is read again from the start.
    if (kit.restart_ReadRestartData(data.data(), 256, &size) == 0 && size > 256) {
      data.resize(size);
      kit.restart_ReadRestartData(data.data(), size, &size);
    }
    GXTxnTrace(GX_TXN_TRACE_INIT, "WARM start : dataSize %d\n", static_cast<int>(size));
  } else {
    GXTxnTrace(GX_TXN_TRACE_INIT, "COLD start.\n");
  }
  // The kit receives the failure handler and the function for writing restart data in both modes,
  // but saved data only at a warm start; a cold start passes null and 0.
  if (encina_status_t rc = kit.vol_Init(VolumeFailure, m_warm ? data.data() : nullptr, m_warm ? size : 0,
                                         kit.restart_WriteRestartData)) {
    GXTxnWarn("vol_Init failed %d\n", static_cast<int>(rc));
    return kFail;
  }
  return GX_OK;
}

// The order is fixed: the disk must be initialized to learn its page count, and the physical
// volume's id is needed to create the logical one.
HRESULT GXToolkitMgr::CreateVolumes() {
  const GXKitCalls& kit = GXKit();
  unsigned pages = 0;
  if (encina_status_t rc = kit.vol_InitializeDisk(m_diskName.c_str(), 0, m_diskName.c_str(), &pages)) {
    GXTxnWarn("vol_InitializeDisk() failed : %d\n", static_cast<int>(rc));
    return kFail;
  }
  const unsigned first = m_rawPartition ? static_cast<unsigned>(m_logVolumeOffset) : 0;
  const unsigned last = m_rawPartition ? static_cast<unsigned>(m_logVolumeSize) - 1 : pages - 1;
  // A region takes a first page and a count, so the inclusive last page is converted. Without a
  // raw partition, 1,000 pages give first 0, last 999 and count 1,000.
  vol_region_t region{m_diskName.c_str(), first, last - first + 1};
  vol_layout_t layout{1, &region};
  vol_id_t physical = 0, logical = 0;
  if (encina_status_t rc = kit.vol_CreatePhysicalVol(m_logVolumeName.c_str(), 2, &layout, &physical)) {
    GXTxnWarn("vol_CreatePhysicalVol() failed : %d\n", static_cast<int>(rc));
    return kFail;
  }
  GXTxnTrace(GX_TXN_TRACE_INIT, "Created physical volume %s\n", m_logVolumeName.c_str());
  if (encina_status_t rc = kit.vol_CreateLogicalVol(physical, m_logVolumeName.c_str(), &logical)) {
    GXTxnWarn("vol_CreateLogicalVol() failed : %d\n", static_cast<int>(rc));
    return kFail;
  }
  GXTxnTrace(GX_TXN_TRACE_INIT, "Created logical volume %s\n", m_logVolumeName.c_str());
  return GX_OK;
}

// Runs after CreateVolumes, because the log is set up on the volume made there and the file name
// "logVol/logFile" begins with that volume's name.
HRESULT GXToolkitMgr::CreateLogFile() {
  const GXKitCalls& kit = GXKit();
  if (encina_status_t rc = kit.log_InitVol(m_logVolumeName.c_str(), m_engineDir.c_str())) {
    GXTxnWarn("log_InitVol() failed : %d\n", static_cast<int>(rc));
    return kFail;
  }
  if (encina_status_t rc = kit.log_CreateLogFile(m_logFileName.c_str(), 0)) {
    GXTxnWarn("log_CreateLogFile() failed : %d\n", static_cast<int>(rc));
    return kFail;
  }
  GXTxnTrace(GX_TXN_TRACE_INIT, "Created log file %s\n", m_logFileName.c_str());
  return GX_OK;
}

void GXToolkitMgr::SetAdminMode(int mode) {
  // The setting is stored first and the member follows only on success, so memory does not claim a
  // mode that the configuration lacks. m_engineKey must already be filled by GetConfigInfo.
  if (GXGDSCurrentSetLong(m_context.get(), m_engineKey.c_str(), kTxnAdminModeRow.name,
                          static_cast<unsigned long>(mode)) == GX_OK)
    m_adminMode = static_cast<unsigned long>(mode);
}
