#include "test_hooks.h"

#include "gxoci_test.h"
#include "password_hash.h"
#include "procedures.h"
#include "session_setup.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gxoci {
namespace {

constexpr size_t kMaxParsedTexts = 10000;

struct Hooks {
  std::atomic<bool> in_use{false};  // set by the first test-control call
  std::atomic<bool> armed{false};   // failures, delays or logon answers are waiting
  std::mutex mutex;
  std::map<std::string, int> counts;
  std::map<std::string, int> failures;
  std::map<std::string, int> delays;
  std::deque<int> logons;
  std::vector<std::string> parsed;

  void rearm() { armed = !failures.empty() || !delays.empty() || !logons.empty(); }
};

Hooks& hooks() {
  static Hooks h;
  return h;
}

}  // namespace

int enter_call(const char* name, int* delay_ms) {
  if (delay_ms) *delay_ms = 0;
  Hooks& h = hooks();
  if (!h.in_use.load(std::memory_order_relaxed)) return 0;
  int delay = 0, failure = 0;
  {
    std::lock_guard lock(h.mutex);
    ++h.counts[name];
    if (h.armed) {
      if (auto it = h.delays.find(name); it != h.delays.end()) {
        delay = it->second;
        h.delays.erase(it);
      }
      if (auto it = h.failures.find(name); it != h.failures.end()) {
        failure = it->second;
        h.failures.erase(it);
      }
      h.rearm();
    }
  }
  if (delay_ms) *delay_ms = delay;
  else if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  return failure;
}

int next_logon_answer() {
  Hooks& h = hooks();
  if (!h.armed.load(std::memory_order_relaxed)) return -1;
  std::lock_guard lock(h.mutex);
  if (h.logons.empty()) return -1;
  const int code = h.logons.front();
  h.logons.pop_front();
  h.rearm();
  return code;
}

void note_parsed(std::string_view text) {
  Hooks& h = hooks();
  if (!h.in_use.load(std::memory_order_relaxed)) return;
  std::lock_guard lock(h.mutex);
  if (h.parsed.size() < kMaxParsedTexts) h.parsed.emplace_back(text);
}

}  // namespace gxoci

namespace gxoci_test {

using gxoci::hooks;

void register_procedure(const std::string& name, std::vector<Mode> modes, Procedure body) {
  gxoci::Procedure p;
  for (char c : name) p.name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  p.modes = std::move(modes);
  p.body = std::move(body);
  gxoci::register_procedure(std::move(p));
}

void register_function(const std::string& name, std::vector<Mode> modes, Procedure body) {
  gxoci::Procedure p;
  for (char c : name) p.name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  p.is_function = true;
  p.modes = std::move(modes);
  p.body = std::move(body);
  gxoci::register_procedure(std::move(p));
}

void script_logons(std::vector<int> codes) {
  auto& h = hooks();
  std::lock_guard lock(h.mutex);
  h.in_use = true;
  for (int c : codes) h.logons.push_back(c);
  h.rearm();
}

void fail_next(const std::string& call, int code) {
  auto& h = hooks();
  std::lock_guard lock(h.mutex);
  h.in_use = true;
  h.failures[call] = code;
  h.rearm();
}

void delay_next(const std::string& call, int milliseconds) {
  auto& h = hooks();
  std::lock_guard lock(h.mutex);
  h.in_use = true;
  h.delays[call] = milliseconds;
  h.rearm();
}

std::vector<std::string> parsed_texts() {
  auto& h = hooks();
  std::lock_guard lock(h.mutex);
  h.in_use = true;
  return h.parsed;
}

int calls(const std::string& call) {
  auto& h = hooks();
  std::lock_guard lock(h.mutex);
  h.in_use = true;
  auto it = h.counts.find(call);
  return it == h.counts.end() ? 0 : it->second;
}

void reset() {
  gxoci::clear_procedures();
  auto& h = hooks();
  std::lock_guard lock(h.mutex);
  h.in_use = true;
  h.counts.clear();
  h.failures.clear();
  h.delays.clear();
  h.logons.clear();
  h.parsed.clear();
  h.rearm();
}

namespace {

// Opens the database file (made when missing), runs `body` on it, closes it.
template <typename Body>
int with_database(const std::string& db_path, Body body) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, 5000);
    rc = body(db);
  }
  sqlite3_close(db);
  return rc;
}

// Runs one statement with text parameters (an empty optional one as NULL).
int run(sqlite3* db, const char* sql, std::initializer_list<const std::string*> params) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  int at = 1;
  for (const std::string* p : params) {
    if (p) sqlite3_bind_text(st, at, p->c_str(), static_cast<int>(p->size()), SQLITE_TRANSIENT);
    ++at;
  }
  if (rc == SQLITE_OK) rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
  sqlite3_finalize(st);
  return rc;
}

}  // namespace

int add_user(const std::string& db_path, const std::string& user, const std::string& password) {
  return with_database(db_path, [&](sqlite3* db) {
    int rc = sqlite3_exec(db,
                          "CREATE TABLE IF NOT EXISTS gxoci_users(username TEXT PRIMARY KEY COLLATE NOCASE, "
                          "password_hash TEXT NOT NULL)",
                          nullptr, nullptr, nullptr);
    const std::string hash = gxoci::hash_password(password);
    if (rc == SQLITE_OK)
      rc = run(db, "INSERT OR REPLACE INTO gxoci_users(username, password_hash) VALUES (upper(?1), ?2)",
               {&user, &hash});
    return rc;
  });
}

int grant(const std::string& db_path, const std::string& table, const std::string& privilege,
          const std::string& grantee, const std::string& column, bool grantable, const std::string& grantor) {
  return with_database(db_path, [&](sqlite3* db) {
    int rc = gxoci::ensure_library_tables(db);
    const std::string yes_no = grantable ? "YES" : "NO";
    if (rc == SQLITE_OK)
      rc = run(db,
               "INSERT INTO gxoci_grants(grantor, grantee, table_name, column_name, privilege, grantable) "
               "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
               {grantor.empty() ? nullptr : &grantor, &grantee, &table, column.empty() ? nullptr : &column,
                &privilege, &yes_no});
    return rc;
  });
}

int set_banner(const std::string& db_path, const std::string& text) {
  return with_database(db_path, [&](sqlite3* db) {
    int rc = gxoci::ensure_library_tables(db);
    if (rc == SQLITE_OK)
      rc = run(db, "INSERT OR REPLACE INTO gxoci_settings(name, value) VALUES ('banner', ?1)", {&text});
    return rc;
  });
}

}  // namespace gxoci_test
