// One logon: its SQLite connection, its commit mode, its cursors and the
// text of its last failure.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace gxoci {

class Login {
 public:
  Login(sqlite3* db, std::string user) : db_(db), user_(std::move(user)) {}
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
  sqlite3* db_;
  std::string user_;
  bool autocommit_ = true;
  int last_code_ = 0;
  std::string last_text_;
};

}  // namespace gxoci
