// Turns statement text into what SQLite runs: placeholders become numbered
// parameters, sequence references become function calls, LONG columns get a
// text type; the statements SQLite has no form for are recognised here and
// run by the library itself.
#pragma once

#include "sql_lexer.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace gxoci {

enum class StatementKind {
  Query,
  Insert,
  Update,
  Delete,
  Ddl,
  Other,  // SAVEPOINT and the like: run as they stand
  Commit,
  Rollback,
  Block,  // BEGIN ... END: calls of registered procedures
  CreateSequence,
  DropSequence,
  AlterTrigger,        // ALTER TRIGGER t ENABLE | DISABLE
  AlterTableTriggers,  // ALTER TABLE t ENABLE | DISABLE ALL TRIGGERS
  CreateOrReplace,  // CREATE OR REPLACE TRIGGER | VIEW
  DropTrigger,
  DropTable,
  SetTransaction,  // SET TRANSACTION READ ONLY | READ WRITE | ISOLATION LEVEL ...
};

enum class TransactionMode { ReadWrite, ReadOnly, ReadCommitted, Serializable };

struct SequenceOptions {
  std::string owner;  // upper case, empty when not given
  std::string name;   // upper case
  int64_t start = 0;
  bool has_start = false;
  int64_t increment = 1;
  int64_t min = 0, max = 0;
  bool has_min = false, has_max = false;
  bool cycle = false;
  int64_t cache = 20;
};

struct Statement {
  StatementKind kind = StatementKind::Other;
  std::string sql;                        // for SQLite; placeholders as ?N
  std::vector<std::string> placeholders;  // ?N is placeholders[N-1]: upper-case name, no colon
  std::unordered_map<std::string, size_t> placeholder_numbers;  // name → N
  bool uses_sequences = false;
  SequenceOptions sequence;
  std::string object;       // the trigger, table or view a native statement names
  std::string object_type;  // CREATE OR REPLACE: "TRIGGER" or "VIEW"
  bool enable = false;
  TransactionMode transaction = TransactionMode::ReadWrite;
  // A query over one table: `sql` also selects the table's rowid as its last
  // column; `sql_plain` is the query without it (for views and tables
  // without rowids, where SQLite refuses the column).
  bool rowid_column = false;
  std::string sql_plain;
  std::vector<Token> tokens;  // kept for blocks
};

struct RewriteError {
  int code = 0;
  size_t offset = 0;
  std::string message;  // the text of the failure, when not the code's standard one
};

bool rewrite_statement(std::string_view text, Statement& out, RewriteError& err);

// Index (from 1) of a placeholder name (without colon, any case), 0 if absent.
size_t placeholder_index(const Statement& st, std::string_view name);

}  // namespace gxoci
