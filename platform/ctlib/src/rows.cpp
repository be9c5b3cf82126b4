/*
 * Turns a SQLite statement that has already been stepped once, or rows held in memory, into
 * described columns and a stream of values. DescribeStatement fills the formats while a SqliteRows
 * is built, with the first row still current; Advance then moves on and Value reads the row it
 * stands on. A hidden rowid in column 0 shifts the visible columns by one, and the formats, Value
 * and `statement_offset` all have to apply that same shift.
 */
#include "rows.h"

#include <cstring>

#include "formats.h"

namespace gxct {
namespace {

// For MAX(col) and MIN(col) over the statement's one table, the column's
// own declared type (so that a numeric column's maximum stays numeric).
bool AggregateOrigin(Session& session, const Prepared& p, const char* name, CS_INT textsize, CS_DATAFMT& fmt) {
  if (!name || p.from_table.empty()) return false;
  std::string n = LowerCase(name);
  if (n.size() < 6 || (n.compare(0, 4, "max(") != 0 && n.compare(0, 4, "min(") != 0) || n.back() != ')') {
    return false;
  }
  // Takes what stands between the four characters of "max(" and the closing parenthesis:
  // "max(price)" has 10 characters, so substr(4, 5) gives "price".
  std::string col = n.substr(4, n.size() - 5);
  if (!IsPlainName(col)) return false;
  // The table itself declares an identity column as INTEGER, so the type the user wrote has to
  // come from the identity record, before the metadata is asked.
  if (auto id = session.IdentityOf(p.from_table); id && LowerCase(id->column) == col) {
    return FormatFromDeclaredType(id->declared, textsize, fmt);
  }
  const char* decl = nullptr;
  if (sqlite3_table_column_metadata(session.db(), nullptr, p.from_table.c_str(), col.c_str(), &decl, nullptr,
                                    nullptr, nullptr, nullptr) != SQLITE_OK || !decl) {
    return false;
  }
  return FormatFromDeclaredType(decl, textsize, fmt);
}

}  // namespace

CS_DATAFMT MakeFormat(const std::string& name, CS_INT type, CS_INT maxlength) {
  CS_DATAFMT f;
  std::memset(&f, 0, sizeof f);
  // A longer name is cut so that one byte of the array stays zero from the memset and ends the
  // string.
  size_t n = std::min(name.size(), sizeof f.name - 1);
  std::memcpy(f.name, name.data(), n);
  f.namelen = static_cast<CS_INT>(n);
  f.datatype = type;
  f.maxlength = maxlength;
  f.count = 1;
  f.status = CS_CANBENULL;
  return f;
}

void DescribeStatement(Session& session, const Prepared& p, bool has_row, CS_INT textsize, RowSource& out) {
  sqlite3_stmt* st = p.stmt;
  int offset = p.hidden_rowid ? 1 : 0;
  int n = sqlite3_column_count(st);
  for (int c = offset; c < n; ++c) {
    const char* name = sqlite3_column_name(st, c);
    CS_DATAFMT f = MakeFormat(name ? name : "", CS_CHAR_TYPE, 255);
    const char* decl = sqlite3_column_decltype(st, c);
    const char* table = sqlite3_column_table_name(st, c);
    const char* column = sqlite3_column_origin_name(st, c);
    bool described = false;
    std::string origin;
    if (table && column) {
      origin = std::string(table) + "." + column;
      if (auto id = session.IdentityOf(table); id && LowerCase(id->column) == LowerCase(column)) {
        described = FormatFromDeclaredType(id->declared, textsize, f);
        // Replaces the whole status, so the CS_CANBENULL set by MakeFormat goes; the nullability
        // test below then leaves an identity column alone.
        f.status = CS_IDENTITY;
      }
      int notnull = 0;
      if (sqlite3_table_column_metadata(session.db(), sqlite3_column_database_name(st, c), table, column, nullptr,
                                        nullptr, &notnull, nullptr, nullptr) == SQLITE_OK &&
          !notnull && !(f.status & CS_IDENTITY)) {
        f.status = CS_CANBENULL;
      } else if (notnull) {
        f.status &= ~CS_CANBENULL;
      }
    }
    if (!described && decl) described = FormatFromDeclaredType(decl, textsize, f);
    if (!described) described = AggregateOrigin(session, p, name, textsize, f);
    // Last resort, for expressions: the storage class of the first row's value stands for the
    // whole column. Without a row, class and length are both 0.
    if (!described) {
      int cls = has_row ? sqlite3_column_type(st, c) : 0;
      FormatFromValue(cls, has_row ? sqlite3_column_bytes(st, c) : 0, f);
    }
    out.formats.push_back(f);
    out.origin.push_back(origin);
  }
}

SqliteRows::SqliteRows(Session& session, std::unique_ptr<Prepared> p, int first_rc, CS_INT textsize)
    : session_(session), prepared_(std::move(p)), pending_first_(first_rc == SQLITE_ROW),
      offset_(prepared_->hidden_rowid ? 1 : 0) {
  // Has to come before any further step, because the description may look at the first row's
  // values.
  DescribeStatement(session_, *prepared_, pending_first_, textsize, *this);
  statement = prepared_->stmt;
  statement_offset = offset_;
  if (!pending_first_) ended = true;
}

int SqliteRows::Advance(ServerError& error) {
  if (ended || cancelled) return 0;
  // The constructor got the statement already standing on its first row; a step here would lose
  // that row.
  if (pending_first_) {
    pending_first_ = false;
    ++rows;
    return 1;
  }
  int rc = sqlite3_step(prepared_->stmt);
  if (rc == SQLITE_ROW) {
    ++rows;
    return 1;
  }
  // Set for a failure as well as for the end. SQLite would run the statement again from the start
  // if it were stepped after SQLITE_DONE.
  ended = true;
  if (rc == SQLITE_DONE) return 0;
  error = session_.FromSqlite(rc);
  return -1;
}

Datum ColumnValue(sqlite3_stmt* st, int c) {
  // One column_value and the value_* readers cost less than a column_*
  // reader per property, which each take the statement's error path.
  sqlite3_value* value = sqlite3_column_value(st, c);
  Datum v;
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: v.kind = Datum::kInt; v.i = sqlite3_value_int64(value); break;
    case SQLITE_FLOAT: v.kind = Datum::kFloat; v.d = sqlite3_value_double(value); break;
    case SQLITE_TEXT: {
      // The text is fetched before its length, since the fetch may convert the encoding and change
      // the byte count.
      const char* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
      v.kind = Datum::kText;
      v.bytes = std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(value)));
      break;
    }
    case SQLITE_BLOB: {
      const char* p = static_cast<const char*>(sqlite3_value_blob(value));
      v.kind = Datum::kBinary;
      // SQLite answers a null pointer for a blob of length zero.
      v.bytes = std::string_view(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(value)));
      break;
    }
    default: break;
  }
  return v;
}

Datum SqliteRows::Value(int column) { return ColumnValue(prepared_->stmt, column + offset_); }

HeldValue HeldValue::From(const Datum& v) {
  HeldValue h;
  h.kind = v.kind;
  h.i = v.i;
  h.d = v.d;
  h.m = v.m;
  h.scale = v.scale;
  h.days = v.days;
  h.ms = v.ms;
  // An owned copy, so the value outlasts the row it was read from.
  h.bytes = std::string(v.bytes);
  return h;
}

Datum HeldValue::AsDatum() const {
  Datum v;
  v.kind = kind;
  v.i = i;
  v.d = d;
  v.m = m;
  v.scale = scale;
  v.days = days;
  v.ms = ms;
  // The Datum only points at these bytes, so the HeldValue has to outlive it.
  v.bytes = bytes;
  return v;
}

int MemoryRows::Advance(ServerError&) {
  if (cancelled || next_ >= data.size()) {
    ended = true;
    return 0;
  }
  ++next_;
  ++rows;
  return 1;
}

Datum MemoryRows::Value(int column) {
  // next_ counts the rows handed out: 0 means no Advance yet, and the current row is data[next_ -
  // 1].
  if (next_ == 0 || next_ > data.size()) return Datum{};
  const auto& row = data[next_ - 1];
  return static_cast<size_t>(column) < row.size() ? row[static_cast<size_t>(column)].AsDatum() : Datum{};
}

}  // namespace gxct
