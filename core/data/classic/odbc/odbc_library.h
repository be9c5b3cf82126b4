// One loaded ODBC or CLI library: its handle, the driver it serves and every
// entry point resolved by name (odbc_api.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "odbc_api.h"

struct odbc_vector_t {
#define GX_ODBC_FIELD(name, policy) GX_ODBC_ENTRY_TYPE(name) name = nullptr;
  GX_ODBC_ENTRIES(GX_ODBC_FIELD)
#undef GX_ODBC_FIELD
  void* handle = nullptr;
  uint32_t driverId = 0;
  std::string name;  // the driver's display name ("NAME")
};

// How loading a library went, told to the caller's logger: the library could
// not be opened, or one of its entry points is missing and worth saying so.
struct GXOdbcLoadReport {
  std::function<void(const std::string& path, uint32_t driverId)> openFailed;
  std::function<void(const char* entry, const std::string& path)> entryMissing;
};

// Opens `path` and resolves every entry point, all of them even after a
// failure. Null when the library cannot be opened or lacks an entry it
// cannot do without; the library then stays loaded (as a loaded library
// always does).
std::unique_ptr<odbc_vector_t> LoadODBCLibrary(uint32_t driverId, const std::string& path,
                                               const GXOdbcLoadReport& report);
