// The database of the data-access benchmarks: a SQLite file in a new
// temporary directory with the table rows (id INTEGER, name TEXT, amount
// REAL) of 100,000 rows. The directory is removed with the object.
#pragma once

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "gx/dataaccess.h"

class BenchRowsDatabase {
 public:
  explicit BenchRowsDatabase(const char* name) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "_XXXXXX")).string();
    if (!mkdtemp(pattern.data())) abort();
    dir = pattern;
    file = dir + "/bench.db";
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE rows (id INTEGER, name TEXT, amount REAL);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
                 " INSERT INTO rows SELECT i, 'name ' || i, i * 0.5 FROM n;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  ~BenchRowsDatabase() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  BenchRowsDatabase(const BenchRowsDatabase&) = delete;
  BenchRowsDatabase& operator=(const BenchRowsDatabase&) = delete;

  std::string dir, file;
};

// Reads every row of a result set from the current one on, as the
// benchmarks' native side does (each column's text into a buffer of
// `Size` bytes); the rows read, and in *sum a figure of the texts read.
template <size_t Size>
[[gnu::noinline]] long BenchReadRows(IGXResultSet* rs, long* sum) {
  char buffer[Size];
  long rows = 0;
  *sum = 0;
  do {
    for (unsigned long ordinal = 1; ordinal <= 3; ++ordinal) {
      if (rs->GetValueByOrd(ordinal, buffer, sizeof buffer) != GX_OK) abort();
      *sum += buffer[0];
    }
    ++rows;
  } while (rs->FetchNext() == GX_OK);
  return rows;
}
