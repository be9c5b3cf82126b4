// The Orders page's SQL straight through SQLite, the peer of the /Orders miss
// in bench/http_orders.sh: the parent query (every customer, by name), then
// one child query per customer (its orders by id), every value read, as the
// page's hierarchical query asks for them; each thread has its own
// connection, and SQLite's allocation statistics are off, as the engine
// runs it (core/data/driver_kit/sqlite_statistics.h).
//   reused  the two statements prepared once, bound and reset per page;
//   fresh   every query prepared from its text and finalised, the child's
//           text with its parent's id in it, as the page's query sends them.
//
//   orders_sql_bench DATABASE [threads] [seconds] [reused|fresh]
//
// Prints pages per second over all threads and the process's CPU time per
// page in microseconds: "pages/s 12345 cpu_us 81.0".
#include <sqlite3.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

constexpr const char* kCustomers = "select id, name, city from customers where name = ?1 or ?1 = '' order by name";
constexpr const char* kOrders = "select id, item, quantity from orders where orders.customer_id = ?1 order by id";

struct Page {
  sqlite3* db = nullptr;
  sqlite3_stmt* customers = nullptr;
  sqlite3_stmt* orders = nullptr;
  const bool fresh;

  Page(const char* file, bool freshStatements) : fresh(freshStatements) {
    if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
        (!fresh && (!Prepare(kCustomers, &customers) || !Prepare(kOrders, &orders))))
      Fail(file);
  }
  bool Prepare(const char* text, sqlite3_stmt** out) {
    return sqlite3_prepare_v2(db, text, -1, out, nullptr) == SQLITE_OK;
  }
  [[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "orders_sql_bench: %s: %s\n", what, db ? sqlite3_errmsg(db) : "cannot open");
    std::exit(1);
  }
  ~Page() {
    sqlite3_finalize(orders);
    sqlite3_finalize(customers);
    sqlite3_close(db);
  }
  // One page's rows; returns how many values were read.
  long Run() {
    long values = 0, sum = 0;
    if (fresh && !Prepare("select id, name, city from customers where name = '' or '' = '' order by name", &customers))
      Fail("customers");
    if (!fresh) sqlite3_bind_text(customers, 1, "", 0, SQLITE_STATIC);
    while (sqlite3_step(customers) == SQLITE_ROW) {
      for (int c = 1; c < 3; ++c) sum += sqlite3_column_bytes(customers, c) + (sqlite3_column_text(customers, c) ? 1 : 0);
      if (fresh) {
        const std::string text = "select id, item, quantity from orders where orders.customer_id = " +
                                 std::to_string(sqlite3_column_int64(customers, 0)) + " order by id";
        if (!Prepare(text.c_str(), &orders)) Fail("orders");
      } else {
        sqlite3_bind_int64(orders, 1, sqlite3_column_int64(customers, 0));
      }
      values += 3;
      while (sqlite3_step(orders) == SQLITE_ROW) {
        sum += sqlite3_column_int64(orders, 0) + sqlite3_column_int64(orders, 2);
        sum += sqlite3_column_bytes(orders, 1) + (sqlite3_column_text(orders, 1) ? 1 : 0);
        values += 3;
      }
      if (fresh) {
        sqlite3_finalize(orders);
        orders = nullptr;
      } else {
        sqlite3_reset(orders);
      }
    }
    if (fresh) {
      sqlite3_finalize(customers);
      customers = nullptr;
    } else {
      sqlite3_reset(customers);
    }
    if (sum == 42) std::fputc(' ', stderr);  // keeps the reads
    return values;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: orders_sql_bench DATABASE [threads] [seconds] [reused|fresh]\n");
    return 2;
  }
  const int threads = argc > 2 ? std::atoi(argv[2]) : 1;
  const double seconds = argc > 3 ? std::atof(argv[3]) : 3.0;
  const std::string mode = argc > 4 ? argv[4] : "reused";
  if (threads < 1 || threads > 1024 || seconds <= 0 || (mode != "reused" && mode != "fresh")) {
    std::fprintf(stderr, "orders_sql_bench: threads 1-1024, seconds above 0, reused or fresh\n");
    return 2;
  }
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  std::atomic<bool> stop{false};
  std::atomic<long> pages{0};
  std::vector<std::thread> workers;
  const double cpuStart = ProcessCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      Page page(argv[1], mode == "fresh");
      long mine = 0;
      while (!stop.load(std::memory_order_relaxed)) {
        if (page.Run() == 0) {
          std::fprintf(stderr, "orders_sql_bench: the database has no customers\n");
          std::exit(1);
        }
        ++mine;
      }
      pages += mine;
    });
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (std::thread& w : workers) w.join();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = ProcessCpuSeconds() - cpuStart;
  const long n = pages.load();
  std::printf("pages/s %.0f cpu_us %.1f\n", n / wall, n ? cpu * 1e6 / n : 0.0);
  return 0;
}
