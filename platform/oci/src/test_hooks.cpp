#include "test_hooks.h"

#include "gxoci_test.h"
#include "password_hash.h"
#include "procedures.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <deque>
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

int add_user(const std::string& db_path, const std::string& user, const std::string& password) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, 5000);
    rc = sqlite3_exec(db,
                      "CREATE TABLE IF NOT EXISTS gxoci_users(username TEXT PRIMARY KEY COLLATE NOCASE, "
                      "password_hash TEXT NOT NULL)",
                      nullptr, nullptr, nullptr);
  }
  sqlite3_stmt* st = nullptr;
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO gxoci_users(username, password_hash) VALUES (upper(?1), ?2)",
                            -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    const std::string hash = gxoci::hash_password(password);
    sqlite3_bind_text(st, 1, user.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, hash.c_str(), -1, SQLITE_TRANSIENT);
    rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rc;
}

}  // namespace gxoci_test
