#include "orcl2_result_set.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "jdbc/common/db_helpers.h"
#include "jdbc/common/jdbc_stream.h"
#include "jdbc/common/page_layout.h"
#include "jdbc/common/value_text.h"
#include "orcl2_error.h"
#include "orcl2_rs_metadata.h"

namespace {

constexpr uint16_t kNoData = 1403, kNullValue = 1405, kPiecePending = 3130, kOutOfSequence = 1002,
                   kNotInSelect = 1007;


std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

const GXORCL2ResultSetOptions kDefaults;

}  // namespace

GXORCL2ResultSet::GXORCL2ResultSet(GXORCL2Connection* connection, IGXDBStatement* statement, GXCda* cda,
                                   const std::string& tableName, const std::string& cursorName,
                                   const GXORCL2ResultSetOptions* options)
    : GXDriverResultSet(statement, options ? options : &kDefaults),
      m_conn(GXPtr<GXORCL2Connection>::Share(connection)),
      m_module(GXPtr<GXORCL2Module>::Share(connection ? connection->Module() : nullptr)),
      m_statement(GXPtr<IGXDBStatement>::Share(statement)),
      m_cda(GXPtr<GXCda>::Share(cda)),
      m_tableName(tableName.substr(0, 256)),
      m_cursorName(cursorName.substr(0, 100)) {
  // A positioned update binds the cursor's ROWID, the last row fetched: a
  // named statement's rows come one a fetch so that it is the current one.
  if (m_concurrency == GX_JDBC_CONCUR_UPDATABLE || (statement && !m_cursorName.empty())) m_fetchSize = 1;
  if (!m_conn || !m_cda || GetTableDescription() != GX_OK) return;
  InitSize();
  if (m_type != GX_JDBC_TYPE_FORWARD_ONLY || ColumnCount() == 0) return;
  Layout();
  m_ownPage.assign(m_pageSize, 0);
  PointInto(m_ownPage.data());
  BindBuffer();
}

GXORCL2ResultSet::~GXORCL2ResultSet() { Close(); }

HRESULT GXORCL2ResultSet::BadArgument(const char* function) {
  return Refuse(GXM_ORCL2_BADARGUMENT, GXE_CF_POINTER, (std::string("GXORCL2ResultSet::") + function).c_str());
}

HRESULT GXORCL2ResultSet::Refuse(uint32_t id, HRESULT result, const char* function, unsigned long kind) {
  if (m_module) {
    if (function)
      m_module->LogNonDBError(m_error.get(), id, kind, GX_MSGARG_STRING, function, GX_MSGARG_END);
    else
      m_module->LogNonDBError(m_error.get(), id, kind, GX_MSGARG_END);
  }
  return result;
}

HRESULT GXORCL2ResultSet::OracleFailed(const char* label) {
  if (m_conn && m_cda)
    DSORCL2LogError(m_module.get(), m_conn->Lda(), m_conn->Hda(), m_cda->Cursor(), label, m_error.get());
  return GXE_NOTAVAILABLE;
}

// --- Describe and layout ------------------------------------------------------

HRESULT GXORCL2ResultSet::GetTableDescription() {
  for (int32_t position = 1;; ++position) {
    GXORCLColumnDesc desc;
    if (orcl2::DSORCLDescribeColumn(m_cda->Cursor(), position, &desc) == GX_OK) {
      AddColumn(desc, static_cast<uint32_t>(position));
      continue;
    }
    if (position == 1) return GXE_NOTAVAILABLE;  // no select list: no query
    if (m_cda->Cursor()->rc == kNotInSelect) return GX_OK;
    char label[64];
    std::snprintf(label, sizeof label, "GetTableDescription odescr(): Column %d", position);
    return OracleFailed(label);
  }
}

void GXORCL2ResultSet::AddColumn(const GXORCLColumnDesc& desc, uint32_t position) {
  GXORCL2Column c;
  c.position = position;
  c.type = desc.type;
  c.width = static_cast<uint32_t>(std::max(desc.size, 0));
  c.displaySize = static_cast<uint32_t>(std::max(desc.displaySize, 0));
  c.name = desc.name;
  c.precision = desc.precision;
  c.scale = desc.scale;
  c.nullable = desc.nullable;
  m_columns.push_back(std::move(c));
  // The first of two columns of one name keeps it.
  if (!m_names.emplace(Upper(desc.name), position).second)
    Refuse(GXM_ORCL2_DUPLICATECOLUMN, GX_OK, nullptr, GX_ORCL2_WARNING);
}

void GXORCL2ResultSet::InitSize() {
  m_widths.assign(m_columns.size(), 0);
  for (unsigned long i = 1; i < m_columns.size(); ++i) {
    if (IsLongColumn(i)) m_fetchSize = 1;
    else m_widths[i] = m_columns[i].width;
  }
}

void GXORCL2ResultSet::Layout() {
  // 16-bit lengths and indicators; column 0 unused.
  GXPageLayout page = GXLayOutPage(m_widths, static_cast<size_t>(m_fetchSize), 2, 2, 1);
  m_valueAt = std::move(page.valueAt);
  m_lengthAt = std::move(page.lengthAt);
  m_indicatorAt = std::move(page.indicatorAt);
  m_pageSize = page.size;
}

void GXORCL2ResultSet::PointInto(unsigned char* page) { m_page = page; }

// --- Paging -------------------------------------------------------------------------

HRESULT GXORCL2ResultSet::GetPageSize(unsigned long* out) {
  if (!out) return Refuse(GXM_ORCL2_BADARGUMENT, GXE_CF_POINTER, "GXORCL2ResultSet::GetPageSize");
  Layout();
  *out = static_cast<unsigned long>(m_pageSize);
  return GX_OK;
}

HRESULT GXORCL2ResultSet::SetBuffer(unsigned char* page, char copy) {
  if (!page) return Refuse(GXM_ORCL2_BADARGUMENT, GXE_CF_POINTER, "GXORCL2ResultSet::SetBuffer");
  if (m_valueAt.size() != m_columns.size()) Layout();
  if (copy == 1 && m_page && m_page != page) std::memcpy(page, m_page, m_pageSize);
  PointInto(page);
  return GX_OK;
}

HRESULT GXORCL2ResultSet::BindBuffer() {
  if (!m_cda || !m_page) return GXE_NOTAVAILABLE;
  cda_def* cursor = m_cda->Cursor();
  for (unsigned long i = 1; i < m_columns.size(); ++i) {
    const int32_t type = orcl2::SQLTypeToSQLCType(m_columns[i].type);
    auto* lengths = reinterpret_cast<uint16_t*>(m_page + m_lengthAt[i]);
    auto* indicators = reinterpret_cast<int16_t*>(m_page + m_indicatorAt[i]);
    const int32_t rc =
        IsLongColumn(i)
            ? odefinps(cursor, 0, static_cast<int32_t>(i), reinterpret_cast<void*>(static_cast<intptr_t>(i)),
                       0x7fffffff, type, 0, nullptr, nullptr, 0, 0, lengths, nullptr, 0, 0, 0, 0)
            : odefin(cursor, static_cast<int32_t>(i), m_page + m_valueAt[i], static_cast<int32_t>(m_widths[i]), type,
                     0, indicators, nullptr, 0, 0, lengths, nullptr);
    if (rc != 0) return OracleFailed("BindBuffer odefinps()");
  }
  return GX_OK;
}

HRESULT GXORCL2ResultSet::FlushLongData() {
  if (m_cda) {
    cda_def* cursor = m_cda->Cursor();
    char scratch[1024];
    while (cursor->rc == kPiecePending) {
      uint8_t piece = 0;
      void* context = nullptr;
      uint32_t iteration = 0, index = 0;
      ogetpi(cursor, &piece, &context, &iteration, &index);
      uint32_t length = sizeof scratch;
      if (osetpi(cursor, piece, scratch, &length) != 0) return OracleFailed("Resultset FetchData");
      ofetch(cursor);
    }
  }
  m_longRead = 0;
  return GX_OK;
}

HRESULT GXORCL2ResultSet::FetchData(int* rows) {
  if (!rows) return Refuse(GXM_ORCL2_BADARGUMENT, GXE_CF_POINTER, "GXORCL2ResultSet::FetchData");
  *rows = 0;
  if (!m_cda || ColumnCount() == 0) return GX_OK;
  if (HRESULT hr = FlushLongData(); hr != GX_OK) return hr;
  cda_def* cursor = m_cda->Cursor();
  if (cursor->rc == kNoData) return GX_OK;
  const uint32_t before = cursor->rows_processed;
  ofen(cursor, m_fetchSize);
  const uint16_t code = cursor->rc;
  if (code != 0 && code != kNoData && code != kNullValue && code != kPiecePending && code != kOutOfSequence)
    return OracleFailed("FetchData ofen()");
  if (code == kOutOfSequence) return GX_OK;
  *rows = static_cast<int>(cursor->rows_processed - before);
  if (code == kPiecePending) *rows = 1;
  return GX_OK;
}

HRESULT GXORCL2ResultSet::SetRow(int row) {
  m_row = row;
  return GX_OK;
}

// --- Values -------------------------------------------------------------------------

HRESULT GXORCL2ResultSet::GetValueByOrd(unsigned long column, char* dst, unsigned long len) {
  if (!Valid(column) || !dst) return Refuse(GXM_ORCL2_BADARGUMENT, GXE_CF_POINTER, "GXORCL2ResultSet::GetValueByOrd");
  if (len) dst[0] = 0;
  if (IsLongColumn(column) || !m_page) return GXE_NOTAVAILABLE;
  const size_t n = Length(column);
  m_lastRead = static_cast<long>(column);
  if (n == 0) return GX_OK;
  const unsigned char* value = Value(column);
  const size_t copy = std::min<size_t>(n, len);
  switch (orcl2::SQLTypeToSQLCType(m_columns[column].type)) {
    case 12: {
      std::memcpy(dst, value, copy);
      unsigned int length = static_cast<unsigned int>(copy);
      if (orcl::SQLCDataToGXData(12, reinterpret_cast<uint8_t*>(dst), static_cast<unsigned int>(len), &length) !=
          GX_OK)
        return GXE_NOTAVAILABLE;
      return GX_OK;
    }
    case 4:
      if (len == 4) {
        double d = 0;
        std::memcpy(&d, value, std::min<size_t>(n, sizeof d));
        const auto i = static_cast<int32_t>(std::trunc(d));
        std::memcpy(dst, &i, sizeof i);
        return GX_OK;
      }
      std::memcpy(dst, value, copy);
      return GX_OK;
    case 1:
      if (!len) return GX_OK;
      std::memcpy(dst, value, copy);
      // Terminated after the bytes copied, or over the last one when they
      // fill the column's width or the caller's buffer.
      dst[copy >= m_widths[column] || copy >= len ? copy - 1 : copy] = 0;
      return GX_OK;
    default:
      std::memcpy(dst, value, copy);
      return GX_OK;
  }
}

HRESULT GXORCL2ResultSet::GetValueDateTime(unsigned long column, tagGXDATETIME* out) {
  if (!out) return GXE_POINTER;
  *out = {};
  if (!Valid(column)) return Refuse(GXM_ORCL2_BADARGUMENT, GXE_CF_POINTER, "GXORCL2ResultSet::GetValueDateTime");
  if (m_columns[column].type != 12) return Refuse(GXM_ORCL2_NODATE, GXE_POINTER);
  return GetValueByOrd(column, reinterpret_cast<char*>(out), sizeof *out);
}

HRESULT GXORCL2ResultSet::WasNull(unsigned long column, char* out) {
  if (!out || !Valid(column)) return Refuse(GXM_ORCL2_BADARGUMENT, GXE_CF_POINTER, "GXORCL2ResultSet::WasNull");
  *out = Length(column) == 0 ? 1 : 0;
  return GX_OK;
}

HRESULT GXORCL2ResultSet::WasNull(char* out) {
  if (!out) return GXE_POINTER;
  if (m_lastRead < 0) return Refuse(GXM_ORCL2_NOTHINGREAD, GXE_NOTAVAILABLE);
  return WasNull(static_cast<unsigned long>(m_lastRead), out);
}

HRESULT GXORCL2ResultSet::ValueText(unsigned long column, std::string_view* out) {
  *out = {};
  if (!m_page) return GXE_NOTAVAILABLE;
  m_lastRead = static_cast<long>(column);
  // The text as the page holds it, read in place (a terminator may end it early).
  const auto* value = reinterpret_cast<const char*>(Value(column));
  *out = std::string_view(value, strnlen(value, std::min<size_t>(Length(column), m_widths[column])));
  return GX_OK;
}

HRESULT GXORCL2ResultSet::Long(unsigned long column, int64_t* out) {
  *out = 0;
  if (!Valid(column)) return Refuse(GXM_ORCL2_BADARGUMENT, GXE_CF_POINTER, "GXORCL2ResultSet::GetLong");
  const int16_t type = m_columns[column].type;
  switch (orcl::SQLTypeToDBType(type)) {
    case GXDT_INT: {
      int32_t v = 0;
      if (HRESULT hr = GetValueByOrd(column, reinterpret_cast<char*>(&v), sizeof v); hr != GX_OK) return hr;
      *out = v;
      return GX_OK;
    }
    case GXDT_DOUBLE: {
      double d = 0;
      if (HRESULT hr = GetValueByOrd(column, reinterpret_cast<char*>(&d), sizeof d); hr != GX_OK) return hr;
      *out = static_cast<int64_t>(std::trunc(d));
      return GX_OK;
    }
    case GXDT_TEXT: {
      if (IsLongColumn(column)) return GXE_NOTAVAILABLE;
      std::string_view text;
      if (HRESULT hr = ValueText(column, &text); hr != GX_OK) return hr;
      *out = GXLeadingInteger(text);
      return GX_OK;
    }
    default: {
      const unsigned long kind = orcl::SQLTypeToDBType(type);
      const char* from = kind == GXDT_BINARY ? "BINARY" : kind == GXDT_DATETIME ? "DATETIME" : "UNKNOWN";
      if (m_module)
        m_module->LogNonDBError(m_error.get(), GXM_ORCL2_CONVERSION, GX_ORCL2_ERROR, GX_MSGARG_STRING, from,
                                GX_MSGARG_STRING, "INTEGER", GX_MSGARG_END);
      return GXE_NOTAVAILABLE;
    }
  }
}

HRESULT GXORCL2ResultSet::GetLong(unsigned long column, long* out) {
  if (!out) return Refuse(GXM_ORCL2_BADARGUMENT, GXE_CF_POINTER, "GXORCL2ResultSet::GetLong");
  int64_t v = 0;
  const HRESULT hr = Long(column, &v);
  *out = static_cast<long>(v);
  return hr;
}


HRESULT GXORCL2ResultSet::GetDouble(unsigned long column, double* out) {
  if (!out) return Refuse(GXM_ORCL2_BADARGUMENT, GXE_CF_POINTER, "GXORCL2ResultSet::GetDouble");
  *out = 0;
  if (!Valid(column)) return Refuse(GXM_ORCL2_BADARGUMENT, GXE_CF_POINTER, "GXORCL2ResultSet::GetDouble");
  switch (orcl::SQLTypeToDBType(m_columns[column].type)) {
    case GXDT_INT: case GXDT_DOUBLE:
      return GetValueByOrd(column, reinterpret_cast<char*>(out), sizeof *out);
    case GXDT_TEXT: {
      // NUMBER and CHAR columns come as their decimal text.
      if (IsLongColumn(column)) return GXE_NOTAVAILABLE;
      std::string_view text;
      if (HRESULT hr = ValueText(column, &text); hr != GX_OK) return hr;
      if (text.empty()) return GX_OK;
      if (!GXDecimalText(text, out)) {
        *out = 0;
        if (m_module)
          m_module->LogNonDBError(m_error.get(), GXM_ORCL2_CONVERSION, GX_ORCL2_ERROR, GX_MSGARG_STRING, "TEXT",
                                  GX_MSGARG_STRING, "DOUBLE", GX_MSGARG_END);
        return GXE_NOTAVAILABLE;
      }
      return GX_OK;
    }
    default: {
      const bool binary = orcl::SQLTypeToDBType(m_columns[column].type) == GXDT_BINARY;
      if (m_module)
        m_module->LogNonDBError(m_error.get(), GXM_ORCL2_CONVERSION, GX_ORCL2_ERROR, GX_MSGARG_STRING,
                                binary ? "BINARY" : m_columns[column].type == 12 ? "DATETIME" : "UNKNOWN",
                                GX_MSGARG_STRING, "DOUBLE", GX_MSGARG_END);
      return GXE_NOTAVAILABLE;
    }
  }
}


HRESULT GXORCL2ResultSet::GetString(unsigned long column, char* buffer, unsigned long size) {
  if (!buffer || !size || !Valid(column))
    return Refuse(GXM_ORCL2_BADARGUMENT, GXE_CF_POINTER, "GXORCL2ResultSet::GetString");
  buffer[0] = 0;
  const int16_t type = m_columns[column].type;
  switch (type) {
    case 3: case 4: {
      double d = 0;
      if (HRESULT hr = GetValueByOrd(column, reinterpret_cast<char*>(&d), sizeof d); hr != GX_OK) return hr;
      if (Length(column) == 0) return GX_OK;
      char text[40];
      if (type == 3) std::snprintf(text, sizeof text, "%d", static_cast<int>(std::trunc(d)));
      else std::snprintf(text, sizeof text, "%.15g", d);
      GXCopyTerminated(text, buffer, size);
      return GX_OK;
    }
    case 12: {
      tagGXDATETIME d{};
      if (HRESULT hr = GetValueDateTime(column, &d); hr != GX_OK) return hr;
      if (Length(column) == 0) return GX_OK;
      char text[64];
      std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute,
                    d.second);
      GXCopyTerminated(text, buffer, size);
      return GX_OK;
    }
    case 15: case 23: case 24: {
      GXPtr<IGXBuffer> bytes;
      if (HRESULT hr = GetBytes(column, bytes.put()); hr != GX_OK) return hr;
      if (!bytes) return GX_OK;
      const uint8_t* b = bytes->GetAddress();
      if (!b || bytes->GetSize() == 0 || b[0] == 0) return GXE_NOTAVAILABLE;
      unsigned long limit = size;
      if (m_maxFieldSize > 0) limit = std::min(limit, m_maxFieldSize + 1);
      const size_t n = strnlen(reinterpret_cast<const char*>(b), std::min<size_t>(bytes->GetSize(), limit - 1));
      std::memcpy(buffer, b, n);
      buffer[n] = 0;
      return GX_OK;
    }
    default:
      return GetValueByOrd(column, buffer, size);
  }
}

HRESULT GXORCL2ResultSet::RawBuffer(unsigned long column, IGXBuffer** out) {
  *out = nullptr;
  m_lastRead = static_cast<long>(column);
  const size_t n = Length(column);
  if (n == 0) return GX_OK;  // a null: no buffer
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!buffer) return GXE_OUTOFMEMORY;
  if (HRESULT hr = buffer->Alloc(static_cast<unsigned long>(n)); hr != GX_OK) return hr;
  std::memcpy(buffer->GetAddress(), Value(column), n);
  *out = buffer.detach();
  return GX_OK;
}

HRESULT GXORCL2ResultSet::GetBytes(unsigned long column, IGXBuffer** out) {
  if (!out) return Refuse(GXM_ORCL2_BADARGUMENT, GXE_CF_POINTER, "GXORCL2ResultSet::GetBytes");
  *out = nullptr;
  if (!Valid(column)) return Refuse(GXM_ORCL2_BADARGUMENT, GXE_CF_POINTER, "GXORCL2ResultSet::GetBytes");
  switch (m_columns[column].type) {
    case 15: case 23: return m_page ? RawBuffer(column, out) : GXE_NOTAVAILABLE;
    case 24: return GetNextBuffer(column, GX_JDBC_STREAM_PIECE, out);
    default: return Refuse(GXM_ORCL2_NOBYTES, GX_OK);
  }
}

// --- Long columns --------------------------------------------------------------------------

HRESULT GXORCL2ResultSet::GetNextBuffer(unsigned long column, unsigned long max, IGXBuffer** out) {
  if (!out || !Valid(column)) return Refuse(GXM_ORCL2_BADARGUMENT, GXE_CF_POINTER, "GXORCL2ResultSet::GetNextBuffer");
  *out = nullptr;
  if (!m_cda) return GXE_JDBC_NOMOREDATA;
  cda_def* cursor = m_cda->Cursor();
  if (cursor->rc == 0 || cursor->rc == kNullValue) return GXE_JDBC_NOMOREDATA;
  if (m_maxFieldSize > 0 && m_longRead >= m_maxFieldSize) return GXE_JDBC_NOMOREDATA;
  if (cursor->rc != kPiecePending) return Refuse(GXM_ORCL2_NOPIECE, GXE_NOTAVAILABLE);
  // The pending piece belongs to the result's one long column.
  uint8_t piece = 0;
  void* context = nullptr;
  uint32_t iteration = 0, index = 0;
  if (ogetpi(cursor, &piece, &context, &iteration, &index) != 0) return OracleFailed("Resultset GetValuePieceByOrd");
  if (static_cast<unsigned long>(reinterpret_cast<intptr_t>(context)) != column) return GXE_JDBC_NOMOREDATA;
  const bool text = orcl2::SQLTypeToSQLCType(m_columns[column].type) == 8;
  if (max == 0) max = GX_JDBC_STREAM_PIECE;
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!buffer || buffer->Alloc(max + (text ? 1 : 0)) != GX_OK)
    return Refuse(GXM_ORCL2_NOMEMORY, GXE_OUTOFMEMORY, "GXORCL2ResultSet::GetNextBuffer");
  buffer->GetAddress()[0] = 0;
  uint32_t received = static_cast<uint32_t>(max);
  if (osetpi(cursor, piece, buffer->GetAddress(), &received) != 0) return OracleFailed("Resultset GetValuePieceByOrd");
  ofetch(cursor);
  const uint16_t code = cursor->rc;
  if (code != 0 && code != kNoData && code != kNullValue && code != kPiecePending)
    return OracleFailed("Resultset GetValuePieceByOrd");
  unsigned long size = received;
  if (m_maxFieldSize > 0 && m_longRead + size > m_maxFieldSize) size = m_maxFieldSize - m_longRead;
  m_longRead += received;
  m_pieceSize = size;
  if (size < buffer->GetSize()) {
    auto exact = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    if (!exact || exact->Alloc(size ? size : 1) != GX_OK) return GXE_NOTAVAILABLE;
    std::memcpy(exact->GetAddress(), buffer->GetAddress(), size);
    if (size == 0) exact->GetAddress()[0] = 0;
    buffer = exact;
  }
  *out = buffer.detach();
  return GX_OK;
}

HRESULT GXORCL2ResultSet::GetAsciiStream(unsigned long column, IGXDBStream** out) {
  if (!out || !Valid(column)) return Refuse(GXM_ORCL2_BADARGUMENT, GXE_CF_POINTER, "GXORCL2ResultSet::GetAsciiStream");
  *out = nullptr;
  switch (m_columns[column].type) {
    case 8: case 9: case 1: case 24: case 15: case 23: break;
    default: return GX_OK;
  }
  *out = new (std::nothrow) GXJDBCStream(this, GX_JDBC_STREAM_ASCII, column);
  return *out ? GX_OK : Refuse(GXM_ORCL2_NOMEMORY, GXE_OUTOFMEMORY, "GXORCL2ResultSet::GetAsciiStream");
}

HRESULT GXORCL2ResultSet::GetBinaryStream(unsigned long column, IGXDBStream** out) {
  if (!out || !Valid(column))
    return Refuse(GXM_ORCL2_BADARGUMENT, GXE_CF_POINTER, "GXORCL2ResultSet::GetBinaryStream");
  *out = nullptr;
  switch (m_columns[column].type) {
    case 24: case 15: case 23: break;
    default: return GX_OK;
  }
  *out = new (std::nothrow) GXJDBCStream(this, GX_JDBC_STREAM_BINARY, column);
  return *out ? GX_OK : Refuse(GXM_ORCL2_NOMEMORY, GXE_OUTOFMEMORY, "GXORCL2ResultSet::GetBinaryStream");
}

// --- Names, metadata, settings ----------------------------------------------------------------

HRESULT GXORCL2ResultSet::FindColumn(const char* name, unsigned long* column) {
  if (!name || !column) return Refuse(GXM_ORCL2_BADARGUMENT, GXE_CF_POINTER, "GXORCL2ResultSet::FindColumn");
  *column = 0;
  const std::string upper = Upper(name);
  char first[256], second[256];
  if (GXParseSchemaName(upper.c_str(), first, sizeof first, second, sizeof second) != GX_OK) return GXE_NOTAVAILABLE;
  for (const std::string& key : {upper, std::string(second)}) {
    if (key.empty()) continue;
    if (auto it = m_names.find(key); it != m_names.end()) {
      *column = it->second;
      return GX_OK;
    }
  }
  return GXE_JDBC_NOOWNER;  // 0x80240011: no column of that name
}

HRESULT GXORCL2ResultSet::GetCursorName(char* buffer, unsigned long size) {
  if (!buffer || !size) return Refuse(GXM_ORCL2_BADARGUMENT, GXE_CF_POINTER, "GXORCL2ResultSet::GetCursorName");
  GXCopyTerminated(m_cursorName, buffer, size);
  return GX_OK;
}

HRESULT GXORCL2ResultSet::GetMetaData(IGXDBResultSetMetaData** out) {
  if (!out) return Refuse(GXM_ORCL2_BADARGUMENT, GXE_CF_POINTER, "GXORCL2ResultSet::GetMetaData");
  *out = new (std::nothrow) GXORCL2ResultSetMetaData(this);
  return *out ? GX_OK : Refuse(GXM_ORCL2_NOMEMORY, GXE_OUTOFMEMORY, "GXORCL2ResultSet::GetMetaData");
}

HRESULT GXORCL2ResultSet::Next(char*) { return GX_OK; }

HRESULT GXORCL2ResultSet::Close() {
  if (m_cda) FlushLongData();
  m_page = nullptr;
  m_ownPage.clear();
  m_ownPage.shrink_to_fit();
  m_cda.reset();
  m_statement.reset();
  m_conn.reset();
  return GX_OK;
}
