// libgxct fetching 100,000 rows of five columns with array binding of 100,
// as a language command's rows and through a cursor of CS_CURSOR_ROWS 100,
// beside a sqlite3_step loop that reads the same columns of the same table
// into the same buffers, in the same run. Prints rows per second of each
// (best of 7 passes) and their ratios; then the CPU time ct_poll takes while
// an asynchronous send runs a statement of about 2 seconds.
//   ct_bench                   all, wall clock
//   ct_bench ct|cursor|sqlite  one pass of one side (for callgrind instruction counts)
//   ct_bench poll              the ct_poll measurement alone
#include <ctpublic.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "gxct_test.h"

namespace {

// Measures a client library against plain SQLite on data it builds itself: main makes a temporary
// server directory holding one database file, and the library side and the SQLite side both read
// that same file into one shared set of buffers. Each side returns the number of rows it read, and
// a count other than kRows turns the exit status to 1. The poll measurement needs only the open
// connection, not the table. Setup has to run in order: the table and the server list are written
// before the connection is made, and the directory is removed after it is closed.
constexpr int kRows = 100000;
constexpr int kBatch = 100;

// Column-wise storage for one batch: element i of each array belongs to row i. len and ind are
// indexed by column first, so that len[c] is the whole array one bind needs; the SQLite side
// leaves both untouched.
struct Buffers {
  CS_INT id[kBatch], qty[kBatch];
  char name[kBatch][32], code[kBatch][16];
  CS_FLOAT amount[kBatch];
  CS_INT len[5][kBatch];
  CS_SMALLINT ind[5][kBatch];
};

void MakeTable(const std::string& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  // The transaction opened here stays open until the commit after the loop. Without it each insert
  // would be a transaction of its own, and filling the table would be far slower.
  sqlite3_exec(db, "create table items (id int, name varchar(30), amount float, qty int, code char(12));"
                   "begin", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "insert into items values (?1, ?2, ?3, ?4, ?5)", -1, &st, nullptr);
  for (int i = 0; i < kRows; ++i) {
    // Row 1234 gets "item number 1234", 308.5, 234 and "C8638". The longest texts, "item number
    // 99999" and "C699993", fit their buffers with the terminator.
    std::string name = "item number " + std::to_string(i), code = "C" + std::to_string(i * 7);
    sqlite3_bind_int(st, 1, i);
    // SQLITE_TRANSIENT makes SQLite take its own copy, as the strings are rebuilt on each turn.
    sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 3, i * 0.25);
    sqlite3_bind_int(st, 4, i % 1000);
    sqlite3_bind_text(st, 5, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    // A stepped statement must be reset before it can take the next row's values.
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// The peer: the same columns into the same buffers, straight from SQLite.
long SqliteLoop(const std::string& file, Buffers& b) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "select id, name, amount, qty, code from items", -1, &st, nullptr);
  long rows = 0, sum = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    // Row 250 lands in slot 50: each batch overwrites the last, as array binding does on the other
    // side.
    int i = static_cast<int>(rows % kBatch);
    b.id[i] = sqlite3_column_int(st, 0);
    const unsigned char* name = sqlite3_column_text(st, 1);
    // The byte count is asked for after the text, so it is the length of the text form just
    // fetched. At most 31 bytes are copied, which leaves room for the terminator.
    size_t n = std::min<size_t>(static_cast<size_t>(sqlite3_column_bytes(st, 1)), sizeof b.name[i] - 1);
    std::memcpy(b.name[i], name, n);
    b.name[i][n] = '\0';
    b.amount[i] = sqlite3_column_double(st, 2);
    b.qty[i] = sqlite3_column_int(st, 3);
    const unsigned char* code = sqlite3_column_text(st, 4);
    n = std::min<size_t>(static_cast<size_t>(sqlite3_column_bytes(st, 4)), sizeof b.code[i] - 1);
    std::memcpy(b.code[i], code, n);
    b.code[i][n] = '\0';
    sum += b.qty[i];
    ++rows;
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  // qty lies between 0 and 999, so sum is never negative and the result is the plain row count;
  // the test only gives the summed values a use.
  return rows + (sum < 0 ? 1 : 0);
}

long CtFetch(CS_CONNECTION* con, Buffers& b, bool cursor) {
  CS_COMMAND* cmd = nullptr;
  ct_cmd_alloc(con, &cmd);
  char query[] = "select id, name, amount, qty, code from items";
  if (cursor) {
    // The three cursor commands are queued and go out with the single ct_send below. The row count
    // must be set after the declare and before the open.
    ct_cursor(cmd, CS_CURSOR_DECLARE, const_cast<char*>("bench"), CS_NULLTERM, query, CS_NULLTERM, CS_FOR_UPDATE);
    ct_cursor(cmd, CS_CURSOR_ROWS, nullptr, CS_UNUSED, nullptr, CS_UNUSED, kBatch);
    ct_cursor(cmd, CS_CURSOR_OPEN, nullptr, CS_UNUSED, nullptr, CS_UNUSED, CS_UNUSED);
  } else {
    ct_command(cmd, CS_LANG_CMD, query, CS_NULLTERM, CS_UNUSED);
  }
  ct_send(cmd);
  long rows = 0;
  CS_INT type;
  while (ct_results(cmd, &type) == CS_SUCCEED) {
    // Results that carry no rows, such as a command's completion, are passed over. A failure also
    // ends the loop, and shows as a short count to the caller.
    if (type != CS_ROW_RESULT && type != CS_CURSOR_RESULT) continue;
    // item counts columns from 1, as ct_bind does, while the arrays count from 0. Every bind of a
    // result must use the same count, here kBatch. For text, maxlength includes the terminator
    // that CS_FMT_NULLTERM asks for.
    auto bind = [&](CS_INT item, CS_INT datatype, CS_INT maxlength, void* buffer) {
      CS_DATAFMT f;
      std::memset(&f, 0, sizeof f);
      f.datatype = datatype;
      f.maxlength = maxlength;
      f.count = kBatch;
      f.format = datatype == CS_CHAR_TYPE ? CS_FMT_NULLTERM : CS_FMT_UNUSED;
      ct_bind(cmd, item, &f, buffer, b.len[item - 1], b.ind[item - 1]);
    };
    bind(1, CS_INT_TYPE, 4, b.id);
    bind(2, CS_CHAR_TYPE, 32, b.name);
    bind(3, CS_FLOAT_TYPE, 8, b.amount);
    bind(4, CS_INT_TYPE, 4, b.qty);
    bind(5, CS_CHAR_TYPE, 16, b.code);
    // Set by each fetch to the rows it delivered, so full batches take 1000 fetches for the
    // 100,000 rows.
    CS_INT n = 0;
    while (ct_fetch(cmd, CS_UNUSED, CS_UNUSED, CS_UNUSED, &n) == CS_SUCCEED) rows += n;
  }
  ct_cmd_drop(cmd);
  return rows;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double ThreadCpuSeconds() {
  // This clock counts the calling thread alone, and stands still while that thread sleeps.
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// An asynchronous send of a statement of about 2 seconds, polled as the
// driver's BusyWait does (ct_poll with 100 ms until it answers); prints the
// wall time and the CPU time of the polling thread.
int PollCost(CS_CONNECTION* con) {
  // a counting statement; its length is found first so that it takes ~2 s
  auto run_count = [&](long n, bool async, double& cpu) {
    CS_COMMAND* cmd = nullptr;
    ct_cmd_alloc(con, &cmd);
    CS_INT io = async ? CS_ASYNC_IO : CS_SYNC_IO;
    ct_cmd_props(cmd, CS_SET, CS_NETIO, &io, CS_UNUSED, nullptr);
    std::string sql = "with recursive c(n) as (select 1 union all select n + 1 from c where n < " +
                      std::to_string(n) + ") select count(*) from c";
    ct_command(cmd, CS_LANG_CMD, sql.c_str(), CS_NULLTERM, CS_UNUSED);
    const double cpu0 = ThreadCpuSeconds();
    CS_RETCODE rc = ct_send(cmd);
    int polls = 0;
    // Only a pending send is polled; a synchronous one returns 0 polls. Each timeout stands for
    // about 100 ms waited, so 2 seconds give about 20.
    if (rc == CS_PENDING) {
      CS_INT status = 0;
      while (ct_poll(nullptr, con, 100, nullptr, nullptr, nullptr, &status) == CS_TIMED_OUT) ++polls;
    }
    // Read before the results are fetched, so the figure covers the send and the polling only.
    cpu = ThreadCpuSeconds() - cpu0;
    CS_INT type;
    while (ct_results(cmd, &type) == CS_SUCCEED) {
      // The count's single row is discarded unread, which lets ct_results move on to the next
      // result.
      if (type == CS_ROW_RESULT) ct_cancel(nullptr, cmd, CS_CANCEL_CURRENT);
    }
    ct_cmd_drop(cmd);
    return polls;
  };
  double cpu = 0;
  auto t0 = std::chrono::steady_clock::now();
  run_count(1000000, false, cpu);
  const double per_million = Seconds(t0);
  // If a million steps took 0.25 s, n becomes 8,000,000. The calibration's cpu value is
  // overwritten by the second run.
  const long n = static_cast<long>(2.0 / per_million * 1e6);
  t0 = std::chrono::steady_clock::now();
  const int polls = run_count(n, true, cpu);
  const double wall = Seconds(t0);
  std::printf("ct_poll: %.2f s asynchronous statement, %d polls of 100 ms, polling thread CPU %.4f s = %.2f%% of one core"
              " (goal < 2%%)\n",
              wall, polls, cpu, 100.0 * cpu / wall);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "both";
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char tmpl[] = "/tmp/ct_bench_XXXXXX";
  std::filesystem::path root = mkdtemp(tmpl);
  std::filesystem::path dir = root / "srv";
  std::filesystem::create_directories(dir);
  gxct_add_login(dir.c_str(), "bench", "bench", "bench");
  MakeTable((dir / "bench.db").string());
  // The temporary stream closes at the end of this statement, so the file is complete before
  // anything reads it.
  std::ofstream(root / "servers.conf") << "srv = " << dir.string() << "\n";
  setenv("GXCT_CONFIG", (root / "servers.conf").c_str(), 1);

  CS_CONTEXT* ctx = nullptr;
  CS_CONNECTION* con = nullptr;
  cs_ctx_alloc(CS_VERSION_100, &ctx);
  ct_init(ctx, CS_VERSION_100);
  ct_con_alloc(ctx, &con);
  ct_con_props(con, CS_SET, CS_USERNAME, const_cast<char*>("bench"), CS_NULLTERM, nullptr);
  ct_con_props(con, CS_SET, CS_PASSWORD, const_cast<char*>("bench"), CS_NULLTERM, nullptr);
  if (ct_connect(con, const_cast<char*>("srv"), CS_NULLTERM) != CS_SUCCEED) {
    std::fprintf(stderr, "ct_bench: connect failed\n");
    return 1;
  }
  static Buffers b;
  std::string file = (dir / "bench.db").string();
  int status = 0;
  if (mode == "ct" || mode == "cursor") {
    status = CtFetch(con, b, mode == "cursor") == kRows ? 0 : 1;
  } else if (mode == "sqlite") {
    status = SqliteLoop(file, b) == kRows ? 0 : 1;
  } else if (mode == "poll") {
    status = PollCost(con);
  } else {
    // Start values above any real pass, so the first pass replaces them. The three sides take
    // turns within each pass, so a slow spell of the machine does not fall on one side alone.
    double best_ct = 1e9, best_cursor = 1e9, best_sqlite = 1e9;
    for (int pass = 0; pass < 7; ++pass) {
      auto t0 = std::chrono::steady_clock::now();
      long a = CtFetch(con, b, false);
      best_ct = std::min(best_ct, Seconds(t0));
      auto t1 = std::chrono::steady_clock::now();
      long c = SqliteLoop(file, b);
      best_sqlite = std::min(best_sqlite, Seconds(t1));
      auto t2 = std::chrono::steady_clock::now();
      long d = CtFetch(con, b, true);
      best_cursor = std::min(best_cursor, Seconds(t2));
      if (a != kRows || c != kRows || d != kRows) status = 1;
    }
    std::printf("rows: %d of 5 columns (int, varchar, float, int, char), array binding of %d\n", kRows, kBatch);
    std::printf("libgxct ct_fetch:            %.0f rows/s\n", kRows / best_ct);
    std::printf("libgxct cursor, rows %d:    %.0f rows/s\n", kBatch, kRows / best_cursor);
    std::printf("sqlite3_step loop:           %.0f rows/s\n", kRows / best_sqlite);
    // With equal row counts, the ratio of times inverted is the ratio of speeds: 0.08 s for SQLite
    // against 0.10 s gives 0.80.
    std::printf("ratio ct_fetch: %.2f, cursor: %.2f (target >= 0.80)\n", best_sqlite / best_ct,
                best_sqlite / best_cursor);
    PollCost(con);
  }
  // Teardown runs from the inside out: the connection is closed before it is dropped, and the
  // library is exited before its context goes.
  ct_close(con, CS_FORCE_CLOSE);
  ct_con_drop(con);
  ct_exit(ctx, CS_FORCE_EXIT);
  cs_ctx_drop(ctx);
  std::filesystem::remove_all(root);
  return status;
}
