// The ODBC or CLI libraries of a driver module over ODBC, loaded at run time
// (never linked): each driver's record of entry points resolved by name, and
// the set of libraries a module loaded with one environment handle each.
// The ODBC drivers of both families use it, each with its own record:
//
//   #define MY_ENTRIES(X) X(SQLAllocEnv, Required) X(SQLColAttributes, Logged) ...
//   struct my_vector_t : GXOdbcLibrary { GX_ODBC_RECORD(MY_ENTRIES) };
//
// Types and codes are the standard's, from the system's <sql.h> and
// <sqlext.h>; only the prototypes' types are taken from them.
#pragma once

#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "gx/context.h"
#include "gx/gds.h"
#include "gx/ptr.h"
#include "gx/results.h"
#include "gx/value.h"
#include "driver_kit/sqlite_statistics.h"

// The type of an entry point: the standard's prototype.
#define GX_ODBC_ENTRY_TYPE(name) decltype(&::name)

constexpr bool GXOdbcOk(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// How a library without an entry point is treated.
enum class GXOdbcNeed : uint8_t {
  Required,        // refused, the missing entry logged
  Silent,          // accepted silently
  Logged,          // logged, the library still accepted
  UnlessSetParam,  // refused (and logged) only when SQLSetParam is missing too
};

// How loading went, told to the module's logger.
struct GXOdbcLoadReport {
  std::function<void(const std::string& path, uint32_t driverId)> openFailed;
  // `refused`: the library is not taken for want of it.
  std::function<void(const char* entry, const std::string& path, bool refused)> entryMissing;
};

// Looks entry points up in one opened library and keeps whether one it
// cannot do without was missing.
class GXOdbcResolver {
 public:
  GXOdbcResolver(void* handle, const std::string& path, const GXOdbcLoadReport& report)
      : m_handle(handle), m_path(path), m_report(report) {}
  void* Symbol(const char* name) const { return dlsym(m_handle, name); }
  const std::string& Path() const { return m_path; }
  void* Resolve(const char* name, GXOdbcNeed need) {
    void* found = Symbol(name);
    if (found) return found;
    bool refused = false;
    switch (need) {
      case GXOdbcNeed::Silent: return nullptr;
      case GXOdbcNeed::UnlessSetParam:
        if (Symbol("SQLSetParam")) return nullptr;  // it serves instead
        refused = true;
        break;
      case GXOdbcNeed::Required: refused = true; break;
      case GXOdbcNeed::Logged: break;
    }
    m_refused = m_refused || refused;
    if (m_report.entryMissing) m_report.entryMissing(name, m_path, refused);
    return nullptr;
  }
  bool Refused() const { return m_refused; }

 private:
  void* m_handle;
  const std::string& m_path;
  const GXOdbcLoadReport& m_report;
  bool m_refused = false;
};

// What every record holds beside its entry points.
struct GXOdbcLibrary {
  void* handle = nullptr;
  uint32_t driverId = 0;
  std::string name;  // the driver's display name ("NAME")
};

#define GX_ODBC_RECORD_FIELD(name, need) GX_ODBC_ENTRY_TYPE(name) name = nullptr;
#define GX_ODBC_RECORD_RESOLVE(name, need) \
  name = reinterpret_cast<GX_ODBC_ENTRY_TYPE(name)>(resolver.Resolve(#name, GXOdbcNeed::need));
// A record's entry fields, in the list's order, and their resolution.
#define GX_ODBC_RECORD(LIST)         \
  LIST(GX_ODBC_RECORD_FIELD)         \
  void Resolve(GXOdbcResolver& resolver) { LIST(GX_ODBC_RECORD_RESOLVE) }

// Opens `path` and resolves every entry point, all of them even after a
// failure; `before` runs first on the opened library (a switch looked up
// by name). Null when the library cannot be opened or lacks an entry it
// cannot do without; the library then stays loaded (as a loaded library
// always does).
template <class Record>
std::unique_ptr<Record> GXLoadOdbcLibrary(uint32_t driverId, const std::string& path, const GXOdbcLoadReport& report,
                                          const std::function<void(GXOdbcResolver&)>& before = {}) {
  GXSqliteStatisticsOff();  // before the driver manager can load a driver that starts SQLite
  void* handle = dlopen(path.c_str(), RTLD_LAZY);
  if (!handle) {
    if (report.openFailed) report.openFailed(path, driverId);
    return nullptr;
  }
  auto record = std::make_unique<Record>();
  GXOdbcResolver resolver(handle, path, report);
  if (before) before(resolver);
  record->Resolve(resolver);
  if (resolver.Refused()) return nullptr;
  record->handle = handle;
  record->driverId = driverId;
  return record;
}

// A driver a module serves: its id and the last part of its keys.
struct GXOdbcServedDriver {
  uint32_t id;
  const char* name;
};

// The libraries a module loaded, in load order (a library's index is the
// "internal driver id" the module's objects keep), each with one ODBC
// environment handle made on first use.
template <class Record>
class GXOdbcLibrarySet {
 public:
  static constexpr HRESULT kNoEnvironment = 0x8024000F;

  struct LoadReport : GXOdbcLoadReport {
    std::function<void(uint32_t driverId)> noLibrary;  // the driver has no LIBRARY
  };

  // For each served driver, the library named by LIBRARY below
  // "<root>\DRIVERS\<id>" with its NAME; `before` gets the driver id and
  // the opened library. Loads once: a library once loaded stays loaded.
  // The number of libraries loaded.
  size_t Load(IGXContext* context, const char* root, std::span<const GXOdbcServedDriver> drivers,
              const LoadReport& report,
              const std::function<void(uint32_t driverId, GXOdbcResolver&)>& before = {}) {
    std::lock_guard hold(m_mutex);
    if (!m_records.empty()) return m_records.size();
    for (const GXOdbcServedDriver& driver : drivers) {
      const std::string key = std::string(root) + "\\DRIVERS\\" + std::to_string(driver.id);
      char path[256] = "";
      GXGDSCurrentGetString(context, key.c_str(), "LIBRARY", path, sizeof path, nullptr);
      if (!path[0]) {
        if (report.noLibrary) report.noLibrary(driver.id);
        continue;
      }
      std::function<void(GXOdbcResolver&)> hook;
      if (before) hook = [&](GXOdbcResolver& r) { before(driver.id, r); };
      std::unique_ptr<Record> record = GXLoadOdbcLibrary<Record>(driver.id, path, report, hook);
      if (!record) continue;
      char name[256] = "";
      GXGDSCurrentGetString(context, key.c_str(), "NAME", name, sizeof name, nullptr);
      record->name = name;
      m_records.push_back(std::move(record));
    }
    m_environments.assign(m_records.size(), SQL_NULL_HENV);
    m_count.store(static_cast<int32_t>(m_records.size()), std::memory_order_release);
    return m_records.size();
  }

  // The records are fixed once loaded: they are read without the lock.
  int32_t Count() const { return m_count.load(std::memory_order_acquire); }
  // The index of the library of `driverId`, or -1.
  int32_t IndexOf(unsigned long driverId) const {
    const int32_t n = Count();
    for (int32_t i = 0; i < n; ++i)
      if (m_records[i]->driverId == driverId) return i;
    return -1;
  }
  // Null for an index that is no library. A record stays until the set goes.
  const Record* At(int32_t index) const {
    return index >= 0 && index < Count() ? m_records[index].get() : nullptr;
  }
  // The display name for the log: the library's NAME, "ODBC" for none.
  std::string Name(int32_t index) const {
    const Record* r = At(index);
    return r ? r->name : std::string("ODBC");
  }

  // The library's environment handle, made once, also when two first uses
  // meet: 0, or 0x8024000F when it cannot be made.
  HRESULT ValidateEnvironment(int32_t index) {
    const Record* r = At(index);
    if (!r) return kNoEnvironment;
    std::lock_guard hold(m_mutex);
    if (m_environments[index]) return GX_OK;
    SQLHENV env = SQL_NULL_HENV;
    if (r->SQLAllocEnv(&env) != SQL_SUCCESS) return kNoEnvironment;
    m_environments[index] = env;
    return GX_OK;
  }
  SQLHENV Environment(int32_t index) const {
    std::lock_guard hold(m_mutex);
    return index >= 0 && static_cast<size_t>(index) < m_environments.size() ? m_environments[index]
                                                                               : SQL_NULL_HENV;
  }
  // Frees every environment made; `failed(index)` after a refused free.
  void FreeEnvironments(const std::function<void(int32_t index)>& failed) {
    std::vector<SQLHENV> environments;
    {
      std::lock_guard hold(m_mutex);
      environments.swap(m_environments);
      m_environments.assign(environments.size(), SQL_NULL_HENV);
    }
    for (size_t i = 0; i < environments.size(); ++i)
      if (environments[i] && m_records[i]->SQLFreeEnv(environments[i]) != SQL_SUCCESS && failed)
        failed(static_cast<int32_t>(i));
  }

  // The data source names the library of `driverId` lists, under the number
  // of the call that gave each ("1", "2" ...; an empty name is skipped, its
  // number left out). GXE_NOTAVAILABLE without that library, its environment, a
  // list (`noList` is told) or SQLDataSources; 0x80240011 when a call fails.
  HRESULT DataSources(unsigned long driverId, IGXValList** out, const std::function<void(int32_t index)>& noList) {
    if (!out) return GXE_NOTAVAILABLE;
    *out = nullptr;
    const int32_t index = IndexOf(driverId);
    if (index < 0 || ValidateEnvironment(index) != GX_OK) return GXE_NOTAVAILABLE;
    GXPtr<IGXValList> list = GXPtr<IGXValList>::Adopt(GXCreateValList());
    if (!list) {
      if (noList) noList(index);
      return GXE_NOTAVAILABLE;
    }
    const Record* r = At(index);
    if (!r->SQLDataSources) return GXE_NOTAVAILABLE;
    SQLRETURN rc = SQL_SUCCESS;
    for (int n = 1;; ++n) {
      SQLCHAR name[33] = "";
      SQLCHAR description[256] = "";
      SQLSMALLINT nameLength = 0, descriptionLength = 0;
      rc = r->SQLDataSources(Environment(index), n == 1 ? SQL_FETCH_FIRST : SQL_FETCH_NEXT, name, sizeof name,
                             &nameLength, description, sizeof description, &descriptionLength);
      if (rc != SQL_SUCCESS) break;
      if (nameLength != 0) {
        name[sizeof name - 1] = 0;
        GXSetValListString(list.get(), std::to_string(n).c_str(), reinterpret_cast<char*>(name));
      }
    }
    if (rc != SQL_NO_DATA && rc != SQL_SUCCESS_WITH_INFO) return GXE_CF_FAIL;
    *out = list.detach();
    return GX_OK;
  }

 private:
  mutable std::mutex m_mutex;
  std::vector<std::unique_ptr<Record>> m_records;  // fixed after the first load
  std::atomic<int32_t> m_count{0};                 // published after the load
  std::vector<SQLHENV> m_environments;
};
