// One cursor: a parsed statement with its binds and defines, run on its
// login's connection, its rows fetched into the defined arrays, LONG values
// sent and fetched in pieces.
#pragma once

#include "call_result.h"
#include "cell.h"
#include "column_type.h"
#include "plsql_block.h"
#include "sql_rewrite.h"

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gxoci {

class Login;

struct Define {
  bool set = false;
  bool piecewise = false;
  uint8_t* buf = nullptr;
  int32_t bufl = 0;
  int ftype = 0;
  int16_t* ind = nullptr;
  uint16_t* rlen = nullptr;
  uint16_t* rcode = nullptr;
  size_t buf_skip = 0, ind_skip = 2, len_skip = 2, rc_skip = 2;
  void* ctx = nullptr;
  // The common conversions, done inline by the fetch loop (others go
  // through store_value).
  enum class Fast : uint8_t { None, TextToString, TextToChars, ToInt32, ToDouble, ToDate };
  Fast fast = Fast::None;
};

// A bound buffer: one element, or an array for oexn (element i of each of
// the four arrays `i * skip` bytes from its start).
struct Bind {
  bool set = false;
  bool piecewise = false;
  void* buf = nullptr;
  int32_t len = 0;
  int ftype = 0;
  int16_t* ind = nullptr;
  uint16_t* alen = nullptr;
  uint16_t* arcode = nullptr;
  size_t buf_skip = 0, ind_skip = 2, alen_skip = 2, rc_skip = 2;  // 0: the element's size
  void* ctx = nullptr;
  std::string pieces;  // piecewise: what osetpi handed so far
  bool complete = false;
  std::string scratch;  // converted value while the statement runs
};

struct ColumnInfo {
  std::string name;
  ColumnType type;
  bool nullable = true;
};

class Cursor {
 public:
  explicit Cursor(std::shared_ptr<Login> login) : login_(std::move(login)) {}
  ~Cursor();
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  Login& login() const { return *login_; }
  const std::shared_ptr<Login>& login_ptr() const { return login_; }
  bool closed() const { return closed_; }
  uint16_t sql_kind() const;

  // Each returns the code the call answers (0 for success); the caller holds
  // the login's mutex.
  int parse(const char* sql, int32_t len, Outcome& out);
  int execute(Outcome& out);
  // oexn: runs the statement once for each element from `rowoff` up to
  // `iterations` - 1 of the bound arrays.
  int execute_array(Outcome& out, int32_t iterations, int32_t rowoff);
  int fetch(int32_t rows, Outcome& out);
  int exec_fetch(uint32_t rows, bool cancel, bool exact, Outcome& out);
  int cancel();
  void close();
  int describe(int32_t pos, ColumnInfo& info);
  int define(int32_t pos, const Define& d);
  int bind(const char* name, int32_t name_len, int32_t number, const Bind& b);
  int get_piece(uint8_t& piece, void*& ctx);
  int set_piece(uint8_t piece, void* buf, uint32_t* lenp);
  int long_chunk(int32_t pos, void* buf, int32_t bufl, uint32_t* retl, int32_t offset);

 private:
  enum class Phase { Idle, SendingPieces, Open, FetchingPieces, Ended };

  int fail(int code);  // records the library's own text for `code`
  int fail_sqlite();
  int fail_text(int code, std::string text);
  void reset_statement();
  void end_query();
  int finish_own_transaction(bool ok);
  int run(Outcome& out);
  int run_sql(Outcome& out);
  int run_native(Outcome& out);
  int run_block(Outcome& out);
  int run_block_once(size_t iteration, uint32_t& rows);
  int run_set_transaction();
  int prepare_block_statements(Outcome& out);
  // Binds the parameters of `st` from element `iteration` of the binds;
  // `map` gives the bind of each parameter (from 1), else parameter k is bind k.
  int bind_values(sqlite3_stmt* st, const std::vector<size_t>* map, size_t iteration);
  int read_bind(size_t index, Cell& value, size_t iteration = 0);
  int write_bind(size_t index, const Cell& value, size_t iteration = 0);
  int next_piece_bind() const;
  Cell column_cell(int col);
  inline bool store_fast(const Define& d, int col, size_t row);
  int fetch_row(size_t row, bool& pieces_pending, uint16_t& soft);
  int deliver_piece();
  // Select-list items, without the rowid the library adds for itself.
  int column_count() const { return stmt_ ? sqlite3_column_count(stmt_) - (hidden_rowid_ ? 1 : 0) : 0; }

  std::shared_ptr<Login> login_;
  bool closed_ = false;
  bool parsed_ = false;
  std::string text_;  // the statement as parsed (the tokens point into it)
  Statement st_;
  Block block_;
  sqlite3_stmt* stmt_ = nullptr;
  std::vector<Define> defines_;
  std::vector<Bind> binds_;
  std::vector<sqlite3_stmt*> block_stmts_;  // per block step: its statement, or null for a call
  size_t iter_from_ = 0, iter_count_ = 1;   // the elements of the binds the execution uses
  bool hidden_rowid_ = false;  // the query's last column is its table's rowid
  int64_t last_rowid_ = 0;     // the rowid of the last row fetched
  Phase phase_ = Phase::Idle;
  bool pending_row_ = false;  // the query's first row, stepped by execute, not yet fetched
  bool own_transaction_ = false;
  uint32_t rows_ = 0;
  int piece_bind_ = -1;  // bind whose pieces are being sent
  // the LONG values of the current row still to be fetched in pieces
  std::vector<int> piece_columns_;
  size_t piece_at_ = 0;
  size_t piece_offset_ = 0;
  void* piece_buf_ = nullptr;
  uint32_t* piece_len_ = nullptr;
  uint16_t row_code_ = 0;
  std::vector<int32_t> char_widths_;  // per column: the width of a CHAR(n) column, else 0
  std::string pad_;                   // scratch for blank-padded CHAR values
};

}  // namespace gxoci
