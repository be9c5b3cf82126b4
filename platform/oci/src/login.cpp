#include "login.h"

#include "ora_codes.h"
#include "session_setup.h"

namespace gxoci {

Login::~Login() { close(); }

void Login::close() {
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
  const int code = code_for_sqlite(sqlite3_extended_errcode(db_), msg);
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
  if (on && !autocommit_ && !sqlite3_get_autocommit(db_)) {
    if (int code = exec("COMMIT")) return code;
  }
  autocommit_ = on;
  return kOk;
}

int Login::commit() {
  if (sqlite3_get_autocommit(db_)) return kOk;
  return exec("COMMIT");
}

int Login::rollback() {
  if (sqlite3_get_autocommit(db_)) return kOk;
  return exec("ROLLBACK");
}

int Login::begin_for_statement(bool writes, bool& began) {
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
