// Loading an ODBC library turns SQLite's allocation statistics off before
// SQLite starts in the process: the databases opened afterwards allocate
// without the statistics' process-wide mutex, which shows as a memory count
// that stays at zero.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "driver_kit/odbc_library.h"

namespace {

struct NoEntries : GXOdbcLibrary {
  void Resolve(GXOdbcResolver&) {}
};

TEST(SqliteStatistics, OffOnceAnOdbcLibraryIsLoadedAndSqliteStartsAfter) {
  GXOdbcLoadReport report;
  // Whether or not the driver manager is found, the switch is set first.
  GXLoadOdbcLibrary<NoEntries>(1, "libodbc.so.2", report);

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "create table t(a integer, b text); insert into t values(1, 'one'), (2, 'two');"
                         "select b from t where a > 0 order by a;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(sqlite3_memory_used(), 0);
  sqlite3_close(db);
  // The switch was set once, by the load; asked again it answers the same.
  EXPECT_TRUE(GXSqliteStatisticsOff());
}

}  // namespace
