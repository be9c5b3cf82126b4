/*
 * Opens one ODBC or CLI library and resolves its entry points by name into a record, which is
 * handed back only if no missing entry was refused.
 */
#include "odbc_library.h"

#include <dlfcn.h>

namespace {

// What a missing entry does: R refuses the library and is reported, L is only reported, S is
// ignored, and B acts like R unless SQLSetParam was resolved.
enum class Missing { R, S, L, B };

}  // namespace

std::unique_ptr<odbc_vector_t> LoadODBCLibrary(uint32_t driverId, const std::string& path,
                                               const GXOdbcLoadReport& report) {
  void* handle = dlopen(path.c_str(), RTLD_LAZY);
  if (!handle) {
    if (report.openFailed) report.openFailed(path, driverId);
    return nullptr;
  }
  auto record = std::make_unique<odbc_vector_t>();
  // Tested only after the whole table is resolved, so one load reports each reportable gap.
  bool refused = false;
  auto missing = [&](const char* entry, Missing policy) {
    switch (policy) {
      case Missing::S: return;
      case Missing::B:  // SQLSetParam comes earlier in the record and serves instead
        if (record->SQLSetParam) return;
        refused = true;
        break;
      case Missing::R: refused = true; break;
      case Missing::L: break;
    }
    if (report.entryMissing) report.entryMissing(entry, path);
  };
#define GX_ODBC_RESOLVE(entry, policy)                                                    \
  record->entry = reinterpret_cast<GX_ODBC_ENTRY_TYPE(entry)>(dlsym(handle, #entry));     \
  if (!record->entry) missing(#entry, Missing::policy);
  GX_ODBC_ENTRIES(GX_ODBC_RESOLVE)
#undef GX_ODBC_RESOLVE
  if (refused) return nullptr;
  record->handle = handle;
  record->driverId = driverId;
  return record;
}
