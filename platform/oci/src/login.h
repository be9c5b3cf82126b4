// One logon: its SQLite connection, its commit mode, its cursors and the
// text of its last failure.
#pragma once

#include "background.h"

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace gxoci {

// How long a session waits for a lock another session holds before the
// statement fails as busy: a server session waits for its locks, and a
// loaded machine can keep a holder off the processor for seconds, so the
// bound is far above any transaction's length.
inline constexpr int kBusyTimeoutMs = 30000;

class Login {
 public:
  Login(sqlite3* db, std::string user);
  ~Login();
  Login(const Login&) = delete;
  Login& operator=(const Login&) = delete;

  // Held by every call that works on the login or one of its cursors.
  std::mutex mutex;

  sqlite3* db() const { return db_; }
  const std::string& user() const { return user_; }
  bool open() const { return db_ != nullptr; }

  // Prepares the connection after the password was checked: the tables and
  // views the library keeps, its SQL functions. Returns 0 or a code.
  int prepare_session();

  bool autocommit() const { return autocommit_; }
  // Switches auto-commit; switching it on commits pending work.
  int set_autocommit(bool on);
  int commit();
  int rollback();
  // Opens the transaction a statement runs in when auto-commit is off (or,
  // with `immediate`, when the statement must write from its start).
  int begin_for_statement(bool writes, bool& began);
  // Ends pending work before DDL, which commits it as a side effect.
  int commit_before_ddl();
  // SET TRANSACTION in manual commit: opens the transaction, read-only or not.
  int begin_transaction(bool read_only);
  // A READ ONLY transaction is open: statements that write answer 1456.
  bool read_only_transaction();
  // Inside a global (XA) transaction branch the branch's end commits or rolls
  // back: COMMIT, ROLLBACK, DDL and auto-commit answer 2089.
  bool in_branch() const { return in_branch_; }
  void set_in_branch(bool on) { in_branch_ = on; }
  // Whether the open transaction has written.
  bool transaction_wrote() const;

  // The call running on the login, so that ocan from another thread can
  // interrupt it (SQLite's progress and busy handlers, and pauses, check).
  void begin_work(uint64_t cursor, bool cancelled);
  void end_work();
  // Interrupts the work of `cursor` if it is running; true when it was.
  bool interrupt(uint64_t cursor);
  bool interrupted() const { return interrupted_.load(std::memory_order_relaxed); }
  // Waits `milliseconds` unless interrupted first; false when interrupted.
  bool pause(int milliseconds);

  // A login the XA switch opened (sqlld2 hands it out; ologof refuses it).
  bool owned_by_switch = false;
  // Ends a global transaction branch: commits or rolls back its transaction.
  int finish_branch(bool commit);

  // Non-blocking mode (onbset, onbclr) and its worker.
  std::atomic<bool> nonblocking{false};
  Background& background() { return background_; }
  // Cancels and waits for the worker's call, then ends the worker; called
  // without the login's lock before logging off.
  void stop_background();

  // Runs SQL text without results; returns 0 or the code of its failure
  // (recorded as the last failure).
  int exec(const char* sql);

  // The last failure, for oerhms.
  void fail(int code, std::string text);
  int last_code() const { return last_code_; }
  const std::string& last_text() const { return last_text_; }
  // Code of the last failure of the connection (SQLite's text recorded).
  int fail_from_sqlite();

  // CURRVAL of each sequence this login has drawn from.
  std::map<std::string, int64_t> currval;
  // The library's numbers of the cursors opened on this login.
  std::set<uint64_t> cursors;

  // Closes the connection, rolling back uncommitted work.
  void close();

 private:
  int subordinate();  // answers 2089 for a commit inside a branch

  sqlite3* db_;
  std::string user_;
  bool autocommit_ = true;
  bool read_only_ = false;
  bool in_branch_ = false;
  std::mutex run_mutex_;
  std::condition_variable run_cv_;
  uint64_t running_ = 0;
  std::atomic<bool> interrupted_{false};
  Background background_;
  int last_code_ = 0;
  std::string last_text_;
};

// A logon with checked parts: 0 with the login, registered under `id`, or
// the code the logon answers.
struct LogonParts;
int log_on(const LogonParts& parts, std::shared_ptr<Login>& login, uint64_t& id);
// Closes the login's cursors and the login; the caller holds its lock.
void log_off(const std::shared_ptr<Login>& login, uint64_t id);

}  // namespace gxoci
