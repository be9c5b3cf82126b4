// The statements this library understands beyond SQLite's own SQL: the
// transaction statements, USE, SET IDENTITY_INSERT, CREATE/DROP TRIGGER in
// their Transact-SQL form, EXEC of a registered procedure and PRINT. Also
// the tokens that the rewriting of the remaining SQL works on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gxct {

constexpr size_t kMaxStatementBytes = 1024 * 1024;
constexpr size_t kMaxNameBytes = 30;

enum class TokenKind { kWord, kString, kQuotedName, kNumber, kVariable, kPunct };

struct Token {
  TokenKind kind;
  size_t begin, end;  // offsets into the text
  std::string_view text;
};

// Splits the text into tokens, skipping blanks and comments. Fails on an
// unterminated quote or comment.
bool Tokenize(std::string_view text, std::vector<Token>& out, std::string& error);

// True when the token is the word `lower` in any letter case.
bool IsWord(const Token& t, std::string_view lower);

// A name usable as a database, table, column or savepoint name.
bool IsPlainName(std::string_view s);

// The statements of a batch, split at top-level ';'. A batch that starts
// with CREATE TRIGGER is one statement (its body may hold ';').
std::vector<std::string_view> SplitBatch(std::string_view batch, const std::vector<Token>& tokens);

struct Literal {
  enum Kind { kNull, kInt, kFloat, kText } kind = kNull;
  int64_t i = 0;
  double d = 0;
  std::string s;
};

enum class StatementKind {
  kSql, kBeginTran, kCommitTran, kRollbackTran, kSaveTran, kUse, kIdentityInsert,
  kCreateTrigger, kDropTrigger, kExec, kPrint, kSetIsolation, kLockTable,
};

struct Statement {
  StatementKind kind = StatementKind::kSql;
  std::string name;   // savepoint, database, table, trigger or procedure (LOCK TABLE: the table)
  bool on = false;    // SET IDENTITY_INSERT ... ON
  int level = 0;      // SET TRANSACTION ISOLATION LEVEL 0 | 1 | 3
  std::string table;  // CREATE TRIGGER: its table
  std::vector<std::string> events;  // CREATE TRIGGER: insert, update, delete
  std::string body;   // CREATE TRIGGER: the statements; PRINT: the text
  std::vector<Literal> args;  // EXEC
};

// Recognises one statement; kSql means "hand it to SQLite (after rewriting)".
// Fails with a message for a recognised statement of a wrong form.
bool Classify(std::string_view text, const std::vector<Token>& tokens, Statement& out,
              std::string& error);

}  // namespace gxct
