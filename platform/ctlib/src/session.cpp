/*
 * Runs commands written in a Sybase-like dialect on a SQLite database file. Prepare edits the text
 * token by token into SQLite's form, prepares it and notes in the Prepared what the statement will
 * change; Finished, called once the statement has run, turns those notes into the last identity
 * value and the gxct_identity table. IdentityOf reads that table through a cache, which has to be
 * cleared whenever the schema changes. The transaction methods keep a nesting count of their own,
 * since SQLite has no nested BEGIN, and OpenDatabase replaces the connection only when the new one
 * is ready.
 */
#include "session.h"

#include <unistd.h>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <utility>
#include <algorithm>

#include "catalog.h"
#include "values.h"

namespace gxct {
namespace {

// How long a connection waits for a lock another holds before the command
// fails as busy: far above any transaction's length, since a loaded machine
// can keep the holder off the processor for seconds.
constexpr int kBusyTimeoutMs = 30000;
constexpr int kProgressSteps = 1000;  // SQLite instructions between two looks at a cancel

void GetDate(sqlite3_context* ctx, int, sqlite3_value**) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S.000", &tm);
  // SQLITE_TRANSIENT makes SQLite copy the text, which lives in a local buffer.
  sqlite3_result_text(ctx, buf, -1, SQLITE_TRANSIENT);
}

void IsNull(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}

void Len(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  // Counts bytes, not characters. SQLite turns a number into text first, so len(123) is 3.
  sqlite3_result_int(ctx, sqlite3_value_bytes(argv[0]));
}

// Words that would reach around the transaction count or the file system.
bool Forbidden(const Token& t) {
  for (const char* w : {"begin", "end", "savepoint", "release", "attach", "detach", "pragma", "vacuum"}) {
    if (IsWord(t, w)) return true;
  }
  return false;
}

// One replacement in a text: the bytes from `begin` up to but not including `end` give way to
// `text`. With begin equal to end it is a pure insertion.
struct Edit {
  size_t begin, end;
  std::string text;
};

// Copies the stretches between the edits and puts each replacement in its place. The edits have to
// be in ascending order and must not overlap, because `at` only moves forward; Prepare gets this
// by collecting them in token order.
std::string Apply(std::string_view text, const std::vector<Edit>& edits) {
  std::string out;
  size_t at = 0;
  for (const Edit& e : edits) {
    out.append(text.substr(at, e.begin - at));
    out += e.text;
    at = e.end;
  }
  out.append(text.substr(at));
  return out;
}

// The name without its delimiters: a quoted token loses one character at each end.
std::string NameText(const Token& t) {
  if (t.kind == TokenKind::kQuotedName) return std::string(t.text.substr(1, t.text.size() - 2));
  return std::string(t.text);
}

std::string Quote(const std::string& name) { return "\"" + name + "\""; }

bool IsName(const Token& t) { return t.kind == TokenKind::kWord || t.kind == TokenKind::kQuotedName; }

}  // namespace

std::string LowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

Prepared::~Prepared() {
  if (stmt) sqlite3_finalize(stmt);
}

std::unique_ptr<Session> Session::Open(const std::string& server, const std::string& directory,
                                       const std::string& database, ServerError& error) {
  std::unique_ptr<Session> s(new Session);
  s->server_ = server;
  s->directory_ = directory;
  if (!s->OpenDatabase(database, error)) return nullptr;
  return s;
}

Session::~Session() {
  // The close is put off by SQLite while statements of this connection are still unfinalized, so a
  // result that is still held does not make it fail.
  if (db_) sqlite3_close_v2(db_);
}

bool Session::OpenDatabase(const std::string& database, ServerError& error) {
  if (!IsPlainName(database)) {
    error = {911, 11, "Database name '" + database + "' is not a valid name."};
    return false;
  }
  std::string path = directory_ + "/" + database + ".db";
  // The open below does not create files, so a missing database would fail there too; the test
  // here gives it the message a client expects.
  if (!std::filesystem::exists(path)) {
    error = {911, 11, "Attempt to locate entry in sysdatabases for database '" + database +
                          "' by name failed - no entry found under that name."};
    return false;
  }
  sqlite3* db = nullptr;
  // NOMUTEX leaves out SQLite's own locking of the connection, so two threads must not use it at
  // the same time.
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    error = {911, 11, "Cannot open database '" + database + "': " + sqlite3_errstr(rc)};
    // SQLite usually hands out a handle even when the open fails, and it has to be closed.
    sqlite3_close_v2(db);
    return false;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // SQLite calls this during long statements; a nonzero answer ends the running one with
  // SQLITE_INTERRUPT. The handler holds `this`, so the session must stay at its address while the
  // connection is open.
  sqlite3_progress_handler(
      db, kProgressSteps, [](void* s) { return static_cast<Session*>(s)->interrupt.load() ? 1 : 0; }, this);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  std::string msg;
  if (!CreateCatalogue(db, this, msg)) {
    error = {911, 11, "Cannot prepare the catalogue of '" + database + "': " + msg};
    sqlite3_close_v2(db);
    return false;
  }
  sqlite3_create_function(db, "getdate", 0, SQLITE_UTF8, nullptr, GetDate, nullptr, nullptr);
  sqlite3_create_function(db, "isnull", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, IsNull, nullptr, nullptr);
  sqlite3_create_function(db, "len", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, Len, nullptr, nullptr);
  // Nothing of the session has changed up to here, so a failed USE leaves it on its old database.
  // The identity cache and the IDENTITY_INSERT table belong to the old file and go with it.
  if (db_) sqlite3_close_v2(db_);
  db_ = db;
  database_ = database;
  identity_cache_.clear();
  identity_insert_.clear();
  return true;
}

bool Session::Use(const std::string& database, ServerError& error) {
  // Changing the database closes the connection, and an open transaction would be lost with it.
  if (trancount_ > 0) {
    error = {226, 16, "USE DATABASE command not allowed within a multi-statement transaction."};
    return false;
  }
  return OpenDatabase(database, error);
}

bool Session::Exec(const char* sql, ServerError& error) {
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return true;
  error = FromSqlite(rc);
  return false;
}

// Only the outermost call reaches SQLite; inner ones just raise the count and their names are
// ignored. BEGIN IMMEDIATE takes the write lock at once, so a conflict with another writer shows
// here and not at a later statement.
bool Session::BeginTran(const std::string& name, ServerError& error) {
  if (trancount_ == 0) {
    if (!Exec("BEGIN IMMEDIATE", error)) return false;
    tran_name_ = LowerCase(name);
    savepoints_.clear();
  }
  ++trancount_;
  return true;
}

bool Session::CommitTran(ServerError& error) {
  if (trancount_ == 0) return true;  // nothing open: a connection taken for reuse is reset this way
  // Only the last level commits: after two BeginTran calls the first commit lowers the count from
  // 2 to 1 without any SQL, and the second runs COMMIT. If that fails the count stays 1, so the
  // transaction can still be committed or rolled back.
  if (trancount_ == 1 && !Exec("COMMIT", error)) return false;
  if (--trancount_ == 0) savepoints_.clear();
  return true;
}

bool Session::RollbackTran(const std::string& name, ServerError& error) {
  std::string lower = LowerCase(name);
  // A name other than the outermost transaction's means a savepoint. Rolling back to it keeps the
  // transaction open and the count as it was; an empty name or the transaction's own undoes all
  // levels at once.
  if (!lower.empty() && lower != tran_name_) {
    if (!savepoints_.count(lower)) {
      error = {6401, 16, "Cannot roll back " + name + ". No transaction or savepoint of that name was found."};
      return false;
    }
    return Exec(("ROLLBACK TO " + Quote(lower)).c_str(), error);
  }
  if (trancount_ == 0) return true;  // nothing open: a connection taken for reuse is reset this way
  trancount_ = 0;
  savepoints_.clear();
  return Exec("ROLLBACK", error);
}

bool Session::SaveTran(const std::string& name, ServerError& error) {
  if (trancount_ == 0) {
    error = {628, 16, "Cannot issue SAVE TRANSACTION when there is no active transaction."};
    return false;
  }
  // Stored in lower case because RollbackTran looks it up that way.
  std::string lower = LowerCase(name);
  if (!Exec(("SAVEPOINT " + Quote(lower)).c_str(), error)) return false;
  savepoints_.insert(lower);
  return true;
}

// Answers from the cache when it can. A table without identity is cached as well, as an empty
// optional, so ordinary tables cost one query and not one per statement. If gxct_identity does not
// exist yet the prepare fails, which counts as no identity.
std::optional<Identity> Session::IdentityOf(const std::string& table) {
  std::string key = LowerCase(table);
  auto it = identity_cache_.find(key);
  if (it != identity_cache_.end()) return it->second;
  std::optional<Identity> found;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT col, decltype FROM gxct_identity WHERE tbl = ?1", -1, &st, nullptr) ==
      SQLITE_OK) {
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) {
      found = Identity{reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                       reinterpret_cast<const char*>(sqlite3_column_text(st, 1))};
    }
  }
  sqlite3_finalize(st);
  identity_cache_[key] = found;
  return found;
}

bool Session::SetIdentityInsert(const std::string& table, bool on, ServerError& error) {
  if (!IdentityOf(table)) {
    error = {8106, 16, "Table '" + table + "' does not have the identity property. Cannot perform SET operation."};
    return false;
  }
  std::string key = LowerCase(table);
  // One table at a time has the option, so turning it on for b ends it for a. Turning it off for a
  // after that changes nothing, as the stored key is b.
  if (on) identity_insert_ = key;
  else if (identity_insert_ == key) identity_insert_.clear();
  return true;
}

bool Session::CreateTrigger(const Statement& s, ServerError& error) {
  std::vector<Token> tokens;
  std::string msg;
  if (!Tokenize(s.body, tokens, msg)) {
    error = {102, 15, msg};
    return false;
  }
  std::string body;
  for (std::string_view part : SplitBatch(s.body, tokens)) {
    std::vector<Token> tk;
    Tokenize(part, tk, msg);
    if (tk.empty() || IsWord(tk[0], "print")) continue;  // messages do not reach trigger bodies
    body += std::string(part) + ";\n";
  }
  // SQLite wants at least one statement in a trigger body, and dropping the PRINTs may leave none.
  if (body.empty()) body = "SELECT 1;\n";
  for (size_t i = 0; i < s.events.size(); ++i) {
    // A SQLite trigger fires for one kind of event, so each event gets its own trigger with the
    // same body. A trigger "audit" for insert and update becomes "audit" and "audit__update".
    std::string name = i == 0 ? s.name : s.name + "__" + s.events[i];
    std::string sql = "CREATE TRIGGER " + Quote(name) + " AFTER " + s.events[i] + " ON " + Quote(s.table) +
                      " BEGIN\n" + body + "END";
    if (!Exec(sql.c_str(), error)) return false;
  }
  return true;
}

bool Session::DropTrigger(const std::string& name, ServerError& error) {
  if (!Exec(("DROP TRIGGER " + Quote(name)).c_str(), error)) {
    error = {3701, 11, "Cannot drop the trigger '" + name + "', because it doesn't exist in the system catalogs."};
    return false;
  }
  // The event that got the plain name is not recorded, so all three suffixes are tried; IF EXISTS
  // passes over those that were never made.
  for (const char* ev : {"insert", "update", "delete"}) {
    Exec(("DROP TRIGGER IF EXISTS " + Quote(name + "__" + ev)).c_str(), error);
  }
  return true;
}

// Builds the server error from SQLite's last message, so it has to be called before another call
// on the connection replaces that message. The text is looked at before the code because a missing
// table, a missing column and bad syntax all come as plain SQLITE_ERROR.
ServerError Session::FromSqlite(int rc) const {
  std::string msg = sqlite3_errmsg(db_);
  auto has = [&](const char* s) { return msg.find(s) != std::string::npos; };
  // In "no such table: orders" the colon is at 13, so the name is taken from 15 on.
  if (has("no such table")) return {208, 16, msg.substr(msg.find(':') + 2) + " not found."};
  if (has("no such column")) return {207, 16, "Invalid column name '" + msg.substr(msg.find(':') + 2) + "'."};
  if (has("syntax error")) return {102, 15, "Incorrect syntax: " + msg};
  if (has("UNIQUE constraint failed")) return {2601, 14, "Attempt to insert duplicate key row: " + msg};
  if (has("NOT NULL constraint failed")) return {515, 16, "Attempt to insert NULL value: " + msg};
  if (has("already exists")) return {2714, 16, "There is already an object of that name: " + msg};
  if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED) return {1205, 13, "Lock wait failed: " + msg};
  // The low byte is the primary result code: an extended code such as 275, a failed CHECK, gives
  // 19 and so error 50019.
  return {50000 + (rc & 0xFF), 16, msg};
}

// Checks an INSERT into a table with an identity column and adds a column list where it has none.
// `tk` has to be cut from this very `text`, because its offsets are used on it. An `out` left
// empty means that the text can stay as it is.
bool Session::RewriteInsert(const std::vector<Token>& tk, std::string_view text, std::string& out, Prepared& p,
                            ServerError& error) {
  size_t i = 1;
  if (i < tk.size() && IsWord(tk[i], "into")) ++i;
  if (i >= tk.size()) return true;
  size_t name_at = i;
  if (i + 2 < tk.size() && tk[i + 1].text == "." ) name_at = i + 2;  // owner.table
  std::string table = NameText(tk[name_at]);
  std::optional<Identity> id = IdentityOf(table);
  if (!id) return true;
  // Tells Finished to take over the new rowid as @@identity.
  p.insert_identity = table;
  bool identity_insert = identity_insert_ == LowerCase(table);
  size_t after = name_at + 1;
  if (after < tk.size() && tk[after].text == "(") {
    for (size_t k = after + 1; k < tk.size() && tk[k].text != ")"; ++k) {
      if ((tk[k].kind == TokenKind::kWord || tk[k].kind == TokenKind::kQuotedName) &&
          LowerCase(NameText(tk[k])) == LowerCase(id->column) && !identity_insert) {
        error = {544, 16, "Cannot insert explicit value for identity column in table '" + table +
                              "' when IDENTITY_INSERT is set to OFF."};
        return false;
      }
    }
    return true;
  }
  if (identity_insert) {
    error = {8101, 16, "An explicit value for the identity column in table '" + table +
                           "' can only be specified when a column list is used and IDENTITY_INSERT is ON."};
    return false;
  }
  // Without a column list the values fill every column but the identity.
  std::string columns;
  sqlite3_stmt* st = nullptr;
  // The columns come in table order, which is how the values of an INSERT without a list are
  // matched. For orders(id, name, qty) with id as identity, the list becomes "name", "qty", and
  // VALUES ('a', 2) fits it.
  std::string q = "SELECT name FROM pragma_table_info(?1)";
  if (sqlite3_prepare_v2(db_, q.c_str(), -1, &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string col = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      if (LowerCase(col) == LowerCase(id->column)) continue;
      columns += (columns.empty() ? "" : ", ") + Quote(col);
    }
  }
  sqlite3_finalize(st);
  size_t at = after < tk.size() ? tk[after].begin : text.size();
  out = std::string(text.substr(0, at)) + " (" + columns + ") " + std::string(text.substr(at));
  return true;
}

// Translates one statement and leaves it prepared but not yet stepped in `p`. The first loop
// collects edits on the original tokens; the INSERT and CREATE TABLE steps tokenize the edited
// text again, since the old offsets no longer fit it.
bool Session::Prepare(std::string_view text, const std::vector<Token>& tk, Prepared& p, ServerError& error,
                      const std::vector<std::string>* parameters) {
  if (tk.empty()) {
    error = {102, 15, "Incorrect syntax: empty statement."};
    return false;
  }
  // Only the first word is tested, so an "end" that closes a CASE expression stays allowed.
  if (Forbidden(tk[0])) {
    error = {156, 15, "Incorrect syntax near the keyword '" + std::string(tk[0].text) + "'."};
    return false;
  }
  p.ddl = IsWord(tk[0], "create") || IsWord(tk[0], "drop") || IsWord(tk[0], "alter");
  std::vector<Edit> edits;
  for (size_t i = 0; i < tk.size(); ++i) {
    const Token& t = tk[i];
    if (t.kind == TokenKind::kVariable) {
      std::string v = LowerCase(t.text);
      std::string value;
      // These values are written into the text as literals, so they are fixed when the statement
      // is prepared; running it again would not refresh them.
      if (v == "@@identity") value = std::to_string(last_identity_);
      else if (v == "@@trancount") value = std::to_string(trancount_);
      else if (v == "@@isolation") value = std::to_string(isolation_);
      else if (v == "@@rowcount") value = std::to_string(rowcount_);
      else if (v == "@@servername") value = "'" + server_ + "'";
      else if (v == "@@version") value = "'gxct on SQLite " + std::string(sqlite3_libversion()) + "'";
      else if (parameters && v.rfind("@@", 0) != 0 &&
               std::find(parameters->begin(), parameters->end(), v) != parameters->end())
        value = v;  // a parameter of the command: bound by name
      else {
        error = {137, 15, "Must declare variable '" + std::string(t.text) + "'."};
        return false;
      }
      edits.push_back({t.begin, t.end, value});
    } else if (IsWord(t, "syb_identity")) {
      // An identity column is created as INTEGER PRIMARY KEY, which in SQLite is the rowid itself.
      edits.push_back({t.begin, t.end, "_rowid_"});
    } else if (IsName(t) && i + 4 < tk.size() && tk[i + 1].text == "." && IsWord(tk[i + 2], "dbo") &&
               tk[i + 3].text == "." && IsName(tk[i + 4]) &&
               (LowerCase(NameText(t)) == LowerCase(database_) || IsWord(tk[i + 4], "sysdatabases"))) {
      // db.dbo.name of this database, and the server's sysdatabases from any database
      edits.push_back({t.begin, tk[i + 3].end, ""});
      // Skips the removed tokens; the loop's own step then passes the object name, so "dbo" is not
      // edited a second time.
      i += 3;
    } else if (i == 0 && IsWord(t, "insert") && tk.size() > 1 && !IsWord(tk[1], "into")) {
      edits.push_back({t.end, t.end, " INTO"});  // INSERT table ... is INSERT INTO table ...
    } else if (IsWord(t, "dbo") && i + 2 < tk.size() && tk[i + 1].text == "." &&
               (tk[i + 2].kind == TokenKind::kWord || tk[i + 2].kind == TokenKind::kQuotedName)) {
      edits.push_back({t.begin, tk[i + 1].end, ""});  // the owner of every object
    } else if (IsWord(t, "from") && p.from_table.empty() && i + 1 < tk.size() &&
               (tk[i + 1].kind == TokenKind::kWord || tk[i + 1].kind == TokenKind::kQuotedName)) {
      size_t n = i + 1;
      if (n + 2 < tk.size() && tk[n + 1].text == ".") n += 2;
      // Kept for AggregateOrigin, which has no origin table to go by for max() or min(). Only the
      // first FROM counts.
      p.from_table = NameText(tk[n]);
    }
  }
  std::string sql = Apply(text, edits);

  // Statements whose form the identity columns change.
  if (IsWord(tk[0], "insert")) {
    std::vector<Token> again;
    std::string msg;
    Tokenize(sql, again, msg);
    std::string rewritten;
    if (!RewriteInsert(again, sql, rewritten, p, error)) return false;
    if (!rewritten.empty()) sql = std::move(rewritten);
  } else if (IsWord(tk[0], "create") && tk.size() > 3 && (IsWord(tk[1], "table") ||
             (tk.size() > 4 && (IsWord(tk[1], "temp") || IsWord(tk[1], "temporary")) && IsWord(tk[2], "table")))) {
    std::vector<Token> t2;
    std::string msg;
    Tokenize(sql, t2, msg);
    size_t name_at = IsWord(t2[1], "table") ? 2 : 3;
    size_t open = name_at + 1;
    if (open < t2.size() && t2[open].text == "(") {
      // Walks the column definitions by parenthesis depth. A comma ends one only at depth 1, so
      // the comma in numeric(10,0), at depth 2, does not.
      int depth = 0;
      size_t def_start = open + 1;
      std::vector<Edit> id_edits;
      for (size_t k = open; k < t2.size(); ++k) {
        if (t2[k].text == "(") ++depth;
        else if (t2[k].text == ")") --depth;
        bool end_def = (depth == 1 && t2[k].text == ",") || (depth == 0 && t2[k].text == ")");
        // A type has to stand between the column name and the word, so a column that is itself
        // called identity is left alone.
        if (depth == 1 && IsWord(t2[k], "identity") && k > def_start + 1) {
          if (!p.create_identity.empty()) {
            error = {2739, 16, "A table can have only one identity column."};
            return false;
          }
          p.create_identity = NameText(t2[name_at]);
          p.created.column = NameText(t2[def_start]);
          // For "id numeric(10,0) identity" this keeps "numeric(10,0)", while the SQL becomes "id
          // INTEGER PRIMARY KEY AUTOINCREMENT". SQLite would later report only INTEGER, so the
          // result descriptions need the kept text.
          p.created.declared = std::string(sql.substr(t2[def_start].end, t2[k].begin - t2[def_start].end));
          while (!p.created.declared.empty() && p.created.declared.front() == ' ') p.created.declared.erase(0, 1);
          while (!p.created.declared.empty() && p.created.declared.back() == ' ') p.created.declared.pop_back();
          id_edits.push_back({t2[def_start].end, t2[k].end, " INTEGER PRIMARY KEY AUTOINCREMENT"});
        }
        if (end_def) {
          def_start = k + 1;
          if (depth == 0) break;
        }
      }
      if (!id_edits.empty()) sql = Apply(sql, id_edits);
    }
  } else if (IsWord(tk[0], "drop") && tk.size() >= 3 && IsWord(tk[1], "table")) {
    // In "drop table dbo.orders" token 3 is the dot and the name is token 4; otherwise the name is
    // token 2.
    size_t n = tk.size() > 4 && tk[3].text == "." ? 4 : 2;
    p.dropped_table = NameText(tk[n]);
  }

  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &p.stmt, &tail);
  if (rc != SQLITE_OK) {
    error = FromSqlite(rc);
    return false;
  }
  if (!p.stmt) {
    error = {102, 15, "Incorrect syntax: empty statement."};
    return false;
  }
  // SQLite compiles one statement and points `tail` behind it. Anything but white space there
  // means a second one, which would be dropped unnoticed.
  for (; tail && *tail; ++tail) {
    if (!std::isspace(static_cast<unsigned char>(*tail))) {
      error = {102, 15, "Incorrect syntax: one statement expected."};
      return false;
    }
  }

  // A result with text or image columns of one table carries that table's
  // rowid in a hidden first column, for the text pointers.
  std::string text_table = p.rowid_of;
  // A caller that has set rowid_of has already chosen the table, so the columns are not searched.
  int n = p.rowid_of.empty() ? sqlite3_column_count(p.stmt) : 0;
  for (int c = 0; c < n; ++c) {
    const char* decl = sqlite3_column_decltype(p.stmt, c);
    const char* table = sqlite3_column_table_name(p.stmt, c);
    if (!decl || !table) continue;
    std::string d = LowerCase(decl);
    bool long_type = d == "text" || d == "image" || d.rfind("long", 0) == 0;
    if (!long_type) continue;
    // Long columns from two tables leave no single rowid to carry, so the statement stays without
    // one.
    if (!text_table.empty() && text_table != table) return true;
    text_table = table;
  }
  // DISTINCT is left out because the rowid would make each row differ from the others.
  if (!text_table.empty() && IsWord(tk[0], "select") && !(tk.size() > 1 && IsWord(tk[1], "distinct"))) {
    size_t at = sql.find_first_not_of(" \t\r\n") + 6;  // after SELECT
    // "SELECT note FROM docs" becomes "SELECT "docs"._rowid_ AS gxct_rowid, note FROM docs".
    std::string with_rowid = "SELECT " + Quote(text_table) + "._rowid_ AS gxct_rowid," + sql.substr(at);
    sqlite3_stmt* st = nullptr;
    // The first statement is given up only when the longer one compiles. It does not where the
    // table has an alias, for instance, as its own name is then unknown; the result then goes
    // without a rowid.
    if (sqlite3_prepare_v2(db_, with_rowid.c_str(), -1, &st, nullptr) == SQLITE_OK && st) {
      sqlite3_finalize(p.stmt);
      p.stmt = st;
      p.hidden_rowid = true;
    } else {
      sqlite3_finalize(st);
    }
  }
  return true;
}

bool Session::Finished(const Prepared& p, ServerError& error) {
  // An INSERT that added no row keeps the earlier value; one that added several leaves that of the
  // last.
  if (!p.insert_identity.empty() && sqlite3_changes(db_) > 0) last_identity_ = sqlite3_last_insert_rowid(db_);
  // Any DDL may have made a cached answer wrong, the cached misses included.
  if (p.ddl) identity_cache_.clear();
  if (!p.create_identity.empty()) {
    std::string table = LowerCase(p.create_identity);
    if (!Exec("CREATE TABLE IF NOT EXISTS gxct_identity(tbl TEXT PRIMARY KEY, col TEXT, decltype TEXT)", error)) {
      return false;
    }
    sqlite3_stmt* st = nullptr;
    // REPLACE, because a row for an earlier table of that name may still be there.
    sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO gxct_identity VALUES (?1, ?2, ?3)", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, p.created.column.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, p.created.declared.c_str(), -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
      error = FromSqlite(rc);
      return false;
    }
  }
  // Without this a new table of the same name would inherit the identity column. The lookup itself
  // puts the entry back in the cache, hence the second clear below.
  if (!p.dropped_table.empty() && IdentityOf(p.dropped_table)) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, "DELETE FROM gxct_identity WHERE tbl = ?1", -1, &st, nullptr);
    std::string table = LowerCase(p.dropped_table);
    sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_finalize(st);
    identity_cache_.clear();
  }
  return true;
}

}  // namespace gxct
