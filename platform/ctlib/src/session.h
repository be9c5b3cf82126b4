// One open connection's server side: the SQLite database of its current
// database name, the nesting count of its transaction and savepoints,
// identity columns, the rewriting of statements into SQLite's SQL, and its
// dynamic statements.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tsql.h"

namespace gxct {

// A failure the server reports: it becomes a server message.
struct ServerError {
  int number = 0;
  int severity = 16;
  std::string text;
};

struct Identity {
  std::string column;
  std::string declared;  // the type it was declared with, e.g. numeric(10,0)
};

// A statement ready to step.
struct Prepared {
  sqlite3_stmt* stmt = nullptr;
  bool hidden_rowid = false;     // column 0 is the source row's rowid (text pointers)
  std::string insert_identity;   // INSERT into this identity table
  std::string create_identity;   // CREATE TABLE with an identity column
  Identity created;
  std::string dropped_table;     // DROP TABLE of this table
  bool ddl = false;
  std::string from_table;        // the single table after FROM, for computed columns
  std::string rowid_of;          // set before Prepare: the table (or alias) whose rowid leads the columns
  Prepared() = default;
  Prepared(const Prepared&) = delete;
  Prepared& operator=(const Prepared&) = delete;
  ~Prepared();
};

struct DynamicStatement {
  std::string text;  // as prepared
};

class Session {
 public:
  static std::unique_ptr<Session> Open(const std::string& server, const std::string& directory,
                                       const std::string& database, ServerError& error);
  ~Session();

  sqlite3* db() const { return db_; }
  const std::string& server() const { return server_; }
  const std::string& database() const { return database_; }
  const std::string& directory() const { return directory_; }
  int trancount() const { return trancount_; }

  bool Use(const std::string& database, ServerError& error);
  bool BeginTran(const std::string& name, ServerError& error);
  bool CommitTran(ServerError& error);
  bool RollbackTran(const std::string& name, ServerError& error);
  bool SaveTran(const std::string& name, ServerError& error);
  // SET TRANSACTION ISOLATION LEVEL: kept as @@isolation (SQLite is serializable).
  void SetIsolation(int level) { isolation_ = level; }
  int isolation() const { return isolation_; }
  bool SetIdentityInsert(const std::string& table, bool on, ServerError& error);
  bool CreateTrigger(const Statement& s, ServerError& error);
  bool DropTrigger(const std::string& name, ServerError& error);

  // Rewrites one SQL statement for SQLite and prepares it. `parameters`:
  // the names (lower case, with '@') that @name in the text may use; they
  // stay SQLite's named parameters.
  bool Prepare(std::string_view text, const std::vector<Token>& tokens, Prepared& out, ServerError& error,
               const std::vector<std::string>* parameters = nullptr);
  // Bookkeeping after a statement ran to its end.
  bool Finished(const Prepared& p, ServerError& error);
  void SetRowCount(int64_t n) { rowcount_ = n; }

  std::optional<Identity> IdentityOf(const std::string& table);
  ServerError FromSqlite(int rc) const;

  std::map<std::string, DynamicStatement> dynamic;
  // Set by a cancel from another thread: SQLite's progress handler ends the
  // running statement.
  std::atomic<bool> interrupt{false};

 private:
  Session() = default;
  bool OpenDatabase(const std::string& database, ServerError& error);
  bool Exec(const char* sql, ServerError& error);
  bool RewriteInsert(const std::vector<Token>& tk, std::string_view text, std::string& out, Prepared& p,
                     ServerError& error);

  sqlite3* db_ = nullptr;
  std::string server_, directory_, database_;
  int trancount_ = 0;
  int isolation_ = 1;
  std::string tran_name_;
  std::set<std::string> savepoints_;
  std::string identity_insert_;  // table with IDENTITY_INSERT on (lower case)
  int64_t last_identity_ = 0;
  int64_t rowcount_ = 0;
  std::map<std::string, std::optional<Identity>> identity_cache_;
};

std::string LowerCase(std::string_view s);

}  // namespace gxct
