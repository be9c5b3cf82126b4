/*
 * Serves the rows of a scripted table through a page of memory laid out column by column.
 * FetchData asks the table for the next cells and writes them into the page, Next moves through
 * that page and fetches again when it is used up, and the getters read the current cell back out
 * of it. A caller may instead supply its own page with SetBuffer and drive FetchData and SetRow
 * itself. Updates do not change the page or the table; they are noted in the shared activity with
 * the id of the current row. Scripted failures also leave an entry in the error object.
 */
#include "fake_result_set.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "fake_metadata.h"

namespace {

// Rounds up to a multiple of 8, so 25 becomes 32 while 0 and 8 stay as they are. It keeps the
// value and length arrays in the page aligned.
size_t Align8(size_t n) { return (n + 7) & ~size_t{7}; }

}  // namespace

// The lambda's column numbers must match the order of the column list. Row 0 gives 1, 0.0 and
// "row1"; row 1 gives 2, 1.5 and "row2". It captures nothing, so it can be called for as long as
// the table lives.
std::shared_ptr<GXFakeTable> GXFakeTable::Numbered(long rows) {
  auto t = std::make_shared<GXFakeTable>();
  t->columns = {{"id", GXFakeColumn::Kind::Int}, {"amount", GXFakeColumn::Kind::Double},
                {"name", GXFakeColumn::Kind::Text, 24}};
  t->rows = rows;
  t->cell = [](long row, size_t column) {
    if (column == 0) return GXFakeValue::Int(row + 1);
    if (column == 1) return GXFakeValue::Double(static_cast<double>(row) * 1.5);
    return GXFakeValue::Text("row" + std::to_string(row + 1));
  };
  return t;
}

// A fetch size of zero or less becomes 1, because it sizes the page and is the divisor in the row
// arithmetic.
GXFakeResultSet::GXFakeResultSet(std::shared_ptr<const GXFakeTable> table, int type, int concurrency, int fetchSize,
                                 std::shared_ptr<GXFakeDriverActivity> activity)
    : m_table(std::move(table)),
      m_activity(std::move(activity)),
      m_error(GXPtr<GXJDBCDataError>::Adopt(new (std::nothrow) GXJDBCDataError())),
      m_type(type),
      m_concurrency(concurrency),
      m_fetchSize(fetchSize > 0 ? fetchSize : 1) {
  // Layout needs the table and the fetch size, and it sets the page size that the allocation below
  // uses, so it has to run between the two.
  Layout();
  // The empty parentheses zero the page, so that lengths read before a first fetch are 0 and not
  // random.
  m_ownPage.reset(new unsigned char[m_pageSize]());
  m_page = m_ownPage.get();
}

// Places, for each column, an array of values followed by an array of lengths. With the numbered
// table and a fetch size of 10, id has values at 0 and lengths at 80, amount has 120 and 200, and
// name, with cells of 32 bytes, has 240 and 560. The page is then 600 bytes long.
void GXFakeResultSet::Layout() {
  size_t offset = 0;
  for (const GXFakeColumn& c : m_table->columns) {
    // A text cell has one more byte than its declared width for the terminator, then is rounded
    // up: width 24 gives 25 and so 32.
    const size_t width = c.kind == GXFakeColumn::Kind::Text ? Align8(c.width + 1) : 8;
    m_width.push_back(width);
    m_valueOffset.push_back(offset);
    offset += Align8(width * static_cast<size_t>(m_fetchSize));
    m_lengthOffset.push_back(offset);
    offset += Align8(sizeof(int32_t) * static_cast<size_t>(m_fetchSize));
  }
  // A table without columns still gets 8 bytes, so the page is not empty.
  m_pageSize = offset ? offset : 8;
}

HRESULT GXFakeResultSet::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this},
                       {&IID_IGXObject, this},
                       {&IID_IGXDBResultSet, this},
                       {&IID_IGXDBError, m_error.get()},
                       {&IID_IGXError, m_error.get()}});
}

// Looks up a scripted failure and, if there is one, adds an entry such as "GetLong failed" to the
// error object. Unlike the metadata's Called, it does not put the operation in the call list.
HRESULT GXFakeResultSet::Scripted(const char* operation) {
  HRESULT hr = m_activity->FailureOf(operation);
  if (hr != GX_OK) m_error->SetNextError(2, "HY000", (std::string(operation) + " failed").c_str(), 4711);
  return hr;
}

// Rows count from 1 and wrap at the fetch size: with a size of 10, row 13 uses the third slot. The
// row and the column must both be at least 1, which the callers check.
unsigned char* GXFakeResultSet::Slot(unsigned long column) const {
  const size_t row = static_cast<size_t>((m_row - 1) % m_fetchSize);
  return m_page + m_valueOffset[column - 1] + row * m_width[column - 1];
}

// Gives a reference into the page itself. A negative length marks a null; otherwise it is the
// number of bytes in the cell, without the terminator of a text.
int32_t& GXFakeResultSet::Length(unsigned long column) const {
  const size_t row = static_cast<size_t>((m_row - 1) % m_fetchSize);
  return reinterpret_cast<int32_t*>(m_page + m_lengthOffset[column - 1])[row];
}

// A page handed to SetBuffer must have at least this many bytes.
HRESULT GXFakeResultSet::GetPageSize(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = m_pageSize;
  return GX_OK;
}

// Fills the page from its start with the next rows. With 25 rows and a fetch size of 10, the calls
// give 10, 10, 5 and then 0, and the last is still GX_OK. The current row is not moved; Next or
// SetRow does that.
HRESULT GXFakeResultSet::FetchData(int* rows) {
  if (!rows) return GXE_POINTER;
  *rows = 0;
  if (HRESULT hr = Scripted("FetchData"); hr != GX_OK) return hr;
  const long n = std::min<long>(m_fetchSize, m_table->rows - m_next);
  for (long r = 0; r < n; ++r) {
    for (size_t c = 0; c < m_table->columns.size(); ++c) {
      // The value's own kind decides how it is written, but the getters go by the column's kind.
      // The table's function must therefore return the column's kind or a null.
      const GXFakeValue v = m_table->cell(m_next + r, c);
      unsigned char* slot = m_page + m_valueOffset[c] + static_cast<size_t>(r) * m_width[c];
      int32_t& length = reinterpret_cast<int32_t*>(m_page + m_lengthOffset[c])[r];
      switch (v.kind) {
        // The old bytes stay in the slot of a null cell, so the length has to be looked at before
        // the value is.
        case GXFakeValue::Kind::Null: length = -1; break;
        case GXFakeValue::Kind::Int: {
          const int64_t n64 = v.number;
          std::memcpy(slot, &n64, 8);
          length = 8;
          break;
        }
        case GXFakeValue::Kind::Double: std::memcpy(slot, &v.real, 8); length = 8; break;
        case GXFakeValue::Kind::Text: {
          // Text is cut to the rounded cell size, not to the declared width: a column of width 24
          // can hold 31 characters and the terminator.
          const size_t len = std::min(v.text.size(), m_width[c] - 1);
          std::memcpy(slot, v.text.data(), len);
          slot[len] = 0;
          length = static_cast<int32_t>(len);
          break;
        }
      }
    }
  }
  // A scripted failure returns before this point, so a repeated call delivers the same rows.
  m_next += n;
  m_inPage = static_cast<int>(n);
  *rows = static_cast<int>(n);
  // The lock is taken after the cells are filled, so the table's function runs without it. The
  // empty fetch at the end is counted as well.
  std::lock_guard<std::mutex> hold(m_activity->mutex);
  ++m_activity->fetches;
  m_activity->rowsServed += n;
  return GX_OK;
}

HRESULT GXFakeResultSet::BindBuffer() { return Scripted("BindBuffer"); }

// The page is borrowed: the caller must keep it alive and large enough while this object uses it.
// It must also be aligned for int32_t, since lengths are read in place.
HRESULT GXFakeResultSet::SetBuffer(unsigned char* page, char copy) {
  if (!page) return GXE_POINTER;
  if (HRESULT hr = Scripted("SetBuffer"); hr != GX_OK) return hr;
  // Must come before the pointer is switched, while m_page is still the old page. Without the
  // copy, the current cells are whatever the new page holds.
  if (copy) std::memcpy(page, m_page, m_pageSize);
  m_page = page;
  return GX_OK;
}

// The number is taken as it is. The getters refuse values below 1, but do not compare it with the
// rows in the page, so the caller has to stay within them.
HRESULT GXFakeResultSet::SetRow(int row) {
  m_row = row;
  return GX_OK;
}

// Moves on by one row and returns GX_JDBC_NOMOREROWS at the end, not GX_OK. If the fetch fails,
// the output and the current row stay unchanged.
HRESULT GXFakeResultSet::Next(char* hasRow) {
  if (!hasRow) return GXE_POINTER;
  int rows = 0;
  // The first test catches the start and a full page that is used up, the second a short page. For
  // 12 rows and a size of 10, fetches happen at row 0, at row 10, and at row 2 of the second page,
  // where none are left.
  if (m_row % m_fetchSize == 0 || m_row >= m_inPage) {
    if (HRESULT hr = FetchData(&rows); hr != GX_OK) return hr;
    if (!rows) {
      *hasRow = 0;
      return GX_JDBC_NOMOREROWS;
    }
    m_row = 0;
  }
  ++m_row;
  *hasRow = 1;
  return GX_OK;
}

// The flag is set before the script is asked, so a scripted failure still leaves the result set
// marked as closed.
HRESULT GXFakeResultSet::Close() {
  m_closed = true;
  return Scripted("Close");
}

HRESULT GXFakeResultSet::WasNull(char* out) {
  if (!out) return GXE_POINTER;
  *out = m_wasNull ? 1 : 0;
  return GX_OK;
}

// Shared opening of the readers. It can return from the method around it and declares kind there,
// so it must stand once at the top of a body. The script key is that method's name. Range is
// checked before the script, and m_wasNull is set before the output pointer is checked.
#define GX_FAKE_READ(column)                                                  \
  if (column < 1 || column > m_table->columns.size() || m_row < 1) return GXE_POINTER; \
  if (HRESULT hr = Scripted(__func__); hr != GX_OK) return hr;                \
  const GXFakeColumn::Kind kind = m_table->columns[column - 1].kind;          \
  m_wasNull = Length(column) < 0

HRESULT GXFakeResultSet::GetLong(unsigned long column, long* out) {
  GX_FAKE_READ(column);
  if (!out) return GXE_POINTER;
  // A null reads as 0 with GX_OK and WasNull tells it from a real zero. Since this comes before
  // the text check, a null in a text column is accepted too.
  if (m_wasNull) return *out = 0, GX_OK;
  if (kind == GXFakeColumn::Kind::Text) return GXE_JDBC_NOTSUPPORTED;
  // The cast drops the fraction, so an amount of 1.5 reads as 1.
  if (kind == GXFakeColumn::Kind::Double) {
    double d;
    std::memcpy(&d, Slot(column), 8);
    *out = static_cast<long>(d);
  } else {
    int64_t n;
    std::memcpy(&n, Slot(column), 8);
    *out = static_cast<long>(n);
  }
  return GX_OK;
}

// Reads through GetLong, so the script key that fails this call is "GetLong". As n starts at 0, a
// failure writes 0 to the output, whereas GetLong leaves it alone.
HRESULT GXFakeResultSet::GetInt(unsigned long column, int* out) {
  long n = 0;
  if (!out) return GXE_POINTER;
  HRESULT hr = GetLong(column, &n);
  *out = static_cast<int>(n);
  return hr;
}

// The cast does not check the range: with a 16-bit short, 70000 comes out as 4464.
HRESULT GXFakeResultSet::GetShort(unsigned long column, short* out) {
  long n = 0;
  if (!out) return GXE_POINTER;
  HRESULT hr = GetLong(column, &n);
  *out = static_cast<short>(n);
  return hr;
}

HRESULT GXFakeResultSet::GetDouble(unsigned long column, double* out) {
  GX_FAKE_READ(column);
  if (!out) return GXE_POINTER;
  if (m_wasNull) return *out = 0, GX_OK;
  if (kind == GXFakeColumn::Kind::Text) return GXE_JDBC_NOTSUPPORTED;
  // The page holds an integer here, so its bytes must be read as one and then converted, not
  // copied straight into the double.
  if (kind == GXFakeColumn::Kind::Int) {
    int64_t n;
    std::memcpy(&n, Slot(column), 8);
    *out = static_cast<double>(n);
  } else {
    std::memcpy(out, Slot(column), 8);
  }
  return GX_OK;
}

// Goes through GetDouble, which is also its script key, and gives 0 on failure.
HRESULT GXFakeResultSet::GetFloat(unsigned long column, float* out) {
  double d = 0;
  if (!out) return GXE_POINTER;
  HRESULT hr = GetDouble(column, &d);
  *out = static_cast<float>(d);
  return hr;
}

// Reads the three column kinds as text. A null gives an empty string with GX_OK, so WasNull is
// needed to tell it from an empty text.
HRESULT GXFakeResultSet::GetString(unsigned long column, char* buffer, unsigned long size) {
  GX_FAKE_READ(column);
  if (!buffer || !size) return GXE_POINTER;
  std::string text;
  if (!m_wasNull) {
    if (kind == GXFakeColumn::Kind::Text) {
      // The stored length sets the end, so zero bytes inside the text are kept.
      text.assign(reinterpret_cast<const char*>(Slot(column)), static_cast<size_t>(Length(column)));
    } else if (kind == GXFakeColumn::Kind::Int) {
      int64_t n;
      std::memcpy(&n, Slot(column), 8);
      text = std::to_string(n);
    } else {
      double d;
      std::memcpy(&d, Slot(column), 8);
      char b[64];
      // The format gives six significant digits: 1.5 stays "1.5", while 1234567 becomes
      // "1.23457e+06".
      std::snprintf(b, sizeof b, "%g", d);
      text = b;
    }
  }
  // Longer text is cut to leave room for the terminator, and the cut is not reported.
  const size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return GX_OK;
}
#undef GX_FAKE_READ

// The new object takes a share of the table, not of this result set, so it may outlive it.
HRESULT GXFakeResultSet::GetMetaData(IGXDBResultSetMetaData** out) {
  if (!out) return GXE_POINTER;
  *out = new (std::nothrow) GXFakeResultSetMetaData(m_table);
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

// Names are compared exactly, with case, and the first match wins if a name occurs twice. The
// result counts from 1, so "amount" in the numbered table is 2. When nothing matches, the output
// is not written.
HRESULT GXFakeResultSet::FindColumn(const char* name, unsigned long* column) {
  if (!name || !column) return GXE_POINTER;
  for (size_t i = 0; i < m_table->columns.size(); ++i)
    if (m_table->columns[i].name == name) return *column = i + 1, GX_OK;
  return GXE_JDBC_NOOWNER;
}

HRESULT GXFakeResultSet::GetColumnCount(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = m_table->columns.size();
  return GX_OK;
}

#define GX_FAKE_GETTER(Op, Type, field) \
  HRESULT GXFakeResultSet::Op(Type* out) {  \
    if (!out) return GXE_POINTER;          \
    *out = field;                          \
    return GX_OK;                          \
  }
GX_FAKE_GETTER(GetFetchDirection, int, m_direction)
GX_FAKE_GETTER(GetFetchSize, int, m_fetchSize)
GX_FAKE_GETTER(GetType, int, m_type)
GX_FAKE_GETTER(GetConcurrency, int, m_concurrency)
#undef GX_FAKE_GETTER

HRESULT GXFakeResultSet::SetFetchDirection(int direction) {
  // Kept so that it can be read back; fetching and Next go forward whatever it says.
  m_direction = direction;
  return GX_OK;
}

// Accepted without effect. The page was laid out for the size given at construction, and a change
// would make the offsets and the row arithmetic disagree with it.
HRESULT GXFakeResultSet::SetFetchSize(int) { return GX_OK; }

// Notes an update together with the row it was made on. A scripted failure leaves no update
// behind.
HRESULT GXFakeResultSet::Record(const char* operation, unsigned long column, std::string value) {
  if (HRESULT hr = Scripted(operation); hr != GX_OK) return hr;
  long id = 0;
  // The id stays 0 when there is no current row or its first column is null.
  if (m_row >= 1 && Length(1) >= 0) {
    int64_t n;
    // The first column is taken as the row's id, and its eight bytes are read as an integer
    // whatever its kind, so a table used for updates should begin with an Int column.
    std::memcpy(&n, m_page + m_valueOffset[0] + static_cast<size_t>((m_row - 1) % m_fetchSize) * m_width[0], 8);
    id = static_cast<long>(n);
  }
  std::lock_guard<std::mutex> hold(m_activity->mutex);
  m_activity->updates.push_back({operation, id, column, std::move(value)});
  return GX_OK;
}

HRESULT GXFakeResultSet::UpdateNull(unsigned long column) { return Record("UpdateNull", column, "null"); }
// The char is widened to a number, so 1 is recorded as "1" and not as a control character.
HRESULT GXFakeResultSet::UpdateBoolean(unsigned long c, char v) { return Record("UpdateBoolean", c, std::to_string(v)); }
HRESULT GXFakeResultSet::UpdateByte(unsigned long c, unsigned char v) { return Record("UpdateByte", c, std::to_string(v)); }
HRESULT GXFakeResultSet::UpdateShort(unsigned long c, short v) { return Record("UpdateShort", c, std::to_string(v)); }
HRESULT GXFakeResultSet::UpdateInt(unsigned long c, int v) { return Record("UpdateInt", c, std::to_string(v)); }
HRESULT GXFakeResultSet::UpdateLong(unsigned long c, long v) { return Record("UpdateLong", c, std::to_string(v)); }
// Floating values are written with six decimals, so 1.5 is recorded as "1.500000".
HRESULT GXFakeResultSet::UpdateFloat(unsigned long c, float v) { return Record("UpdateFloat", c, std::to_string(v)); }
HRESULT GXFakeResultSet::UpdateDouble(unsigned long c, double v) { return Record("UpdateDouble", c, std::to_string(v)); }
// A null pointer is recorded like an empty string, while UpdateNull records the word "null".
HRESULT GXFakeResultSet::UpdateString(unsigned long c, const char* v) { return Record("UpdateString", c, v ? v : ""); }
// For bytes, dates and times the call is recorded but the value is not.
HRESULT GXFakeResultSet::UpdateBytes(unsigned long c, const unsigned char*) { return Record("UpdateBytes", c, ""); }
HRESULT GXFakeResultSet::UpdateDate(unsigned long c, tagGXDate*) { return Record("UpdateDate", c, ""); }
HRESULT GXFakeResultSet::UpdateTime(unsigned long c, tagGXTime*) { return Record("UpdateTime", c, ""); }
HRESULT GXFakeResultSet::UpdateTimestamp(unsigned long c, tagGXTimestamp*) { return Record("UpdateTimestamp", c, ""); }
HRESULT GXFakeResultSet::UpdateAsciiStream(unsigned long c, unsigned long n) {
  return Record("UpdateAsciiStream", c, std::to_string(n));
}
HRESULT GXFakeResultSet::UpdateBinaryStream(unsigned long c, unsigned long n) {
  return Record("UpdateBinaryStream", c, std::to_string(n));
}
// The output is cleared before the script is asked, so it is 0 on failure too. Column 0 marks an
// operation on the whole row.
HRESULT GXFakeResultSet::InsertRow(unsigned long* pending) {
  if (pending) *pending = 0;
  return Record("InsertRow", 0, "");
}
HRESULT GXFakeResultSet::UpdateRow(unsigned long* pending) {
  if (pending) *pending = 0;
  return Record("UpdateRow", 0, "");
}
HRESULT GXFakeResultSet::DeleteRow() { return Record("DeleteRow", 0, ""); }
HRESULT GXFakeResultSet::CancelRowUpdates() { return Record("CancelRowUpdates", 0, ""); }
// The current row does not move, so updates noted after this still carry the id of the row the
// cursor was on.
HRESULT GXFakeResultSet::MoveToInsertRow() { return Record("MoveToInsertRow", 0, ""); }
HRESULT GXFakeResultSet::MoveToCurrentRow() { return Record("MoveToCurrentRow", 0, ""); }
HRESULT GXFakeResultSet::RefreshRow() { return Record("RefreshRow", 0, ""); }

// These refusals do not consult the script and leave their outputs untouched.
#define GX_FAKE_NO(Op, ...) \
  HRESULT GXFakeResultSet::Op(__VA_ARGS__) { return GXE_JDBC_NOTSUPPORTED; }
GX_FAKE_NO(GetBoolean, unsigned long, char*)
GX_FAKE_NO(GetByte, unsigned long, unsigned char*)
GX_FAKE_NO(GetDate, unsigned long, tagGXDate*)
GX_FAKE_NO(GetBytes, unsigned long, IGXBuffer**)
GX_FAKE_NO(GetTime, unsigned long, tagGXTime*)
GX_FAKE_NO(GetTimestamp, unsigned long, tagGXTimestamp*)
GX_FAKE_NO(GetAsciiStream, unsigned long, IGXDBStream**)
GX_FAKE_NO(GetBinaryStream, unsigned long, IGXDBStream**)
GX_FAKE_NO(GetCursorName, char*, unsigned long)
GX_FAKE_NO(GetNextBuffer, unsigned long, unsigned long, IGXBuffer**)
GX_FAKE_NO(GetCurBufferSize, unsigned long*)
GX_FAKE_NO(GetBlobColumn, unsigned long*)
GX_FAKE_NO(UpdateBlobPiece, const unsigned char*, int)
#undef GX_FAKE_NO

// Positioning is the front end's: the driver's own are empty successes.
#define GX_FAKE_EMPTY(Op, ...) \
  HRESULT GXFakeResultSet::Op(__VA_ARGS__) { return GX_OK; }
GX_FAKE_EMPTY(IsBeforeFirst, char*)
GX_FAKE_EMPTY(IsAfterLast, char*)
GX_FAKE_EMPTY(IsFirst, char*)
GX_FAKE_EMPTY(IsLast, char*)
GX_FAKE_EMPTY(BeforeFirst)
GX_FAKE_EMPTY(AfterLast)
GX_FAKE_EMPTY(First, char*)
GX_FAKE_EMPTY(Last, char*)
GX_FAKE_EMPTY(GetRow, unsigned long*)
GX_FAKE_EMPTY(Absolute, int, char*)
GX_FAKE_EMPTY(Relative, int, char*)
GX_FAKE_EMPTY(Previous, char*)
GX_FAKE_EMPTY(RowUpdated, char*)
GX_FAKE_EMPTY(RowInserted, char*)
GX_FAKE_EMPTY(RowDeleted, char*)
#undef GX_FAKE_EMPTY
