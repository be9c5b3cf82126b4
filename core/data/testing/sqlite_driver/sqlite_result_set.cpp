/*
 * Runs a statement to its end at once and serves all later calls from the copied rows, so nothing
 * here touches SQLite after Run. m_row counts from 1; 0 or a number past the row count means no
 * current row. Reads of values go through CellAt, which checks the state and keeps the error, and
 * calls by name first turn the name into an ordinal, where 0 stands for unknown. The piece calls
 * share one offset per column, which any row move resets.
 */
#include "sqlite_result_set.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "gx/value.h"
#include "sqlite_column.h"

namespace gx::testdriver {
namespace {

// Copies the smaller of the two lengths, adds no zero and does not report a cut: 4 bytes into a
// buffer of 2 give the first 2 and GX_OK. GetValueSize tells the size needed.
HRESULT CopyOut(const void* bytes, size_t length, void* buffer, unsigned long size) {
  if (!buffer) return GXE_POINTER;
  std::memcpy(buffer, bytes, std::min<size_t>(length, size));
  return GX_OK;
}

// Text into a buffer, cut to fit with its terminating zero.
HRESULT CopyText(const std::string& text, char* buffer, unsigned long size) {
  if (!buffer || size == 0) return GXE_POINTER;
  // One byte is held back for the zero: "hello" with size 4 becomes "hel".
  size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return GX_OK;
}

}  // namespace

HRESULT GXTestSqliteResultSet::Run(sqlite3* db, const std::string& sql, ErrorFace* error,
                                   IGXResultSet** out) {
  *out = nullptr;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return error->FailSqlite(db);
  auto* rs = new (std::nothrow) GXTestSqliteResultSet();
  if (!rs) {
    sqlite3_finalize(stmt);
    return GXE_OUTOFMEMORY;
  }
  const int columns = sqlite3_column_count(stmt);
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    // Columns are settled on the first row because SQLite knows a value's storage class only once
    // a row is there. It is asked before ReadCell reads the value, since a conversion would make
    // it undefined. Later rows are read with these same types.
    if (rs->m_columns.empty()) {
      for (int i = 0; i < columns; ++i)
        rs->m_columns.push_back({sqlite3_column_name(stmt, i),
                                 TypeOfDeclared(sqlite3_column_decltype(stmt, i), sqlite3_column_type(stmt, i)),
                                 0});
    }
    std::vector<Cell> row;
    row.reserve(columns);
    for (int i = 0; i < columns; ++i) {
      row.push_back(ReadCell(stmt, i, rs->m_columns[i].type));
      // The size ends as the widest raw value in the column: cells of 3, 7 and 5 bytes give 7.
      rs->m_columns[i].size = std::max<unsigned long>(rs->m_columns[i].size, row.back().raw.size());
    }
    rs->m_rows.push_back(std::move(row));
  }
  // Without rows the names and declared types are still available, so an empty result can be
  // described; 0 stands in for the storage class. A statement without result columns leaves the
  // list empty.
  if (rs->m_columns.empty())
    for (int i = 0; i < columns; ++i)
      rs->m_columns.push_back({sqlite3_column_name(stmt, i), TypeOfDeclared(sqlite3_column_decltype(stmt, i), 0), 0});
  sqlite3_finalize(stmt);
  // Any end other than DONE discards the rows gathered so far, so a caller never gets a partial
  // result. Finalizing leaves the failed step's error on the handle for FailSqlite to read.
  if (rc != SQLITE_DONE) {
    rs->Release();
    return error->FailSqlite(db);
  }
  Count().queries++;
  // The first row is already current, so a reading loop takes its values before it calls
  // FetchNext.
  rs->m_row = rs->m_rows.empty() ? 0 : 1;
  *out = rs;
  return GX_OK;
}

HRESULT GXTestSqliteResultSet::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXResultSet*>(this)},
                       {&IID_IGXObject, static_cast<IGXResultSet*>(this)},
                       {&IID_IGXResultSet, static_cast<IGXResultSet*>(this)},
                       {&IID_IGXError, static_cast<IGXError*>(this)}});
}

HRESULT GXTestSqliteResultSet::GetOrder(IGXOrder** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  return GX_OK;
}

HRESULT GXTestSqliteResultSet::CancelOrder(IGXOrder*) { return GXE_NOTAVAILABLE; }

HRESULT GXTestSqliteResultSet::GetStatus(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = 1;
  return GX_OK;
}

HRESULT GXTestSqliteResultSet::GetRowNumber(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = m_row;
  return GX_OK;
}

// With two rows the position goes from 1 to 2, then to 3 with GX_DA_NOMOREROWS, and stays at 3 on
// further calls. MoveTo can still go back to a row from there.
HRESULT GXTestSqliteResultSet::FetchNext() {
  m_pieceOffsets.clear();
  if (m_closed || m_row >= m_rows.size()) {
    m_row = m_rows.size() + 1;  // past the last: no current row
    return GX_DA_NOMOREROWS;
  }
  ++m_row;
  return GX_OK;
}

HRESULT GXTestSqliteResultSet::MoveTo(unsigned long row) {
  m_pieceOffsets.clear();
  // A row out of range leaves the current row as it was, although piece reading starts over.
  if (m_closed || row == 0 || row > m_rows.size()) return GX_DA_NOMOREROWS;
  m_row = row;
  return GX_OK;
}

HRESULT GXTestSqliteResultSet::RowCount(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = m_rows.size();
  return GX_OK;
}

HRESULT GXTestSqliteResultSet::GetNumColumns(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = m_columns.size();
  return GX_OK;
}

// Names compare without regard to case, and the first match wins when two columns share a name.
// Ordinals start at 1, which frees 0 to mean not found.
unsigned long GXTestSqliteResultSet::OrdinalOf(const char* column) const {
  if (!column) return 0;
  for (size_t i = 0; i < m_columns.size(); ++i)
    if (strcasecmp(m_columns[i].name.c_str(), column) == 0) return i + 1;
  return 0;
}

// Gives the current row's cell, or null with the error kept and its result in *hr. The pointer
// leads into m_rows and is valid until Close clears them.
const Cell* GXTestSqliteResultSet::CellAt(unsigned long ordinal, HRESULT* hr) {
  // Tested first because Close also resets m_row; otherwise a closed set would be reported as
  // having no current row.
  if (m_closed) {
    *hr = Fail(GXE_NOTAVAILABLE, "24000", "result set closed");
    return nullptr;
  }
  if (ordinal == 0 || ordinal > m_columns.size()) {
    *hr = Fail(GXE_NOTAVAILABLE, "07009", "no such column");
    return nullptr;
  }
  if (m_row == 0 || m_row > m_rows.size()) {
    *hr = Fail(GXE_NOTAVAILABLE, "24000", "no current row");
    return nullptr;
  }
  *hr = GX_OK;
  // Both numbers count from 1: row 2, ordinal 3 is m_rows[1][2].
  return &m_rows[m_row - 1][ordinal - 1];
}

HRESULT GXTestSqliteResultSet::GetValue(const char* column, char* buffer, unsigned long size) {
  return GetValueByOrd(OrdinalOf(column), buffer, size);
}

HRESULT GXTestSqliteResultSet::GetValueBuff(const char* column, IGXBuffer** out) {
  return GetValueBuffByOrd(OrdinalOf(column), out);
}

HRESULT GXTestSqliteResultSet::GetValueByOrd(unsigned long ordinal, char* buffer, unsigned long size) {
  HRESULT hr;
  const Cell* cell = CellAt(ordinal, &hr);
  if (!cell) return hr;
  return CopyOut(cell->raw.data(), cell->raw.size(), buffer, size);
}

HRESULT GXTestSqliteResultSet::GetValueBuffByOrd(unsigned long ordinal, IGXBuffer** out) {
  if (!out) return GXE_POINTER;
  HRESULT hr;
  const Cell* cell = CellAt(ordinal, &hr);
  if (!cell) return hr;
  // The raw bytes go out as they are, with no zero added.
  return MakeTextBuffer(cell->raw.data(), cell->raw.size(), false, out);
}

// Hands out the next part of a cell's text and moves that column's offset. "abcdefg" in pieces of
// 3 gives "abc", "def", "g" and then GX_DA_NOMOREROWS. *bytes points into the cell, so callers
// copy it before the rows can change.
HRESULT GXTestSqliteResultSet::NextPiece(unsigned long ordinal, unsigned long pieceSize,
                                         const unsigned char** bytes, size_t* length) {
  HRESULT hr;
  const Cell* cell = CellAt(ordinal, &hr);
  if (!cell) return hr;
  // Text pieces leave out the terminating zero.
  size_t total = cell->text.size();
  // A column not yet read on this row gets offset 0 here; separate offsets let a caller alternate
  // between columns.
  size_t& offset = m_pieceOffsets[ordinal];
  // The test for offset > 0 lets an empty value through once, when offset and total are both 0;
  // the 1 stored below ends it on the next call.
  if (offset >= total && offset > 0) return GX_DA_NOMOREROWS;
  *bytes = reinterpret_cast<const unsigned char*>(cell->text.data()) + offset;
  *length = std::min<size_t>(pieceSize, total - offset);
  offset += *length;
  if (total == 0) offset = 1;  // an empty value is one empty piece
  return GX_OK;
}

HRESULT GXTestSqliteResultSet::GetValuePieceByOrd(unsigned long ordinal, IGXBuffer** out,
                                                  unsigned long pieceSize, unsigned long* length) {
  if (!out || !length) return GXE_POINTER;
  const unsigned char* bytes = nullptr;
  size_t n = 0;
  HRESULT hr = NextPiece(ordinal, pieceSize, &bytes, &n);
  if (hr != GX_OK) return hr;
  *length = n;
  return MakeTextBuffer(bytes, n, false, out);
}

// Gives one column per call until GXE_NOTAVAILABLE marks the end, which keeps no error. The
// position is independent of the current row and starts over with EnumColumnReset.
HRESULT GXTestSqliteResultSet::EnumColumns(IGXColumn** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (m_enum >= m_columns.size()) return GXE_NOTAVAILABLE;
  return GXTestSqliteColumn::Make(m_columns[m_enum++], out);
}

HRESULT GXTestSqliteResultSet::EnumColumnReset() {
  m_enum = 0;
  return GX_OK;
}

HRESULT GXTestSqliteResultSet::GetColumn(const char* column, IGXColumn** out) {
  return GetColumnByOrd(OrdinalOf(column), out);
}

// Needs no current row, unlike the value calls, so it also works on an empty result.
HRESULT GXTestSqliteResultSet::GetColumnByOrd(unsigned long ordinal, IGXColumn** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (ordinal == 0 || ordinal > m_columns.size()) return Fail(GXE_NOTAVAILABLE, "07009", "no such column");
  return GXTestSqliteColumn::Make(m_columns[ordinal - 1], out);
}

HRESULT GXTestSqliteResultSet::GetColumnOrdinal(const char* column, unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = OrdinalOf(column);
  return *out ? GX_OK : Fail(GXE_NOTAVAILABLE, "07009", "no such column");
}

// Counts the raw bytes, the form GetValue copies, and not the length of the text form.
HRESULT GXTestSqliteResultSet::GetValueSize(unsigned long ordinal, unsigned long* out) {
  if (!out) return GXE_POINTER;
  HRESULT hr;
  const Cell* cell = CellAt(ordinal, &hr);
  if (!cell) return hr;
  *out = cell->raw.size();
  return GX_OK;
}

// Drops the rows but keeps the columns: afterwards RowCount gives 0 and value calls fail, while
// the columns can still be described.
HRESULT GXTestSqliteResultSet::Close(unsigned long) {
  m_closed = true;
  m_rows.clear();
  m_row = 0;
  return GX_OK;
}

HRESULT GXTestSqliteResultSet::GetValueInt(unsigned long ordinal, unsigned long* out) {
  if (!out) return GXE_POINTER;
  HRESULT hr;
  const Cell* cell = CellAt(ordinal, &hr);
  if (!cell) return hr;
  const unsigned long type = m_columns[ordinal - 1].type;
  // Null is tested before the type, so a null reads as 0 even in a text column; WasNull tells it
  // from a real 0.
  if (cell->null) {
    *out = 0;
  } else if (type == GXDT_INT) {
    int32_t v;
    std::memcpy(&v, cell->raw.data(), sizeof v);
    *out = static_cast<unsigned long>(static_cast<long>(v));
  } else if (type == GXDT_DOUBLE) {
    // The fraction is cut toward zero: 2.9 gives 2 and -2.9 gives -2. A negative result arrives as
    // its unsigned pattern and reads correctly once cast back to long.
    double v;
    std::memcpy(&v, cell->raw.data(), sizeof v);
    *out = static_cast<unsigned long>(static_cast<long>(v));
  } else {
    return Fail(GXE_NOTAVAILABLE, "07006", "not a number column");
  }
  return GX_OK;
}

HRESULT GXTestSqliteResultSet::GetValueDouble(unsigned long ordinal, double* out) {
  if (!out) return GXE_POINTER;
  HRESULT hr;
  const Cell* cell = CellAt(ordinal, &hr);
  if (!cell) return hr;
  const unsigned long type = m_columns[ordinal - 1].type;
  if (cell->null) {
    *out = 0;
  } else if (type == GXDT_DOUBLE) {
    std::memcpy(out, cell->raw.data(), sizeof *out);
  } else if (type == GXDT_INT) {
    // The raw bytes of an integer are 4 wide, so they go through an int32_t before widening to
    // double.
    int32_t v;
    std::memcpy(&v, cell->raw.data(), sizeof v);
    *out = v;
  } else {
    return Fail(GXE_NOTAVAILABLE, "07006", "not a number column");
  }
  return GX_OK;
}

// Works for a column of any type, since it copies the cell's text form.
HRESULT GXTestSqliteResultSet::GetValueString(unsigned long ordinal, char* buffer, unsigned long size) {
  HRESULT hr;
  const Cell* cell = CellAt(ordinal, &hr);
  if (!cell) return hr;
  return CopyText(cell->text, buffer, size);
}

HRESULT GXTestSqliteResultSet::GetValueDateString(unsigned long ordinal, char* buffer, unsigned long size) {
  HRESULT hr;
  const Cell* cell = CellAt(ordinal, &hr);
  if (!cell) return hr;
  const unsigned long type = m_columns[ordinal - 1].type;
  // The type is the column's, so a text column is refused even when its value looks like a date.
  if (type != GXDT_DATETIME && type != GXDT_DATE && type != GXDT_TIME)
    return Fail(GXE_NOTAVAILABLE, "07006", "not a date column");
  return CopyText(cell->text, buffer, size);
}

HRESULT GXTestSqliteResultSet::GetValueText(unsigned long ordinal, char* buffer, unsigned long size) {
  return GetValueString(ordinal, buffer, size);
}

HRESULT GXTestSqliteResultSet::GetValueTextPiece(unsigned long ordinal, unsigned long pieceSize, char* buffer,
                                                 unsigned long size) {
  if (!buffer || size == 0) return GXE_POINTER;
  const unsigned char* bytes = nullptr;
  size_t n = 0;
  // The piece is limited to what fits beside the zero, so the offset advances only by bytes
  // delivered: with size 4 and pieceSize 10, 3 bytes go out and the next call continues at the
  // fourth.
  HRESULT hr = NextPiece(ordinal, std::min(pieceSize, size - 1), &bytes, &n);
  if (hr != GX_OK) return hr;
  std::memcpy(buffer, bytes, n);
  buffer[n] = '\0';
  return GX_OK;
}

HRESULT GXTestSqliteResultSet::GetValueBinary(unsigned long ordinal, unsigned char* buffer, unsigned long size) {
  HRESULT hr;
  const Cell* cell = CellAt(ordinal, &hr);
  if (!cell) return hr;
  return CopyOut(cell->raw.data(), cell->raw.size(), buffer, size);
}

HRESULT GXTestSqliteResultSet::GetValueBinaryPiece(unsigned long ordinal, unsigned long pieceSize,
                                                   unsigned char* buffer, unsigned long size) {
  if (!buffer) return GXE_POINTER;
  const unsigned char* bytes = nullptr;
  size_t n = 0;
  // No zero is added here, so the whole buffer may be filled.
  HRESULT hr = NextPiece(ordinal, std::min(pieceSize, size), &bytes, &n);
  if (hr != GX_OK) return hr;
  std::memcpy(buffer, bytes, n);
  return GX_OK;
}

// Looks at the named cell of the current row, regardless of which value was read last.
HRESULT GXTestSqliteResultSet::WasNull(unsigned long ordinal, char* out) {
  if (!out) return GXE_POINTER;
  HRESULT hr;
  const Cell* cell = CellAt(ordinal, &hr);
  if (!cell) return hr;
  *out = cell->null ? 1 : 0;
  return GX_OK;
}

HRESULT GXTestSqliteResultSet::Flush() { return Close(0); }

}  // namespace gx::testdriver
