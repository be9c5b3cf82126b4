// The row half of GXDSSYBTable: the row the caller fills, and the generated
// INSERT, UPDATE and DELETE with every value a parameter of a dynamic
// statement.
#include <cstdio>
#include <cstring>
#include <limits>

#include "driver_kit/query_text.h"
#include "syb_cda.h"
#include "syb_conn.h"
#include "syb_module.h"
#include "syb_table.h"

using gxsyb::GXCda;

namespace {

// Turns the values a caller has set on a table's row into one INSERT or UPDATE, and a condition
// into a DELETE. AddRow, UpdateRow and DeleteRow pass the table's own connection to their Exec
// twins. WriteRow walks the columns, sending short values as parameters by way of MakeParam and
// setting long ones aside. The finished text goes to Run, or to WriteWithLongData when long values
// remain. A row has to be allocated before its values are set, and a write that gets as far as
// WriteRow uses it up.
constexpr uint32_t GXM_SYB_NOLITERAL = 0x80310025;

// Values of these four types do not go through MakeParam: SetValPieceByOrd takes pieces for them
// alone, and WriteRow puts NULL in the statement and sends a non-null value separately.
bool IsPiecesType(CS_INT type) {
  return type == CS_LONGCHAR_TYPE || type == CS_LONGBINARY_TYPE || type == CS_TEXT_TYPE || type == CS_IMAGE_TYPE;
}

// The parameter of a set, non-null value of a column; false when its value
// kind cannot be sent.
bool MakeParam(const GXDSSYBColumnDesc& c, const GXRowValue& v, GXSYBParam* out) {
  // A value that is set but empty counts as length 0: text and binary columns get an empty
  // parameter, while the fixed-size kinds below refuse it.
  const long n = v.length == GXRowValue::kEmpty ? 0 : v.length;
  const uint8_t* bytes = v.bytes.data();
  *out = GXSYBParam{};
  auto fixed = [&](CS_INT type, const void* data, size_t size) {
    out->datatype = type;
    out->bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return true;
  };
  switch (c.DBType()) {
    case GXDT_TEXT:
      out->datatype = CS_CHAR_TYPE;
      out->bytes.assign(bytes, bytes + n);
      return true;
    case GXDT_BINARY:
      out->datatype = CS_BINARY_TYPE;
      out->bytes.assign(bytes, bytes + n);
      return true;
    // The stored length picks the width. Four bytes are taken as they are, two are widened with
    // their sign, so a 2-byte -5 goes out as a 4-byte -5, and any other length is refused.
    case GXDT_INT: {
      int32_t i;
      if (n == 4) std::memcpy(&i, bytes, 4);
      else if (n == 2) { int16_t x; std::memcpy(&x, bytes, 2); i = x; }
      else return false;
      return fixed(CS_INT_TYPE, &i, sizeof i);
    }
    case GXDT_DOUBLE: {
      double d;
      if (n == 8) std::memcpy(&d, bytes, 8);
      else if (n == 4) { uint32_t x; std::memcpy(&x, bytes, 4); d = x; }
      else return false;
      return fixed(CS_FLOAT_TYPE, &d, sizeof d);
    }
    // All three kinds go out as the same text: 5 March 2024, 7:08:09 becomes "2024-03-05
    // 07:08:09". The size test has to come first because memcpy reads a whole tagGXDATETIME.
    case GXDT_DATETIME: case GXDT_DATE: case GXDT_TIME: {
      if (n != static_cast<long>(sizeof(tagGXDATETIME))) return false;
      tagGXDATETIME t;
      std::memcpy(&t, bytes, sizeof t);
      char text[48];
      std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                    t.second);
      out->datatype = CS_CHAR_TYPE;
      out->bytes.assign(text, text + std::strlen(text));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

HRESULT GXDSSYBTable::AllocRow() {
  m_row.Alloc(ColumnCount());
  return GX_OK;
}

// The ordinal is checked before the row, so an unknown column fails without a log record, while a
// missing row is logged.
HRESULT GXDSSYBTable::SetValByOrd(unsigned long ordinal, const char* value, unsigned long length) {
  if (!Column(ordinal)) return GXE_CF_FAIL;
  if (!m_row.Allocated()) {
    if (m_module) m_module->Log(GXM_SYB_VALUE_NOROW, 2);
    return GXE_CF_FAIL;
  }
  return m_row.Set(ordinal, value, length);
}

HRESULT GXDSSYBTable::SetVal(const char* name, const char* value, unsigned long length) {
  unsigned long ordinal = 0;
  if (GetColumnOrdinal(name, &ordinal) != GX_OK) return GXE_CF_FAIL;
  return SetValByOrd(ordinal, value, length);
}

HRESULT GXDSSYBTable::SetValPieceByOrd(unsigned long ordinal, IGXBuffer* piece, unsigned long length) {
  const GXDSSYBColumn* c = Column(ordinal);
  if (!c) return GXE_CF_FAIL;
  // The type is tested before the row, so a column of another type answers GXE_NOTAVAILABLE
  // whether or not there is a row.
  if (!IsPiecesType(c->Desc().SQLType())) {
    if (m_module) m_module->Log(GXM_SYB_NOTLONG, 2);
    return GXE_NOTAVAILABLE;
  }
  if (!m_row.Made()) {
    if (m_module) m_module->Log(GXM_SYB_VALUE_NOROW, 2);
    return GXE_CF_FAIL;
  }
  return m_row.AddPiece(ordinal, piece, length, 1u << 16);
}

HRESULT GXDSSYBTable::ClearLongData() {
  m_row.ClearPieces();
  return GX_OK;
}

// Runs one finished statement. Without parameters the text is sent directly; with them it is
// prepared under an id, given its values and executed. The caller's rows is written only on
// success and may be null.
HRESULT GXDSSYBTable::Run(GXDSSYBConn* connection, const std::string& sql, std::vector<GXSYBParam>* params,
                          CS_INT* rows) {
  // On the connection's kept command when it has one, else a new one that
  // the connection keeps after a write that went through.
  CS_COMMAND* kept = connection->TakeWriteCommand();
  GXCda cda = kept ? GXCda(connection->Handle(), kept, connection) : GXCda(connection->Handle(), connection);
  HRESULT hr = cda.Valid() ? GX_OK : GXE_OUTOFMEMORY;
  if (hr == GX_OK && params->empty()) {
    hr = cda.executeDirect(sql.c_str());
    if (hr == GX_OK) cda.cleanupResults();
  } else if (hr == GX_OK) {
    // One statement a text on the connection, prepared at its first use.
    std::string id;
    // This flag is about the prepared statement and hides the outer kept, which is the command.
    // When it stays false, the statement belongs to this call alone and is deallocated below.
    bool kept = false;
    hr = connection->KeptStatement(sql, &id, &kept);
    const bool prepared = hr == GX_OK;
    if (hr == GX_OK) hr = cda.prepareExec(id.c_str());
    if (hr == GX_OK) hr = GXSYBSendParams(cda.Command(), params);
    if (hr == GX_OK) hr = cda.execute();
    // Results are cleared on failure too, and before cleanupStmt, which needs the same command for
    // its own request.
    cda.cleanupResults();
    if (prepared && !kept) cda.cleanupStmt(id.c_str());
  }
  if (hr != GX_OK) {
    DSSYBLogError(m_module, connection->Handle(), "GXDSSYBTable ", Error());
    Error()->CopyFrom(connection->Error());
    return GXE_CF_FAIL;
  }
  if (rows) *rows = cda.rowCount();
  // Reached only after a successful write, so a command that failed is not handed back to the
  // connection for reuse.
  connection->KeepWriteCommand(cda.TakeCommand());
  return GX_OK;
}

// An insert or update of the row: used up whatever happens; the statement
// holds the table's and columns' names, a "?" per value and NULL.
HRESULT GXDSSYBTable::WriteRow(bool insert, const char* condition, IGXTrans* trans, GXDSSYBConn* connection) {
  if (!m_row.Allocated()) {
    if (m_module) m_module->Log(insert ? GXM_SYB_INSERT_NOROW : GXM_SYB_UPDATE_NOROW, 2);
    return GXE_CF_FAIL;
  }
  // The destructor runs on every return from here on, including the refusals below. It also runs
  // after Run or WriteWithLongData has returned, which keeps the row's values alive while they are
  // being sent.
  struct Consume {
    GXDSSYBTable* t;
    ~Consume() { t->m_row.Consume(); }
  } consume{this};
  if (!connection) return GXE_NOTAVAILABLE;
  if (!GXIsIdentifier(m_name.c_str())) {
    if (m_module) m_module->Log(GXM_SYB_RECORD, 2, "not a name: " + m_name.substr(0, 64));
    return GXE_CF_FAIL;
  }
  if (connection->RegisterTrans(trans, insert ? "AddRow" : "UpdateRow") != GX_OK) return GXE_CF_FAIL;
  std::vector<GXSYBParam> params, selectionParams;
  std::string columns, values, selection;
  std::vector<LongWrite> longs;
  // An insert with long values finds its row again by the values written.
  bool findAgain = false;
  // A separate pass is needed because columns ahead of the long one must enter the selection too.
  // With id = 5 and a long note, the main loop builds "INSERT INTO t (id, note) VALUES (?, NULL)"
  // and the selection "id = ?", with 5 in both parameter lists.
  for (unsigned long position = 1; insert && position <= m_row.size() && !findAgain; ++position) {
    const GXDSSYBColumn* c = Column(position);
    const long length = m_row[position].length;
    findAgain = c && IsPiecesType(c->Desc().SQLType()) && length != GXRowValue::kNotSet && length != GXRowValue::kNull;
  }
  for (unsigned long position = 1; position <= m_row.size(); ++position) {
    const GXDSSYBColumn* c = Column(position);
    const GXRowValue& v = m_row[position];
    // A column never set is left out of the statement altogether, whereas one set to null is
    // written as NULL.
    if (!c || v.length == GXRowValue::kNotSet) continue;
    const GXDSSYBColumnDesc& d = c->Desc();
    if (!GXIsIdentifier(d.Name().c_str())) {
      if (m_module) m_module->Log(GXM_SYB_RECORD, 2, "not a name: " + d.Name().substr(0, 64));
      return GXE_CF_FAIL;
    }
    std::string value = "NULL";
    const bool isLong = IsPiecesType(d.SQLType());
    if (isLong && v.length != GXRowValue::kNull) {
      // Written NULL, then sent through the column's descriptor.
      if (v.LongLength() > static_cast<uint64_t>(std::numeric_limits<CS_INT>::max())) {
        if (m_module) m_module->Log(GXM_SYB_RECORD, 2, "a value too long for its column: " + d.Name());
        return GXE_NOTAVAILABLE;
      }
      // Only a pointer into m_row is stored, so the row must not change or be consumed until the
      // long values have been sent.
      longs.push_back({d.Name(), &v});
    } else if (v.length != GXRowValue::kNull) {
      GXSYBParam p;
      if (!MakeParam(d, v, &p)) {
        if (m_module) m_module->Log(GXM_SYB_NOLITERAL, 2, static_cast<long>(d.SQLType()));
        return GXE_CF_FAIL;
      }
      // Copied before the move on the next line empties p.
      if (findAgain) selectionParams.push_back(p);
      params.push_back(std::move(p));
      value = "?";
    }
    if (findAgain && !isLong) {
      if (!selection.empty()) selection += " AND ";
      // A null gets IS NULL and no marker, so the number and order of "?" in the selection match
      // selectionParams.
      selection += d.Name() + (value == "?" ? " = ?" : " IS NULL");
    }
    if (!columns.empty()) columns += ", ", values += ", ";
    if (insert) {
      columns += d.Name();
      values += value;
    } else {
      // For an update, columns holds the whole SET list, such as "a=?, b=NULL".
      columns += d.Name() + "=" + value;
    }
  }
  if (columns.empty()) {
    if (m_module) m_module->Log(GXM_SYB_NOVALUES, 2);
    return GXE_CF_FAIL;
  }
  std::string sql = insert ? "INSERT INTO " + m_name + " (" + columns + ") VALUES (" + values + ")"
                           : "UPDATE " + m_name + " SET " + columns;
  // The condition is the caller's SQL by design.
  if (!insert && condition && *condition) sql += std::string(" WHERE ") + condition;
  if (longs.empty()) return Run(connection, sql, &params);
  // An update finds its rows through the caller's condition, so selectionParams stays empty here.
  if (!insert) selection = condition ? condition : "";
  return WriteWithLongData(connection, sql, &params, longs, insert, std::move(selection), &selectionParams);
}

HRESULT GXDSSYBTable::AddRowExec(unsigned long, IGXTrans* trans, GXDSSYBConn* connection) {
  return WriteRow(true, nullptr, trans, connection);
}

HRESULT GXDSSYBTable::UpdateRowExec(unsigned long, const char* condition, IGXTrans* trans, GXDSSYBConn* connection) {
  return WriteRow(false, condition, trans, connection);
}

HRESULT GXDSSYBTable::DeleteRowExec(unsigned long, const char* condition, IGXTrans* trans, GXDSSYBConn* connection) {
  // A null condition is refused, but an empty one is accepted and deletes every row of the table.
  // No allocated row is needed, and none is used up.
  if (!condition) return GXE_CF_FAIL;
  if (!connection) return GXE_NOTAVAILABLE;
  if (!GXIsIdentifier(m_name.c_str())) return GXE_CF_FAIL;
  if (connection->RegisterTrans(trans, "DeleteRow") != GX_OK) return GXE_CF_FAIL;
  std::string sql = "DELETE FROM " + m_name;
  if (*condition) sql += std::string(" WHERE ") + condition;
  std::vector<GXSYBParam> none;
  return Run(connection, sql, &none);
}

// Without a connection this returns before WriteRow, so the row is kept. AddRowExec given a null
// connection uses an allocated row up.
HRESULT GXDSSYBTable::AddRow(unsigned long flags, IGXTrans* trans) {
  if (!m_connection) return GXE_NOTAVAILABLE;
  return AddRowExec(flags, trans, m_connection);
}
HRESULT GXDSSYBTable::UpdateRow(unsigned long flags, const char* condition, IGXTrans* trans) {
  if (!m_connection) return GXE_NOTAVAILABLE;
  return UpdateRowExec(flags, condition, trans, m_connection);
}
HRESULT GXDSSYBTable::DeleteRow(unsigned long flags, const char* condition, IGXTrans* trans) {
  if (!m_connection) return GXE_NOTAVAILABLE;
  return DeleteRowExec(flags, condition, trans, m_connection);
}
