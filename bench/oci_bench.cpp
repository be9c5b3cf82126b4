// Rows per second of the client library's array fetch (ofen, blocks of 100)
// against a plain sqlite3_step loop over the same table in the same run.
//   oci_bench [both|oci|sqlite] [runs]   (one mode and 1 run for callgrind)
#include "gxoci_test.h"
#include "oci7.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kRows = 100000;
constexpr int kBlock = 100;
const char* const kQuery = "SELECT id, name, price, added, note FROM items";

void make_database(const std::string& dir) {
  const std::string path = dir + "/bench.db";
  gxoci_test::add_user(path, "bench", "bench");
  std::ofstream(dir + "/aliases.conf") << "bench = bench.db\n";
  setenv("GXOCI_CONFIG", (dir + "/aliases.conf").c_str(), 1);
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db,
               "CREATE TABLE items (id NUMBER(10), name VARCHAR2(30), price NUMBER(10,2), added DATE, "
               "note VARCHAR2(40));"
               "BEGIN;"
               "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 100000) "
               "INSERT INTO items SELECT n, 'item number ' || n, n * 0.25, "
               "printf('2026-%02d-%02d 12:%02d:%02d', n % 12 + 1, n % 28 + 1, n % 60, n % 60), "
               "'a note for row ' || n FROM k;"
               "COMMIT;",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// The client library on an open logon: five columns defined as arrays of
// 100, fetched with ofen.
long fetch_with_library(lda_def* lda) {
  cda_def cda{};
  oopen(&cda, lda, nullptr, -1, -1, nullptr, -1);
  static int32_t id[kBlock];
  static char name[kBlock][31], note[kBlock][41];
  static double price[kBlock];
  static uint8_t added[kBlock][7];
  static int16_t ind[5][kBlock];
  static uint16_t len[5][kBlock];
  oparse(&cda, kQuery, -1, 0, 1);
  odefin(&cda, 1, id, 4, 3, 0, ind[0], nullptr, 0, 0, len[0], nullptr);
  odefin(&cda, 2, name, 31, 5, 0, ind[1], nullptr, 0, 0, len[1], nullptr);
  odefin(&cda, 3, price, 8, 4, 0, ind[2], nullptr, 0, 0, len[2], nullptr);
  odefin(&cda, 4, added, 7, 12, 0, ind[3], nullptr, 0, 0, len[3], nullptr);
  odefin(&cda, 5, note, 41, 5, 0, ind[4], nullptr, 0, 0, len[4], nullptr);
  oexec(&cda);
  long rows = 0;
  int rc = 0;
  long check = 0;
  while (rc == 0) {
    rc = ofen(&cda, kBlock);
    const long got = static_cast<long>(cda.rows_processed) - rows;
    for (long r = 0; r < got; ++r) check += id[r] + added[r][2];
    rows = cda.rows_processed;
  }
  oclose(&cda);
  return rc == -1403 && check > 0 ? rows : -1;
}

// The plain loop on an open connection: the same values copied out of each row.
long fetch_with_sqlite(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, kQuery, -1, &st, nullptr);
  long rows = 0, check = 0;
  char name[31], added[20], note[41];
  while (sqlite3_step(st) == SQLITE_ROW) {
    const int id = sqlite3_column_int(st, 0);
    auto copy = [&](int col, char* out, size_t size) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
      const size_t n = std::min(static_cast<size_t>(sqlite3_column_bytes(st, col)), size - 1);
      std::memcpy(out, t, n);
      out[n] = 0;
    };
    copy(1, name, sizeof name);
    const double price = sqlite3_column_double(st, 2);
    copy(3, added, sizeof added);
    copy(4, note, sizeof note);
    check += id + added[6] + static_cast<long>(price);
    ++rows;
  }
  sqlite3_finalize(st);
  return check > 0 ? rows : -1;
}

template <typename F>
double best_rows_per_second(F run, int runs) {
  double best = 0;
  for (int r = 0; r < runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    const long rows = run();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (rows != kRows) {
      std::fprintf(stderr, "oci_bench: fetched %ld rows, expected %d\n", rows, kRows);
      std::exit(1);
    }
    best = std::max(best, rows / s);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "both";
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  char pattern[] = "/tmp/oci-bench-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  make_database(dir);
  const std::string path = dir + "/bench.db";
  // Both connect once, outside the timing: a logon checks a salted password hash.
  lda_def lda{};
  hda_def hda{};
  sqlite3* db = nullptr;
  if (olog(&lda, &hda, "bench/bench@bench", -1, nullptr, -1, nullptr, -1, 0) ||
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)) {
    std::fprintf(stderr, "oci_bench: cannot connect\n");
    return 1;
  }
  double library = 0, plain = 0;
  // alternate the two, so that both see the same machine
  for (int r = 0; r < runs; ++r) {
    if (mode != "sqlite") library = std::max(library, best_rows_per_second([&] { return fetch_with_library(&lda); }, 1));
    if (mode != "oci") plain = std::max(plain, best_rows_per_second([&] { return fetch_with_sqlite(db); }, 1));
  }
  ologof(&lda);
  sqlite3_close(db);
  std::printf("%d rows of 5 columns, best of %d runs\n", kRows, runs);
  if (library > 0) std::printf("  ofen in blocks of %d: %12.0f rows/s\n", kBlock, library);
  if (plain > 0) std::printf("  sqlite3_step loop:     %12.0f rows/s\n", plain);
  if (library > 0 && plain > 0) std::printf("  ratio:                 %12.2f x\n", library / plain);
  std::filesystem::remove_all(dir);
  return 0;
}
