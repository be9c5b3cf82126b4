/*
 * Reads the rows of an ODBC statement and hands out their values by ordinal as numbers, dates,
 * text or raw bytes. Construction describes the columns; the first FetchNext lays out a block,
 * allocates it and binds the columns, and later calls fetch a further block when the rows at hand
 * run out. A buffering result set fetches into a stage and copies it to a growing store, so MoveTo
 * can go back; otherwise one block is reused. Long columns are left unbound and read in pieces
 * from the current row. When the rows end, a fetch fails or Close is called, the statement and
 * connection are given up, while the blocks stay.
 */
#include "odbc_result_set.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gx/value.h"
#include "odbc_conn.h"
#include "odbc_module.h"

namespace {

constexpr HRESULT GXE_ODBC_NOERROROBJECT = 0x80240001;
// The cap in bytes on a result set's blocks when the configuration gives none, and for a result
// set that does not buffer.
constexpr unsigned long kDefaultBufferLimit = 65536000;
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Cuts the text to fit and still ends it with a zero: "12:30:00" into 6 bytes gives "12:30". The
// cut is not reported; GX_OK comes back either way.
HRESULT CopyText(const std::string& text, char* buffer, unsigned long size) {
  if (!buffer || size == 0) return GXE_POINTER;
  const size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return GX_OK;
}

// The same name whatever the case of its letters, as the columns are named
// by callers; compared in place, since a page asks for its columns by name
// on every row.
bool SameColumnName(const char* wanted, const std::string& name) {
  for (const char c : name) {
    if (*wanted == '\0') return false;
    if (*wanted != c &&
        std::toupper(static_cast<unsigned char>(*wanted)) != std::toupper(static_cast<unsigned char>(c)))
      return false;
    ++wanted;
  }
  // Letters left over in the wanted name mean no match: "custid2" is not "custid".
  return *wanted == '\0';
}

}  // namespace

// --- Type maps ----------------------------------------------------------------

size_t GXDSODBCCTypeSize(SQLSMALLINT c) {
  // 0 stands for a type without a fixed size, such as text or binary; InitSize then spaces the
  // elements by the column's own width.
  switch (c) {
    case SQL_C_LONG: return sizeof(SQLINTEGER);
    case SQL_C_SBIGINT: return sizeof(SQLBIGINT);
    case SQL_C_DOUBLE: return sizeof(SQLDOUBLE);
    case SQL_C_DATE: return sizeof(DATE_STRUCT);
    case SQL_C_TIME: return sizeof(TIME_STRUCT);
    case SQL_C_TIMESTAMP: return sizeof(TIMESTAMP_STRUCT);
    default: return 0;
  }
}

// --- GXhstmt ------------------------------------------------------------------

GXhstmt::GXhstmt(SQLHSTMT handle, GXDSODBCModule* module, GXDSODBCConn* connection, std::string keptText,
                 int64_t schema)
    : m_handle(handle), m_module(module), m_connection(connection), m_driver(connection->Driver()),
      m_keptText(std::move(keptText)), m_schema(schema) {
  // This count keeps the connection alive until the destructor has disposed of the handle.
  m_connection->AddRef();
}

// A statement with a kept text is first offered to the connection for reuse. If KeepStatement
// takes it, the handle must not be dropped here; if it declines, or there is no kept text,
// SQL_DROP frees it. The connection is released last because KeepStatement is called on it.
GXhstmt::~GXhstmt() {
  if (m_handle && !(!m_keptText.empty() && m_connection->KeepStatement(m_keptText, m_handle, m_schema)))
    if (const odbc_vector_t* v = m_module->Vector(m_driver)) v->SQLFreeStmt(m_handle, SQL_DROP);
  m_connection->Release();
}

HRESULT GXhstmt::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  if (iid != IID_IUnknown && iid != IID_IGXObject) return GXE_CF_NOINTERFACE;
  AddRef();
  *out = this;
  return GX_OK;
}

unsigned long GXhstmt::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

// --- GXDSODBCResultSet: life ---------------------------------------------------

GXDSODBCResultSet::GXDSODBCResultSet(GXDSODBCConn* connection, GXDSODBCModule* module, GXhstmt* statement,
                                     const GXDSODBCRowBufferProps& props, bool ownsStatement)
    : m_connection(connection), m_module(module), m_statement(statement), m_buffering(props.buffering),
      m_ownsStatement(ownsStatement), m_driver(connection->Driver()), m_dbmsKind(connection->DbmsKind()) {
  // Both counts are given back in ReleaseRSConn, which may run long before the destructor.
  m_connection->AddRef();
  m_statement->AddRef();
  const GXDSODBCConfigBlock& config = m_module->Config(m_driver);
  // The caller's figures win; a zero means the configured one is taken.
  m_rowsPerBlock = props.initRows ? props.initRows : config.rsBufferInitRows;
  if (m_buffering) {
    m_maxRows = props.maxRows ? props.maxRows : config.rsBufferMaxRows;
    m_maxSize = props.maxSize ? props.maxSize : config.rsBufferMaxSize;
    m_bufferLimit = config.rsBufferMaxBuffSize ? config.rsBufferMaxBuffSize : kDefaultBufferLimit;
  } else {
    m_maxRows = m_maxSize = 1;
    m_bufferLimit = kDefaultBufferLimit;
  }
  // A constructor cannot return an error, so a failed description is remembered here and later
  // calls answer GXE_NOTAVAILABLE.
  m_described = Describe() == GX_OK;
  SQLUSMALLINT supported = 0;
  const SQLRETURN rc = Odbc()->SQLGetFunctions(m_connection->Handle(), SQL_API_SQLEXTENDEDFETCH, &supported);
  if (GXOdbcOk(rc)) m_blockFetch = supported != 0;
  else DSODBCLogError(m_module, m_connection->Handle(), SQL_NULL_HSTMT, m_driver, "SQLGetFunctions", Error());
  // Without SQLExtendedFetch the driver delivers one row per call, so a block must hold exactly
  // one row for the row arithmetic in SetRow to hold.
  if (!m_blockFetch) m_rowsPerBlock = 1;
}

GXDSODBCResultSet::~GXDSODBCResultSet() { ReleaseRSConn(); }

HRESULT GXDSODBCResultSet::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  IUnknown* found = nullptr;
  if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXResultSet) found = static_cast<IGXResultSet*>(this);
  else if (iid == IID_IGXError) found = Error();
  if (!found) return GXE_CF_NOINTERFACE;
  found->AddRef();
  *out = found;
  return GX_OK;
}

unsigned long GXDSODBCResultSet::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

const odbc_vector_t* GXDSODBCResultSet::Odbc() const { return m_module->Vector(m_driver); }
// Once ReleaseRSConn has run, this and Statement() give null handles, which the long column
// readers test before they call the driver.
SQLHDBC GXDSODBCResultSet::ConnHandle() const { return m_connection ? m_connection->Handle() : SQL_NULL_HDBC; }
SQLHSTMT GXDSODBCResultSet::Statement() const { return m_statement ? m_statement->Handle() : SQL_NULL_HSTMT; }

// May be called any number of times: each pointer is cleared as it is released, so the destructor
// can follow a Close or the end of the rows without a second Release.
void GXDSODBCResultSet::ReleaseRSConn() {
  if (m_statement) {
    // The bound columns point into this result set's blocks: a statement
    // that lives on (a prepared query's, a call's next result) must not
    // write into them once they are gone.
    if (m_statement->Handle()) Odbc()->SQLFreeStmt(m_statement->Handle(), SQL_UNBIND);
    // A borrowed statement goes back to its holder with its parameters unbound and its cursor
    // closed, so that it can be executed again. An owned one is left to the GXhstmt destructor.
    if (!m_ownsStatement && m_statement->Handle()) {
      Odbc()->SQLFreeStmt(m_statement->Handle(), SQL_RESET_PARAMS);
      Odbc()->SQLFreeStmt(m_statement->Handle(), SQL_CLOSE);
    }
    std::exchange(m_statement, nullptr)->Release();
  }
  if (m_connection) std::exchange(m_connection, nullptr)->Release();
}

// --- Description, buffers, fetching -----------------------------------------------

HRESULT GXDSODBCResultSet::Describe() {
  const odbc_vector_t* v = Odbc();
  SQLHSTMT stmt = Statement();
  SQLSMALLINT count = 0;
  if (v->SQLNumResultCols(stmt, &count) != SQL_SUCCESS) {
    DSODBCLogError(m_module, ConnHandle(), stmt, m_driver, "NumResultCols", Error());
    return GXE_NOTAVAILABLE;
  }
  for (SQLUSMALLINT i = 1; i <= count; ++i) {
    SQLCHAR name[200] = "";
    SQLSMALLINT nameLength = 0, sqlType = 0, scale = 0, nullable = 0;
    SQLULEN precision = 0;
    if (!GXOdbcOk(v->SQLDescribeCol(stmt, i, name, sizeof name, &nameLength, &sqlType, &precision, &scale,
                                    &nullable))) {
      DSODBCLogError(m_module, ConnHandle(), stmt, m_driver, "DescribeCol", Error());
      m_columns.clear();
      m_table.reset();
      return GXE_NOTAVAILABLE;
    }
    // Informix can report -1 for the scale; it is stored as no decimals.
    if (m_dbmsKind == GX_DBMS_INFORMIX && scale == -1) scale = 0;
    std::string columnName(reinterpret_cast<char*>(name));
    // An unnamed column, such as a computed one, gets a name from its position, for example
    // "column3".
    if (columnName.empty()) columnName = "column" + std::to_string(i);
    SQLLEN display = 0;
    if (!GXOdbcOk(v->SQLColAttributes(stmt, i, SQL_COLUMN_DISPLAY_SIZE, nullptr, 0, nullptr, &display))) {
      DSODBCLogError(m_module, ConnHandle(), stmt, m_driver, "ColAttributes", Error());
      m_columns.clear();
      m_table.reset();
      return GXE_NOTAVAILABLE;
    }
    // A negative display size, which a driver may use for an unknown length, becomes 0, and very
    // long columns are held to 65535.
    const size_t d = static_cast<size_t>(std::clamp<SQLLEN>(display, 0, 65535));
    size_t width;
    switch (SQLTypeToDBType(sqlType)) {
      case GXDT_INT: width = sqlType == SQL_BIGINT ? d : 8; break;
      case GXDT_DOUBLE: width = 8; break;
      // One more byte for the terminating zero that the driver writes after text.
      case GXDT_TEXT: width = d + 1; break;
      default: width = d; break;
    }
    // Rounded up to a multiple of 8: a text of display size 10 needs 11 bytes and gets 16, while 8
    // stays 8.
    width = (width + 7) / 8 * 8;
    if (!m_table) m_table = GXPtr<GXDSODBCTable>::Adopt(new GXDSODBCTable(nullptr, m_module, false, m_driver));
    // A second column of one name is still described (and found by ordinal).
    m_table->AddColumn(columnName.c_str(), sqlType, width, static_cast<unsigned long>(precision),
                       static_cast<unsigned long>(std::max<SQLSMALLINT>(scale, 0)), nullable, i);
    Column c;
    c.desc = GXPtr<GXDSODBCColumn>::Share(m_table->Column(i));
    c.cType = SQLTypeToSQLCType(sqlType);
    // A type with no C counterpart is logged but the column is kept, so that the ordinals of those
    // after it do not shift.
    if (c.cType == 0)
      DSODBCLogNonODBCError(m_module, m_driver, 0x801B002B, 2, Error(), GX_MSGARG_NUMBER, static_cast<long>(sqlType),
                            GX_MSGARG_END);
    m_columns.push_back(std::move(c));
  }
  return GX_OK;
}

// Works out where each column's values and lengths lie within a block. It runs once, before
// AllocBuffer and BindBuffer, which rely on its offsets.
HRESULT GXDSODBCResultSet::InitSize() {
  m_sized = true;
  if (!m_described) return GXE_NOTAVAILABLE;
  m_rowWidth = 0;
  for (Column& c : m_columns) {
    if (c.desc->IsLong()) {
      c.width = 0;
      // Pieces are read with SQLGetData from the row the cursor stands on, so one long column
      // brings the whole result set down to a row at a time.
      m_rowsPerBlock = 1;
    } else {
      c.width = c.desc->Size();
    }
    const size_t fixed = GXDSODBCCTypeSize(c.cType);
    // The distance between one row's value and the next. An SQL_C_LONG column has a width of 8 but
    // its elements lie 4 bytes apart, as the driver writes them.
    c.stride = fixed ? fixed : c.width;
    m_rowWidth += static_cast<unsigned long>(c.width);
  }
  // Each column's elements start on 8 bytes, as its widest type needs.
  m_blockBytes = m_blockLengths = 0;
  // A second pass, because a long column late in the list may still have cut m_rowsPerBlock to 1
  // in the first, and the offsets depend on it. With 5 rows, a 4-byte type takes 20 bytes, rounded
  // up to 24.
  for (Column& c : m_columns) {
    c.offset = m_blockBytes;
    c.lengthOffset = m_blockLengths;
    if (c.width) m_blockBytes += (c.stride * m_rowsPerBlock + 7) / 8 * 8;
    // Long columns take no data bytes but still get their length slots.
    m_blockLengths += m_rowsPerBlock;
  }
  if (m_buffering && m_rowWidth != 0) {
    // A first estimate that KeepBlock can outgrow. With 1000 rows and 64000 bytes allowed, a row
    // of 128 bytes gives min(1000, 500) = 500 rows; at 100 rows a block that is 500 / 100 + 1 = 6
    // blocks. A row wider than the size allowed still counts as one.
    const unsigned long n = std::max(1ul, std::min(m_maxRows, m_maxSize / m_rowWidth));
    m_blockCount = n / m_rowsPerBlock + 1;
  }
  return GX_OK;
}

// Counts the data and the lengths, with the stage where there is one, but not the spare element at
// the end of each array. Before AllocBuffer it is 0.
size_t GXDSODBCResultSet::BufferBytes() const {
  size_t n = 0;
  if (m_blocks.data) n += m_blockCount * (m_blockBytes + m_blockLengths * sizeof(SQLLEN));
  if (m_stage.data) n += m_blockBytes + m_blockLengths * sizeof(SQLLEN);
  return n;
}

// The blocks of a buffering result set are left as they come: each is
// written whole (from the stage) before any of its rows can be read.
HRESULT GXDSODBCResultSet::AllocBuffer() {
  if (!m_described) return GXE_NOTAVAILABLE;
  // Multiplied in 64 bits so that large settings cannot wrap round below the limit. The limit
  // covers the row data, not the length arrays or the stage.
  if (static_cast<uint64_t>(m_rowWidth) * m_rowsPerBlock * m_blockCount > m_bufferLimit) {
    DSODBCLogNonODBCError(m_module, m_driver, 0x801B0033, 4, Error(), GX_MSGARG_END);
    return GXE_OUTOFMEMORY;
  }
  // The spare element keeps the sizes above zero when there is nothing to bind, as with long
  // columns alone.
  const size_t bytes = m_blockCount * m_blockBytes + 1, lengths = m_blockCount * m_blockLengths + 1;
  Blocks blocks, stage;
  if (m_buffering) {
    blocks.data.reset(new (std::nothrow) uint8_t[bytes]);
    blocks.length.reset(new (std::nothrow) SQLLEN[lengths]);
    stage.data.reset(new (std::nothrow) uint8_t[m_blockBytes + 1]());
    stage.length.reset(new (std::nothrow) SQLLEN[m_blockLengths + 1]());
  } else {
    blocks.data.reset(new (std::nothrow) uint8_t[bytes]());
    blocks.length.reset(new (std::nothrow) SQLLEN[lengths]());
  }
  if (!blocks.data || !blocks.length || (m_buffering && (!stage.data || !stage.length))) {
    DSODBCLogNonODBCError(m_module, m_driver, 0x801B0033, 4, Error(), GX_MSGARG_END);
    return GXE_OUTOFMEMORY;
  }
  // The members change only after every allocation has succeeded, so a failure above leaves them
  // as they were.
  m_blocks = std::move(blocks);
  m_stage = std::move(stage);
  m_allocated = true;
  return GX_OK;
}

// Doubles the number of blocks, so a long result set is copied a few times rather than at each
// block. A refusal by the limit leaves the rows already held in place.
HRESULT GXDSODBCResultSet::ExtendBuffer() {
  if (static_cast<uint64_t>(m_rowWidth) * m_rowsPerBlock * m_blockCount * 2 > m_bufferLimit) {
    DSODBCLogNonODBCError(m_module, m_driver, 0x801B0033, 4, Error(), GX_MSGARG_END);
    return GXE_OUTOFMEMORY;
  }
  Blocks grown;
  grown.data.reset(new (std::nothrow) uint8_t[m_blockCount * 2 * m_blockBytes + 1]);
  grown.length.reset(new (std::nothrow) SQLLEN[m_blockCount * 2 * m_blockLengths + 1]);
  if (!grown.data || !grown.length) {
    m_blocks = {};
    m_blockCount = 0;
    DSODBCLogNonODBCError(m_module, m_driver, 0x801B0033, 4, Error(), GX_MSGARG_END);
    return GXE_OUTOFMEMORY;
  }
  // The layout inside a block does not change, so the old blocks can be copied as one run and keep
  // their numbers. Pointers into the old arrays are no longer valid after the move below.
  std::memcpy(grown.data.get(), m_blocks.data.get(), m_blockCount * m_blockBytes);
  std::memcpy(grown.length.get(), m_blocks.length.get(), m_blockCount * m_blockLengths * sizeof(SQLLEN));
  m_blocks = std::move(grown);
  m_blockCount *= 2;
  return GX_OK;
}

// Binds by column: the driver writes row r of a column at its offset plus r times its stride, and
// the length at the same index in the length array.
HRESULT GXDSODBCResultSet::BindBuffer() {
  if (!m_described) return GXE_NOTAVAILABLE;
  const odbc_vector_t* v = Odbc();
  SQLHSTMT stmt = Statement();
  // A statement that was used before may still have columns bound to an earlier result set's
  // memory.
  if (!GXOdbcOk(v->SQLFreeStmt(stmt, SQL_UNBIND)))
    DSODBCLogError(m_module, ConnHandle(), stmt, m_driver, "BindBuffer: SQLFreeStmt", Error());
  if (m_blockFetch && !GXOdbcOk(v->SQLSetStmtOption(stmt, SQL_ROWSET_SIZE, m_rowsPerBlock)))
    DSODBCLogError(m_module, ConnHandle(), stmt, m_driver, "BindBuffer: SQLSetStmtOption", Error());
  // When buffering, the stage is bound and not the store, because ExtendBuffer moves the store and
  // the driver would go on writing to the old addresses.
  const Blocks& bound = m_buffering ? m_stage : m_blocks;
  for (size_t i = 0; i < m_columns.size(); ++i) {
    Column& c = m_columns[i];
    // Long columns, and others of no width, stay unbound.
    if (c.width == 0) continue;
    // A failed bind ends the work unless DSODBCLogError answers 2, in which case the next column
    // is tried.
    if (!GXOdbcOk(v->SQLBindCol(stmt, static_cast<SQLUSMALLINT>(i + 1), c.cType, bound.data.get() + c.offset,
                                static_cast<SQLLEN>(c.stride), bound.length.get() + c.lengthOffset)) &&
        DSODBCLogError(m_module, ConnHandle(), stmt, m_driver, "BindBuffer: SQLBindCol", Error()) != 2)
      return GXE_NOTAVAILABLE;
  }
  m_bound = true;
  return GX_OK;
}

// Buffering: the block just fetched into the stage goes to its place.
HRESULT GXDSODBCResultSet::KeepBlock(unsigned long block) {
  // Blocks arrive in order, so the number is at most one past the last and a single doubling makes
  // room: with 6 blocks held, block 6 makes it 12.
  if (block >= m_blockCount)
    if (HRESULT hr = ExtendBuffer(); hr != GX_OK) return hr;
  std::memcpy(m_blocks.data.get() + block * m_blockBytes, m_stage.data.get(), m_blockBytes);
  std::memcpy(m_blocks.length.get() + block * m_blockLengths, m_stage.length.get(), m_blockLengths * sizeof(SQLLEN));
  return GX_OK;
}

// Gets the next block from the driver and adds its rows to m_rowsFetched. It moves no row
// position; FetchNext does that once the block is in place.
SQLRETURN GXDSODBCResultSet::FetchData() {
  // The count of bytes read in pieces belongs to one row. With long columns a block is one row, so
  // each fetch starts a new one.
  m_pieceOffset = 0;
  const odbc_vector_t* v = Odbc();
  SQLHSTMT stmt = Statement();
  // Cleared first because GetValueByOrd copies the full width: without this, a short text would be
  // followed by the tail of an earlier row's longer one.
  std::memset((m_buffering ? m_stage : m_blocks).data.get(), 0, m_blockBytes);
  if (m_blockFetch && m_rowsPerBlock > 1) {  // a block of one row is what SQLFetch gives
    m_rowStatus.resize(m_rowsPerBlock);
    SQLULEN received = 0;
    SQLRETURN rc = v->SQLExtendedFetch(stmt, SQL_FETCH_NEXT, 0, &received, m_rowStatus.data());
    if (GXOdbcOk(rc)) m_rowsFetched += static_cast<unsigned long>(received);
    // On DB2 an error from a block fetch is taken as the end of the rows, so FetchNext reports no
    // more rows and not a failure. The one-row path below makes no such exception.
    if (rc == SQL_ERROR && m_dbmsKind == GX_DBMS_DB2) rc = SQL_NO_DATA;
    return rc;
  }
  const SQLRETURN rc = v->SQLFetch(stmt);
  if (GXOdbcOk(rc)) ++m_rowsFetched;
  return rc;
}

// Moves to the next row and calls the driver only when the fetched rows are used up. The steps
// must keep their order: sizes, then memory, then binding, then the fetch.
HRESULT GXDSODBCResultSet::FetchNext() {
  if (!m_sized)
    if (HRESULT hr = InitSize(); hr != GX_OK) return hr;
  // With 100 rows a block, the first call fetches and the next 99 end here. Rows kept by a
  // buffering set are served the same way after MoveTo has gone back.
  if (m_currentRow < m_rowsFetched) {
    SetRow(m_currentRow + 1);
    return GX_OK;
  }
  // No statement means the rows have ended or the set was closed; asking again gives the same
  // answer.
  if (!m_statement) return GX_DA_NOMOREROWS;
  if (m_described && m_columns.empty()) {  // an UPDATE, a CREATE ...: no rows to fetch
    // Nothing was allocated, but this lets RowCount answer 0 instead of GXE_NOTAVAILABLE.
    m_allocated = true;
    ReleaseRSConn();
    return GX_DA_NOMOREROWS;
  }
  if (!m_allocated)
    if (HRESULT hr = AllocBuffer(); hr != GX_OK) return hr;
  if (!m_bound)
    if (HRESULT hr = BindBuffer(); hr != GX_OK) return hr;
  // Compared after the fetch to spot a call that succeeds with no rows, and used to number the new
  // block: with 200 rows before and 100 a block, it is block 2.
  const unsigned long before = m_rowsFetched;
  const SQLRETURN rc = FetchData();
  if (rc == SQL_NO_DATA || (GXOdbcOk(rc) && m_rowsFetched == before)) {
    ReleaseRSConn();
    return GX_DA_NOMOREROWS;
  }
  if (!GXOdbcOk(rc)) {
    // The state must be read before ReleaseRSConn, which gives up the statement that holds it. The
    // module is shown the state along with the connection, so it too has to come first.
    SQLCHAR state[6] = "";
    SQLINTEGER native = 0;
    SQLCHAR message[256] = "";
    SQLSMALLINT length = 0;
    Odbc()->SQLError(m_module->Environment(m_driver), SQL_NULL_HDBC, Statement(), state, &native, message,
                     sizeof message, &length);
    if (m_connection) m_module->CheckConnection(m_driver, m_connection->Handle(), reinterpret_cast<char*>(state));
    ReleaseRSConn();
    // SQLSTATE 24000 is an invalid cursor state: no result set is open on the statement, so there
    // are simply no rows.
    return std::strcmp(reinterpret_cast<char*>(state), "24000") == 0 ? GX_DA_NOMOREROWS : GXE_NOTAVAILABLE;
  }
  if (m_buffering)
    if (HRESULT hr = KeepBlock(before / m_rowsPerBlock); hr != GX_OK) return hr;
  SetRow(m_currentRow + 1);
  return GX_OK;
}

// Rows count from 1. Moving to the current row does nothing and succeeds. Moving back needs
// buffering, even if the row is still in the present block. Moving forward fetches row by row, and
// if the rows run out it returns GX_DA_NOMOREROWS and stays on the last row reached.
HRESULT GXDSODBCResultSet::MoveTo(unsigned long row) {
  if (row == 0) return GXE_POINTER;
  if (row < m_currentRow) {
    if (!m_buffering) return GXE_NOTAVAILABLE;
    SetRow(row);
    return GX_OK;
  }
  while (m_currentRow < row)
    if (HRESULT hr = FetchNext(); hr != GX_OK) return hr;
  return GX_OK;
}

// --- Values -----------------------------------------------------------------

void GXDSODBCResultSet::SetRow(unsigned long row) {
  m_currentRow = row;
  const unsigned long n = row - 1;
  m_rowBlock = m_buffering ? n / m_rowsPerBlock : 0;
  m_rowIndex = n % m_rowsPerBlock;
}

// Copies the value as the driver wrote it in its C type, with no conversion and no terminator
// added. A null gives GX_OK with a zero first byte; WasNull tells it from an empty value.
HRESULT GXDSODBCResultSet::GetValueByOrd(unsigned long ordinal, char* buffer, unsigned long size) {
  if (!buffer) return GXE_CF_POINTER;
  if (size) buffer[0] = 0;
  if (HRESULT hr = CheckOrdinal(ordinal); hr != GX_OK) return hr;
  const Column* c;
  const uint8_t* value;
  SQLLEN length;
  if (!Slot(ordinal, &c, &value, &length)) return GXE_NOTAVAILABLE;  // long columns come in pieces
  if (length == SQL_NULL_DATA) return GX_OK;
  // A fixed type's size, else the width; the common sizes copied inline.
  const size_t n = std::min<size_t>(c->stride, size);
  if (n == 8) std::memcpy(buffer, value, 8);
  else if (n == 4) std::memcpy(buffer, value, 4);
  else std::memcpy(buffer, value, n);
  return GX_OK;
}

// A null gives 0 with GX_OK. Negative numbers keep their sign bits in the unsigned result, so a
// cast back to long, as in GetValueString, restores -1. A double loses its fraction (3.9 gives 3),
// and text is read up to the first character that is no digit ("42abc" gives 42).
HRESULT GXDSODBCResultSet::GetValueInt(unsigned long ordinal, unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = 0;
  if (HRESULT hr = CheckOrdinal(ordinal); hr != GX_OK) return hr;
  const Column* c;
  const uint8_t* v;
  SQLLEN length;
  if (!Slot(ordinal, &c, &v, &length)) return GXE_NOTAVAILABLE;
  if (length == SQL_NULL_DATA) return GX_OK;
  switch (c->cType) {
    case SQL_C_LONG: { SQLINTEGER x; std::memcpy(&x, v, sizeof x); *out = static_cast<unsigned long>(static_cast<long>(x)); break; }
    case SQL_C_SBIGINT: { SQLBIGINT x; std::memcpy(&x, v, sizeof x); *out = static_cast<unsigned long>(x); break; }
    case SQL_C_DOUBLE: { double x; std::memcpy(&x, v, sizeof x); *out = static_cast<unsigned long>(static_cast<long>(x)); break; }
    case SQL_C_CHAR: *out = static_cast<unsigned long>(std::strtol(reinterpret_cast<const char*>(v), nullptr, 10)); break;
    default: return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

HRESULT GXDSODBCResultSet::GetValueDouble(unsigned long ordinal, double* out) {
  if (!out) return GXE_POINTER;
  *out = 0.0;
  if (HRESULT hr = CheckOrdinal(ordinal); hr != GX_OK) return hr;
  const Column* c;
  const uint8_t* v;
  SQLLEN length;
  if (!Slot(ordinal, &c, &v, &length)) return GXE_NOTAVAILABLE;
  if (length == SQL_NULL_DATA) return GX_OK;
  switch (c->cType) {
    case SQL_C_LONG: { SQLINTEGER x; std::memcpy(&x, v, sizeof x); *out = x; break; }
    // A 64-bit integer beyond 2 to the power 53 may be rounded, as a double cannot hold each of
    // them.
    case SQL_C_SBIGINT: { SQLBIGINT x; std::memcpy(&x, v, sizeof x); *out = static_cast<double>(x); break; }
    case SQL_C_DOUBLE: std::memcpy(out, v, sizeof *out); break;
    case SQL_C_CHAR: *out = std::strtod(reinterpret_cast<const char*>(v), nullptr); break;
    default: return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

// A bound column's answer is in its length slot. A long column has none filled, so its state is
// looked up or asked of the driver.
HRESULT GXDSODBCResultSet::WasNull(unsigned long ordinal, char* out) {
  if (!out) return GXE_POINTER;
  *out = 0;
  if (HRESULT hr = CheckOrdinal(ordinal); hr != GX_OK) return hr;
  const Column* c;
  const uint8_t* v;
  SQLLEN length;
  if (Slot(ordinal, &c, &v, &length)) *out = length == SQL_NULL_DATA ? 1 : 0;
  else if (c->desc->IsLong()) *out = LongIsNull(ordinal) ? 1 : 0;
  return GX_OK;
}

// A long column is not bound: its null comes from the indicator of its first
// piece, read with no room (which reads no data) when no piece was read yet.
bool GXDSODBCResultSet::LongIsNull(unsigned long ordinal) {
  LongState& state = LongStateOf(ordinal);
  // An answer counts only for the row it was recorded on; one from an earlier row is ignored and
  // the driver is asked anew.
  if (state.row == m_currentRow) return state.isNull;
  if (!Statement()) return false;
  const Column& c = m_columns[ordinal - 1];
  uint8_t none[1];
  SQLLEN indicator = 0;
  const SQLRETURN rc = Odbc()->SQLGetData(Statement(), static_cast<SQLUSMALLINT>(ordinal), c.cType ? c.cType : SQL_C_CHAR,
                                          none, 0, &indicator);
  if (!GXOdbcOk(rc)) return false;
  state = {m_currentRow, indicator == SQL_NULL_DATA};
  return state.isNull;
}

// The list is made at first use, so result sets without long columns do not pay for it. The
// ordinal must have been checked, as it is used directly as an index.
GXDSODBCResultSet::LongState& GXDSODBCResultSet::LongStateOf(unsigned long ordinal) {
  if (m_longState.size() < m_columns.size()) m_longState.resize(m_columns.size());
  return m_longState[ordinal - 1];
}

// Parts that a column lacks stay zero: a date has no time, a time no date. A null, an unbound
// column and a type that is no date all give zeros with GX_OK, so callers who care must check the
// type or WasNull.
HRESULT GXDSODBCResultSet::GetValueDateTime(unsigned long ordinal, tagGXDATETIME* out) {
  if (!out) return GXE_POINTER;
  *out = {};
  if (HRESULT hr = CheckOrdinal(ordinal); hr != GX_OK) return hr;
  const Column* c;
  const uint8_t* v;
  SQLLEN length;
  if (!Slot(ordinal, &c, &v, &length) || length == SQL_NULL_DATA) return GX_OK;
  switch (c->cType) {
    case SQL_C_DATE: { DATE_STRUCT d; std::memcpy(&d, v, sizeof d); out->year = d.year; out->month = static_cast<int16_t>(d.month); out->day = static_cast<int16_t>(d.day); break; }
    case SQL_C_TIME: { TIME_STRUCT t; std::memcpy(&t, v, sizeof t); out->hour = static_cast<int16_t>(t.hour); out->minute = static_cast<int16_t>(t.minute); out->second = static_cast<int16_t>(t.second); break; }
    case SQL_C_TIMESTAMP: {
      TIMESTAMP_STRUCT t;
      std::memcpy(&t, v, sizeof t);
      *out = {t.year, static_cast<int16_t>(t.month), static_cast<int16_t>(t.day), static_cast<int16_t>(t.hour),
              static_cast<int16_t>(t.minute), static_cast<int16_t>(t.second),
              static_cast<int16_t>(t.fraction / 1000000), 0};
      break;
    }
    default: break;
  }
  return GX_OK;
}

HRESULT GXDSODBCResultSet::GetValueDateString(unsigned long ordinal, char* text, unsigned long size) {
  if (!text || size == 0) return GXE_POINTER;
  text[0] = 0;
  if (HRESULT hr = CheckOrdinal(ordinal); hr != GX_OK) return hr;
  // Judged by the SQL type, because GetValueDateTime would answer zeros with GX_OK for a number or
  // a text.
  const unsigned long type = SQLTypeToDBType(m_columns[ordinal - 1].desc->SqlType());
  if (type != GXDT_DATE && type != GXDT_TIME && type != GXDT_DATETIME) {
    DSODBCLogNonODBCError(m_module, m_driver, 0x801B0049, 4, Error(), GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  tagGXDATETIME d;
  GetValueDateTime(ordinal, &d);
  // Handled before the test for zeros below, since 00:00:00 is a valid time of day.
  if (type == GXDT_TIME) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", d.hour, d.minute, d.second);
    return CopyText(buffer, text, size);
  }
  // All zeros is how a null date arrives from GetValueDateTime.
  if (!d.year && !d.month && !d.day && !d.hour && !d.minute && !d.second) return GXE_NOTAVAILABLE;
  // Keeps the index into kMonths within its twelve names.
  if (d.month < 1 || d.month > 12) return GXE_NOTAVAILABLE;
  char buffer[48];
  // Gives "Mar 05 2024 14:07:09"; a plain date shows 00:00:00 for the time.
  std::snprintf(buffer, sizeof buffer, "%s %02d %04d %02d:%02d:%02d", kMonths[d.month - 1], d.day, d.year, d.hour,
                d.minute, d.second);
  return CopyText(buffer, text, size);
}

HRESULT GXDSODBCResultSet::GetValueString(unsigned long ordinal, char* text, unsigned long size) {
  if (!text || size == 0) return GXE_POINTER;
  text[0] = 0;
  if (HRESULT hr = CheckOrdinal(ordinal); hr != GX_OK) return hr;
  char isNull = 0;
  WasNull(ordinal, &isNull);
  // Unless logicalNull is set, a null is an error with empty text. If it is set, a null date or
  // text gives an empty string, and a null number is printed as zero by the cases below.
  if (isNull && !m_module->Config(m_driver).logicalNull) return GXE_NOTAVAILABLE;
  const Column& c = m_columns[ordinal - 1];
  char buffer[64];
  switch (SQLTypeToDBType(c.desc->SqlType())) {
    case GXDT_DATE: case GXDT_TIME: case GXDT_DATETIME:
      return isNull ? GX_OK : GetValueDateString(ordinal, text, size);
    case GXDT_DOUBLE: {
      double x = 0;
      GetValueDouble(ordinal, &x);
      // With a scale the number is padded to the column's precision: 3.5 at precision 10 and scale
      // 2 becomes "3.50" after six spaces. Without one it is "3.500000". Both figures are held to
      // 16 so that the width stays far below the buffer.
      if (c.desc->Scale())
        std::snprintf(buffer, sizeof buffer, "%*.*lf", static_cast<int>(std::min(c.desc->Precision(), 16ul)),
                      static_cast<int>(std::min(c.desc->Scale(), 16ul)), x);
      else
        std::snprintf(buffer, sizeof buffer, "%lf", x);
      return CopyText(buffer, text, size);
    }
    case GXDT_INT: {
      unsigned long x = 0;
      GetValueInt(ordinal, &x);
      std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(x));
      return CopyText(buffer, text, size);
    }
    default: {
      const uint8_t* v;
      const Column* col;
      SQLLEN length;
      if (!Slot(ordinal, &col, &v, &length)) return GXE_NOTAVAILABLE;
      if (length == SQL_NULL_DATA) return GX_OK;
      // Text that fills its column might have no zero within it, so the search stops at the
      // column's width.
      const size_t n = strnlen(reinterpret_cast<const char*>(v), col->width);
      return CopyText(std::string(reinterpret_cast<const char*>(v), n), text, size);
    }
  }
}

// Once the ordinal is accepted the result is GX_OK, whether or not a string could be got. A column
// that is not text leaves the buffer untouched.
HRESULT GXDSODBCResultSet::GetValueText(unsigned long ordinal, char* text, unsigned long size) {
  if (!text) return GX_OK;
  if (HRESULT hr = CheckOrdinal(ordinal); hr != GX_OK) return hr;
  if (SQLTypeToDBType(m_columns[ordinal - 1].desc->SqlType()) != GXDT_TEXT) return GX_OK;
  return GetValueString(ordinal, text, size) == GX_OK ? GX_OK : GX_OK;
}

// The caller receives a buffer with one zero byte beyond the value, so text in it is terminated.
// That byte counts in the buffer's size, and GetValueBinary takes it off again.
HRESULT GXDSODBCResultSet::GetValueBuffByOrd(unsigned long ordinal, IGXBuffer** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  if (HRESULT hr = CheckOrdinal(ordinal); hr != GX_OK) return hr;
  const Column* c;
  const uint8_t* v;
  SQLLEN length;
  if (!Slot(ordinal, &c, &v, &length)) return GXE_NOTAVAILABLE;
  // A null binary succeeds without a buffer, so callers must test the pointer as well as the
  // result. A null of another type gives a buffer of zeros.
  if (c->cType == SQL_C_BINARY && length == SQL_NULL_DATA) return GX_OK;
  // A binary value is as long as the driver reported; other types use their full stride.
  const size_t n = c->cType == SQL_C_BINARY ? static_cast<size_t>(length) : c->stride;
  GXPtr<IGXBuffer> buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!buffer || buffer->Alloc(static_cast<unsigned long>(n + 1)) != GX_OK) return GXE_OUTOFMEMORY;
  std::memset(buffer->GetAddress(), 0, n + 1);
  if (HRESULT hr = GetValueByOrd(ordinal, reinterpret_cast<char*>(buffer->GetAddress()), static_cast<unsigned long>(n));
      hr != GX_OK)
    return hr;
  *out = buffer.detach();
  return GX_OK;
}

// Each call takes up where the last one on the column stopped, as SQLGetData does. It needs a live
// statement and reads from the cursor's row, so a piece that has been read cannot be asked for
// again.
HRESULT GXDSODBCResultSet::GetValuePieceByOrd(unsigned long ordinal, IGXBuffer** out, unsigned long maxLength,
                                              unsigned long* length) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  if (length) *length = 0;
  if (!Statement()) return GXE_NOTAVAILABLE;
  if (ordinal == 0 || ordinal > m_columns.size()) return GXE_CF_POINTER;
  const Column& c = m_columns[ordinal - 1];
  // The driver counts the terminating zero of character data in the room it is given, so one more
  // byte lets maxLength characters through.
  const size_t size = maxLength + (c.cType == SQL_C_CHAR ? 1 : 0);
  GXPtr<IGXBuffer> buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!buffer || buffer->Alloc(static_cast<unsigned long>(size ? size : 1)) != GX_OK) return GXE_OUTOFMEMORY;
  buffer->GetAddress()[0] = 0;
  SQLLEN indicator = 0;
  const SQLRETURN rc = Odbc()->SQLGetData(Statement(), static_cast<SQLUSMALLINT>(ordinal), c.cType ? c.cType : SQL_C_CHAR,
                                          buffer->GetAddress(), static_cast<SQLLEN>(size), &indicator);
  if (!GXOdbcOk(rc) && rc != SQL_NO_DATA) {
    DSODBCLogError(m_module, ConnHandle(), Statement(), m_driver, "ResultSet GetValuePieceByOrd", Error());
    return GXE_NOTAVAILABLE;
  }
  unsigned long n = 0;
  // The indicator tells what was left before this call. For 2500 bytes in pieces of 1000 it reads
  // 2500, 1500, 500, and n becomes 1000, 1000, 500; the call after that gets SQL_NO_DATA and a
  // length of 0. A null also gives 0, and SQL_NO_TOTAL counts as a full piece.
  if (rc != SQL_NO_DATA && indicator != SQL_NULL_DATA)
    n = indicator == SQL_NO_TOTAL ? maxLength : static_cast<unsigned long>(std::min<SQLLEN>(maxLength, indicator));
  // Recorded so that WasNull need not call the driver again for this row. SQL_NO_DATA says nothing
  // about null, so the earlier answer is left alone.
  if (rc != SQL_NO_DATA) LongStateOf(ordinal) = {m_currentRow, indicator == SQL_NULL_DATA};
  m_pieceOffset += n;
  if (length) *length = n;
  *out = buffer.detach();
  return GX_OK;
}

// The buffer should have room for maxLength characters and a zero. What CopyText cuts off is gone,
// because the next call starts after the whole piece.
HRESULT GXDSODBCResultSet::GetValueTextPiece(unsigned long ordinal, unsigned long maxLength, char* text,
                                             unsigned long size) {
  if (!text || size == 0) return GX_OK;
  text[0] = 0;
  GXPtr<IGXBuffer> piece;
  unsigned long n = 0;
  if (HRESULT hr = GetValuePieceByOrd(ordinal, piece.put(), maxLength, &n); hr != GX_OK) return hr;
  return CopyText(std::string(reinterpret_cast<char*>(piece->GetAddress()), n), text, size);
}

HRESULT GXDSODBCResultSet::GetValueBinary(unsigned long ordinal, unsigned char* data, unsigned long size) {
  if (!data) return GX_OK;
  GXPtr<IGXBuffer> buffer;
  // A null binary leaves here with GX_OK and the caller's memory unchanged.
  if (HRESULT hr = GetValueBuffByOrd(ordinal, buffer.put()); hr != GX_OK || !buffer) return hr;
  std::memcpy(data, buffer->GetAddress(), std::min<size_t>(buffer->GetSize() - 1, size));
  return GX_OK;
}

HRESULT GXDSODBCResultSet::GetValueBinaryPiece(unsigned long ordinal, unsigned long maxLength, unsigned char* data,
                                               unsigned long size) {
  if (!data) return GX_OK;
  GXPtr<IGXBuffer> piece;
  unsigned long n = 0;
  if (HRESULT hr = GetValuePieceByOrd(ordinal, piece.put(), maxLength, &n); hr != GX_OK) return hr;
  // As with text pieces, bytes beyond the caller's size are not offered again.
  std::memcpy(data, piece->GetAddress(), std::min(n, size));
  return GX_OK;
}

HRESULT GXDSODBCResultSet::GetValueSize(unsigned long ordinal, unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = 0;
  if (m_currentRow == 0) return GXE_NOTAVAILABLE;
  if (ordinal == 0 || ordinal > m_columns.size()) return GXE_CF_POINTER;
  const Column* c;
  const uint8_t* v;
  SQLLEN length;
  // A long column has no length slot; the answer is the bytes read in pieces so far on this row,
  // 2000 after two pieces of 1000.
  if (!Slot(ordinal, &c, &v, &length)) {
    *out = m_pieceOffset;
    return GX_OK;
  }
  *out = length == SQL_NULL_DATA ? 0 : static_cast<unsigned long>(length);
  return GX_OK;
}

// --- By name, columns, the rest ---------------------------------------------------

HRESULT GXDSODBCResultSet::GetColumnOrdinal(const char* column, unsigned long* out) {
  if (!column || !out) return GXE_POINTER;
  if (!m_described) return GXE_NOTAVAILABLE;
  for (size_t i = 0; i < m_columns.size(); ++i)
    if (SameColumnName(column, m_columns[i].desc->Name())) {
      *out = i + 1;
      return GX_OK;
    }
  return GXE_NOTAVAILABLE;
}

HRESULT GXDSODBCResultSet::GetColumnByOrd(unsigned long ordinal, IGXColumn** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_described) return GXE_NOTAVAILABLE;
  if (ordinal == 0 || ordinal > m_columns.size()) return GXE_NOTAVAILABLE;
  *out = GXPtr<GXDSODBCColumn>(m_columns[ordinal - 1].desc).detach();
  return GX_OK;
}

// Hands out the columns in order, one a call. GXE_NOTAVAILABLE marks the end, and EnumColumnReset
// starts again from the first.
HRESULT GXDSODBCResultSet::EnumColumns(IGXColumn** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_described) return GXE_NOTAVAILABLE;
  if (m_enum >= m_columns.size()) return GXE_NOTAVAILABLE;
  return GetColumnByOrd(++m_enum, out);
}

HRESULT GXDSODBCResultSet::EnumColumnReset() {
  m_enum = 0;
  return m_described ? GX_OK : GXE_NOTAVAILABLE;
}

HRESULT GXDSODBCResultSet::GetRowNumber(unsigned long* out) {
  if (!out) return GXE_CF_POINTER;
  *out = m_currentRow;
  return GX_OK;
}

// The rows fetched so far, not the size of the result: after the first FetchNext with blocks of
// 100 it may already say 100. It is the total once the rows have run out.
HRESULT GXDSODBCResultSet::RowCount(unsigned long* out) {
  if (!out) return GXE_POINTER;
  if (!m_allocated) return GXE_NOTAVAILABLE;
  *out = m_rowsFetched;
  return GX_OK;
}

HRESULT GXDSODBCResultSet::GetNumColumns(unsigned long* out) {
  if (!out) return GXE_POINTER;
  if (!m_described) return GXE_NOTAVAILABLE;
  *out = m_columns.size();
  return GX_OK;
}

// Lets the statement and connection go early but does not free the blocks; rows already fetched
// can still be stepped through with FetchNext.
HRESULT GXDSODBCResultSet::Close(unsigned long) {
  ReleaseRSConn();
  return GX_OK;
}

