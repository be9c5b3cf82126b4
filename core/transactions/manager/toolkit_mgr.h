// GXToolkitMgr: the manager's settings (TXNMGR and TXNMGR\ENG<n> of the
// configuration directory) and what the kit needs before a transaction can
// run: its restart files and volume service, and at a cold start the log
// volume and log file. It keeps the engine's admin mode, set after a disk
// failure of the log volume, in which the manager refuses to start.
// Paths: the trace destination and the log disk lie below the engine
// directory (DirectoryRoot/ENG<n>) or the mirror root; a value with ".."
// or an absolute path outside them is refused.
#pragma once

#include <cstdint>
#include <string>

#include "gx/context.h"
#include "gx/ptr.h"
#include "gx/types.h"

struct GXSettingRow;

class GXToolkitMgr {
 public:
  explicit GXToolkitMgr(IGXContext* context);
  ~GXToolkitMgr();
  GXToolkitMgr(const GXToolkitMgr&) = delete;
  GXToolkitMgr& operator=(const GXToolkitMgr&) = delete;

  // Reads the settings; 0 also when the manager is disabled (nothing else
  // is read then), else the failing lookup's code.
  HRESULT GetConfigInfo();
  // Traces the settings, then (global transactions on) restart files,
  // volume service, and at a cold start volumes and log file. 0 or GXE_NOTAVAILABLE.
  HRESULT Init();

  void DumpConfigInfo();
  // Makes the engine directories (before the trace file opens there).
  void MakeDirectories() const;
  void SetAdminMode(int mode);
  unsigned long GetAdminMode() const { return m_adminMode; }
  const std::string& GetLogFileName() const { return m_logFileName; }
  const std::string& GetTraceSpec() const { return m_traceSpec; }
  const std::string& GetTraceDest() const { return m_traceDest; }
  const std::string& GetBackTraceDest() const { return m_backTraceDest; }
  unsigned long GetIsEnabled() const { return m_enabled; }
  unsigned long GetTxnTimeout() const { return m_txnTimeout; }
  bool IsGlobalTxnEnabled() const { return m_global; }
  bool IsWarmStart() const { return m_warm; }
  const std::string& EngineDir() const { return m_engineDir; }
  const std::string& RestartString() const { return m_restartString; }
  const std::string& DiskName() const { return m_diskName; }

  HRESULT ValidateRestartFiles();
  HRESULT GetRestartMode();
  HRESULT InitVolService();
  HRESULT CreateVolumes();
  HRESULT CreateLogFile();
  HRESULT GetLogVolumeInfo();

  // A path below the engine directory or the mirror root: a relative value
  // is put below the engine directory. False for ".." or a place outside.
  bool PlaceBelowRoots(const std::string& value, std::string* out) const;

  // The process's manager (the volume failure handler's), null when none.
  static GXToolkitMgr* Current();

 private:
  // The row's value below `path` (the row's default when it is missing and
  // not required).
  HRESULT ReadLong(const char* path, const GXSettingRow& row, unsigned long* out, bool required, unsigned long flags);
  HRESULT ReadText(const char* path, const GXSettingRow& row, std::string* out, bool required);

  GXPtr<IGXContext> m_context;
  uint16_t m_engine = 0;
  std::string m_engineKey;  // "TXNMGR\ENG<n>"
  std::string m_directoryRoot, m_mirrorRoot, m_engineDir, m_mirrorEngineDir;
  std::string m_logFileName = "logVol/logFile", m_logVolumeName = "logVol";
  std::string m_restartFile, m_restartBackup, m_restartString;
  std::string m_diskName;
  unsigned long m_rawPartition = 0, m_logVolumeOffset = 0, m_logVolumeSize = 0;
  std::string m_traceSpec, m_traceDest, m_backTraceDest;
  unsigned long m_adminMode = 0, m_enabled = 0, m_txnTimeout = 300;
  bool m_global = false;
  bool m_warm = false;
};
