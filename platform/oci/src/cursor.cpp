/*
 * Runs one SQL statement or block on a login's SQLite connection and moves values between SQLite
 * and the caller's buffers. parse rewrites and prepares the text and creates empty slots, bind and
 * define fill them, and execute_array passes through run to the SQL, block or native path. A query
 * is stepped once during execution; that row waits as pending_row_ for fetch. phase_ decides which
 * calls are accepted and where values sent or fetched in pieces resume. Errors are recorded on the
 * login, and own_transaction_ marks a transaction this cursor has to end itself. No lock is taken
 * here.
 */
#include "cursor.h"

#include "date_format.h"

#include "login.h"
#include "ora_codes.h"
#include "sequences.h"
#include "sqlite_query.h"
#include "test_hooks.h"
#include "triggers.h"
#include "value_convert.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace gxoci {
namespace {

constexpr size_t kMaxLongBytes = 1000000000;  // SQLite's own limit of one value
constexpr size_t kMaxBindName = 128;

// A null base means the caller gave no such array, and the write is skipped. The offset is in
// bytes (index 3 with skip 2 writes at byte 6), and memcpy is used because the caller's arrays
// need not be aligned.
template <typename T>
void put_at(void* base, size_t index, size_t skip, T value) {
  if (base) std::memcpy(static_cast<uint8_t*>(base) + index * skip, &value, sizeof value);
}

// Unlike put_at this does not accept a null base; read_bind tests the pointer first.
template <typename T>
T get_at(const void* base, size_t index, size_t skip) {
  T value;
  std::memcpy(&value, static_cast<const uint8_t*>(base) + index * skip, sizeof value);
  return value;
}

constexpr int32_t kMaxIterations = 32767;

gxoci_test::Value to_value(const Cell& c) {
  switch (c.kind) {
    case Cell::Int: return gxoci_test::Value::integer(c.i);
    case Cell::Real: return gxoci_test::Value::real(c.r);
    case Cell::Text: return gxoci_test::Value::text(std::string(c.p, c.n));
    case Cell::Blob: {
      gxoci_test::Value v;
      v.kind = gxoci_test::Value::Blob;
      v.s.assign(c.p, c.n);
      return v;
    }
    default: return {};
  }
}

// Text and Blob cells point into `v`, so `v` has to outlive the cell. to_value goes the other way
// and copies the bytes.
Cell to_cell(const gxoci_test::Value& v) {
  switch (v.kind) {
    case gxoci_test::Value::Int: return Cell::integer(v.i);
    case gxoci_test::Value::Real: return Cell::real(v.r);
    case gxoci_test::Value::Text: return Cell::text(v.s.data(), v.s.size());
    case gxoci_test::Value::Blob: return Cell::blob(v.s.data(), v.s.size());
    default: return Cell::null();
  }
}

// Sequences and ALTER TRIGGER are absent because run_native finishes them without run_sql. DROP
// TRIGGER and CREATE OR REPLACE are listed because run_native hands them on to it.
bool is_ddl(StatementKind k) {
  return k == StatementKind::Ddl || k == StatementKind::DropTable || k == StatementKind::DropTrigger ||
         k == StatementKind::CreateOrReplace;
}

// Tells whether nothing but blanks, semicolons and line comments follows the first statement: ";
// -- end" passes, "; SELECT 1" does not.
bool blank_tail(const char* p) {
  for (; *p; ++p) {
    if (std::isspace(static_cast<unsigned char>(*p)) || *p == ';') continue;
    if (p[0] == '-' && p[1] == '-') {
      while (*p && *p != '\n') ++p;
      // A comment may end with the text; without this break the loop's ++p would step past the
      // closing zero.
      if (!*p) break;
      continue;
    }
    return false;
  }
  return true;
}

std::string upper(const char* s) {
  std::string u = s ? s : "";
  for (auto& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

}  // namespace

Cursor::~Cursor() { close(); }

uint16_t Cursor::sql_kind() const {
  switch (st_.kind) {
    case StatementKind::Query: return GXOCI_SQL_SELECT;
    case StatementKind::Insert: return GXOCI_SQL_INSERT;
    case StatementKind::Update: return GXOCI_SQL_UPDATE;
    case StatementKind::Delete: return GXOCI_SQL_DELETE;
    case StatementKind::Block: return GXOCI_SQL_BLOCK;
    case StatementKind::Other:
    case StatementKind::SetTransaction:
    case StatementKind::Commit:
    case StatementKind::Rollback: return GXOCI_SQL_OTHER;
    // Sequence and trigger statements reach this case along with the table ones.
    default: return GXOCI_SQL_DDL;
  }
}

// Records the code on the login without a text of its own and returns it, so callers can write
// `return fail(...)`.
int Cursor::fail(int code) {
  login_->fail(code, {});
  return code;
}

int Cursor::fail_text(int code, std::string text) {
  login_->fail(code, std::move(text));
  return code;
}

int Cursor::fail_sqlite() { return login_->fail_from_sqlite(); }

// Ends a transaction that this cursor's statement began in auto-commit mode; one the user holds
// open is left alone. The flag is cleared before the SQL runs, so a later call, such as the one in
// end_query, does nothing.
int Cursor::finish_own_transaction(bool ok) {
  if (!own_transaction_) return kOk;
  own_transaction_ = false;
  if (sqlite3_get_autocommit(login_->db())) return kOk;  // SQLite ended it already (an interrupted write)
  return login_->exec(ok ? "COMMIT" : "ROLLBACK");
}

// Ends the result but keeps the statement, its binds and its defines, so it can be executed again.
// The reset comes before the commit because SQLite refuses to commit while a writing statement is
// still in progress.
void Cursor::end_query() {
  if (stmt_) sqlite3_reset(stmt_);
  pending_row_ = false;
  piece_columns_.clear();
  piece_buf_ = nullptr;
  piece_len_ = nullptr;
  piece_bind_ = -1;
  phase_ = Phase::Idle;
  finish_own_transaction(true);
}

// end_query runs first because it still needs stmt_ and may have a transaction to finish.
// Afterwards parsed_ is false, so execution answers kNoStatement until a parse succeeds.
void Cursor::reset_statement() {
  end_query();
  if (stmt_) sqlite3_finalize(stmt_);
  stmt_ = nullptr;
  parsed_ = false;
  st_ = Statement{};
  block_ = Block{};
  // Steps that call a procedure have a null entry, which sqlite3_finalize accepts.
  for (sqlite3_stmt* st : block_stmts_) sqlite3_finalize(st);
  block_stmts_.clear();
  defines_.clear();
  binds_.clear();
  rows_ = 0;
  hidden_rowid_ = false;
  last_rowid_ = 0;
}

// Can be called repeatedly: closed_ turns a later call, such as the destructor's, into nothing.
// reset_statement may run a COMMIT and therefore needs a login that is still open.
void Cursor::close() {
  if (closed_) return;
  if (login_->open()) reset_statement();
  else if (stmt_) sqlite3_finalize(stmt_), stmt_ = nullptr;
  closed_ = true;
}

int Cursor::parse(const char* sql, int32_t len, Outcome& out) {
  // The old statement goes first, so a failed parse leaves the cursor without one rather than with
  // the previous one.
  reset_statement();
  if (!sql) return fail(kInvalidSql);
  // A negative length means zero-terminated text. The scan stops one byte past the limit, which is
  // enough for the next test to refuse a longer text without reading to its end.
  const size_t n = len < 0 ? strnlen(sql, kMaxSqlBytes + 1) : static_cast<size_t>(len);
  if (n > kMaxSqlBytes) return fail(kStringTooLong);
  text_.assign(sql, n);
  note_parsed(text_);
  RewriteError err;
  if (!rewrite_statement(text_, st_, err)) {
    // The offset field has 16 bits, so positions beyond 65535 are reported as 65535.
    out.parse_offset = static_cast<uint16_t>(std::min<size_t>(err.offset, 65535));
    return err.message.empty() ? fail(err.code) : fail_text(err.code, err.message);
  }
  if (st_.kind == StatementKind::Block) {
    std::string message;
    if (!parse_block(st_, block_, err, message)) {
      out.parse_offset = static_cast<uint16_t>(std::min<size_t>(err.offset, 65535));
      return fail_text(err.code, message);
    }
    if (int code = prepare_block_statements(out)) return code;
  }
  // The statements the library runs itself have no SQLite form; DROP TRIGGER
  // and CREATE OR REPLACE are prepared when they run.
  const StatementKind k = st_.kind;
  const bool prepare_now = k == StatementKind::Query || k == StatementKind::Insert || k == StatementKind::Update ||
                           k == StatementKind::Delete || k == StatementKind::Ddl || k == StatementKind::Other ||
                           k == StatementKind::DropTable;
  if (prepare_now) {
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(login_->db(), st_.sql.c_str(), static_cast<int>(st_.sql.size()), 0, &stmt_, &tail);
    // Set if the form with the added rowid column was accepted; fetch_row then reads the rowid
    // from behind the visible columns.
    hidden_rowid_ = st_.rowid_column && rc == SQLITE_OK;
    // The second attempt uses the text without the rowid column. If that fails too, its error and
    // offset are the ones reported, so the position refers to a text without the added column.
    if (rc != SQLITE_OK && st_.rowid_column) {  // a view, or a table without rowids
      rc = sqlite3_prepare_v3(login_->db(), st_.sql_plain.c_str(), static_cast<int>(st_.sql_plain.size()), 0, &stmt_,
                              &tail);
    }
    if (rc != SQLITE_OK) {
      const int offset = sqlite3_error_offset(login_->db());
      out.parse_offset = static_cast<uint16_t>(offset > 0 ? std::min(offset, 65535) : 0);
      return fail_sqlite();
    }
    // SQLite accepts a text of blanks or comments and returns no statement for it.
    if (!stmt_) return fail(kInvalidSql);
    // SQLite prepares the first statement and points `tail` at the rest. Further SQL there is
    // refused, as it would otherwise be dropped silently.
    if (tail && !blank_tail(tail)) {
      sqlite3_finalize(stmt_);
      stmt_ = nullptr;
      return fail(kNotProperlyEnded);
    }
  }
  // Sized once the statement is accepted: one bind slot per placeholder and one define slot per
  // visible column. bind and define look slots up here, so they have to follow the parse.
  binds_.assign(st_.placeholders.size(), Bind{});
  defines_.assign(static_cast<size_t>(column_count()), Define{});
  char_widths_.assign(defines_.size(), 0);
  for (size_t c = 0; c < defines_.size(); ++c) {
    const ColumnType t = parse_column_type(sqlite3_column_decltype(stmt_, static_cast<int>(c)));
    // Kept so that column_cell need not parse the declaration for each value. CHAR(10) stores 10;
    // other types stay at 0, which switches the padding off.
    if (t.type == 96) char_widths_[c] = t.size;
  }
  parsed_ = true;
  return kOk;
}

int Cursor::prepare_block_statements(Outcome& out) {
  // One entry per step, so that run_block_once can use the step number as index; procedure calls
  // keep null.
  block_stmts_.assign(block_.calls.size(), nullptr);
  for (size_t i = 0; i < block_.calls.size(); ++i) {
    const BlockCall& call = block_.calls[i];
    if (!call.statement) continue;
    const std::string& sql = call.statement->sql;
    if (sqlite3_prepare_v3(login_->db(), sql.c_str(), static_cast<int>(sql.size()), 0, &block_stmts_[i], nullptr) !=
        SQLITE_OK) {
      const int offset = sqlite3_error_offset(login_->db());
      // SQLite counts from the start of the step's own SQL, so the step's position in the block is
      // added: a step at 20 with an error at 7 reports 27. A negative offset means SQLite knows no
      // position and counts as 0.
      out.parse_offset = static_cast<uint16_t>(std::min<size_t>(call.offset + (offset > 0 ? offset : 0), 65535));
      return fail_sqlite();
    }
    if (!block_stmts_[i]) return fail(kInvalidSql);
  }
  return kOk;
}

// Picks the first piecewise bind that still lacks its last piece, so values are asked for in
// placeholder order; -1 means none is waiting.
int Cursor::next_piece_bind() const {
  for (size_t i = 0; i < binds_.size(); ++i)
    if (binds_[i].set && binds_[i].piecewise && !binds_[i].complete) return static_cast<int>(i);
  return -1;
}

int Cursor::execute(Outcome& out) { return execute_array(out, 1, 0); }

// With piecewise binds this is called repeatedly: it answers kNeedPiece, the caller supplies data
// through set_piece and calls again, and the statement runs once the last value is complete.
// During those repeats both numbers are ignored and the range from the first call stays in force.
int Cursor::execute_array(Outcome& out, int32_t iterations, int32_t rowoff) {
  if (!parsed_) return fail(kNoStatement);
  if (phase_ != Phase::SendingPieces) {
    if (iterations < 1 || iterations > kMaxIterations)
      return fail_text(kInvalidOperation, "invalid call in this state: oexn takes 1 to 32767 iterations");
    if (rowoff < 0 || rowoff >= iterations)
      return fail_text(kInvalidOperation, "invalid call in this state: the row offset of oexn lies outside its arrays");
    // With 10 iterations and an offset of 4, elements 4 to 9 are used: iter_from_ is 4 and
    // iter_count_ is 6.
    iter_from_ = static_cast<size_t>(rowoff);
    iter_count_ = static_cast<size_t>(iterations - rowoff);
    const bool arrays = st_.kind == StatementKind::Insert || st_.kind == StatementKind::Update ||
                        st_.kind == StatementKind::Delete || st_.kind == StatementKind::Block;
    if (iter_count_ > 1 && !arrays)
      return fail_text(kInvalidOperation,
                       "invalid call in this state: only INSERT, UPDATE, DELETE and blocks run for several elements");
    if (iter_count_ > 1)
      for (const auto& b : binds_)
        if (b.piecewise)
          return fail_text(kInvalidOperation, "invalid call in this state: a value sent in pieces takes one iteration");
  }
  if (phase_ == Phase::SendingPieces) {
    piece_bind_ = next_piece_bind();
    if (piece_bind_ >= 0) return kNeedPiece;
    phase_ = Phase::Idle;
    return run(out);
  }
  // A new execution gives up the previous result and finishes its transaction before the binds are
  // looked at.
  end_query();
  // Pieces of an earlier execution are discarded, so the value is asked for again on each
  // execution.
  for (auto& b : binds_)
    if (b.piecewise) b.complete = false, b.pieces.clear();
  piece_bind_ = next_piece_bind();
  if (piece_bind_ >= 0) {
    phase_ = Phase::SendingPieces;
    return kNeedPiece;
  }
  return run(out);
}

int Cursor::run(Outcome& out) {
  for (const auto& b : binds_)
    if (!b.set) return fail(kNotAllBound);
  switch (st_.kind) {
    case StatementKind::Block: return run_block(out);
    case StatementKind::Commit: return login_->commit();
    case StatementKind::Rollback: return login_->rollback();
    case StatementKind::SetTransaction: return run_set_transaction();
    case StatementKind::CreateSequence:
    case StatementKind::DropSequence:
    case StatementKind::AlterTrigger:
    case StatementKind::AlterTableTriggers:
    case StatementKind::DropTrigger:
    case StatementKind::CreateOrReplace: return run_native(out);
    default: return run_sql(out);
  }
}

// A negative indicator makes the value null before length or buffer are looked at. The code
// returned is not recorded on the login here; the callers pass it to fail.
int Cursor::read_bind(size_t index, Cell& value, size_t iteration) {
  Bind& b = binds_[index];
  if (b.ind && get_at<int16_t>(b.ind, iteration, b.ind_skip) < 0) {
    value = Cell::null();
    return kOk;
  }
  if (b.piecewise) {
    const bool raw = b.ftype == 23 || b.ftype == 24 || b.ftype == 15 || b.ftype == 95;
    // The cell points into the bind's collected pieces, so they have to stay unchanged until the
    // value has been handed on.
    value = raw ? Cell::blob(b.pieces.data(), b.pieces.size()) : Cell::text(b.pieces.data(), b.pieces.size());
    return kOk;
  }
  int32_t len = b.len;
  // The length array overrides the length given at bind time, except for type 5, whose values end
  // at their zero byte.
  if (b.alen && b.ftype != 5) len = get_at<uint16_t>(b.alen, iteration, b.alen_skip);
  const void* element = b.buf ? static_cast<const uint8_t*>(b.buf) + iteration * b.buf_skip : nullptr;
  return read_value(b.ftype, element, len, value, b.scratch);
}

int Cursor::write_bind(size_t index, const Cell& value, size_t iteration) {
  Bind& b = binds_[index];
  if (b.piecewise) return kOk;  // pieces go in only
  void* element = b.buf ? static_cast<uint8_t*>(b.buf) + iteration * b.buf_skip : nullptr;
  int16_t* ind = b.ind ? reinterpret_cast<int16_t*>(reinterpret_cast<uint8_t*>(b.ind) + iteration * b.ind_skip) : nullptr;
  const Stored s = store_value(value, b.ftype, element, b.len);
  // A null result needs an indicator to be reported through; without one the call fails with
  // kNullValue.
  if (s.code == kNullValue) {
    if (!ind) return fail(kNullValue);
    put_at<int16_t>(ind, 0, 0, -1);
    put_at<uint16_t>(b.alen, iteration, b.alen_skip, 0);
    put_at<uint16_t>(b.arcode, iteration, b.rc_skip, kNullValue);
    return kOk;
  }
  // `ind` already points at this iteration's element, hence index and skip 0. Indicator, length
  // and code are written before an error is returned, so the caller can see which element it
  // concerns.
  put_at<int16_t>(ind, 0, 0, s.code == kTruncated ? s.indicator : 0);
  put_at<uint16_t>(b.alen, iteration, b.alen_skip, s.length);
  put_at<uint16_t>(b.arcode, iteration, b.rc_skip, s.code);
  // A truncated result fails the block here, whereas fetch_row treats truncation as a warning and
  // carries on.
  if (s.code == kTruncated) return fail_text(kValueError, "PL/SQL: numeric or value error: character string buffer too small");
  if (s.code) return fail(s.code);
  return kOk;
}

// Steps of a block share the block's placeholders, and `map` names them counting from 1: with {3,
// 1}, SQLite's first parameter reads binds_[2] and its second binds_[0]. Without a map, parameter
// and slot have the same position.
int Cursor::bind_values(sqlite3_stmt* st, const std::vector<size_t>* map, size_t iteration) {
  const int count = sqlite3_bind_parameter_count(st);
  for (int k = 0; k < count; ++k) {
    const size_t index = map ? (*map)[static_cast<size_t>(k)] - 1 : static_cast<size_t>(k);
    Cell v;
    if (int code = read_bind(index, v, iteration)) return fail(code);
    const int at = k + 1;
    int rc;
    switch (v.kind) {
      case Cell::Int: rc = sqlite3_bind_int64(st, at, v.i); break;
      case Cell::Real: rc = sqlite3_bind_double(st, at, v.r); break;
      // A null pointer would make SQLite bind NULL, so an empty value is passed as "".
      // SQLITE_TRANSIENT has SQLite copy the bytes, so the source may be reused afterwards.
      case Cell::Text: rc = sqlite3_bind_text64(st, at, v.p ? v.p : "", v.n, SQLITE_TRANSIENT, SQLITE_UTF8); break;
      case Cell::Blob: rc = sqlite3_bind_blob64(st, at, v.p ? v.p : "", v.n, SQLITE_TRANSIENT); break;
      default: rc = sqlite3_bind_null(st, at); break;
    }
    if (rc != SQLITE_OK) return fail_sqlite();
  }
  return kOk;
}

int Cursor::run_sql(Outcome& out) {
  const bool query = column_count() > 0;
  const bool dml = st_.kind == StatementKind::Insert || st_.kind == StatementKind::Update ||
                   st_.kind == StatementKind::Delete;
  out.rows_set = true;
  out.rows = 0;
  rows_ = 0;
  if (is_ddl(st_.kind)) {
    // DDL commits the user's open transaction before it runs.
    if (int code = login_->commit_before_ddl()) return code;
  } else {
    // SQLite itself is asked whether the statement writes, so the rule does not depend on the
    // statement kind.
    if (!sqlite3_stmt_readonly(stmt_) && login_->read_only_transaction()) return fail(kReadOnlyTransaction);
    bool began = false;
    // an array runs in one transaction, committed with its last element
    const bool writes = st_.uses_sequences || (dml && (!login_->autocommit() || iter_count_ > 1));
    if (int code = login_->begin_for_statement(writes, began)) return code;
    // A transaction begun with auto-commit off belongs to the user and is left for commit or
    // rollback.
    own_transaction_ = began && login_->autocommit();
  }
  if (query) {
    out.rowid = 0;  // a fetch sets the row's own, if the query has one
    out.rowid_set = true;
  }
  int rc = SQLITE_DONE;
  for (size_t n = 0; n < iter_count_; ++n) {
    // Binding requires a statement that is not running, which the reset at the end of each pass
    // ensures for the next element.
    if (int code = bind_values(stmt_, nullptr, iter_from_ + n)) {
      finish_own_transaction(n > 0);  // the elements before it stay, as their count says
      return code;
    }
    const int64_t changes_before = sqlite3_total_changes64(login_->db());
    rc = sqlite3_step(stmt_);
    // The first row stays in the statement for fetch, so an error on the first step is reported by
    // the execution already.
    if (rc == SQLITE_ROW && query) {
      pending_row_ = true;
      phase_ = Phase::Open;
      return kOk;
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) break;
    // sqlite3_changes64 keeps the count of the last INSERT, UPDATE or DELETE. Comparing the totals
    // stops a statement that changed nothing from adding that old count again.
    if (!query && !is_ddl(st_.kind) && sqlite3_total_changes64(login_->db()) != changes_before) {
      // rows this statement changed (its triggers' rows not counted)
      out.rows += static_cast<uint32_t>(sqlite3_changes64(login_->db()));
    }
    if (st_.kind == StatementKind::Insert) {
      out.rowid = sqlite3_last_insert_rowid(login_->db());
      out.rowid_set = true;
    }
    sqlite3_reset(stmt_);
  }
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
    // The query has no rows; fetch then answers kNoData instead of a sequence error.
    if (query) phase_ = Phase::Ended;
    sqlite3_reset(stmt_);
    if (int code = finish_own_transaction(true)) return code;
    if (st_.kind == StatementKind::DropTable && !st_.object.empty()) return forget_disabled_triggers(*login_, st_.object);
    return kOk;
  }
  // The error is taken from the connection before the reset and the end of the transaction can
  // replace it.
  const int code = fail_sqlite();
  sqlite3_reset(stmt_);
  // Rows changed by earlier elements are committed, in line with the count in out.rows; with none
  // the transaction is rolled back.
  finish_own_transaction(out.rows > 0);
  return code;
}

int Cursor::run_set_transaction() {
  // An open transaction means other work came first, and its mode can no longer be chosen.
  if (!sqlite3_get_autocommit(login_->db())) return fail(kSetTransactionFirst);
  if (login_->autocommit()) return kOk;  // in auto-commit the statement is its own transaction
  return login_->begin_transaction(st_.transaction == TransactionMode::ReadOnly);
}

int Cursor::run_native(Outcome& out) {
  if (int code = login_->commit_before_ddl()) return code;
  // Keeps a message the helper has already recorded for this code; otherwise the bare code is
  // recorded, so the login does not show an older error.
  auto own_text = [&](int code) { return code && login_->last_code() != code ? fail(code) : code; };
  switch (st_.kind) {
    case StatementKind::CreateSequence: return own_text(create_sequence(*login_, st_.sequence));
    case StatementKind::DropSequence: return own_text(drop_sequence(*login_, st_.sequence));
    case StatementKind::AlterTrigger: return own_text(set_trigger_enabled(*login_, st_.object, st_.enable));
    case StatementKind::AlterTableTriggers: return own_text(set_table_triggers_enabled(*login_, st_.object, st_.enable));
    default: break;
  }
  // DROP TRIGGER and CREATE OR REPLACE: SQLite's statement, prepared only now
  // because the object it names may be one the library keeps aside.
  int code = kOk;
  // A trigger kept aside by the library completes DROP TRIGGER here. CREATE OR REPLACE goes on,
  // since its new object still has to be created.
  if (drop_disabled_trigger(*login_, st_.object, code) && st_.kind == StatementKind::DropTrigger) return code;
  if (code) return code;
  if (st_.kind == StatementKind::CreateOrReplace) {
    // IF EXISTS lets the statement work when there is nothing to replace yet.
    const std::string drop = "DROP " + st_.object_type + " IF EXISTS main." + quote_sql(st_.object, '"');
    if ((code = login_->exec(drop.c_str()))) return code;
  }
  // A previous execution of the same cursor may have left its statement here.
  if (stmt_) sqlite3_finalize(stmt_);
  stmt_ = nullptr;
  if (sqlite3_prepare_v3(login_->db(), st_.sql.c_str(), static_cast<int>(st_.sql.size()), 0, &stmt_, nullptr) !=
      SQLITE_OK)
    return fail_sqlite();
  if (!stmt_) return fail(kInvalidSql);
  return run_sql(out);
}

int Cursor::run_block(Outcome& out) {
  const bool statements = std::any_of(block_.calls.begin(), block_.calls.end(),
                                      [](const BlockCall& c) { return c.statement != nullptr; });
  out.rows_set = true;
  out.rows = 0;
  // A block made of procedure calls alone starts no transaction and is allowed in a read-only one.
  if (statements) {
    if (login_->read_only_transaction()) return fail(kReadOnlyTransaction);
    bool began = false;
    if (int code = login_->begin_for_statement(true, began)) return code;
    own_transaction_ = began && login_->autocommit();
  }
  for (size_t n = 0; n < iter_count_; ++n) {
    // each run of the block is all or nothing
    if (statements)
      if (int code = login_->exec("SAVEPOINT gxoci_block")) {
        finish_own_transaction(n > 0);
        return code;
      }
    uint32_t rows = 0;
    const int code = run_block_once(iter_from_ + n, rows);
    if (statements) {
      if (code) {
        // The statements that undo the run can record results of their own on the login, so the
        // original error is saved and put back afterwards.
        const int keep_code = login_->last_code();
        std::string keep_text = login_->last_text();
        // Some errors make SQLite roll back the whole transaction, and the savepoint is gone with
        // it.
        if (!sqlite3_get_autocommit(login_->db())) {
          login_->exec("ROLLBACK TO gxoci_block");
          // ROLLBACK TO undoes the changes but leaves the savepoint in place; RELEASE removes it.
          login_->exec("RELEASE gxoci_block");
        }
        login_->fail(keep_code, std::move(keep_text));
      } else if (int release = login_->exec("RELEASE gxoci_block")) {
        finish_own_transaction(false);
        return release;
      }
    }
    if (code) {
      finish_own_transaction(n > 0);
      return code;
    }
    // Blocks with SQL count the rows they changed, others count their runs: three runs of a lone
    // procedure call give 3.
    out.rows += statements ? rows : 1;
  }
  return finish_own_transaction(true);
}

// Carries out the steps in order and stops at the first failure. It does not undo earlier steps
// itself; run_block does that with its savepoint.
int Cursor::run_block_once(size_t iteration, uint32_t& rows) {
  for (size_t step = 0; step < block_.calls.size(); ++step) {
    const BlockCall& call = block_.calls[step];
    if (call.statement) {
      sqlite3_stmt* st = block_stmts_[step];
      if (int code = bind_values(st, &call.binds, iteration)) return code;
      const int64_t changes_before = sqlite3_total_changes64(login_->db());
      const int rc = sqlite3_step(st);
      if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        const int code = fail_sqlite();
        sqlite3_reset(st);
        return code;
      }
      if (sqlite3_total_changes64(login_->db()) != changes_before)
        rows += static_cast<uint32_t>(sqlite3_changes64(login_->db()));
      sqlite3_reset(st);
      continue;
    }
    const auto& modes = call.procedure->modes;
    gxoci_test::Call c;
    c.args.reserve(call.args.size());
    for (size_t a = 0; a < call.args.size(); ++a) {
      const BlockArg& arg = call.args[a];
      Cell v = arg.literal;
      if (arg.bind) {
        // A placeholder the procedure does not read is passed as null, so its buffer need not hold
        // a valid value beforehand.
        v = Cell::null();
        if (modes[a] & gxoci_test::In)
          if (int code = read_bind(arg.bind - 1, v, iteration)) return fail(code);
      }
      c.args.push_back(to_value(v));
    }
    int rc;
    // The callers above are C functions, which an exception must not pass through; it becomes
    // kValueError with a text.
    try {
      rc = call.procedure->body(c);
    } catch (...) {
      rc = kValueError;
      c.error = "PL/SQL: unhandled exception";
    }
    if (rc) return fail_text(rc, c.error);
    // Results are written once the procedure has succeeded, so a failing one leaves the caller's
    // buffers for this step untouched. Bind numbers count from 1, hence the subtraction.
    for (size_t a = 0; a < call.args.size(); ++a)
      if (modes[a] & gxoci_test::Out)
        if (int code = write_bind(call.args[a].bind - 1, to_cell(c.args[a]), iteration)) return code;
    // 0 means that the call's result is not assigned to a placeholder.
    if (call.target)
      if (int code = write_bind(call.target - 1, to_cell(c.result), iteration)) return code;
  }
  return kOk;
}

// Values are read through the column's sqlite3_value: the connection is
// opened without its own mutex (each login is used by one thread at a time,
// under the login's lock), and in that mode SQLite treats the value as
// protected, so the sqlite3_value_* readers may use it; they cost less than
// the sqlite3_column_* ones, which look the column up again on each call.
Cell Cursor::column_cell(int col) {
  sqlite3_value* v = sqlite3_column_value(stmt_, col);
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return Cell::integer(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return Cell::real(sqlite3_value_double(v));
    case SQLITE_BLOB: {
      const void* p = sqlite3_value_blob(v);
      return Cell::blob(p, static_cast<size_t>(sqlite3_value_bytes(v)));
    }
    case SQLITE_TEXT: {
      // The text is requested before its length, because a conversion to UTF-8 can change the
      // number of bytes.
      const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
      const size_t n = static_cast<size_t>(sqlite3_value_bytes(v));
      const size_t width = static_cast<size_t>(char_widths_[static_cast<size_t>(col)]);
      // "ab" in a CHAR(5) column becomes "ab" and three blanks. The result lives in pad_, which
      // the next padded value overwrites, so a cell has to be stored before another column is
      // read.
      if (n < width) {  // CHAR(n) values read back padded with blanks to their width
        pad_.assign(p, n);
        pad_.append(width - n, ' ');
        return Cell::text(pad_.data(), pad_.size());
      }
      return Cell::text(p, n);
    }
    default: return Cell::null();
  }
}

// The conversions most fetches need, without the general path's value
// record; false sends the value to the general path (nulls, truncation,
// values of another kind).
inline bool Cursor::store_fast(const Define& d, int col, size_t row) {
  // The tests below come before the writes to the caller's arrays, so after false the general path
  // starts from untouched buffers.
  uint8_t* out = d.buf + row * d.buf_skip;
  sqlite3_value* v = sqlite3_column_value(stmt_, col);
  uint16_t length;
  switch (d.fast) {
    case Define::Fast::TextToString:
    case Define::Fast::TextToChars: {
      const auto* p = sqlite3_value_text(v);
      if (!p) return false;
      const int n = sqlite3_value_bytes(v);
      const bool terminated = d.fast == Define::Fast::TextToString;
      // Type 5 needs room for its closing zero: "abc" fits a buffer of 4 but not one of 3. The
      // second limit comes from the 16-bit length.
      if (n + (terminated ? 1 : 0) > d.bufl || n > 65535) return false;
      std::memcpy(out, p, static_cast<size_t>(n));
      if (terminated) out[n] = 0;
      length = static_cast<uint16_t>(n);
      break;
    }
    case Define::Fast::ToInt32: {
      if (sqlite3_value_type(v) != SQLITE_INTEGER) return false;
      const int64_t i = sqlite3_value_int64(v);
      // A number outside 32 bits is left to the general path rather than cut down by the cast.
      if (i < INT32_MIN || i > INT32_MAX) return false;
      const int32_t x = static_cast<int32_t>(i);
      std::memcpy(out, &x, 4);
      length = 4;
      break;
    }
    case Define::Fast::ToDouble: {
      const int type = sqlite3_value_type(v);
      if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return false;
      const double x = sqlite3_value_double(v);
      std::memcpy(out, &x, 8);
      length = 8;
      break;
    }
    case Define::Fast::ToDate: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
      DateFields f;
      if (!p || !parse_date_text_exact(p, static_cast<size_t>(sqlite3_value_bytes(v)), f)) return false;
      // Writes 7 bytes without a check of its own; define selects this path for buffers of at
      // least that size.
      date_to_bytes(f, out);
      length = 7;
      break;
    }
    default:
      return false;
  }
  put_at<int16_t>(d.ind, row, d.ind_skip, 0);
  put_at<uint16_t>(d.rlen, row, d.len_skip, length);
  put_at<uint16_t>(d.rcode, row, d.rc_skip, 0);
  return true;
}

// Stores the statement's current row at index `row` of the define arrays. Warnings collect in
// `soft` across the rows of one fetch, while a real error stops at once. Piecewise columns are
// merely listed for deliver_piece.
int Cursor::fetch_row(size_t row, bool& pieces_pending, uint16_t& soft) {
  piece_columns_.clear();
  for (size_t c = 0; c < defines_.size(); ++c) {
    const Define& d = defines_[c];
    if (!d.set) continue;
    const int col = static_cast<int>(c);
    if (d.piecewise) {
      // Null and empty values have no bytes to deliver, so they are reported at once with length 0
      // and indicator -1 and do not start a piece sequence.
      if (sqlite3_column_type(stmt_, col) != SQLITE_NULL && sqlite3_column_bytes(stmt_, col) > 0) {
        piece_columns_.push_back(col);
      } else {
        put_at<uint16_t>(d.rlen, 0, 0, 0);
        put_at<int16_t>(d.ind, 0, 0, -1);
      }
      continue;
    }
    if (d.fast != Define::Fast::None && store_fast(d, col, row)) continue;
    const Cell v = column_cell(col);
    const Stored s = store_value(v, d.ftype, d.buf ? d.buf + row * d.buf_skip : nullptr, d.bufl);
    if (s.code == kNullValue) {
      // A null without an indicator is a warning that does not replace an earlier one. Truncation
      // does replace it: null in column 1 and truncation in column 2 give kTruncated.
      if (!d.ind && !soft) soft = kNullValue;
    } else if (s.code == kTruncated) {
      soft = kTruncated;
    } else if (s.code) {
      return fail(s.code);
    }
    put_at<int16_t>(d.ind, row, d.ind_skip, s.indicator);
    put_at<uint16_t>(d.rlen, row, d.len_skip, s.length);
    put_at<uint16_t>(d.rcode, row, d.rc_skip, s.code);
  }
  // The rowid column was added behind the visible ones, so its position equals their count.
  if (hidden_rowid_) last_rowid_ = sqlite3_column_int64(stmt_, column_count());
  pieces_pending = !piece_columns_.empty();
  piece_at_ = 0;
  piece_offset_ = 0;
  piece_buf_ = nullptr;
  piece_len_ = nullptr;
  return kOk;
}

// Fills the buffer set_piece has stored. With 250 bytes and a buffer of 100, three calls deliver
// 100, 100 and 50; the first two answer kPiecePending, and the third completes the column.
int Cursor::deliver_piece() {
  const int col = piece_columns_[piece_at_];
  const bool blob = sqlite3_column_type(stmt_, col) == SQLITE_BLOB;
  const char* data = blob ? static_cast<const char*>(sqlite3_column_blob(stmt_, col))
                          : reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  const size_t total = static_cast<size_t>(sqlite3_column_bytes(stmt_, col));
  // *piece_len_ holds the buffer's size on the way in and the number of bytes delivered on the way
  // out.
  const size_t k = std::min<size_t>(*piece_len_, total - piece_offset_);
  if (k) std::memcpy(piece_buf_, data + piece_offset_, k);
  *piece_len_ = static_cast<uint32_t>(k);
  piece_offset_ += k;
  // The buffer is forgotten after one use, so another piece needs a new set_piece first.
  piece_buf_ = nullptr;
  piece_len_ = nullptr;
  if (piece_offset_ < total) return kPiecePending;
  const Define& d = defines_[static_cast<size_t>(col)];
  // The total length is stored in 16 bits and capped at 65535 for longer values.
  put_at<uint16_t>(d.rlen, 0, 0, static_cast<uint16_t>(std::min<size_t>(total, 65535)));
  put_at<int16_t>(d.ind, 0, 0, 0);
  ++piece_at_;
  piece_offset_ = 0;
  if (piece_at_ < piece_columns_.size()) return kPiecePending;
  piece_columns_.clear();
  phase_ = Phase::Open;
  // The warning of the row's ordinary columns was held back while pieces were pending and is
  // returned with the last one.
  return row_code_;
}

// rows_ counts the rows since execution, not those of one call. A return of kNoData can still come
// with rows: if 10 are asked for and 7 are left, 7 are stored and counted.
int Cursor::fetch(int32_t nrows, Outcome& out) {
  out.rows_set = true;
  out.rows = rows_;
  if (phase_ == Phase::FetchingPieces) {
    // A buffer is waiting, so this call continues the current row instead of moving to the next
    // one.
    if (piece_buf_) return deliver_piece();
    piece_columns_.clear();  // a new fetch drops the pieces not taken
    phase_ = Phase::Open;
  }
  if (!parsed_ || !stmt_ || column_count() == 0 || phase_ == Phase::Idle || phase_ == Phase::SendingPieces)
    return fail(kFetchSequence);
  // Stepping a finished statement again would run the query anew, so the end is remembered in
  // phase_.
  if (phase_ == Phase::Ended) return kNoData;
  size_t n = nrows > 0 ? static_cast<size_t>(nrows) : 1;
  for (const auto& d : defines_)
    if (d.set && d.piecewise) n = 1;  // a row with LONG pieces comes alone
  uint16_t soft = 0;
  size_t got = 0;
  bool ended = false;
  for (size_t r = 0; r < n; ++r) {
    // The row already stepped to, by the execution or by a look ahead, is used before SQLite is
    // asked for another.
    if (pending_row_) {
      pending_row_ = false;
    } else {
      const int rc = sqlite3_step(stmt_);
      if (rc == SQLITE_DONE) {
        ended = true;
        break;
      }
      if (rc != SQLITE_ROW) {
        const int code = fail_sqlite();
        // Rows stored before the error are counted, so the caller knows how much of its arrays is
        // filled.
        rows_ += static_cast<uint32_t>(got);
        out.rows = rows_;
        end_query();
        return code;
      }
    }
    bool pieces = false;
    if (int code = fetch_row(r, pieces, soft)) {
      rows_ += static_cast<uint32_t>(got);
      out.rows = rows_;
      return code;
    }
    ++got;
    out.rowid = hidden_rowid_ ? last_rowid_ : 0;
    out.rowid_set = true;
    if (pieces) {
      rows_ += static_cast<uint32_t>(got);
      out.rows = rows_;
      // Kept for deliver_piece, because kPiecePending takes the place of the row's warning in this
      // answer.
      row_code_ = soft;
      phase_ = Phase::FetchingPieces;
      return kPiecePending;
    }
  }
  rows_ += static_cast<uint32_t>(got);
  out.rows = rows_;
  if (ended) {
    phase_ = Phase::Ended;
    sqlite3_reset(stmt_);
    if (int code = finish_own_transaction(true)) return code;
    return kNoData;
  }
  out.truncated = soft == kTruncated;
  // A query that took the write lock for its sequences ends its transaction
  // as soon as its rows are out, not when the cursor is next used: look one
  // row ahead and keep it for the next fetch.
  if (own_transaction_ && phase_ == Phase::Open && !pending_row_) {
    // Own buffers of the caller already hold the last row, so moving the statement on does not
    // disturb them.
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
      pending_row_ = true;
    } else if (rc == SQLITE_DONE) {
      // The rows of this call are still valid, so its own result is returned and the next fetch
      // answers kNoData.
      phase_ = Phase::Ended;
      sqlite3_reset(stmt_);
      if (int code = finish_own_transaction(true)) return code;
    } else {
      const int code = fail_sqlite();
      end_query();
      return code;
    }
  }
  return soft;
}

int Cursor::exec_fetch(uint32_t nrows, bool cancel_after, bool exact, Outcome& out) {
  int code = execute(out);
  if (code || column_count() == 0) return code;
  // fetch takes a signed count; without the limit a large unsigned one would turn negative and
  // count as 1.
  code = fetch(static_cast<int32_t>(std::min<uint32_t>(nrows, 0x7fffffff)), out);
  // An exact fetch must prove that no further row exists. Asking for 1 when 2 match stores the
  // first and fails with kExactFetch; too few rows have already been answered with kNoData by
  // fetch.
  if (exact && code == kOk && phase_ == Phase::Open && !pending_row_) {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
      pending_row_ = true;
      code = fail(kExactFetch);
    } else if (rc == SQLITE_DONE) {
      phase_ = Phase::Ended;
      sqlite3_reset(stmt_);
      finish_own_transaction(true);
    } else {
      code = fail_sqlite();
    }
  }
  if (cancel_after) end_query();
  return code;
}

int Cursor::cancel() {
  end_query();
  return kOk;
}

int Cursor::describe(int32_t pos, ColumnInfo& info) {
  if (!parsed_) return fail(kInvalidOperation);
  const int count = column_count();
  if (pos < 1 || pos > count) return fail(kNotInSelect);
  const int c = pos - 1;
  info.name = upper(sqlite3_column_name(stmt_, c));
  const char* decl = sqlite3_column_decltype(stmt_, c);
  // SQLite can tell a value's kind only while the statement stands on a row.
  const bool on_row = pending_row_ || phase_ == Phase::Open || phase_ == Phase::FetchingPieces;
  // The declaration wins. An expression has none and goes by the current row's value, or by the
  // default VARCHAR2(4000) before there is a row.
  info.type = decl ? parse_column_type(decl) : on_row ? type_of_value(sqlite3_column_type(stmt_, c)) : ColumnType{};
  info.nullable = true;
  const char* table = sqlite3_column_table_name(stmt_, c);
  const char* column = sqlite3_column_origin_name(stmt_, c);
  int not_null = 0;
  // Expressions have no table or origin column and stay nullable, as do columns whose metadata
  // cannot be read.
  if (table && column &&
      sqlite3_table_column_metadata(login_->db(), sqlite3_column_database_name(stmt_, c), table, column, nullptr,
                                    nullptr, &not_null, nullptr, nullptr) == SQLITE_OK)
    info.nullable = !not_null;
  return kOk;
}

// Stores the caller's pointers, not data, so the buffers have to remain valid while rows are
// fetched.
int Cursor::define(int32_t pos, const Define& d) {
  if (!parsed_ || pos < 1 || static_cast<size_t>(pos) > defines_.size()) return fail(kNotInSelect);
  if (!known_external_type(d.ftype) || d.bufl < 0) return fail(kUnsupportedType);
  if (!d.piecewise && d.bufl > 0 && !d.buf) return fail(kInvalidOperation);
  Define& slot = defines_[static_cast<size_t>(pos - 1)];
  slot = d;
  slot.set = true;
  // A skip of 0 means tightly packed elements: with 20 bytes each, row 3 starts at byte 60.
  if (!slot.buf_skip) slot.buf_skip = static_cast<size_t>(d.bufl);
  if (!slot.ind_skip) slot.ind_skip = sizeof(int16_t);
  if (!slot.len_skip) slot.len_skip = sizeof(uint16_t);
  if (!slot.rc_skip) slot.rc_skip = sizeof(uint16_t);
  slot.fast = Define::Fast::None;
  if (!slot.piecewise && slot.buf) {
    // Text columns hold text (their affinity converts what goes in), so
    // their values can be read as text without asking their kind first.
    const ColumnType t = parse_column_type(sqlite3_column_decltype(stmt_, pos - 1));
    // The declaration is tested separately because a missing one is also parsed as type 1,
    // although such an expression can hold any kind of value. CHAR is left out because its values
    // need the padding done in column_cell.
    const bool text_column = sqlite3_column_decltype(stmt_, pos - 1) && (t.type == 1 || t.type == 8);
    // The sizes are checked here since store_fast writes 4, 8 or 7 bytes for numbers and dates
    // without looking at bufl.
    if (d.ftype == 5 && text_column) slot.fast = Define::Fast::TextToString;
    else if ((d.ftype == 1 || d.ftype == 8) && text_column) slot.fast = Define::Fast::TextToChars;
    else if (d.ftype == 3 && d.bufl == 4) slot.fast = Define::Fast::ToInt32;
    else if (d.ftype == 4 && d.bufl == 8) slot.fast = Define::Fast::ToDouble;
    else if (d.ftype == 12 && d.bufl >= 7) slot.fast = Define::Fast::ToDate;
  }
  return kOk;
}

// Addresses a placeholder by name, or by number if the name is null: 3 is looked up as "3".
// Buffers are read at execution, so they have to stay valid until then.
int Cursor::bind(const char* name, int32_t name_len, int32_t number, const Bind& b) {
  std::string key;
  if (name) {
    const size_t n = name_len < 0 ? strnlen(name, kMaxBindName + 1) : static_cast<size_t>(name_len);
    if (n > kMaxBindName) return fail(kIllegalVariable);
    // A given length may run past a zero byte; the name ends at that byte.
    key.assign(name, strnlen(name, n));
  } else {
    key = std::to_string(number);
  }
  // Positions count from 1, and 0 stands for an unknown name or a cursor without a parsed
  // statement.
  const size_t index = parsed_ ? placeholder_index(st_, key) : 0;
  if (!index) return fail_text(kIllegalVariable, "illegal variable name/number: " + key);
  if (!known_external_type(b.ftype)) return fail(kUnsupportedType);
  if (!b.piecewise && b.len > 0 && !b.buf) return fail(kInvalidOperation);
  if (b.ftype == 11 && !b.piecewise && b.len < 8)
    return fail_text(kInvalidRowid, "invalid ROWID: a ROWID bind holds 16 bytes");
  Bind& slot = binds_[index - 1];
  slot = b;
  slot.set = true;
  if (!slot.buf_skip) slot.buf_skip = b.len > 0 ? static_cast<size_t>(b.len) : 0;
  if (!slot.ind_skip) slot.ind_skip = sizeof(int16_t);
  if (!slot.alen_skip) slot.alen_skip = sizeof(uint16_t);
  if (!slot.rc_skip) slot.rc_skip = sizeof(uint16_t);
  return kOk;
}

// Names the piece expected next, with the context pointer of its bind or define. It moves nothing
// forward, so repeated calls give the same answer.
int Cursor::get_piece(uint8_t& piece, void*& ctx) {
  if (phase_ == Phase::SendingPieces && piece_bind_ >= 0) {
    const Bind& b = binds_[static_cast<size_t>(piece_bind_)];
    // Goes by the bytes collected so far, so after an empty piece the first one is still asked
    // for.
    piece = b.pieces.empty() ? GXOCI_FIRST_PIECE : GXOCI_NEXT_PIECE;
    ctx = b.ctx;
    return kOk;
  }
  if (phase_ == Phase::FetchingPieces) {
    piece = piece_offset_ == 0 ? GXOCI_FIRST_PIECE : GXOCI_NEXT_PIECE;
    ctx = defines_[static_cast<size_t>(piece_columns_[piece_at_])].ctx;
    return kOk;
  }
  return fail(kInvalidOperation);
}

// The two directions differ: a piece being sent is copied at once, while for a fetch only the
// pointers are kept. `buf` and `lenp` then have to stay valid until the next fetch fills them.
int Cursor::set_piece(uint8_t piece, void* buf, uint32_t* lenp) {
  if (!lenp || (!buf && *lenp)) return fail(kInvalidOperation);
  if (phase_ == Phase::SendingPieces && piece_bind_ >= 0) {
    Bind& b = binds_[static_cast<size_t>(piece_bind_)];
    if (b.pieces.size() + *lenp > kMaxLongBytes) return fail(kStringTooLong);
    b.pieces.append(static_cast<const char*>(buf), *lenp);
    // Completing the bind does not run the statement; the next execute call does, if no other bind
    // is waiting.
    if (piece == GXOCI_LAST_PIECE || piece == GXOCI_ONE_PIECE) b.complete = true;
    return kOk;
  }
  if (phase_ == Phase::FetchingPieces) {
    piece_buf_ = buf;
    piece_len_ = lenp;
    return kOk;
  }
  return fail(kInvalidOperation);
}

// Copies part of a value of the current row without touching the piece position, so parts can be
// read in any order and repeatedly.
int Cursor::long_chunk(int32_t pos, void* buf, int32_t bufl, uint32_t* retl, int32_t offset) {
  const bool on_row = phase_ == Phase::Open || phase_ == Phase::FetchingPieces;
  // With a pending row the statement already stands on a row the caller has not fetched, and its
  // values would be the wrong ones.
  if (!on_row || pending_row_) return fail(kFetchSequence);
  if (pos < 1 || pos > column_count()) return fail(kNotInSelect);
  if (offset < 0 || bufl < 0 || (!buf && bufl > 0)) return fail(kInvalidOperation);
  const int col = pos - 1;
  const bool blob = sqlite3_column_type(stmt_, col) == SQLITE_BLOB;
  const char* data = blob ? static_cast<const char*>(sqlite3_column_blob(stmt_, col))
                          : reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  const size_t total = static_cast<size_t>(sqlite3_column_bytes(stmt_, col));
  // An offset past the end is moved to the end and yields 0 bytes with kOk. For 250 bytes, offset
  // 200 and a buffer of 100 yield 50.
  const size_t from = std::min<size_t>(static_cast<size_t>(offset), total);
  const size_t k = std::min<size_t>(static_cast<size_t>(bufl), total - from);
  if (k) std::memcpy(buf, data + from, k);
  if (retl) *retl = static_cast<uint32_t>(k);
  return kOk;
}

}  // namespace gxoci
