/*
 * Serves the rows of a Client-Library command from a page of memory. The constructor describes the
 * columns, lays out room for values, lengths and indicators and, for a forward-only set, binds its
 * own page, which ct_fetch then fills; other types need a page through SetBuffer and BindBuffer.
 * Next steps through the fetched block and fetches another when it is used up, and the getters
 * convert the current row's slot by its bound type. Long columns are not bound but read in pieces
 * with ct_get_data. The command is shared with the statement, so Close gives up unread rows before
 * letting go of it.
 */
#include "syb2_result_set.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "jdbc/common/db_helpers.h"
#include "jdbc/common/jdbc_stream.h"
#include "jdbc/common/page_layout.h"
#include "jdbc/common/value_text.h"
#include "syb2_error.h"
#include "syb2_rs_metadata.h"
#include "syb_types.h"

namespace {

// Next returns this when the rows run out. It differs from GX_OK although nothing failed and
// nothing is logged.
constexpr HRESULT GX_SYB2_END_OF_ROWS = 38;
constexpr size_t kTableNameMax = 96, kCursorNameMax = 100;

// Values of these types have no useful upper size for a page, so they get no room there and are
// fetched in pieces.
bool LongType(CS_INT type) { return type == CS_LONGCHAR_TYPE || type == CS_TEXT_TYPE || type == CS_IMAGE_TYPE; }

}  // namespace

GXSYB2ResultSet::GXSYB2ResultSet(GXSYB2Connection* connection, IGXDBStatement* statement, gxsyb::GXCda* cda,
                                 const std::string& tableName, const std::string& cursorName, bool cancelCurrent,
                                 const GXSYB2ResultSetOptions* options)
    : GXDriverResultSet(statement, options),
      m_conn(GXPtr<GXSYB2Connection>::Share(connection)),
      m_module(GXPtr<GXSYB2Module>::Share(connection ? connection->Module() : nullptr)),
      m_statement(GXPtr<IGXDBStatement>::Share(statement)),
      m_cda(GXPtr<gxsyb::GXCda>::Share(cda)),
      m_cancelCurrent(cancelCurrent),
      m_tableName(tableName.substr(0, kTableNameMax)),
      m_cursorName(cursorName.substr(0, kCursorNameMax)) {
  // Rows are changed through a cursor, whose current row is the last one
  // fetched: one row a block.
  if (m_concurrency == GX_JDBC_CONCUR_UPDATABLE && (m_tableName.empty() || m_cursorName.empty()))
    m_concurrency = GX_JDBC_CONCUR_READ_ONLY;
  if (m_concurrency == GX_JDBC_CONCUR_UPDATABLE) m_fetchSize = 1;
  // A constructor has no result to return: a failed description is logged in m_error and leaves
  // the object without a page, which the value getters test for.
  if (!m_conn || !m_cda || GetTableDescription() != GX_OK) return;
  // Has to run before Layout, because it sets the column widths and may lower m_fetchSize, and
  // both decide the size of the page.
  InitSize();
  if (m_type != GX_JDBC_TYPE_FORWARD_ONLY || ColumnCount() == 0) return;
  Layout();
  m_ownPage.assign(m_pageSize, 0);
  m_page = m_ownPage.data();
  BindBuffer();
}

GXSYB2ResultSet::~GXSYB2ResultSet() { Close(); }

HRESULT GXSYB2ResultSet::BadArgument(const char* function) {
  return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, (std::string("GXSYB2ResultSet::") + function).c_str());
}

// Logs and hands back whatever result the caller chose, so it also serves for mere warnings: a
// duplicate column name is logged with GX_OK and the description goes on.
HRESULT GXSYB2ResultSet::Refuse(uint32_t id, HRESULT result, const char* function, unsigned long kind) {
  if (m_module) {
    if (function)
      m_module->LogNonDBError(m_error.get(), id, kind, GX_MSGARG_STRING, function, GX_MSGARG_END);
    else
      m_module->LogNonDBError(m_error.get(), id, kind, GX_MSGARG_END);
  }
  return result;
}

HRESULT GXSYB2ResultSet::Conversion(unsigned long column) {
  if (m_module)
    m_module->LogNonDBError(m_error.get(), GXM_SYB2_CONVERSION, GX_SYB2_ERROR, GX_MSGARG_NUMBER,
                            static_cast<long>(m_columns[column].server.datatype), GX_MSGARG_END);
  return GXE_NOTAVAILABLE;
}

HRESULT GXSYB2ResultSet::ClientFailed(const char* label) {
  DSSYBLogError(m_module.get(), m_conn ? m_conn->Handle() : nullptr, label, m_error.get());
  return GXE_NOTAVAILABLE;
}

// --- Describe and layout ------------------------------------------------------

HRESULT GXSYB2ResultSet::GetTableDescription() {
  std::vector<syb2::GXSYB2Column> described;
  if (syb2::DescribeColumns(*m_cda.get(), &described) != GX_OK) return ClientFailed("GetTableDescription ");
  // The position is the column's index in m_columns and also the number the Client-Library calls
  // take. When two columns are named id, FindColumn finds the first, and the second is reached
  // only by number.
  for (syb2::GXSYB2Column& c : described) {
    const auto position = static_cast<unsigned long>(m_columns.size());
    if (c.identity) m_identity = true;
    // The first of two columns of one name keeps it.
    if (!m_names.emplace(c.name, position).second)
      Refuse(GXM_SYB2_DUPLICATECOLUMN, GX_OK, c.name.c_str(), GX_SYB2_WARNING);
    m_columns.push_back(std::move(c));
  }
  return GX_OK;
}

// A long column keeps width 0 and forces blocks of one row, since ct_get_data reads from the row
// fetched last. A fetch size of 50 drops to 1 as soon as one text column is present.
void GXSYB2ResultSet::InitSize() {
  m_widths.assign(m_columns.size(), 0);
  m_longEnded.assign(m_columns.size(), false);
  m_longBytes.assign(m_columns.size(), 0);
  for (unsigned long i = 1; i < m_columns.size(); ++i) {
    if (LongType(m_columns[i].server.datatype)) m_fetchSize = 1;
    else m_widths[i] = m_columns[i].bind.maxlength;
  }
}

// With a count above 1, ct_bind writes a column's values one after another, so the page is
// arranged by column and not by row. For 50 rows, a 4-byte integer needs 200 bytes of values, 200
// of lengths and 100 of indicators.
void GXSYB2ResultSet::Layout() {
  // 32-bit copied lengths and 16-bit indicators; column 0 unused.
  GXPageLayout page = GXLayOutPage(m_widths, static_cast<size_t>(m_fetchSize), sizeof(CS_INT), sizeof(CS_SMALLINT), 1);
  m_valueAt = std::move(page.valueAt);
  m_lengthAt = std::move(page.lengthAt);
  m_indicatorAt = std::move(page.indicatorAt);
  m_pageSize = page.size;
}

// --- Paging -------------------------------------------------------------------------

HRESULT GXSYB2ResultSet::GetPageSize(unsigned long* out) {
  if (!out) return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, "GXSYB2ResultSet::GetPageSize");
  Layout();
  *out = static_cast<unsigned long>(m_pageSize);
  return GX_OK;
}

// The page stays the caller's and needs at least the size GetPageSize gives. Only the getters move
// to it here: ct_fetch goes on writing to the old page until BindBuffer runs. The copy skips an
// identical page because memcpy must not overlap.
HRESULT GXSYB2ResultSet::SetBuffer(unsigned char* page, char copy) {
  if (!page) return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, "GXSYB2ResultSet::SetBuffer");
  if (m_valueAt.size() != m_columns.size()) Layout();
  if (copy == 1 && m_page && m_page != page) std::memcpy(page, m_page, m_pageSize);
  m_page = page;
  return GX_OK;
}

HRESULT GXSYB2ResultSet::BindBuffer() {
  if (!m_cda || !m_page || ColumnCount() == 0) return GX_OK;
  for (unsigned long i = 1; i < m_columns.size(); ++i) {
    if (IsLong(i)) continue;
    // Works on a copy, so the block's row count does not end up in the stored column description.
    CS_DATAFMT format = m_columns[i].bind;
    format.count = m_fetchSize;
    if (ct_bind(m_cda->Command(), static_cast<CS_INT>(i), &format, m_page + m_valueAt[i],
                reinterpret_cast<CS_INT*>(m_page + m_lengthAt[i]),
                reinterpret_cast<CS_SMALLINT*>(m_page + m_indicatorAt[i])) != CS_SUCCEED)
      return ClientFailed("BindBuffer");
  }
  return GX_OK;
}

HRESULT GXSYB2ResultSet::FetchData(int* rows) {
  if (!rows) return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, "GXSYB2ResultSet::FetchData");
  *rows = 0;
  // How far a long column was read belongs to one row, and long columns force blocks of one row,
  // so each fetch starts these afresh.
  std::fill(m_longEnded.begin(), m_longEnded.end(), false);
  std::fill(m_longBytes.begin(), m_longBytes.end(), 0);
  m_pieceSize = 0;
  if (!m_cda || !m_cda->Command() || ColumnCount() == 0 || m_ended) return GX_OK;
  CS_INT read = 0;
  const CS_RETCODE rc = ct_fetch(m_cda->Command(), CS_UNUSED, CS_UNUSED, CS_UNUSED, &read);
  if (rc == CS_FAIL) return ClientFailed("FetchData");
  // A cancelled fetch counts as the end of the rows and not as an error. m_ended keeps later calls
  // from fetching again on a command that has moved past this result.
  if (rc == CS_END_DATA || rc == CS_CANCELED || read == 0) {
    // The command goes on with its next result.
    m_ended = true;
    m_cda->SetState(gxsyb::GXCda::kDone);
    return GX_OK;
  }
  *rows = read;
  m_fetched += read;
  return GX_OK;
}

// Turns a row number, counted from 1 over the whole result, into a place in the page: with blocks
// of 10, row 10 is slot 9, row 11 slot 0 and row 25 slot 4. Row 0, before the first, uses slot 0.
HRESULT GXSYB2ResultSet::SetRow(int row) {
  m_row = row;
  m_slot = row > 0 ? static_cast<size_t>(row - 1) % static_cast<size_t>(m_fetchSize) : 0;
  return GX_OK;
}

// m_fetched adds up over the blocks. With 24 rows in blocks of 10 it becomes 10, 20 and 24; moving
// on from row 10 fetches the second block, and moving on from row 24 fetches nothing and leaves
// the row number as it was.
HRESULT GXSYB2ResultSet::Next(char* more) {
  if (!more) return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, "GXSYB2ResultSet::Next");
  *more = 0;
  // The next row of the block fetched last, else the first of the next
  // block (rows are numbered from the first of the result).
  if (m_row < m_fetched) {
    SetRow(m_row + 1);
    *more = 1;
    return GX_OK;
  }
  int rows = 0;
  if (HRESULT hr = FetchData(&rows); hr != GX_OK) return hr;
  if (rows == 0) return GX_SYB2_END_OF_ROWS;
  SetRow(m_row + 1);
  *more = 1;
  return GX_OK;
}

// --- Values -------------------------------------------------------------------------

HRESULT GXSYB2ResultSet::GetValueByOrd(unsigned long column, char* dst, unsigned long len) {
  if (!Valid(column) || !dst) return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, "GXSYB2ResultSet::GetValueByOrd");
  if (len) dst[0] = 0;
  if (IsLong(column)) return Refuse(GXM_SYB2_LONGCOLUMN, GXE_NOTAVAILABLE, "GXSYB2ResultSet::GetValueByOrd");
  if (!m_page) return GXE_NOTAVAILABLE;
  // Recorded before the null test, so that WasNull without a column can answer for a null value
  // too.
  m_lastRead = static_cast<long>(column);
  if (Indicator(column) == -1) return GX_OK;
  const size_t n = static_cast<size_t>(std::max<CS_INT>(Copied(column), 0));
  const size_t copy = std::min<size_t>(n, len);
  const unsigned char* value = Value(column);
  switch (BindType(column)) {
    // The caller receives a tagGXDATETIME record here and not text; GetString is the way to a
    // printed date.
    case CS_DATETIME_TYPE: {
      if (n == 0) return GX_OK;
      // Cracked in the module's context, which made every connection of
      // the driver (the connection's own lookup costs a call a value).
      CS_DATETIME when{};
      std::memcpy(&when, value, std::min(n, sizeof when));
      tagGXDATETIME record{};
      if (GXSYBCrackDateTime(m_module->ClientContext(), when, &record) != GX_OK) return GXE_NOTAVAILABLE;
      std::memcpy(dst, &record, std::min<size_t>(sizeof record, len));
      return GX_OK;
    }
    case CS_CHAR_TYPE:
      if (!len) return GX_OK;
      // With a buffer of 5, a value of 3 bytes is terminated at index 3, while a value of 8 bytes
      // is cut to 5 and its fifth byte gives way to the terminator.
      std::memcpy(dst, value, copy);
      // Terminated after the bytes copied, or over the last one when they
      // fill the caller's buffer.
      dst[copy >= len ? len - 1 : copy] = 0;
      return GX_OK;
    default:
      std::memcpy(dst, value, copy);
      return GX_OK;
  }
}

HRESULT GXSYB2ResultSet::DateTime(unsigned long column, tagGXDATETIME* out) {
  *out = {};
  if (!Valid(column)) return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, "GXSYB2ResultSet::GetTimestamp");
  const CS_INT type = m_columns[column].server.datatype;
  // Both server types are read into the same CS_DATETIME below, so the short one has to be bound
  // as the long one. A null gives GX_OK with the record left at zero.
  if (type != CS_DATETIME_TYPE && type != CS_DATETIME4_TYPE) return Refuse(GXM_SYB2_NODATE, GXE_NOTAVAILABLE);
  if (!m_page) return GXE_NOTAVAILABLE;
  // Read in place and cracked in the module's context (see GetValueByOrd).
  CS_DATETIME when{};
  if (!Scalar(column, &when)) return GX_OK;
  return GXSYBCrackDateTime(m_module->ClientContext(), when, out) == GX_OK ? GX_OK : GXE_NOTAVAILABLE;
}

// A bound column has an indicator from the fetch. A long column has none: it counts as null once
// it has been read to its end without a byte, and before that the answer is 0.
HRESULT GXSYB2ResultSet::WasNull(unsigned long column, char* out) {
  if (!out || !Valid(column)) return Refuse(GXM_SYB2_BADARGUMENT, GXE_POINTER, "GXSYB2ResultSet::WasNull");
  if (IsLong(column)) *out = m_longEnded[column] && m_longBytes[column] == 0 ? 1 : 0;
  else *out = Indicator(column) == -1 ? 1 : 0;
  return GX_OK;
}

HRESULT GXSYB2ResultSet::WasNull(char* out) {
  if (!out) return GXE_POINTER;
  if (m_lastRead < 0) return Refuse(GXM_SYB2_NOTHINGREAD, GXE_NOTAVAILABLE);
  return WasNull(static_cast<unsigned long>(m_lastRead), out);
}

// Callers check the column number first. The view points into the page and is valid only until the
// next fetch, a move of the page or Close. The length is held to the column's width, so a copied
// length above it cannot lead the read out of the slot, and a null gives an empty view.
HRESULT GXSYB2ResultSet::ValueText(unsigned long column, std::string_view* out) {
  *out = {};
  if (IsLong(column)) return Refuse(GXM_SYB2_LONGCOLUMN, GXE_NOTAVAILABLE, "GXSYB2ResultSet::GetValueByOrd");
  if (!m_page) return GXE_NOTAVAILABLE;
  m_lastRead = static_cast<long>(column);
  if (Indicator(column) == -1) return GX_OK;
  // The text as the page holds it, read in place (its terminator ends it).
  const auto* value = reinterpret_cast<const char*>(Value(column));
  const size_t n = std::min<size_t>(static_cast<size_t>(std::max<CS_INT>(Copied(column), 0)),
                                    static_cast<size_t>(m_widths[column]));
  *out = std::string_view(value, strnlen(value, n));
  return GX_OK;
}

HRESULT GXSYB2ResultSet::Long(unsigned long column, int64_t* out) {
  *out = 0;
  if (!Valid(column)) return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, "GXSYB2ResultSet::GetLong");
  HRESULT hr = GX_OK;
  switch (BindType(column)) {
    case CS_INT_TYPE: {
      if (!m_page) return GXE_NOTAVAILABLE;
      CS_INT v = 0;
      Scalar(column, &v);
      *out = v;
      break;
    }
    // The fraction is cut toward zero: 2.9 gives 2 and -2.9 gives -2. The bound of 9.2e18 lies
    // just below 2^63, about 9.223e18, where the cast would stop being defined.
    case CS_FLOAT_TYPE: {
      if (!m_page) return GXE_NOTAVAILABLE;
      double d = 0;
      Scalar(column, &d);
      // Out of range or not a number: 0 rather than undefined behaviour.
      *out = std::isfinite(d) && std::fabs(d) < 9.2e18 ? static_cast<int64_t>(std::trunc(d)) : 0;
      break;
    }
    case CS_CHAR_TYPE: {
      std::string_view text;
      hr = ValueText(column, &text);
      *out = GXLeadingInteger(text);
      break;
    }
    default: return Conversion(column);
  }
  if (hr != GX_OK) return hr;
  // m_convert stays empty until SetConvFunc is first used, hence the size test. The function
  // applies to numbers taken from text and doubles as well as to integers.
  if (column < m_convert.size() && m_convert[column])
    *out = m_convert[column](static_cast<long>(*out));
  return GX_OK;
}

HRESULT GXSYB2ResultSet::GetLong(unsigned long column, long* out) {
  if (!out) return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, "GXSYB2ResultSet::GetLong");
  int64_t v = 0;
  const HRESULT hr = Long(column, &v);
  if (hr == GX_OK) *out = static_cast<long>(v);
  return hr;
}


HRESULT GXSYB2ResultSet::GetDouble(unsigned long column, double* out) {
  if (!out) return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, "GXSYB2ResultSet::GetDouble");
  *out = 0;
  if (!Valid(column)) return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, "GXSYB2ResultSet::GetDouble");
  switch (BindType(column)) {
    case CS_FLOAT_TYPE:
      if (!m_page) return GXE_NOTAVAILABLE;
      Scalar(column, out);
      return GX_OK;
    case CS_INT_TYPE: {
      if (!m_page) return GXE_NOTAVAILABLE;
      CS_INT v = 0;
      Scalar(column, &v);
      *out = v;
      return GX_OK;
    }
    case CS_CHAR_TYPE: {
      std::string_view text;
      if (HRESULT hr = ValueText(column, &text); hr != GX_OK) return hr;
      // A null and an empty text both arrive as an empty view and read as 0; other text that
      // GXDecimalText refuses is a conversion error.
      if (text.empty()) return GX_OK;
      if (!GXDecimalText(text, out)) {
        *out = 0;
        return Conversion(column);
      }
      return GX_OK;
    }
    default: return Conversion(column);
  }
}


HRESULT GXSYB2ResultSet::GetString(unsigned long column, char* buffer, unsigned long size) {
  if (!buffer || !size || !Valid(column))
    return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, "GXSYB2ResultSet::GetString");
  // Emptied before anything else can fail, so a null column gives an empty string with GX_OK and
  // only WasNull tells it from an empty text.
  buffer[0] = 0;
  if (IsLong(column)) return Refuse(GXM_SYB2_LONGCOLUMN, GXE_NOTAVAILABLE, "GXSYB2ResultSet::GetString");
  char text[64];
  switch (BindType(column)) {
    // Goes through GetLong, so a function set with SetConvFunc also changes the printed number.
    case CS_INT_TYPE: {
      long v = 0;
      if (HRESULT hr = GetLong(column, &v); hr != GX_OK) return hr;
      if (Indicator(column) == -1) return GX_OK;
      std::snprintf(text, sizeof text, "%ld", v);
      break;
    }
    case CS_FLOAT_TYPE: {
      double d = 0;
      if (HRESULT hr = GetValueByOrd(column, reinterpret_cast<char*>(&d), sizeof d); hr != GX_OK) return hr;
      if (Indicator(column) == -1) return GX_OK;
      std::snprintf(text, sizeof text, "%f", d);
      break;
    }
    case CS_DATETIME_TYPE: {
      tagGXDATETIME d{};
      if (HRESULT hr = DateTime(column, &d); hr != GX_OK) return hr;
      if (Indicator(column) == -1) return GX_OK;
      // Year first, unlike the month-first text of bound parameters; "2024-03-15 08:30:00.250"
      // takes 23 characters.
      std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year, d.month, d.day, d.hour,
                    d.minute, d.second, d.millisecond);
      break;
    }
    case CS_BINARY_TYPE: {
      // The bytes as they are, up to the first zero or the maximum field size.
      if (!m_page) return GXE_NOTAVAILABLE;
      m_lastRead = static_cast<long>(column);
      if (Indicator(column) == -1) return GX_OK;
      // The limit counts the terminator. With a buffer of 100 and a maximum field size of 10 it
      // becomes 11, so at most 10 bytes are taken.
      unsigned long limit = size;
      if (m_maxFieldSize > 0) limit = std::min(limit, m_maxFieldSize + 1);
      const size_t n = std::min<size_t>(static_cast<size_t>(std::max<CS_INT>(Copied(column), 0)), limit - 1);
      const auto* value = reinterpret_cast<const char*>(Value(column));
      GXCopyTerminated(std::string_view(value, strnlen(value, n)), buffer, size);
      return GX_OK;
    }
    case CS_CHAR_TYPE: {
      // The text as the page holds it, cut to the caller's buffer.
      std::string_view held;
      if (HRESULT hr = ValueText(column, &held); hr != GX_OK) return hr;
      GXCopyTerminated(held, buffer, size);
      return GX_OK;
    }
    default: return GetValueByOrd(column, buffer, size);
  }
  GXCopyTerminated(text, buffer, size);
  return GX_OK;
}

HRESULT GXSYB2ResultSet::GetBytes(unsigned long column, IGXBuffer** out) {
  if (!out) return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, "GXSYB2ResultSet::GetBytes");
  *out = nullptr;
  if (!Valid(column)) return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, "GXSYB2ResultSet::GetBytes");
  const CS_INT type = m_columns[column].server.datatype;
  // An image is not in the page, so one call gives only the next piece, and repeated calls walk
  // through the value.
  if (type == CS_IMAGE_TYPE) return GetNextBuffer(column, GX_JDBC_STREAM_PIECE, out);
  // Logged but answered with GX_OK and no buffer, so callers have to test the pointer and not only
  // the result.
  if (BindType(column) != CS_BINARY_TYPE) return Refuse(GXM_SYB2_NOBYTES, GX_OK);
  if (!m_page) return GXE_NOTAVAILABLE;
  m_lastRead = static_cast<long>(column);
  const CS_INT n = Copied(column);
  if (Indicator(column) == -1 || n <= 0) return GX_OK;  // a null: no buffer
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!buffer || buffer->Alloc(static_cast<unsigned long>(n)) != GX_OK)
    return Refuse(GXM_SYB2_NOMEMORY, GXE_OUTOFMEMORY, "GXSYB2ResultSet::GetValueBuffByOrd");
  std::memcpy(buffer->GetAddress(), Value(column), static_cast<size_t>(n));
  *out = buffer.detach();
  return GX_OK;
}

// --- Long columns --------------------------------------------------------------------------

HRESULT GXSYB2ResultSet::GetNextBuffer(unsigned long column, unsigned long max, IGXBuffer** out) {
  if (!out || !Valid(column)) return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, "GXSYB2ResultSet::GetNextBuffer");
  *out = nullptr;
  if (!IsLong(column)) return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, "GXSYB2ResultSet::GetNextBuffer");
  // Tells a value cut off by the maximum field size from one read to its end, which gives GX_OK
  // without a buffer.
  if (m_maxFieldSize > 0 && m_longBytes[column] >= m_maxFieldSize) return GXE_JDBC_NOMOREDATA;
  m_lastRead = static_cast<long>(column);
  if (m_longEnded[column]) {  // read to its end
    m_pieceSize = 0;
    return GX_OK;
  }
  if (!m_cda || !m_cda->Command()) return GXE_NOTAVAILABLE;
  if (max == 0) max = GX_JDBC_STREAM_PIECE;
  const bool text = BindType(column) == CS_CHAR_TYPE;
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!buffer || buffer->Alloc(max + (text ? 1 : 0)) != GX_OK)
    return Refuse(GXM_SYB2_NOMEMORY, GXE_OUTOFMEMORY, "GXSYB2ResultSet::GetNextBuffer");
  buffer->GetAddress()[0] = 0;
  CS_INT received = 0;
  switch (ct_get_data(m_cda->Command(), static_cast<CS_INT>(column), buffer->GetAddress(), static_cast<CS_INT>(max),
                      &received)) {
    // The last piece can arrive together with the end mark, so the bytes received are still handed
    // out below and only the next call reports the end.
    case CS_END_ITEM: case CS_END_DATA: m_longEnded[column] = true; break;
    case CS_SUCCEED: break;
    default: return ClientFailed("getNextBuffer");
  }
  unsigned long size = static_cast<unsigned long>(std::max<CS_INT>(received, 0));
  // With a maximum of 100 and 90 bytes already given, a piece of 40 is cut to 10; the total is
  // then 100 and the next call stops at the test above.
  if (m_maxFieldSize > 0 && m_longBytes[column] + size > m_maxFieldSize) size = m_maxFieldSize - m_longBytes[column];
  m_longBytes[column] += size;
  m_pieceSize = size;
  if (size == 0) return GX_OK;  // nothing left: no buffer
  if (text) buffer->GetAddress()[size] = 0;
  // Short pieces are copied into a buffer of their own, so that the size of the buffer handed out
  // is the number of bytes in it. Text takes this path even for a full piece, because of its extra
  // byte.
  if (size < buffer->GetSize()) {
    auto exact = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    if (!exact || exact->Alloc(size) != GX_OK) return GXE_NOTAVAILABLE;
    std::memcpy(exact->GetAddress(), buffer->GetAddress(), size);
    buffer = exact;
  }
  *out = buffer.detach();
  return GX_OK;
}

HRESULT GXSYB2ResultSet::GetAsciiStream(unsigned long column, IGXDBStream** out) {
  if (!out || !Valid(column)) return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, "GXSYB2ResultSet::GetAsciiStream");
  *out = nullptr;
  // For a column of another type *out stays null with GX_OK, so the pointer has to be tested.
  // GetBinaryStream answers the same way for columns that are no images.
  if (m_columns[column].server.datatype != CS_TEXT_TYPE) return GX_OK;
  *out = new (std::nothrow) GXJDBCStream(this, GX_JDBC_STREAM_ASCII, column);
  return *out ? GX_OK : Refuse(GXM_SYB2_NOMEMORY, GXE_OUTOFMEMORY, "GXSYB2ResultSet::GetAsciiStream");
}

HRESULT GXSYB2ResultSet::GetBinaryStream(unsigned long column, IGXDBStream** out) {
  if (!out || !Valid(column))
    return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, "GXSYB2ResultSet::GetBinaryStream");
  *out = nullptr;
  if (m_columns[column].server.datatype != CS_IMAGE_TYPE) return GX_OK;
  *out = new (std::nothrow) GXJDBCStream(this, GX_JDBC_STREAM_BINARY, column);
  return *out ? GX_OK : Refuse(GXM_SYB2_NOMEMORY, GXE_OUTOFMEMORY, "GXSYB2ResultSet::GetBinaryStream");
}

// --- Names, metadata, settings ----------------------------------------------------------------

HRESULT GXSYB2ResultSet::FindColumn(const char* name, unsigned long* column) {
  if (!name || !column) return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, "GXSYB2ResultSet::FindColumn");
  *column = 0;
  if (auto it = m_names.find(name); it != m_names.end()) {
    *column = it->second;
    return GX_OK;
  }
  char first[256], second[256];
  // A name not found whole is tried as two parts, so "orders.id" is looked up as "id". The first
  // part is not compared with the column's table.
  if (GXParseSchemaName(name, first, sizeof first, second, sizeof second) != GX_OK) return GXE_JDBC_NOOWNER;
  if (second[0])
    if (auto it = m_names.find(second); it != m_names.end()) {
      *column = it->second;
      return GX_OK;
    }
  return GXE_JDBC_NOOWNER;  // 0x80240011: no column of that name
}

// The table is created at the first use with a slot for each column. A null function takes a
// conversion away again, and an invalid column is ignored.
void GXSYB2ResultSet::SetConvFunc(unsigned long column, long (*function)(long)) {
  if (!Valid(column)) return;
  if (m_convert.empty()) m_convert.assign(m_columns.size(), nullptr);
  m_convert[column] = function;
}

HRESULT GXSYB2ResultSet::GetCursorName(char* buffer, unsigned long size) {
  if (!buffer || !size) return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, "GXSYB2ResultSet::GetCursorName");
  GXCopyTerminated(m_cursorName, buffer, size);
  return GXE_JDBC_NOTSUPPORTED;
}

HRESULT GXSYB2ResultSet::GetMetaData(IGXDBResultSetMetaData** out) {
  if (!out) return Refuse(GXM_SYB2_BADARGUMENT, GXE_CF_POINTER, "GXSYB2ResultSet::GetMetaData");
  *out = new (std::nothrow) GXSYB2ResultSetMetaData(this);
  return *out ? GX_OK : Refuse(GXM_SYB2_NOMEMORY, GXE_OUTOFMEMORY, "GXSYB2ResultSet::GetMetaData");
}

HRESULT GXSYB2ResultSet::Close() {
  // An updatable set reads through a cursor, which the statement closes itself, so nothing is
  // cancelled for it here. After a first Close m_cda is null, which makes the call repeated by the
  // destructor skip this block.
  if (m_cda && m_cda->Command() && m_concurrency == GX_JDBC_CONCUR_READ_ONLY) {
    // The rows given up: the current result only when the statement reads
    // the next ones, else every result.
    if (m_cancelCurrent) {
      if (!m_ended && ct_cancel(nullptr, m_cda->Command(), CS_CANCEL_CURRENT) != CS_SUCCEED)
        ClientFailed("ResultSet Close CANCEL_CURRENT");
      m_cda->SetState(gxsyb::GXCda::kDone);
    } else {
      if (ct_cancel(nullptr, m_cda->Command(), CS_CANCEL_ALL) != CS_SUCCEED) ClientFailed("ResultSet Close CANCEL_ALL");
      m_cda->SetState(gxsyb::GXCda::kFinished);
    }
  }
  // The page may belong to the caller, so only m_ownPage is freed. Without a page the value
  // getters refuse, and m_ended stops further fetches.
  m_page = nullptr;
  m_ownPage.clear();
  m_ownPage.shrink_to_fit();
  m_ended = true;
  m_second.reset();
  m_pending.clear();
  // Let go only after the cancels above, which need the command and, for logging a failure, the
  // connection. Dropping m_statement may destroy the statement if this was its last reference.
  m_cda.reset();
  m_statement.reset();
  m_conn.reset();
  return GX_OK;
}
