// The XA resource managers configured for global connections, read once at
// the front end's first Init:
//
//   RESOURCEMGR\<name>   OpenString    text     the XA open string
//                        DatabaseType  text     "oracle", "sybase", "db2" or "mssql" (any case)
//                        ThreadMode    text     holds "multiple", "serialize_start",
//                                               "serialize_all" or "single" (any case)
//                        IsEnabled     number   0: not used
//
// Each usable one is registered through the driver module of its type; the
// connection string (the database the open string names) goes to the driver
// with every global connection.
#pragma once

#include <string>
#include <vector>

#include "gx/context.h"
#include "gx/eventlog.h"
#include "gx/msgdb.h"

// Message ids of "gxdata" logged while the list is checked.
constexpr unsigned long GXM_DA2_BADDBTYPE = 0x80160068;      // the DatabaseType text
constexpr unsigned long GXM_DA2_BADOPENSTRING = 0x801600D9;  // no values
constexpr unsigned long GXM_DA2_BADTHREADMODE = 0x801600DA;  // no values

inline constexpr const char* GX_DA2_RESOURCEMGR_KEY = "RESOURCEMGR";

// XA thread modes as the drivers and the transaction manager take them.
enum : unsigned long {
  GX_XA_THREAD_SERIALIZE_ALL = 0,
  GX_XA_THREAD_SERIALIZE_START = 1,
  GX_XA_THREAD_SINGLE = 2,
  GX_XA_THREAD_MULTIPLE = 3,
};

class GXResourceMgr {
 public:
  const std::string& GetName() const { return m_name; }
  const std::string& GetOpenString() const { return m_openString; }
  // The driver id of the DatabaseType (GX_JDBC_DRIVER_*), 0 when unknown.
  unsigned long GetDriverType() const { return m_driver; }
  unsigned long GetThreadMode() const { return m_threadMode; }
  // The database named in the open string; null when it names none.
  const char* GetConnStr() const { return m_hasConnStr ? m_connStr.c_str() : nullptr; }
  bool IsValid() const { return m_valid; }
  bool IsEnabled() const { return m_enabled != 0; }
  // The resource manager id that the registration gave (0 before).
  unsigned long GetRmId() const { return m_rmid; }
  void SetRmId(unsigned long rmid) { m_rmid = rmid; }

 private:
  friend class GXResourceMgrLst;
  std::string m_name, m_openString, m_databaseType, m_threadModeText;
  unsigned long m_enabled = 0;
  unsigned long m_driver = 0;
  unsigned long m_threadMode = 0;
  std::string m_connStr;
  bool m_hasConnStr = false;
  bool m_valid = false;
  unsigned long m_rmid = 0;
};

class GXResourceMgrLst {
 public:
  static constexpr size_t kMaxResourceMgrs = 256;
  static constexpr unsigned long kTextSize = 4096;  // each text, with its terminator

  // Reads the list below the context's instance key and checks each entry,
  // logging what makes one invalid to `log` with `database` (either may be
  // null: nothing is logged).
  GXResourceMgrLst(IGXContext* context, IGXEventLog* log, IGXMsgDB* database);
  GXResourceMgrLst() = default;

  // Reads the entries: at most kMaxResourceMgrs; the first entry whose value
  // cannot be read ends the list there. 0 (also without the key).
  HRESULT GetRM(IGXContext* context);
  // Lower-cases `text` and gives the mode of the first of "multiple",
  // "serialize_start", "serialize_all", "single" it holds; GXE_NOTAVAILABLE for none.
  static HRESULT SetThreadMode(std::string& text, unsigned long* mode);
  // Lower-cases `text` and gives the driver of the whole text: "oracle" 16,
  // "sybase" 32, "db2" 256, "mssql" 1; GXE_NOTAVAILABLE for any other.
  static HRESULT SetDriverType(std::string& text, unsigned long* driver);
  // The connection string of entry `index` for `driver`: after "DB=" up to
  // "+" (Oracle), after "-N" up to a blank (Sybase); none otherwise. 0.
  HRESULT ParseOpenString(size_t index, unsigned long driver);

  GXResourceMgr* GetResourceMgr(size_t index) { return index < m_list.size() ? &m_list[index] : nullptr; }
  size_t Count() const { return m_list.size(); }
  // The entry of that name (exact), or null.
  const GXResourceMgr* Find(const char* name) const;

 private:
  std::vector<GXResourceMgr> m_list;
};
