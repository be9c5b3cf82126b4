#include "driver_kit/sqlite_statistics.h"

#include <dlfcn.h>
#include <sqlite3.h>  // the switch's code and the entry's type only: SQLite is loaded, never linked

bool GXSqliteStatisticsOff() {
  static const bool off = [] {
    // The library stays loaded, so that the driver that loads it later finds
    // it started with the switch set.
    void* library = dlopen("libsqlite3.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!library) return false;
    using Config = int (*)(int, ...);
    auto config = reinterpret_cast<Config>(dlsym(library, "sqlite3_config"));
    return config && config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
  }();
  return off;
}
