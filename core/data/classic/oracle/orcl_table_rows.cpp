// The row half of GXDSORCLTable and GXDSORCLTableOps: the row the caller
// fills, the generated INSERT, UPDATE and DELETE, the bound values and the
// LONG pieces.
#include <cstring>

#include "orcl_conn.h"
#include "orcl_module.h"
#include "orcl_table.h"
#include "orcl_values.h"

namespace {

bool IsLongType(int16_t type) { return type == 8 || type == 24; }

}  // namespace

// --- The row ------------------------------------------------------------------------------

HRESULT GXDSORCLTable::AllocRow() {
  // One slot per column, indexed from 1 like the columns; WriteRow walks the same slots.
  m_row.Alloc(m_columns.size());
  return GX_OK;
}

HRESULT GXDSORCLTable::SetValByOrd(unsigned long ordinal, const char* value, unsigned long length) {
  if (!Column(ordinal)) return GXE_CF_FAIL;
  if (!m_row.Allocated()) {
    if (m_module) m_module->Log(GXM_ORCL_VALUE_NOROW, 2);
    return GXE_CF_FAIL;
  }
  return m_row.Set(ordinal, value, length);
}

HRESULT GXDSORCLTable::SetVal(const char* name, const char* value, unsigned long length) {
  unsigned long ordinal = 0;
  // A null name and an unknown one both end here with the same code.
  if (GetColumnOrdinal(name, &ordinal) != GX_OK) return GXE_CF_FAIL;
  return SetValByOrd(ordinal, value, length);
}

HRESULT GXDSORCLTable::SetValPieceByOrd(unsigned long ordinal, IGXBuffer* piece, unsigned long length) {
  const GXDSORCLColumn* c = Column(ordinal);
  if (!c) return GXE_CF_FAIL;
  if (!c->IsLong()) {
    if (m_module) m_module->Log(GXM_ORCL_NOTLONG, 2);
    return GXE_NOTAVAILABLE;
  }
  if (!m_row.Made()) {
    if (m_module) m_module->Log(GXM_ORCL_VALUE_NOROW, 2);
    return GXE_CF_FAIL;
  }
  // A LONG column beyond this position cannot be filled in pieces, but SetValByOrd can still set
  // it whole.
  if (ordinal > GX_ORCL_LONG_COLUMNS) return GXE_NOTAVAILABLE;
  return m_row.AddPiece(ordinal, piece, length, GX_ORCL_MAX_PIECES);
}

HRESULT GXDSORCLTable::ClearLongData() {
  m_row.ClearPieces();
  return GX_OK;
}

HRESULT GXDSORCLTable::ColumnDBType(unsigned long ordinal, unsigned long* type) const {
  const GXDSORCLColumn* c = Column(ordinal);
  if (!c) return GXE_CF_FAIL;
  *type = c->DBType();
  return GX_OK;
}

void GXDSORCLTable::LogBadDate(const char* text) {
  // At most 64 characters of the caller's text reach the log.
  if (m_module) m_module->Log(GXM_ORCL_BADDATE, 2, std::string(text).substr(0, 64));
}

// --- Binds --------------------------------------------------------------------------------

bool GXDSORCLTable::MakeBind(unsigned long position, Bind* out) const {
  // WriteRow has already ruled out a missing column, a value not set, NULL and the LONG types, so
  // none of these is tested here. The bind follows from the column's value kind and the number of
  // bytes stored, not from the setter that stored them.
  const GXDSORCLColumn* c = Column(position);
  const GXRowValue& v = m_row[position];
  const long n = v.length == GXRowValue::kEmpty ? 0 : v.length;
  const uint8_t* bytes = v.bytes.data();
  Bind b;
  b.position = position;
  // Copies a value of at most 8 bytes into the bind itself. The data pointer stays null, which
  // tells BindValues to use scalar; a pointer to scalar taken here would go stale once the bind is
  // copied into m_binds.
  auto scalar = [&](int32_t type, const void* data, size_t size) {
    std::memcpy(b.scalar, data, size);
    b.type = type;
    b.length = static_cast<int32_t>(size);
    return true;
  };
  bool made = false;
  switch (c->DBType()) {
    case GXDT_TEXT:
    case GXDT_BINARY:
      b.type = c->DBType() == GXDT_TEXT ? GXOCI_VARCHAR2 : GXOCI_RAW;
      // The bytes are not copied. The bind points into the row, which must therefore stay
      // unchanged until the statement has run.
      b.data = bytes;
      b.length = static_cast<int32_t>(n);
      made = true;
      break;
    case GXDT_INT:
      // Another width leaves made false, and WriteRow then stops before anything runs.
      if (n == 4 || n == 2 || n == 8) made = scalar(GXOCI_INTEGER, bytes, static_cast<size_t>(n));
      break;
    case GXDT_DOUBLE: {
      double d;
      if (n == 2) { uint16_t x; std::memcpy(&x, bytes, 2); d = x; }
      else if (n == 4) { uint32_t x; std::memcpy(&x, bytes, 4); d = x; }
      else if (n == 8) std::memcpy(&d, bytes, 8);
      else break;
      made = scalar(GXOCI_FLOAT, &d, sizeof d);
      break;
    }
    case GXDT_DATE: case GXDT_TIME: case GXDT_DATETIME: {
      // The length must match exactly before the bytes may be read as this structure.
      if (n != static_cast<long>(sizeof(tagGXDATETIME))) break;
      tagGXDATETIME when;
      std::memcpy(&when, bytes, sizeof when);
      uint8_t date[7];
      // The converted date takes 7 bytes and so fits scalar. A value the conversion refuses counts
      // as one that cannot be bound.
      if (GXORCLDateFromDateTime(when, date)) made = scalar(GXOCI_DATE, date, sizeof date);
      break;
    }
    default:
      break;
  }
  if (made) *out = b;
  return made;
}

HRESULT GXDSORCLTable::LogCursor(cda_def* cursor, const char* context) {
  // Set only while Run executes a statement. The result is a failure in every case, so callers can
  // return it directly.
  GXDSORCLConn* conn = m_binding;
  if (m_module)
    DSORCLLogError(m_module, conn ? conn->Lda() : nullptr, conn ? conn->Hda() : nullptr, cursor, context, Error());
  return GXE_NOTAVAILABLE;
}

HRESULT GXDSORCLTable::BindValues(cda_def* cursor) {
  // A delete has no values, and a row the caller may be filling meanwhile must not be bound to it.
  if (!m_bindRow) return GX_OK;
  // Static because the library keeps the address and reads it at execution, after this method has
  // returned.
  static uint8_t none = 0;  // an empty value is no null pointer
  int32_t number = 0;
  for (Bind& b : m_binds) {
    if (b.type == 0) continue;  // a LONG: below
    // The address lies in the row or in the element of m_binds itself, hence the loop by
    // reference. The library reads it during oexec, so m_binds must not grow or be cleared before
    // Execute is done.
    const void* data = b.data ? b.data : b.scalar;
    if (b.length == 0) data = &none;
    if (obndrn(cursor, ++number, const_cast<void*>(data), b.length, b.type, -1, nullptr, nullptr, -1, -1) != 0)
      return LogCursor(cursor, "Table BindValues");
  }
  for (Bind& b : m_binds) {
    if (b.type != 0) continue;
    const GXDSORCLColumn* c = Column(b.position);
    const std::string name = ":LONG" + std::to_string(b.position);
    const int type = orcl::SQLTypeToSQLCType(c->Desc().type);
    // The first 0 selects piecewise binding. The pointer passed is no address but the column's
    // position cast to one; ogetpi hands it back to PutLongData as the context, which tells whose
    // piece is wanted.
    if (obindps(cursor, 0, name.c_str(), static_cast<int32_t>(name.size()),
                reinterpret_cast<void*>(static_cast<uintptr_t>(b.position)), b.length, type, 0, nullptr, nullptr,
                nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, 0, 0) != 0)
      return LogCursor(cursor, "Table BindLongParams");
  }
  return GX_OK;
}

HRESULT GXDSORCLTable::PutLongData(cda_def* cursor) {
  // Counts the pieces already handed over for each column; the extra slot lets positions starting
  // at 1 index it directly.
  std::vector<size_t> sent(m_row.size() + 1, 0);
  // This start value makes the first round run; after that the answer of oexec decides. Both signs
  // of the code count as a request for a piece.
  int rc = -GXOCI_NEED_PIECE;
  while (rc == -GXOCI_NEED_PIECE || rc == GXOCI_NEED_PIECE) {
    uint8_t piece = 0;
    void* context = nullptr;
    if (ogetpi(cursor, &piece, &context, nullptr, nullptr) != 0) return LogCursor(cursor, "Table PutLongData");
    const unsigned long position = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(context));
    // The position has travelled through the library as a pointer, so its range is checked before
    // it is used as an index. A null context gives 0 and fails.
    if (position == 0 || position > m_row.size()) return LogCursor(cursor, "Table PutLongData");
    const GXRowValue& v = m_row[position];
    // A LONG value set whole counts as a single piece, taken from bytes.
    const size_t count = v.pieces.empty() ? 1 : v.pieces.size();
    const size_t i = sent[position]++;
    // A request beyond the last piece ends the write instead of reading past the list.
    if (i >= count) return LogCursor(cursor, "Table PutLongData");
    void* data = v.pieces.empty() ? const_cast<uint8_t*>(v.bytes.data()) : v.pieces[i]->GetAddress();
    uint32_t length = static_cast<uint32_t>(v.pieces.empty() ? v.bytes.size() : v.pieceLengths[i]);
    // Last is tested before first, so a lone piece goes out as the last one. Three pieces go out
    // as first, next, last.
    const uint8_t code = i + 1 == count ? GXOCI_LAST_PIECE : i == 0 ? GXOCI_FIRST_PIECE : GXOCI_NEXT_PIECE;
    if (osetpi(cursor, code, data, &length) != 0) return LogCursor(cursor, "Table PutLongData");
    // Continues the same execution with the piece just set; its answer says whether another one is
    // wanted.
    rc = oexec(cursor);
  }
  if (rc != 0) return LogCursor(cursor, "PutLongData oexec()");
  return GX_OK;
}

// --- Writes -------------------------------------------------------------------------------

HRESULT GXDSORCLTable::CheckName(const std::string& name) {
  // Names become part of the statement text, because a placeholder cannot stand for an identifier.
  // The table's own name is recognised by its address and uses the result SetTableName stored.
  if (&name == &m_name ? m_nameIsIdentifier : GXIsIdentifier(name.c_str())) return GX_OK;
  if (m_module) m_module->Log(GXM_ORCL_BADNAME, 2, name.substr(0, 128));
  return GXE_CF_FAIL;
}

HRESULT GXDSORCLTable::Register(IGXTrans* trans, GXDSORCLConn* connection, const char* operation) {
  // Without a transaction there is nothing to join, which counts as success. With one, a table
  // that has no module fails, since the module does the registering.
  if (!trans) return GX_OK;
  if (m_module && m_module->RegisterTrans(trans, connection) == GX_OK) return GX_OK;
  if (m_module) m_module->Log(GXM_ORCL_NOTRANS, 2, operation);
  return GXE_CF_FAIL;
}

HRESULT GXDSORCLTable::Run(GXDSORCLConn* connection, const std::string& sql) {
  m_lastSql = sql;
  m_binding = connection;
  std::unique_ptr<cda_def> cursor;
  // Execute calls back into BindValues and PutLongData, which read m_binding, m_binds and
  // m_bindRow. These must be set before this call and may be reset only after it.
  const HRESULT hr = connection->Execute(this, sql, &cursor);
  m_binding = nullptr;
  m_binds.clear();
  m_bindRow = false;
  // The cursor has to be closed before its memory is freed at the end of this method. A failing
  // close is logged but does not change the result of the write.
  if (cursor && oclose(cursor.get()) != 0) connection->Log(cursor.get(), "Table oclose()");
  if (hr != GX_OK) {
    Error()->CopyFrom(connection->Error());
    return GXE_CF_FAIL;
  }
  return GX_OK;
}

// An insert or update of the row: used up whatever happens; the statement
// holds the table's and columns' names, a placeholder per value and NULL.
HRESULT GXDSORCLTable::WriteRow(bool insert, const char* condition, IGXTrans* trans, GXDSORCLConn* connection) {
  if (!m_row.Allocated()) {
    if (m_module) m_module->Log(insert ? GXM_ORCL_INSERT_NOROW : GXM_ORCL_UPDATE_NOROW, 2);
    return GXE_CF_FAIL;
  }
  // Its destructor runs on every return below. On the last one that is after Run has finished, so
  // the bytes the binds point to outlive the execution.
  struct Consume {
    GXDSORCLTable* t;
    ~Consume() { t->m_row.Consume(); }
  } consume{this};
  if (!connection) return GXE_NOTAVAILABLE;
  if (CheckName(m_name) != GX_OK) return GXE_CF_FAIL;
  if (Register(trans, connection, insert ? "AddRow" : "UpdateRow") != GX_OK) return GXE_CF_FAIL;
  m_binds.clear();
  std::string columns, values;
  int32_t number = 0;
  for (unsigned long position = 1; position <= m_row.size(); ++position) {
    const GXDSORCLColumn* c = Column(position);
    const GXRowValue& v = m_row[position];
    // A column that was not set stays out of the statement: an insert leaves it to the database
    // default, an update leaves it as it is.
    if (!c || v.length == GXRowValue::kNotSet) continue;
    if (CheckName(c->Desc().name) != GX_OK) return GXE_CF_FAIL;
    std::string value;
    // NULL is written as a word and uses neither a bind nor a number. A LONG value without bytes
    // is treated alike, as it has no piece to send.
    if (v.length == GXRowValue::kNull || (IsLongType(c->Desc().type) && v.LongLength() == 0)) {
      value = "NULL";
    } else if (IsLongType(c->Desc().type)) {
      Bind b;
      b.position = position;
      // The bind's length is a signed 32-bit number, so the total is capped at 2147483647.
      b.length = static_cast<int32_t>(std::min<uint64_t>(v.LongLength(), INT32_MAX));
      m_binds.push_back(b);  // type 0: bound by name, piecewise
      value = ":LONG" + std::to_string(position);
    } else {
      Bind b;
      if (!MakeBind(position, &b)) {
        if (m_module) m_module->Log(GXM_ORCL_BADTYPE, 2, static_cast<long>(c->Desc().type));
        m_binds.clear();
        return GXE_CF_FAIL;
      }
      m_binds.push_back(b);
      // The number counts the binds that are not LONG, and BindValues counts them in the same
      // order. With a number, a LONG and a text set in columns 1 to 3, the placeholders are :1,
      // :LONG2 and :2.
      value = ":" + std::to_string(++number);
    }
    if (!columns.empty()) columns += ", ", values += ", ";
    if (insert) {
      columns += c->Desc().name;
      values += value;
    } else {
      // For an update this string holds whole assignments, such as A=:1, B=NULL, and values is not
      // used in the statement.
      columns += c->Desc().name + "=" + value;
    }
  }
  if (columns.empty()) {
    if (m_module) m_module->Log(GXM_ORCL_NOVALUES, 2);
    return GXE_CF_FAIL;
  }
  // An update with a null or empty condition gets no WHERE and changes every row; DeleteRowExec
  // refuses null.
  std::string sql = insert ? "INSERT INTO " + m_name + " (" + columns + ") VALUES (" + values + ")"
                           : "UPDATE " + m_name + " SET " + columns;
  // The condition is the caller's SQL by design.
  if (!insert && condition && *condition) sql += std::string(" WHERE ") + condition;
  // Set last, so that a return above cannot leave it on for a later statement.
  m_bindRow = true;
  return Run(connection, sql);
}

HRESULT GXDSORCLTable::AddRowExec(unsigned long, IGXTrans* trans, GXDSORCLConn* connection) {
  return WriteRow(true, nullptr, trans, connection);
}

HRESULT GXDSORCLTable::UpdateRowExec(unsigned long, const char* condition, IGXTrans* trans,
                                     GXDSORCLConn* connection) {
  return WriteRow(false, condition, trans, connection);
}

HRESULT GXDSORCLTable::DeleteRowExec(unsigned long, const char* condition, IGXTrans* trans,
                                     GXDSORCLConn* connection) {
  if (!condition) return GXE_CF_FAIL;
  if (!connection) return GXE_NOTAVAILABLE;
  if (CheckName(m_name) != GX_OK) return GXE_CF_FAIL;
  if (Register(trans, connection, "DeleteRow") != GX_OK) return GXE_CF_FAIL;
  std::string sql = "DELETE FROM " + m_name;
  if (*condition) sql += std::string(" WHERE ") + condition;
  m_binds.clear();
  // The caller's row is neither bound nor used up by a delete.
  m_bindRow = false;
  return Run(connection, sql);
}

HRESULT GXDSORCLTable::AddRow(unsigned long flags, IGXTrans* trans) {
  // Returns before WriteRow is reached, so the row stays filled.
  if (!m_connection) return GXE_NOTAVAILABLE;
  return AddRowExec(flags, trans, m_connection);
}
HRESULT GXDSORCLTable::UpdateRow(unsigned long flags, const char* condition, IGXTrans* trans) {
  if (!m_connection) return GXE_NOTAVAILABLE;
  return UpdateRowExec(flags, condition, trans, m_connection);
}
HRESULT GXDSORCLTable::DeleteRow(unsigned long flags, const char* condition, IGXTrans* trans) {
  if (!m_connection) return GXE_NOTAVAILABLE;
  return DeleteRowExec(flags, condition, trans, m_connection);
}
