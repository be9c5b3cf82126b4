/*
 * Looks up a table or view in SQLite's catalogue, holds one row of pending values for it and runs
 * INSERT, UPDATE and DELETE statements against it. Open reads the column list once; the setters
 * then fill slots of the row buffer, and the row methods go through Insert, Update or Delete to
 * Write, which prepares, binds and steps the statement. The SQL text and the binding walk the
 * columns in the same order and skip the same unset slots, so the two must change together. A
 * write leaves the buffer filled; AllocRow empties it for the next row.
 */
#include "sqlite_table.h"

#include <strings.h>

#include <cstring>
#include <new>

#include "gx/value.h"
#include "sqlite_column.h"
#include "sqlite_conn.h"

namespace gx::testdriver {
namespace {

// A name as an SQL identifier, its quotes doubled.
std::string Quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    // The name a"b comes out as "a""b", which SQLite reads back as a"b.
    if (c == '"') out += '"';
  }
  return out + "\"";
}

}  // namespace

HRESULT GXTestSqliteTable::Open(GXTestSqliteConn* conn, const char* name, IGXTable** out) {
  *out = nullptr;
  sqlite3* db = conn->Db();
  sqlite3_stmt* stmt = nullptr;
  // This comparison is case-sensitive, while GetColumnOrdinal ignores case in column names.
  if (sqlite3_prepare_v2(db, "SELECT type FROM sqlite_master WHERE name = ?1 AND type IN ('table','view')", -1,
                         &stmt, nullptr) != SQLITE_OK)
    return conn->FailSqlite(db);
  sqlite3_bind_text(stmt, 1, name, -1, SQLITE_TRANSIENT);
  bool found = sqlite3_step(stmt) == SQLITE_ROW;
  // The column text belongs to the statement, so it is compared before sqlite3_finalize ends its
  // life.
  bool view = found && std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "view") == 0;
  sqlite3_finalize(stmt);
  if (!found) return conn->Fail(GXE_NOTAVAILABLE, "42S02", std::string("no such table: ") + name);

  std::vector<ColumnInfo> columns;
  if (sqlite3_prepare_v2(db, ("PRAGMA table_info(" + Quoted(name) + ")").c_str(), -1, &stmt, nullptr) != SQLITE_OK)
    return conn->FailSqlite(db);
  // Field 1 is the column's name and field 2 its declared type. There is no value to look at here,
  // so the storage class is passed as 0, which matches no SQLite class: a column declared without
  // a type becomes GXDT_TEXT.
  while (sqlite3_step(stmt) == SQLITE_ROW)
    columns.push_back({reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
                       TypeOfDeclared(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2)), 0), 0});
  sqlite3_finalize(stmt);
  auto* table = new (std::nothrow) GXTestSqliteTable(conn, name, std::move(columns), view);
  if (!table) return GXE_OUTOFMEMORY;
  *out = table;
  return GX_OK;
}

GXTestSqliteTable::GXTestSqliteTable(GXTestSqliteConn* conn, std::string name, std::vector<ColumnInfo> columns,
                                     bool view)
    : m_conn(conn), m_name(std::move(name)), m_columns(std::move(columns)), m_view(view), m_row(m_columns.size()) {
  // The table keeps a raw pointer, so it takes its own reference; the destructor gives it back.
  m_conn->AddRef();
}

GXTestSqliteTable::~GXTestSqliteTable() { m_conn->Release(); }

HRESULT GXTestSqliteTable::QueryInterface(const GUID& iid, void** out) {
  // The bases lie at different addresses, so each entry casts to the one it names. IID_IUnknown
  // maps to the IGXTable base, which gives the object a single identity pointer.
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXTable*>(this)},
                       {&IID_IGXObject, static_cast<IGXTable*>(this)},
                       {&IID_IGXTable, static_cast<IGXTable*>(this)},
                       {&IID_IGXTableOps, static_cast<IGXTableOps*>(this)},
                       {&IID_IGXError, static_cast<IGXError*>(this)}});
}

unsigned long GXTestSqliteTable::Release() {
  // The count is kept in a local because m_ref is gone once the object is deleted.
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXTestSqliteTable::GetDataConn(IGXDataConn** out) {
  if (!out) return GXE_POINTER;
  // The caller gets a reference of its own and must release it.
  m_conn->AddRef();
  *out = m_conn;
  return GX_OK;
}

HRESULT GXTestSqliteTable::GetName(char* buffer, unsigned long size) {
  if (!buffer || size == 0) return GXE_POINTER;
  // strncpy writes no terminator when it cuts the name, so the next line sets one: "orders" with
  // size 4 gives "ord".
  std::strncpy(buffer, m_name.c_str(), size - 1);
  buffer[size - 1] = '\0';
  return GX_OK;
}

HRESULT GXTestSqliteTable::EnumColumns(IGXColumn** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  // The end of the list is an ordinary outcome, so no error text is recorded for it.
  if (m_enum >= m_columns.size()) return GXE_NOTAVAILABLE;
  return GXTestSqliteColumn::Make(m_columns[m_enum++], out);
}

HRESULT GXTestSqliteTable::EnumColumnReset() {
  m_enum = 0;
  return GX_OK;
}

HRESULT GXTestSqliteTable::GetNumColumns(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = m_columns.size();
  return GX_OK;
}

HRESULT GXTestSqliteTable::GetColumn(const char* name, IGXColumn** out) {
  unsigned long ordinal = 0;
  HRESULT hr = GetColumnOrdinal(name, &ordinal);
  if (hr != GX_OK) return hr;
  return GetColumnByOrd(ordinal, out);
}

HRESULT GXTestSqliteTable::GetColumnByOrd(unsigned long ordinal, IGXColumn** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  // Ordinals run from 1 to the column count, so 0 is refused before the subtraction below could
  // wrap.
  if (ordinal == 0 || ordinal > m_columns.size()) return Fail(GXE_NOTAVAILABLE, "07009", "no such column");
  return GXTestSqliteColumn::Make(m_columns[ordinal - 1], out);
}

HRESULT GXTestSqliteTable::GetColumnOrdinal(const char* name, unsigned long* out) {
  if (!out || !name) return GXE_POINTER;
  // The first match wins, and its index is turned into a 1-based ordinal.
  for (size_t i = 0; i < m_columns.size(); ++i) {
    if (strcasecmp(m_columns[i].name.c_str(), name) == 0) {
      *out = i + 1;
      return GX_OK;
    }
  }
  return Fail(GXE_NOTAVAILABLE, "07009", std::string("no such column: ") + name);
}

GXTestSqliteTable::Value* GXTestSqliteTable::Slot(unsigned long ordinal) {
  return ordinal == 0 || ordinal > m_row.size() ? nullptr : &m_row[ordinal - 1];
}

// Shared by the text and binary setters. With append, pieces of one kind add up: text "ab" then
// "cd" holds "abcd". A piece of another kind, or the first one into an unset slot, starts afresh.
HRESULT GXTestSqliteTable::Store(unsigned long ordinal, int kind, const void* bytes, size_t length, bool append) {
  Value* v = Slot(ordinal);
  if (!v) return Fail(GXE_NOTAVAILABLE, "07009", "no such column");
  if (!append || !v->set || v->kind != kind) v->bytes.clear();
  v->set = true;
  // Null bytes make the slot an explicit SQL NULL. It still counts as set, so the column is named
  // in the statement. A later piece finds another kind and starts over.
  v->kind = bytes ? kind : SQLITE_NULL;
  if (bytes) v->bytes.append(static_cast<const char*>(bytes), length);
  return GX_OK;
}

HRESULT GXTestSqliteTable::SetValByOrd(unsigned long ordinal, const char* value, unsigned long length) {
  // A length of 0 means the text is null-terminated and gets measured here; SetValueText takes its
  // length literally, so 0 there stores an empty string.
  return Store(ordinal, SQLITE_TEXT, value, value && length == 0 ? std::strlen(value) : length, false);
}

HRESULT GXTestSqliteTable::SetVal(const char* name, const char* value, unsigned long length) {
  unsigned long ordinal = 0;
  HRESULT hr = GetColumnOrdinal(name, &ordinal);
  return hr == GX_OK ? SetValByOrd(ordinal, value, length) : hr;
}

HRESULT GXTestSqliteTable::SetValPieceByOrd(unsigned long ordinal, IGXBuffer* piece, unsigned long length) {
  if (!piece) return GXE_POINTER;
  // The length is capped at the buffer's size: 100 asked of a 40-byte piece stores 40.
  length = std::min<unsigned long>(length, piece->GetSize());
  return Store(ordinal, SQLITE_TEXT, piece->GetAddress(), length, true);
}

HRESULT GXTestSqliteTable::AllocRow() {
  // Unset slots differ from NULL ones: an INSERT leaves their columns out, so they take their
  // defaults.
  m_row.assign(m_columns.size(), Value{});
  return GX_OK;
}

HRESULT GXTestSqliteTable::GetType(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = m_view ? 2 : 1;
  return GX_OK;
}

HRESULT GXTestSqliteTable::SetValueString(unsigned long ordinal, const char* text) {
  return Store(ordinal, SQLITE_TEXT, text, text ? std::strlen(text) : 0, false);
}

// The value is read as a signed 32-bit number, so 4294967295 is stored as -1. Replacing the whole
// Value also drops bytes left by an earlier text.
HRESULT GXTestSqliteTable::SetValueInt(unsigned long ordinal, unsigned long value) {
  Value* v = Slot(ordinal);
  if (!v) return Fail(GXE_NOTAVAILABLE, "07009", "no such column");
  *v = Value{true, SQLITE_INTEGER, static_cast<int32_t>(value), 0, {}};
  return GX_OK;
}

HRESULT GXTestSqliteTable::SetValueDouble(unsigned long ordinal, double value) {
  Value* v = Slot(ordinal);
  if (!v) return Fail(GXE_NOTAVAILABLE, "07009", "no such column");
  *v = Value{true, SQLITE_FLOAT, 0, value, {}};
  return GX_OK;
}

// The date stays text, stored as given without parsing.
HRESULT GXTestSqliteTable::SetValueDateString(unsigned long ordinal, const char* text) {
  return SetValueString(ordinal, text);
}

HRESULT GXTestSqliteTable::SetValueText(unsigned long ordinal, const char* text, unsigned long offset,
                                        unsigned long length) {
  // The offset is added only to a real pointer, so a null text reaches Store as null and becomes
  // SQL NULL.
  return Store(ordinal, SQLITE_TEXT, text ? text + offset : nullptr, length, false);
}

HRESULT GXTestSqliteTable::SetValueTextPiece(unsigned long ordinal, const char* text, unsigned long offset,
                                             unsigned long length) {
  return Store(ordinal, SQLITE_TEXT, text ? text + offset : nullptr, length, true);
}

HRESULT GXTestSqliteTable::SetValueBinary(unsigned long ordinal, const unsigned char* bytes, unsigned long offset,
                                          unsigned long length) {
  return Store(ordinal, SQLITE_BLOB, bytes ? bytes + offset : nullptr, length, false);
}

HRESULT GXTestSqliteTable::SetValueBinaryPiece(unsigned long ordinal, const unsigned char* bytes,
                                               unsigned long offset, unsigned long length) {
  return Store(ordinal, SQLITE_BLOB, bytes ? bytes + offset : nullptr, length, true);
}

// Runs the statement with the set values of the row buffer bound in column
// order (when bindSet), keeping a failure in this table's error.
HRESULT GXTestSqliteTable::Write(GXTestSqliteConn* conn, const std::string& sql, bool bindSet) {
  sqlite3* db = conn->Db();
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return FailSqlite(db);
  int index = 0;
  // The index moves on only for set slots, matching the question marks. With columns a, b, c and
  // only a and c set, c binds to mark 2.
  for (const Value& v : m_row) {
    if (!bindSet || !v.set) continue;
    ++index;
    switch (v.kind) {
      case SQLITE_INTEGER: sqlite3_bind_int64(stmt, index, v.integer); break;
      case SQLITE_FLOAT: sqlite3_bind_double(stmt, index, v.real); break;
      // SQLITE_TRANSIENT makes SQLite copy the bytes. The explicit size lets text with embedded
      // zero bytes through whole.
      case SQLITE_TEXT: sqlite3_bind_text(stmt, index, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT); break;
      case SQLITE_BLOB: sqlite3_bind_blob(stmt, index, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT); break;
      default: sqlite3_bind_null(stmt, index); break;
    }
  }
  // One step runs the whole write, as these statements return no rows; SQLITE_DONE is the success
  // code.
  int rc = sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) return FailSqlite(db);
  ClearError();
  return GX_OK;
}

HRESULT GXTestSqliteTable::Insert(GXTestSqliteConn* conn) {
  std::string names, marks;
  for (size_t i = 0; i < m_columns.size(); ++i) {
    // Write skips by the same test, so names, marks and bound values stay in step.
    if (!m_row[i].set) continue;
    if (!names.empty()) names += ", ", marks += ", ";
    names += Quoted(m_columns[i].name);
    marks += "?";
  }
  // SQLite accepts no empty column list, so a row with nothing set needs this form.
  if (names.empty()) return Write(conn, "INSERT INTO " + Quoted(m_name) + " DEFAULT VALUES", false);
  return Write(conn, "INSERT INTO " + Quoted(m_name) + " (" + names + ") VALUES (" + marks + ")", true);
}

HRESULT GXTestSqliteTable::Update(GXTestSqliteConn* conn, const char* condition) {
  std::string sets;
  for (size_t i = 0; i < m_columns.size(); ++i) {
    if (!m_row[i].set) continue;
    if (!sets.empty()) sets += ", ";
    sets += Quoted(m_columns[i].name) + " = ?";
  }
  // SET needs at least one column, so an empty buffer fails before any SQL is run.
  if (sets.empty()) return Fail(GXE_NOTAVAILABLE, "21S02", "no value to update");
  std::string sql = "UPDATE " + Quoted(m_name) + " SET " + sets;
  // The condition is SQL text without the word WHERE. When it is null or empty the statement
  // covers every row, here and in Delete.
  if (condition && *condition) sql += std::string(" WHERE ") + condition;
  return Write(conn, sql, true);
}

HRESULT GXTestSqliteTable::Delete(GXTestSqliteConn* conn, const char* condition) {
  std::string sql = "DELETE FROM " + Quoted(m_name);
  if (condition && *condition) sql += std::string(" WHERE ") + condition;
  return Write(conn, sql, false);
}

// The flags and the transaction are ignored: the write joins whatever transaction is open on the
// connection.
HRESULT GXTestSqliteTable::AddRow(unsigned long, IGXTrans*) { return Insert(m_conn); }
HRESULT GXTestSqliteTable::UpdateRow(unsigned long, const char* condition, IGXTrans*) {
  return Update(m_conn, condition);
}
HRESULT GXTestSqliteTable::DeleteRow(unsigned long, const char* condition, IGXTrans*) {
  return Delete(m_conn, condition);
}

// The dynamic_cast yields null for another driver's connection, and the callers turn that into
// error 08003.
GXTestSqliteConn* GXTestSqliteTable::ConnOf(IGXDataConn* connection) {
  return connection ? dynamic_cast<GXTestSqliteConn*>(connection) : nullptr;
}

HRESULT GXTestSqliteTable::AddRow(unsigned long, IGXTrans*, IGXDataConn* connection) {
  GXTestSqliteConn* conn = ConnOf(connection);
  // Even on another connection, a failure is recorded in this table, not in that connection.
  return conn ? Insert(conn) : Fail(GXE_NOTAVAILABLE, "08003", "not a connection of this driver");
}

HRESULT GXTestSqliteTable::UpdateRow(unsigned long, const char* condition, IGXTrans*, IGXDataConn* connection) {
  GXTestSqliteConn* conn = ConnOf(connection);
  return conn ? Update(conn, condition) : Fail(GXE_NOTAVAILABLE, "08003", "not a connection of this driver");
}

HRESULT GXTestSqliteTable::DeleteRow(unsigned long, const char* condition, IGXTrans*, IGXDataConn* connection) {
  GXTestSqliteConn* conn = ConnOf(connection);
  return conn ? Delete(conn, condition) : Fail(GXE_NOTAVAILABLE, "08003", "not a connection of this driver");
}

}  // namespace gx::testdriver
