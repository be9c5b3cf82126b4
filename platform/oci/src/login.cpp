/*
 * Keeps one SQLite connection with its transaction state and lets another thread cancel the work
 * running on it. A call is framed by begin_work and end_work; in between, interrupt sets a flag
 * that SQLite's progress handler polls and that ends a wait for a lock. autocommit_, read_only_
 * and in_branch_ add to SQLite's own autocommit state, which tells whether a transaction is open.
 * Failures in exec and prepare_session go through fail_from_sqlite, which records their code and
 * text.
 */
#include "login.h"

#include "ora_codes.h"
#include "dictionary_views.h"
#include "session_setup.h"

#include <algorithm>

namespace gxoci {

namespace {

constexpr int kProgressSteps = 1000;  // SQLite instructions between two looks at an interrupt

// A nonzero answer makes SQLite abandon the running statement with SQLITE_INTERRUPT.
int on_progress(void* login) { return static_cast<Login*>(login)->interrupted() ? 1 : 0; }

// Waits for a lock held by another connection, in growing steps up to the
// busy timeout, unless the work is interrupted.
int on_busy(void* login, int count) {
  // `count` is the number of earlier calls for the same lock, so the time waited is summed again
  // from the table. The first eleven steps make 228 ms and later ones 100 ms each; at count 308
  // that is 29928 ms, so the last step is cut to 72 ms.
  static const int kSteps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
  constexpr int kLast = sizeof kSteps / sizeof kSteps[0] - 1;
  int waited = 0;
  for (int i = 0; i < count; ++i) waited += kSteps[i < kLast ? i : kLast];
  if (waited >= kBusyTimeoutMs) return 0;
  const int step = std::min(kSteps[count < kLast ? count : kLast], kBusyTimeoutMs - waited);
  return static_cast<Login*>(login)->pause(step) ? 1 : 0;
}

}  // namespace

Login::Login(sqlite3* db, std::string user) : db_(db), user_(std::move(user)) {
  if (!db_) return;
  sqlite3_progress_handler(db_, kProgressSteps, on_progress, this);
  sqlite3_busy_handler(db_, on_busy, this);
}

Login::~Login() { close(); }

void Login::begin_work(uint64_t cursor, bool cancelled) {
  std::lock_guard lock(run_mutex_);
  running_ = cursor;
  interrupted_ = cancelled;
}

void Login::end_work() {
  std::lock_guard lock(run_mutex_);
  running_ = 0;
  interrupted_ = false;
}

bool Login::interrupt(uint64_t cursor) {
  std::lock_guard lock(run_mutex_);
  // Zero means idle. Comparing the cursor under the lock keeps a late cancel from hitting the next
  // cursor's work.
  if (!running_ || running_ != cursor) return false;
  interrupted_ = true;
  run_cv_.notify_all();
  return true;
}

bool Login::pause(int milliseconds) {
  std::unique_lock lock(run_mutex_);
  return !run_cv_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return interrupted_.load(); });
}

int Login::begin_transaction(bool read_only) {
  if (int code = exec("BEGIN")) return code;
  read_only_ = read_only;
  return kOk;
}

bool Login::read_only_transaction() {
  // SQLite's state is asked because a transaction can also end without commit() or rollback().
  if (read_only_ && sqlite3_get_autocommit(db_)) read_only_ = false;  // the transaction ended
  return read_only_;
}

bool Login::transaction_wrote() const { return sqlite3_txn_state(db_, "main") == SQLITE_TXN_WRITE; }

void Login::stop_background() {
  background_.drop(0, [this] {
    std::lock_guard lock(run_mutex_);
    if (running_) interrupted_ = true, run_cv_.notify_all();
  });
  background_.stop();
}

void Login::close() {
  // A null db_ marks a closed login, so the destructor may follow an explicit close.
  if (!db_) return;
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

int Login::prepare_session() {
  if (ensure_library_tables(db_) != SQLITE_OK || create_dictionary_views(db_) != SQLITE_OK ||
      register_sql_functions(db_, this) != SQLITE_OK)
    return fail_from_sqlite();
  return kOk;
}

void Login::fail(int code, std::string text) {
  last_code_ = code;
  last_text_ = std::move(text);
}

int Login::fail_from_sqlite() {
  const char* msg = sqlite3_errmsg(db_);
  const int rc = sqlite3_extended_errcode(db_);
  // A lock wait that was interrupted ends as SQLITE_BUSY, so the flag tells a cancel from a real
  // timeout. The mask reduces extended codes to their primary code.
  if ((rc & 0xff) == SQLITE_INTERRUPT || ((rc & 0xff) == SQLITE_BUSY && interrupted())) {
    // SQLite rolls back a transaction whose write it interrupts
    const bool lost = !autocommit_ && sqlite3_get_autocommit(db_);
    fail(kCancelled, lost ? "user requested cancel of current operation; the transaction was rolled back" : "");
    return kCancelled;
  }
  const int code = code_for_sqlite(rc, msg);
  std::string text = msg ? msg : "";
  // a message raised as "ORA-nnnnn: text" by the library's own functions
  if (text.size() > 11 && text.compare(0, 4, "ORA-") == 0 && text[9] == ':') text = text.substr(11);
  fail(code, std::move(text));
  return code;
}

int Login::exec(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return fail_from_sqlite();
  return kOk;
}

int Login::set_autocommit(bool on) {
  if (in_branch_ && on) return subordinate();
  // Pending work is committed first; if that fails, the mode stays manual.
  if (on && !autocommit_ && !sqlite3_get_autocommit(db_)) {
    if (int code = exec("COMMIT")) return code;
  }
  autocommit_ = on;
  return kOk;
}

int Login::commit() {
  if (in_branch_) return subordinate();
  read_only_ = false;
  // COMMIT without an open transaction is an error in SQLite, so nothing to commit counts as
  // success.
  if (sqlite3_get_autocommit(db_)) return kOk;
  return exec("COMMIT");
}

int Login::rollback() {
  if (in_branch_) return subordinate();
  read_only_ = false;
  if (sqlite3_get_autocommit(db_)) return kOk;
  return exec("ROLLBACK");
}

int Login::finish_branch(bool commit) {
  in_branch_ = false;
  read_only_ = false;
  if (sqlite3_get_autocommit(db_)) return kOk;
  return exec(commit ? "COMMIT" : "ROLLBACK");
}

int Login::subordinate() {
  fail(kSubordinateCommit, "COMMIT is not allowed in a subordinate session: the global transaction ends it");
  return kSubordinateCommit;
}

int Login::begin_for_statement(bool writes, bool& began) {
  // `began` tells the caller whether this call opened the transaction or joined an open one.
  began = false;
  if (!sqlite3_get_autocommit(db_)) return kOk;  // a transaction is open already
  if (autocommit_ && !writes) return kOk;
  // Manual commit: every statement joins the open transaction. A statement
  // that writes takes the write lock at once, so a later write of the same
  // transaction never finds its snapshot stale.
  if (int code = exec(writes ? "BEGIN IMMEDIATE" : "BEGIN")) return code;
  began = true;
  return kOk;
}

int Login::commit_before_ddl() { return commit(); }

}  // namespace gxoci
