// Reading and checking the configured resource managers.
#include "resource_mgr.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "gx/data2.h"
#include "gx/gds.h"
#include "gx/log_args.h"
#include "gx/ptr.h"

namespace {

// Changes the text in place. The lambda takes an unsigned char because std::tolower is undefined
// for negative values other than EOF, which a plain char above 127 may be.
void LowerCase(std::string& text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
}

// Reads into a temporary buffer and copies up to the first terminator. When the read fails, *out
// keeps its old value.
bool ReadText(IGXGDSKey* key, const char* name, std::string* out) {
  std::vector<char> buffer(GXResourceMgrLst::kTextSize, '\0');
  if (GXGDSGetKeyValueString(key, name, buffer.data(), GXResourceMgrLst::kTextSize) != GX_OK) return false;
  *out = buffer.data();
  return true;
}

}  // namespace

GXResourceMgrLst::GXResourceMgrLst(IGXContext* context, IGXEventLog* log, IGXMsgDB* database) {
  GetRM(context);
  const bool logs = log && database;
  // The driver type has to be settled first, since ParseOpenString picks its marker by it. An
  // entry that fails a check stays in the list with m_valid false, so indexes do not shift and
  // Find still returns it.
  for (size_t i = 0; i < m_list.size(); ++i) {
    GXResourceMgr& rm = m_list[i];
    if (SetDriverType(rm.m_databaseType, &rm.m_driver) != GX_OK) {
      rm.m_driver = 0;
      // SetDriverType has already lower-cased the text in place, so the log shows it in lower
      // case.
      if (logs) GXLogMsg(log, database, GXM_DA2_BADDBTYPE, GX_SEV_WARNING, 1, rm.m_databaseType);
      continue;
    }
    if (ParseOpenString(i, rm.m_driver) != GX_OK) {
      if (logs) GXLogMsg(log, database, GXM_DA2_BADOPENSTRING, GX_SEV_WARNING, 1);
      continue;
    }
    if (SetThreadMode(rm.m_threadModeText, &rm.m_threadMode) != GX_OK) {
      if (logs) GXLogMsg(log, database, GXM_DA2_BADTHREADMODE, GX_SEV_WARNING, 1);
      continue;
    }
    rm.m_valid = true;
  }
}

HRESULT GXResourceMgrLst::GetRM(IGXContext* context) {
  // A second call replaces the list, and each early return below leaves it empty. Pointers from
  // Find or GetResourceMgr do not outlive this line.
  m_list.clear();
  GXPtr<IGXGDSKey> instance = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrent(context));
  if (!instance) return GX_OK;
  GXPtr<IGXGDSKey> root;
  if (instance->GetSubKey(GX_DA2_RESOURCEMGR_KEY, root.put()) != GX_OK || !root) return GX_OK;
  std::vector<char> name(kTextSize, '\0');
  for (unsigned long index = 0; m_list.size() < kMaxResourceMgrs; ++index) {
    // Set again for each key because EnumSubKeys takes it by address.
    unsigned long size = kTextSize;
    if (root->EnumSubKeys(index, name.data(), &size) != GX_OK) break;
    // A key without a name is passed over. It advances the index but does not count towards
    // kMaxResourceMgrs.
    if (!name[0]) continue;
    GXPtr<IGXGDSKey> key;
    if (root->GetSubKey(name.data(), key.put()) != GX_OK || !key) break;
    // Built apart from the list and moved in only once all four values are read, so no half-read
    // entry is ever stored.
    GXResourceMgr rm;
    rm.m_name = name.data();
    if (!ReadText(key.get(), "OpenString", &rm.m_openString) || !ReadText(key.get(), "DatabaseType", &rm.m_databaseType) ||
        !ReadText(key.get(), "ThreadMode", &rm.m_threadModeText) ||
        GXGDSGetKeyValueLong(key.get(), "IsEnabled", &rm.m_enabled) != GX_OK)
      break;
    m_list.push_back(std::move(rm));
  }
  return GX_OK;
}

HRESULT GXResourceMgrLst::SetThreadMode(std::string& text, unsigned long* mode) {
  // The order of this table decides when a text holds several names, not their order in the text:
  // "single or multiple" gives GX_XA_THREAD_MULTIPLE.
  static constexpr struct {
    const char* part;
    unsigned long mode;
  } kModes[] = {{"multiple", GX_XA_THREAD_MULTIPLE},
                {"serialize_start", GX_XA_THREAD_SERIALIZE_START},
                {"serialize_all", GX_XA_THREAD_SERIALIZE_ALL},
                {"single", GX_XA_THREAD_SINGLE}};
  LowerCase(text);
  for (const auto& m : kModes) {
    if (text.find(m.part) != std::string::npos) {
      *mode = m.mode;
      return GX_OK;
    }
  }
  return GXE_NOTAVAILABLE;
}

HRESULT GXResourceMgrLst::SetDriverType(std::string& text, unsigned long* driver) {
  static constexpr struct {
    const char* name;
    unsigned long driver;
  } kTypes[] = {{"oracle", GX_JDBC_DRIVER_ORACLE_OCI},
                {"sybase", GX_JDBC_DRIVER_SYBASE_CTLIB},
                {"db2", GX_JDBC_DRIVER_DB2_CLI},
                {"mssql", GX_JDBC_DRIVER_ODBC}};
  LowerCase(text);
  for (const auto& t : kTypes) {
    // The whole text must match, so "oracle " with a trailing blank is refused. *driver is then
    // left as it was.
    if (text == t.name) {
      *driver = t.driver;
      return GX_OK;
    }
  }
  return GXE_NOTAVAILABLE;
}

HRESULT GXResourceMgrLst::ParseOpenString(size_t index, unsigned long driver) {
  GXResourceMgr* rm = GetResourceMgr(index);
  if (!rm) return GX_OK;
  // Cleared first, so that parsing an entry again for another driver does not keep the earlier
  // string.
  rm->m_hasConnStr = false;
  rm->m_connStr.clear();
  const char* marker = driver == GX_JDBC_DRIVER_ORACLE_OCI ? "DB=" : driver == GX_JDBC_DRIVER_SYBASE_CTLIB ? "-N" : nullptr;
  if (!marker) return GX_OK;
  const std::string& open = rm->m_openString;
  size_t start = open.find(marker);
  if (start == std::string::npos) return GX_OK;
  start += std::strlen(marker);
  const size_t end = open.find(driver == GX_JDBC_DRIVER_ORACLE_OCI ? '+' : ' ', start);
  // "...+DB=orders+Threads=true" gives "orders". Without a closing '+' or blank, the rest of the
  // open string is taken.
  rm->m_connStr = open.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // Set even for an empty name: "DB=+" makes GetConnStr return an empty text, not null.
  rm->m_hasConnStr = true;
  return GX_OK;
}

// Also returns disabled and invalid entries, so the caller has to check IsEnabled and IsValid. The
// pointer holds until the list is read again.
const GXResourceMgr* GXResourceMgrLst::Find(const char* name) const {
  if (!name) return nullptr;
  for (const GXResourceMgr& rm : m_list)
    if (rm.m_name == name) return &rm;
  return nullptr;
}
