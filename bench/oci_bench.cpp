// Rows per second of the client library against plain SQLite in the same
// run: the array fetch (ofen, blocks of 100) beside a sqlite3_step loop over
// the same table, and array inserts (obndra arrays, oexn in blocks of 100,
// one commit) beside a prepare/bind/step/reset loop in one transaction, with
// single-row oexec inserts for reference.
//   oci_bench [both|oci|sqlite|ins-oci|ins-sqlite|ins-single] [runs]
//   (one mode and 1 run for callgrind)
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
               "CREATE TABLE fresh (id NUMBER(10), name VARCHAR2(30), price NUMBER(10,2), added DATE, "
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
__attribute__((noinline)) long fetch_with_library(lda_def* lda) {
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
__attribute__((noinline)) long fetch_with_sqlite(sqlite3* db) {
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

constexpr int kInsertRows = 10000;
const char* const kInsert = "INSERT INTO fresh (id, name, price, added, note) VALUES (:1, :2, :3, :4, :5)";

// The rows to insert, made before the timing: the library's arrays and the
// texts the plain loop binds.
struct InsertRows {
  int32_t id[kInsertRows];
  char name[kInsertRows][31];
  double price[kInsertRows];
  uint8_t added[kInsertRows][7];
  char added_text[kInsertRows][20];
  char note[kInsertRows][41];
};

InsertRows& insert_rows() {
  static InsertRows* rows = [] {
    auto* r = new InsertRows;
    for (int n = 0; n < kInsertRows; ++n) {
      r->id[n] = n + 1;
      std::snprintf(r->name[n], sizeof r->name[n], "item number %d", n + 1);
      r->price[n] = (n + 1) * 0.25;
      const int month = n % 12 + 1, day = n % 28 + 1, minute = n % 60;
      const uint8_t date[7] = {120, 126, static_cast<uint8_t>(month), static_cast<uint8_t>(day), 13,
                               static_cast<uint8_t>(minute + 1), static_cast<uint8_t>(minute + 1)};
      std::memcpy(r->added[n], date, 7);
      std::snprintf(r->added_text[n], sizeof r->added_text[n], "2026-%02d-%02d 12:%02d:%02d", month, day, minute,
                    minute);
      std::snprintf(r->note[n], sizeof r->note[n], "a note for row %d", n + 1);
    }
    return r;
  }();
  return *rows;
}

void empty_fresh(sqlite3* db) { sqlite3_exec(db, "DELETE FROM fresh", nullptr, nullptr, nullptr); }

// The client library: the five arrays bound once per block of 100 with
// obndra, oexn for each block, in manual commit with one ocom.
__attribute__((noinline)) long insert_with_library(lda_def* lda, bool arrays) {
  InsertRows& r = insert_rows();
  cda_def cda{};
  oopen(&cda, lda, nullptr, -1, -1, nullptr, -1);
  oparse(&cda, kInsert, -1, 0, 1);
  ocof(lda);
  const int block = arrays ? kBlock : 1;
  long rows = 0;
  for (int from = 0; from < kInsertRows; from += block) {
    obndra(&cda, ":1", -1, &r.id[from], 4, 3, -1, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0);
    obndra(&cda, ":2", -1, r.name[from], 31, 5, -1, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0);
    obndra(&cda, ":3", -1, &r.price[from], 8, 4, -1, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0);
    obndra(&cda, ":4", -1, r.added[from], 7, 12, -1, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0);
    obndra(&cda, ":5", -1, r.note[from], 41, 5, -1, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0);
    if ((arrays ? oexn(&cda, block, 0) : oexec(&cda)) != 0) return -1;
    rows += cda.rows_processed;
  }
  ocom(lda);
  ocon(lda);
  oclose(&cda);
  return rows;
}

// The plain loop: one statement, bound, stepped and reset per row, in one
// transaction.
__attribute__((noinline)) long insert_with_sqlite(sqlite3* db) {
  InsertRows& r = insert_rows();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO fresh (id, name, price, added, note) VALUES (?1, ?2, ?3, ?4, ?5)", -1, &st,
                     nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  long rows = 0;
  for (int n = 0; n < kInsertRows; ++n) {
    sqlite3_bind_int(st, 1, r.id[n]);
    sqlite3_bind_text(st, 2, r.name[n], -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 3, r.price[n]);
    sqlite3_bind_text(st, 4, r.added_text[n], -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, r.note[n], -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) != SQLITE_DONE) return -1;
    sqlite3_reset(st);
    ++rows;
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(st);
  return rows;
}

template <typename F>
double best_rows_per_second(F run, int runs, long expected = kRows) {
  double best = 0;
  for (int r = 0; r < runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    const long rows = run();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (rows != expected) {
      std::fprintf(stderr, "oci_bench: %ld rows, expected %ld\n", rows, expected);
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
  double library = 0, plain = 0, ins_arrays = 0, ins_single = 0, ins_plain = 0;
  insert_rows();  // made before any timing
  const bool all = mode == "both";
  // alternate the runs, so that all see the same machine; each insert starts
  // from an empty table, emptied outside the timing
  for (int r = 0; r < runs; ++r) {
    if (all || mode == "oci")
      library = std::max(library, best_rows_per_second([&] { return fetch_with_library(&lda); }, 1));
    if (all || mode == "sqlite") plain = std::max(plain, best_rows_per_second([&] { return fetch_with_sqlite(db); }, 1));
    if (all || mode == "ins-oci") {
      empty_fresh(db);
      ins_arrays = std::max(ins_arrays, best_rows_per_second([&] { return insert_with_library(&lda, true); }, 1,
                                                             kInsertRows));
    }
    if (all || mode == "ins-sqlite") {
      empty_fresh(db);
      ins_plain = std::max(ins_plain, best_rows_per_second([&] { return insert_with_sqlite(db); }, 1, kInsertRows));
    }
    if (all || mode == "ins-single") {
      empty_fresh(db);
      ins_single = std::max(ins_single, best_rows_per_second([&] { return insert_with_library(&lda, false); }, 1,
                                                             kInsertRows));
    }
  }
  ologof(&lda);
  sqlite3_close(db);
  std::printf("best of %d runs\n", runs);
  std::printf("fetch of %d rows of 5 columns\n", kRows);
  if (library > 0) std::printf("  ofen in blocks of %d: %12.0f rows/s\n", kBlock, library);
  if (plain > 0) std::printf("  sqlite3_step loop:     %12.0f rows/s\n", plain);
  if (library > 0 && plain > 0) std::printf("  ratio:                 %12.2f x\n", library / plain);
  std::printf("insert of %d rows of 5 columns, one commit\n", kInsertRows);
  if (ins_arrays > 0) std::printf("  oexn in blocks of %d: %12.0f rows/s\n", kBlock, ins_arrays);
  if (ins_plain > 0) std::printf("  sqlite3 bind/step loop:%12.0f rows/s\n", ins_plain);
  if (ins_arrays > 0 && ins_plain > 0) std::printf("  ratio:                 %12.2f x\n", ins_arrays / ins_plain);
  if (ins_single > 0) std::printf("  oexec, one row a call: %12.0f rows/s\n", ins_single);
  std::filesystem::remove_all(dir);
  return 0;
}
