// Rows of one result: read from a running SQLite statement, or held in
// memory (procedure rows, output parameters, return status).
#pragma once

#include <ctpublic.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "session.h"
#include "values.h"

namespace gxct {

class RowSource {
 public:
  virtual ~RowSource() = default;
  // Moves to the next row: 1 a row, 0 no more, -1 a failure (in `error`).
  virtual int Advance(ServerError& error) = 0;
  // The stored value of a column (0-based) of the current row; text and
  // binary values stay valid until the next Advance.
  virtual Datum Value(int column) = 0;
  virtual bool HasRowid() const { return false; }
  virtual int64_t Rowid() const { return 0; }

  std::vector<CS_DATAFMT> formats;
  std::vector<std::string> origin;  // "table.column" a column reads, or empty
  // For rows read from SQLite: the running statement and the index of the
  // first visible column in it, so a fetch can read plain values directly.
  sqlite3_stmt* statement = nullptr;
  int statement_offset = 0;
  int64_t rows = 0;                 // rows read so far
  bool cancelled = false;
  bool ended = false;
  bool kept = false;  // a cursor's rows: they stay when the results move on
};

// The value of column c of a statement's current row.
Datum ColumnValue(sqlite3_stmt* st, int c);

// Describes the columns of a prepared statement that has been stepped once
// (`has_row` tells whether that step gave a row).
void DescribeStatement(Session& session, const Prepared& p, bool has_row, CS_INT textsize, RowSource& out);

class SqliteRows : public RowSource {
 public:
  // Takes the statement after its first step (rc SQLITE_ROW or SQLITE_DONE).
  SqliteRows(Session& session, std::unique_ptr<Prepared> p, int first_rc, CS_INT textsize);
  int Advance(ServerError& error) override;
  Datum Value(int column) override;
  bool HasRowid() const override { return prepared_->hidden_rowid; }
  int64_t Rowid() const override { return sqlite3_column_int64(prepared_->stmt, 0); }
  const Prepared& prepared() const { return *prepared_; }

 private:
  Session& session_;
  std::unique_ptr<Prepared> prepared_;
  bool pending_first_;
  int offset_;
};

// A value kept in memory.
struct HeldValue {
  Datum::Kind kind = Datum::kNull;
  int64_t i = 0;
  double d = 0;
  __int128 m = 0;
  int scale = 0;
  int32_t days = 0, ms = 0;
  std::string bytes;
  static HeldValue From(const Datum& v);
  Datum AsDatum() const;
};

class MemoryRows : public RowSource {
 public:
  int Advance(ServerError& error) override;
  Datum Value(int column) override;
  std::vector<std::vector<HeldValue>> data;

 private:
  size_t next_ = 0;
};

// The format with name `name` of a given type.
CS_DATAFMT MakeFormat(const std::string& name, CS_INT type, CS_INT maxlength);

}  // namespace gxct
