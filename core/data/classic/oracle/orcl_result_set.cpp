/*
 * Runs one OCI cursor's rows from description to typed values. The constructor describes the
 * select list; the first FetchNext sizes a block, defines the columns into it and fills it with an
 * array fetch, and with buffering each fetched block is then copied to a kept one. SetRow points
 * the row pointers and m_rowIndex at the current row, and the getters read through Check and
 * SlotOf, so they need a successful FetchNext or MoveTo first. LONG columns have no place in the
 * block: their bytes are pulled from the live cursor, which ties them to m_cda. ReleaseRSConn
 * gives cursor and connection back at the end, on a failed fetch or on Close, while rows already
 * held stay readable.
 */
#include "orcl_result_set.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gx/object.h"
#include "gx/value.h"
#include "orcl_conn.h"
#include "orcl_module.h"
#include "orcl_values.h"

namespace {

// Indexed by month minus 1, so a caller must have checked that the month lies in 1 to 12. The
// names are fixed here and do not follow the process locale.
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// The bytes of a LONG that GetValueInt and GetValueString read.
constexpr size_t kLongIntBytes = 300;
constexpr size_t kLongStringBytes = 2000;

// Converts with saturation, because casting a double outside the int32_t range is undefined in
// C++. The fraction is cut towards zero: 3.9 gives 3 and -3.9 gives -3, while 3e9 gives INT32_MAX.
int32_t ToInt32(double x) {
  // NaN fails both comparisons below and would reach the cast, so it is settled first, by its sign
  // bit.
  if (std::isnan(x)) return std::signbit(x) ? INT32_MIN : INT32_MAX;
  if (x >= 2147483647.0) return INT32_MAX;
  if (x <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(x);
}

// A fetched DATE as a date record in the caller's bytes.
inline void StoreDate(const uint8_t* date, char* buffer) {
  // The record is built in a local and copied bytewise, since the caller's char buffer need not be
  // aligned for tagGXDATETIME.
  const tagGXDATETIME when = GXORCLDateToDateTime(date);
  std::memcpy(buffer, &when, sizeof when);
}

bool IsDate(unsigned long dbType) { return dbType == GXDT_DATETIME || dbType == GXDT_DATE || dbType == GXDT_TIME; }

}  // namespace

// --- Life ---------------------------------------------------------------------------

GXDSORCLResultSet::GXDSORCLResultSet(GXDSORCLConn* conn, GXDSORCLModule* module, GXCda* cursor,
                                     const GXRowBufferProps& props, bool ownsCursor)
    : m_conn(conn), m_module(module), m_cursor(cursor), m_cda(cursor->Cursor()), m_buffering(props.buffering),
      m_ownsCursor(ownsCursor) {
  // The references are taken before Describe, which logs through the connection and the module
  // when odescr fails.
  m_conn->AddRef();
  m_module->AddRef();
  m_cursor->AddRef();
  TakeLimits(props, m_module->Config());
  // The result cannot be returned from a constructor. When describing a column fails, m_table
  // stays null, and FetchNext, RowCount and GetNumColumns report GXE_NOTAVAILABLE because of it.
  Describe();
}

// The module goes last, because ReleaseRSConn may still log through it while it drains a LONG.
GXDSORCLResultSet::~GXDSORCLResultSet() {
  ReleaseRSConn();
  m_module->Release();
}

// The cursor and the connection go back; the rows held stay readable. A
// cursor that is a statement's keeps its statement but not its query.
void GXDSORCLResultSet::ReleaseRSConn() {
  // Both members are nulled as they are released, so this may run many times: at the last fetch,
  // on Close and again in the destructor.
  if (m_cursor) {
    // Pending LONG pieces are drained while m_cda and the connection are still held; the drain
    // calls OCI and may log with the connection's handles.
    FlushLongData();
    // Only a query on a statement's cursor is cancelled. A cursor of our own is simply released,
    // and a write has no open rows to cancel.
    if (!m_ownsCursor && m_hasSelectList) ocan(m_cda);
    std::exchange(m_cursor, nullptr)->Release();
    // m_cda points into the cursor just released, so it is cleared too; the LONG readers test it
    // to find out that the rows were given up.
    m_cda = nullptr;
  }
  if (m_conn) std::exchange(m_conn, nullptr)->Release();
}

// The flags are ignored. Afterwards FetchNext still steps through rows already held and then
// answers GX_DA_NOMOREROWS, while LONG values can no longer be read.
HRESULT GXDSORCLResultSet::Close(unsigned long) {
  ReleaseRSConn();
  return GX_OK;
}

// Logs the cursor's current OCI error and fills the error object. It returns GXE_NOTAVAILABLE in
// every case, so callers can return its result directly.
HRESULT GXDSORCLResultSet::LogOci(const char* context) {
  if (m_conn) DSORCLLogError(m_module, m_conn->Lda(), m_conn->Hda(), m_cda, context, Error());
  else DSORCLLogError(m_module, nullptr, nullptr, nullptr, context, Error());
  // The connection is shown the return code as well, so that it can judge its own state from
  // errors met here.
  if (m_conn && m_cda) m_conn->CheckHealth(m_cda->rc);
  return GXE_NOTAVAILABLE;
}

HRESULT GXDSORCLResultSet::Refuse(uint32_t id, uint32_t severity, const std::string& what) {
  m_module->Log(id, severity, what);
  const std::string text = m_module->MessageText(id, what);
  // The error object gets only the low 16 bits of the message id: 0x8029004F becomes 0x4F, which
  // is 79.
  if (GXDSORCLError* error = Error()) error->SetErrorMessage(static_cast<long>(id & 0xFFFF), text.c_str(), static_cast<unsigned long>(text.size()));
  return GXE_NOTAVAILABLE;
}

// --- Description and blocks ------------------------------------------------------------

HRESULT GXDSORCLResultSet::Describe() {
  // The table is filled through a local and moved into m_table only once every column is
  // described, so a failure halfway never leaves a partial description behind.
  auto table = GXPtr<GXDSORCLTable>::Adopt(new (std::nothrow) GXDSORCLTable(nullptr, m_module));
  if (!table) return GXE_OUTOFMEMORY;
  // Writes, DDL and blocks have no select list.
  const uint16_t kind = m_cda->sql_kind;
  m_hasSelectList = kind != GXOCI_SQL_INSERT && kind != GXOCI_SQL_UPDATE && kind != GXOCI_SQL_DELETE &&
                    kind != GXOCI_SQL_DDL && kind != GXOCI_SQL_BLOCK;
  // The number of columns is not known beforehand. Positions count up from 1 until OCI answers
  // that the position is not in the select list; any other failure is an error.
  for (int32_t position = 1; m_hasSelectList; ++position) {
    GXORCLColumnDesc d;
    if (DSORCLDescribeColumn(m_cda, position, &d) != GX_OK) {
      if (m_cda->rc == GXOCI_NOT_IN_SELECT) break;
      char context[64];
      std::snprintf(context, sizeof context, "GetTableDescription odescr(): Column %d", position);
      LogOci(context);
      return GXE_NOTAVAILABLE;
    }
    GXDSORCLColumnDesc desc;
    desc.position = static_cast<unsigned long>(position);
    desc.type = d.type;
    // A negative size or precision is raised to 0 first; cast straight to unsigned long it would
    // become a huge number.
    desc.size = static_cast<unsigned long>(std::max(d.size, 0));
    desc.name = d.name;
    desc.precision = static_cast<unsigned long>(std::max<int16_t>(d.precision, 0));
    desc.scale = d.scale;
    desc.nullsAllowed = d.nullable;
    // A second column of one name is still described (and found by position).
    table->AddColumn(std::move(desc));
  }
  m_table = std::move(table);
  m_columns.resize(m_table->ColumnCount());
  m_columnCount = static_cast<unsigned long>(m_columns.size());
  m_longRead.assign(m_columns.size(), 0);
  // Copies what the getters need per row out of the table. The desc pointers are borrowed from
  // m_table, which must live as long as m_columns.
  for (size_t i = 0; i < m_columns.size(); ++i) {
    Column& c = m_columns[i];
    c.desc = m_table->Column(static_cast<unsigned long>(i + 1));
    if (!c.desc) return GXE_NOTAVAILABLE;
    c.cType = m_table->ColumnCType(static_cast<unsigned long>(i + 1));
    c.isLong = c.desc->IsLong();
    c.dbType = c.desc->DBType();
  }
  return GX_OK;
}

// Lays out one block and works out how many may be kept. It divides by m_rowsPerFetch, which must
// be at least 1, and sets every offset that BindBuffer, SlotOf and Kept rely on, so none of these
// values may change once a block exists.
HRESULT GXDSORCLResultSet::InitSize() {
  m_sized = true;
  if (!m_table) return GXE_NOTAVAILABLE;
  m_rowWidth = 0;
  for (Column& c : m_columns) {
    c.size = c.isLong ? 0 : c.desc->Desc().size;
    // This has to be settled for all columns before the next loop, which multiplies by
    // m_rowsPerFetch; a LONG in the last column changes the layout of the first.
    if (c.isLong) m_rowsPerFetch = 1;  // a row with LONG pieces comes alone
    m_rowWidth += c.size;
  }
  // Each column's elements start on 8 bytes, as its widest type needs.
  m_blockBytes = 0;
  for (Column& c : m_columns) {
    c.offset = m_blockBytes;
    // Rounds up to a multiple of 8: 10 rows of 22 bytes take 220 bytes and the next column starts
    // 224 further on.
    m_blockBytes += (static_cast<size_t>(c.size) * m_rowsPerFetch + 7) / 8 * 8;
  }
  m_blockSlots = m_columns.size() * m_rowsPerFetch;
  // Lengths and indicators are grouped by column as the data is. With 10 rows per fetch the second
  // column owns slots 10 to 19, and its third row is slot 12.
  for (size_t i = 0; i < m_columns.size(); ++i) m_columns[i].slotBase = i * m_rowsPerFetch;
  auto round8 = [](size_t n) { return (n + 7) / 8 * 8; };
  m_lengthsAt = round8(m_blockBytes);
  m_indicatorsAt = m_lengthsAt + round8(m_blockSlots * sizeof(uint16_t));
  // At least 8 bytes, so that a statement without columns does not lead to a stride of 0.
  m_blockStride = std::max<size_t>(m_indicatorsAt + round8(m_blockSlots * sizeof(int16_t)), 8);
  // Kept blocks come a few at a time: about 256 rows, or one block.
  m_blocksPerChunk = std::max(1ul, 256 / m_rowsPerFetch);
  m_chunkBytes = m_blockStride * m_blocksPerChunk;
  if (m_buffering && m_rowWidth != 0) {
    // The smaller of the row limit and the byte limit decides. With 1000 rows, 100000 bytes and a
    // row width of 200, the bytes allow 500 rows; at 100 rows per fetch that makes 500 / 100 + 1 =
    // 6 blocks.
    const unsigned long rows = std::max(1ul, std::min(m_maxRows, m_maxSize / m_rowWidth));
    m_blockCapacity = rows / m_rowsPerFetch + 1;
  }
  // Multiplied in 64 bits, as unsigned long may have only 32. Only value bytes count towards the
  // limit, not the lengths, indicators or rounding.
  if (static_cast<uint64_t>(m_rowWidth) * m_rowsPerFetch * m_blockCapacity > m_bufferLimit) {
    Refuse(GXM_ORCL_RS_TOOLARGE, 4, "");
    return GXE_OUTOFMEMORY;
  }
  return GX_OK;
}

HRESULT GXDSORCLResultSet::AllocBuffer() {
  // The trailing parentheses zero the block, so lengths and indicators start out defined before
  // OCI writes any of them.
  m_fetchBlock.reset(new (std::nothrow) uint8_t[m_blockStride]());
  if (!m_fetchBlock) {
    Refuse(GXM_ORCL_RS_NOBLOCKS, 4, "");
    return GXE_OUTOFMEMORY;
  }
  return BindBuffer();
}

// Blocks are numbered from 0 and asked for in order, so one doubling is enough: with 6 blocks
// allowed, block 6 raises the capacity to 12. Capacity is only a permission; memory is taken a
// chunk at a time below.
HRESULT GXDSORCLResultSet::ExtendBuffer(unsigned long n) {
  if (n >= m_blockCapacity) {
    // Twice the blocks, within the buffer's limit.
    if (static_cast<uint64_t>(m_rowWidth) * m_rowsPerFetch * m_blockCapacity * 2 > m_bufferLimit) {
      Refuse(GXM_ORCL_RS_TOOLARGE, 4, "");
      return GXE_OUTOFMEMORY;
    }
    m_blockCapacity *= 2;
  }
  // With 2 blocks per chunk, blocks 0 and 1 lie in the first chunk and block 2 needs a second one.
  // Growing m_chunks moves only the pointers, so m_rowData into an older chunk stays valid.
  if (n / m_blocksPerChunk < m_chunks.size()) return GX_OK;
  // Left uninitialised, since FetchNext copies a whole stride into a kept block before any row of
  // it is read.
  std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[m_chunkBytes]);
  if (!chunk) {
    Refuse(GXM_ORCL_RS_NOBLOCKS, 4, "");
    return GXE_OUTOFMEMORY;
  }
  m_chunks.push_back(std::move(chunk));
  return GX_OK;
}

// Gives OCI the addresses inside m_fetchBlock once; every later ofen writes to them again. The
// fetch block must therefore never be moved or replaced while the cursor is in use, which is why
// kept rows are copied out of it.
HRESULT GXDSORCLResultSet::BindBuffer() {
  const Block b = BlockAt(m_fetchBlock.get());
  for (size_t i = 0; i < m_columns.size(); ++i) {
    const Column& c = m_columns[i];
    const int32_t position = static_cast<int32_t>(i + 1);
    uint16_t* lengths = b.lengths + c.slotBase;
    int16_t* indicators = b.indicators + c.slotBase;
    const int type = c.cType ? c.cType : GXOCI_RAW;  // logged at the describe; read as bytes
    int rc;
    // A LONG is defined piecewise without a buffer. Its position travels as the context pointer,
    // and GetValuePieceByOrd reads it back from ogetpi to learn which column a pending piece
    // belongs to.
    if (c.isLong)
      rc = odefinps(m_cda, 0, position, reinterpret_cast<void*>(static_cast<intptr_t>(position)), 0x7fffffff, type, 0,
                    indicators, nullptr, 0, 0, lengths, nullptr, 0, 0, 0, 0);
    else
      rc = odefin(m_cda, position, b.data + c.offset, static_cast<int32_t>(c.size), type, 0, indicators, nullptr, 0, 0,
                  lengths, nullptr);
    if (rc != 0) return LogOci(c.isLong ? "BindBuffer odefinps()" : "BindBuffer odefin()");
  }
  return GX_OK;
}

// --- Fetching -----------------------------------------------------------------------------

void GXDSORCLResultSet::FlushLongData() {
  if (m_cda) {
    char scratch[1024];
    // Reads and discards what the caller left of the row's LONG values, because OCI must have
    // every piece taken before the next fetch. With 3000 bytes left, the scratch buffer is filled
    // three times; ofetch updates rc, which ends the loop.
    while (m_cda->rc == GXOCI_PIECE_PENDING) {
      uint8_t piece = 0;
      void* context = nullptr;
      uint32_t iteration = 0, index = 0;
      uint32_t length = sizeof scratch;
      if (ogetpi(m_cda, &piece, &context, &iteration, &index) != 0 || osetpi(m_cda, piece, scratch, &length) != 0) {
        LogOci("Resultset FetchData");
        break;
      }
      ofetch(m_cda);
    }
  }
  // The counts belong to the row being left, so they restart even when the cursor is already gone.
  std::fill(m_longRead.begin(), m_longRead.end(), 0);
}

int GXDSORCLResultSet::FetchData() {
  FlushLongData();
  // The end was reported before and every row is accounted for, so OCI is not asked again.
  if (m_cda->rc == GXOCI_NO_DATA && m_cda->rows_processed == m_rowsFetched) return GXOCI_NO_DATA;
  // LONG columns get their null and length from their pieces: clear the
  // ones a row before left.
  const Block b = BlockAt(m_fetchBlock.get());
  for (const Column& c : m_columns)
    if (c.isLong) b.indicators[c.slotBase] = 0, b.lengths[c.slotBase] = 0;
  // One call fills up to m_rowsPerFetch rows of every column in the fetch block.
  ofen(m_cda, static_cast<int32_t>(m_rowsPerFetch));
  // Copied out because ReleaseRSConn below clears m_cda. A null value, a truncation or a pending
  // piece still delivers rows, so these codes are no failures.
  const uint16_t code = m_cda->rc;
  if (code != 0 && code != GXOCI_NO_DATA && code != GXOCI_NULL_VALUE && code != GXOCI_PIECE_PENDING &&
      code != GXOCI_TRUNCATED && code != GXOCI_FETCH_SEQUENCE) {
    LogOci("Resultset FetchData");
    return code;
  }
  // rows_processed is a running total for the cursor. With 250 rows and 100 per fetch, the third
  // fetch reports the end of data with a total of 250 against 200 before: 50 rows are new, and the
  // fetch counts as a success.
  if (code == GXOCI_FETCH_SEQUENCE || m_cda->rows_processed <= m_rowsFetched) return GXOCI_NO_DATA;
  m_rowsFetched = m_cda->rows_processed;
  // The last rows came with the end: cursor and connection go back now.
  if (code == GXOCI_NO_DATA) ReleaseRSConn();
  return 0;
}

// Makes a row current that is already in memory; the caller must ensure that. Rows count from 1,
// so with 10 per fetch row 11 has n = 10, which is block 1, index 0.
void GXDSORCLResultSet::SetRow(unsigned long row) {
  // Within a block only the index moves. At row 10 of 10 the index is 9, the test fails, and the
  // pointers are set anew for the next block.
  if (row == m_currentRow + 1 && m_rowData && m_rowIndex + 1 < m_rowsPerFetch) {  // the next row of the block
    m_currentRow = row;
    ++m_rowIndex;
    return;
  }
  m_currentRow = row;
  const unsigned long n = row - 1;
  m_rowBlock = m_buffering ? n / m_rowsPerFetch : 0;
  m_rowIndex = n % m_rowsPerFetch;
  const Block b = BlockAt(m_buffering ? Kept(m_rowBlock) : m_fetchBlock.get());
  m_rowData = b.data;
  m_rowLengths = b.lengths;
  m_rowIndicators = b.indicators;
}

// Steps through rows in memory first and turns to the cursor only when they are used up. Any
// failure on the cursor's side gives cursor and connection back, so later calls end with
// GX_DA_NOMOREROWS instead of repeating it.
HRESULT GXDSORCLResultSet::FetchNext() {
  if (!m_sized)
    if (HRESULT hr = InitSize(); hr != GX_OK) return hr;
  if (!m_table) return GXE_NOTAVAILABLE;
  // True inside the last fetched block, and also after MoveTo went back among kept rows.
  if (m_currentRow < m_rowsFetched) {
    SetRow(m_currentRow + 1);
    return GX_OK;
  }
  // The cursor was given back together with the last rows, on Close or after an error.
  if (!m_cursor) return GX_DA_NOMOREROWS;
  if (m_columns.empty()) {  // an UPDATE, a CREATE ...: no rows to fetch
    ReleaseRSConn();
    return GX_DA_NOMOREROWS;
  }
  if (!m_fetchBlock)
    if (HRESULT hr = AllocBuffer(); hr != GX_OK) {
      ReleaseRSConn();
      return hr;
    }
  // Must be taken before FetchData raises m_rowsFetched: with 200 rows fetched at 100 a time, the
  // coming rows belong to block 2.
  const unsigned long block = m_rowsFetched / m_rowsPerFetch;
  // Room is made before the fetch, because rows taken from the cursor could not be fetched a
  // second time if the allocation failed.
  if (m_buffering)
    if (HRESULT hr = ExtendBuffer(block); hr != GX_OK) {
      ReleaseRSConn();
      return hr;
    }
  const int rc = FetchData();
  if (rc == GXOCI_NO_DATA) {
    ReleaseRSConn();
    return GX_DA_NOMOREROWS;
  }
  if (rc != 0) {
    ReleaseRSConn();
    return GXE_NOTAVAILABLE;
  }
  if (m_buffering) {  // the fetch's rows to their own block
    // Copies the whole stride, lengths and indicators included. This works even if FetchData has
    // just released the cursor, since the fetch block belongs to this object.
    std::memcpy(Kept(block), m_fetchBlock.get(), m_blockStride);
    m_keptBlocks = block + 1;
  }
  SetRow(m_currentRow + 1);
  return GX_OK;
}

// Going forward fetches row by row, so a target past the end leaves the last row current and
// returns GX_DA_NOMOREROWS. Going back needs buffering, and asking for the current row changes
// nothing.
HRESULT GXDSORCLResultSet::MoveTo(unsigned long row) {
  if (row == 0 || row == 0xffffffffu) return GXE_POINTER;
  if (row < m_currentRow) {
    if (!m_buffering) return GXE_NOTAVAILABLE;
    SetRow(row);
    std::fill(m_longRead.begin(), m_longRead.end(), 0);
    return GX_OK;
  }
  while (m_currentRow < row)
    if (HRESULT hr = FetchNext(); hr != GX_OK) return hr;
  return GX_OK;
}

HRESULT GXDSORCLResultSet::GetRowNumber(unsigned long* out) {
  if (!out) return GXE_CF_POINTER;
  *out = m_currentRow;
  return GX_OK;
}

// Counts the rows fetched so far, not those of the whole query: after a first fetch of 100 rows it
// says 100, whatever is still to come.
HRESULT GXDSORCLResultSet::RowCount(unsigned long* out) {
  if (!out) return GXE_POINTER;
  if (!m_table) return GXE_NOTAVAILABLE;
  *out = m_rowsFetched;
  return GX_OK;
}

HRESULT GXDSORCLResultSet::GetNumColumns(unsigned long* out) {
  if (!out) return GXE_POINTER;
  if (!m_table) return GXE_NOTAVAILABLE;
  *out = static_cast<unsigned long>(m_columns.size());
  return GX_OK;
}

// --- Values -------------------------------------------------------------------------------

HRESULT GXDSORCLResultSet::NoRow() { return Refuse(GXM_ORCL_RS_CANNOT, 4, "no current row"); }

// The getter most callers use: its common cases touch no other function
// but memcpy, the rest go to GetValueByOrdRare.
HRESULT GXDSORCLResultSet::GetValueByOrd(unsigned long ordinal, char* buffer, unsigned long size) {
  // These tests guard the fast path: ordinal 0 wraps round to a huge number, and a size of at
  // least 4 keeps size - 1 and the 4-byte integer copy in range.
  if (!buffer || size < 4 || ordinal - 1 >= m_columnCount || !m_rowData) [[unlikely]]
    return GetValueByOrdRare(ordinal, buffer, size);
  const Slot s = SlotOf(ordinal);
  if (s.isNull) {
    buffer[0] = 0;
    return GX_OK;
  }
  switch (s.column->cType) {
    case GXOCI_FLOAT:
      if (size >= 8) {
        std::memcpy(buffer, s.data, 8);
        return GX_OK;
      }
      if (size == 4) {  // the number as a 32-bit integer
        double x;
        std::memcpy(&x, s.data, sizeof x);
        const int32_t n = ToInt32(x);
        std::memcpy(buffer, &n, sizeof n);
        return GX_OK;
      }
      break;
    case GXOCI_VARCHAR2: {
      // A text is terminated inside the caller's buffer.
      const size_t n = s.length < size ? s.length : size - 1;
      std::memcpy(buffer, s.data, n);
      buffer[n] = 0;
      return GX_OK;
    }
    case GXOCI_DATE:
      if (size < sizeof(tagGXDATETIME)) break;
      StoreDate(s.data, buffer);
      return GX_OK;
    default:
      break;
  }
  return GetValueByOrdRare(ordinal, buffer, size);
}

// Repeats the checks one at a time so that each gets its own error code, and handles small
// buffers, integers, raw bytes and LONG columns. A null value returns GX_OK with only the first
// byte cleared.
HRESULT GXDSORCLResultSet::GetValueByOrdRare(unsigned long ordinal, char* buffer, unsigned long size) {
  if (!buffer) return GXE_CF_POINTER;
  if (size) buffer[0] = 0;
  if (HRESULT hr = Check(ordinal); hr != GX_OK) return hr;
  const Slot s = SlotOf(ordinal);
  if (s.isNull) return GX_OK;
  switch (s.column->cType) {
    case GXOCI_FLOAT: {
      double x;
      std::memcpy(&x, s.data, sizeof x);
      if (size == 4) {  // the number as a 32-bit integer
        const int32_t n = ToInt32(x);
        std::memcpy(buffer, &n, sizeof n);
      } else {
        std::memcpy(buffer, &x, std::min<size_t>(size, sizeof x));
      }
      return GX_OK;
    }
    case GXOCI_VARCHAR2: {
      if (size == 0) return GX_OK;
      const size_t n = s.length < size ? s.length : size - 1;
      std::memcpy(buffer, s.data, n);
      buffer[n] = 0;
      return GX_OK;
    }
    case GXOCI_DATE:
      if (size < sizeof(tagGXDATETIME)) return Refuse(GXM_ORCL_RS_CANNOT, 4, "a date needs 16 bytes");
      StoreDate(s.data, buffer);
      return GX_OK;
    default:
      // Only LONG and LONG RAW have no data pointer. Other types are copied as they were fetched,
      // without a terminator, up to the caller's size.
      if (!s.data) return Refuse(GXM_ORCL_RS_CANNOT, 4, "a LONG column is read in pieces");
      std::memcpy(buffer, s.data, std::min<size_t>(s.length, size));
      return GX_OK;
  }
}

HRESULT GXDSORCLResultSet::GetValueBuffByOrd(unsigned long ordinal, IGXBuffer** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  if (HRESULT hr = Check(ordinal); hr != GX_OK) return hr;
  const Slot s = SlotOf(ordinal);
  if (!s.data) return Refuse(GXM_ORCL_RS_CANNOT, 4, "a LONG column is read in pieces");
  const bool raw = s.column->cType == GXOCI_RAW || s.column->cType == 0;
  if (raw && s.isNull) return GX_OK;
  // Raw values are sized by their actual length; other types get the column's full size and a byte
  // for the terminator.
  size_t n = raw ? s.length : s.column->size + 1;
  // A fetched date is expanded into a larger record, so its column size alone could be too small
  // for GetValueByOrd.
  if (s.column->cType == GXOCI_DATE) n = std::max(n, sizeof(tagGXDATETIME));
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!buffer || buffer->Alloc(static_cast<unsigned long>(n ? n : 1)) != GX_OK) return GXE_OUTOFMEMORY;
  std::memset(buffer->GetAddress(), 0, n ? n : 1);
  if (HRESULT hr = GetValueByOrd(ordinal, reinterpret_cast<char*>(buffer->GetAddress()), static_cast<unsigned long>(n));
      hr != GX_OK)
    return hr;
  *out = buffer.detach();
  return GX_OK;
}

// Reads the next piece of a LONG straight from the cursor, so columns must be read in select-list
// order. GX_OK with a null buffer means that nothing more of this column is pending.
HRESULT GXDSORCLResultSet::GetValuePieceByOrd(unsigned long ordinal, IGXBuffer** out, unsigned long maxLength,
                                              unsigned long* length) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  if (length) *length = 0;
  if (!m_cda) return Refuse(GXM_ORCL_RS_CANNOT, 4, "the rows were given up");
  if (ordinal == 0 || ordinal > m_columns.size()) return GXE_CF_POINTER;
  // Return code 0 means that no piece is waiting and the row is complete.
  if (m_cda->rc == 0) return GX_OK;
  if (!m_columns[ordinal - 1].isLong) return Refuse(GXM_ORCL_RS_NOPIECE, 4, "");
  const bool text = m_columns[ordinal - 1].cType == GXOCI_LONG;
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  // A text piece gets one byte more for its terminator, and a maximum of 0 still allocates a byte.
  if (!buffer || buffer->Alloc(maxLength + (text ? 1 : 0) + (maxLength == 0 ? 1 : 0)) != GX_OK) return GXE_OUTOFMEMORY;
  // The pending piece may be an earlier LONG column's: those pieces are
  // passed over; past the column asked for, nothing of it is pending.
  char scratch[1024];
  while (m_cda->rc == GXOCI_PIECE_PENDING) {
    uint8_t piece = 0;
    void* context = nullptr;
    uint32_t iteration = 0, index = 0;
    if (ogetpi(m_cda, &piece, &context, &iteration, &index) != 0) return LogOci("Resultset GetValuePieceByOrd");
    const auto pending = static_cast<unsigned long>(reinterpret_cast<intptr_t>(context));
    if (pending > ordinal) return GX_OK;
    const bool mine = pending == ordinal;
    // Goes in as the room available and comes back as the bytes received. Pieces of an earlier
    // column land in scratch, and the loop goes on.
    uint32_t received = mine ? static_cast<uint32_t>(maxLength) : sizeof scratch;
    if (osetpi(m_cda, piece, mine ? static_cast<void*>(buffer->GetAddress()) : scratch, &received) != 0)
      return LogOci("Resultset GetValuePieceByOrd");
    ofetch(m_cda);
    const uint16_t code = m_cda->rc;
    if (code != 0 && code != GXOCI_NO_DATA && code != GXOCI_NULL_VALUE && code != GXOCI_PIECE_PENDING &&
        code != GXOCI_TRUNCATED)
      return LogOci("Resultset GetValuePieceByOrd");
    if (!mine) continue;
    if (text) buffer->GetAddress()[received] = 0;
    // Adds up over the pieces, so GetValueSize reports the bytes of a LONG read so far in this
    // row: pieces of 1000 and 500 give 1500.
    m_longRead[ordinal - 1] += received;
    if (length) *length = received;
    *out = buffer.detach();
    return GX_OK;
  }
  if (m_cda->rc != 0) return Refuse(GXM_ORCL_RS_NOPIECE, 4, "");
  return GX_OK;
}

HRESULT GXDSORCLResultSet::GetValueSize(unsigned long ordinal, unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = 0;
  if (HRESULT hr = Check(ordinal); hr != GX_OK) return hr;
  const Slot s = SlotOf(ordinal);
  *out = s.column->isLong ? m_longRead[ordinal - 1] : (s.isNull ? 0 : s.length);
  return GX_OK;
}

HRESULT GXDSORCLResultSet::WasNull(unsigned long ordinal, char* out) {
  if (!out || ordinal == 0 || ordinal > m_columns.size()) return GXE_POINTER;
  *out = 0;
  if (HRESULT hr = Check(ordinal); hr != GX_OK) return hr;
  *out = SlotOf(ordinal).isNull ? 1 : 0;
  return GX_OK;
}

// Uses oflng on the cursor's current row, independent of the block. The string is sized first
// because oflng writes into it, and is then cut to what was received; on failure it is left empty.
HRESULT GXDSORCLResultSet::ReadLong(unsigned long ordinal, size_t size, std::string* out) {
  out->assign(size, 0);
  uint32_t received = 0;
  if (!m_cda || oflng(m_cda, static_cast<int32_t>(ordinal), out->data(), static_cast<int32_t>(size), GXOCI_VARCHAR2,
                      &received, 0) != 0) {
    out->clear();
    if (!m_cda) return Refuse(GXM_ORCL_RS_CANNOT, 4, "the rows were given up");
    return LogOci("Resultset oflng()");
  }
  out->resize(received);
  return GX_OK;
}

// Cuts to size - 1 bytes and always terminates when there is room at all: "hello" into 4 bytes
// becomes "hel".
HRESULT GXDSORCLResultSet::CopyOut(const std::string& text, char* buffer, unsigned long size) {
  if (size == 0) return GX_OK;
  const size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return GX_OK;
}

// Signed results pass through long before the unsigned conversion, so casting the result back to
// long restores -1. Text is read by atoi, which takes leading digits: "42abc" gives 42.
HRESULT GXDSORCLResultSet::GetValueInt(unsigned long ordinal, unsigned long* out) {
  if (!out) return GXE_POINTER;
  if (HRESULT hr = Check(ordinal); hr != GX_OK) return hr;
  const Slot s = SlotOf(ordinal);
  if (s.column->isLong) {
    if (s.column->cType != GXOCI_LONG) return Refuse(GXM_ORCL_RS_CANNOT, 4, "LONG RAW as a number");
    std::string text;
    if (HRESULT hr = ReadLong(ordinal, kLongIntBytes, &text); hr != GX_OK) return hr;
    *out = static_cast<unsigned long>(static_cast<long>(std::atoi(text.c_str())));
    return GX_OK;
  }
  if (s.isNull) {
    *out = 0;
    return GX_OK;
  }
  switch (s.column->cType) {
    case GXOCI_VARCHAR2: {
      // Fetched text has a length but no promised terminator, so it is copied into a string before
      // atoi sees it.
      const std::string text(reinterpret_cast<const char*>(s.data), s.length);
      *out = static_cast<unsigned long>(static_cast<long>(std::atoi(text.c_str())));
      return GX_OK;
    }
    case GXOCI_INTEGER: {
      int32_t n;
      std::memcpy(&n, s.data, sizeof n);
      *out = static_cast<unsigned long>(static_cast<long>(n));
      return GX_OK;
    }
    case GXOCI_FLOAT: {
      double x;
      std::memcpy(&x, s.data, sizeof x);
      *out = static_cast<unsigned long>(static_cast<long>(ToInt32(x)));
      return GX_OK;
    }
    default: return Refuse(GXM_ORCL_RS_CANNOT, 4, "a date or raw value as a number");
  }
}

HRESULT GXDSORCLResultSet::GetValueDouble(unsigned long ordinal, double* out) {
  if (!out) return GXE_POINTER;
  if (HRESULT hr = Check(ordinal); hr != GX_OK) return hr;
  const Slot s = SlotOf(ordinal);
  // Tested before the null flag, so a LONG column is refused whatever its indicator says.
  if (!s.data) return Refuse(GXM_ORCL_RS_CANNOT, 4, "a LONG value as a number");
  if (s.isNull) {
    *out = 0;
    return GX_OK;
  }
  switch (s.column->cType) {
    case GXOCI_FLOAT: std::memcpy(out, s.data, sizeof *out); return GX_OK;
    case GXOCI_INTEGER: {
      int32_t n;
      std::memcpy(&n, s.data, sizeof n);
      *out = n;
      return GX_OK;
    }
    case GXOCI_VARCHAR2:
      *out = std::strtod(std::string(reinterpret_cast<const char*>(s.data), s.length).c_str(), nullptr);
      return GX_OK;
    default: return Refuse(GXM_ORCL_RS_CANNOT, 4, "a date or raw value as a number");
  }
}

HRESULT GXDSORCLResultSet::GetValueString(unsigned long ordinal, char* buffer, unsigned long size) {
  if (!buffer) return GXE_POINTER;
  if (size) buffer[0] = 0;
  if (HRESULT hr = Check(ordinal); hr != GX_OK) return hr;
  const Slot s = SlotOf(ordinal);
  // A null value is an error unless m_logicalNull is set; then numbers are formatted as 0 and text
  // comes out empty. A null date still ends in GXE_NOTAVAILABLE, because GetValueDateString
  // rejects the all-zero record.
  if (s.isNull && !m_logicalNull) return GXE_NOTAVAILABLE;
  char text[64];
  switch (s.column->dbType) {
    case GXDT_DATETIME: case GXDT_DATE: case GXDT_TIME: return GetValueDateString(ordinal, buffer, size);
    case GXDT_DOUBLE: {
      double x = 0;
      if (!s.isNull) std::memcpy(&x, s.data, sizeof x);
      const GXDSORCLColumnDesc& d = s.column->desc->Desc();
      // Precision serves as the minimum width and scale as the decimals, both capped at 16:
      // precision 5 and scale 2 turn 3.14159 into " 3.14". Without a positive scale, %lf prints
      // six decimals.
      if (d.scale > 0)
        std::snprintf(text, sizeof text, "%*.*lf", static_cast<int>(std::min(d.precision, 16ul)),
                      static_cast<int>(std::min(d.scale, 16l)), x);
      else
        std::snprintf(text, sizeof text, "%lf", x);
      return CopyOut(text, buffer, size);
    }
    case GXDT_INT: {
      int32_t n = 0;
      if (!s.isNull) {
        // An integer column may have been defined as a float, so the external type decides how its
        // bytes are read.
        if (s.column->cType == GXOCI_INTEGER) {
          std::memcpy(&n, s.data, sizeof n);
        } else {
          double x;
          std::memcpy(&x, s.data, sizeof x);
          n = ToInt32(x);
        }
      }
      std::snprintf(text, sizeof text, "%d", n);
      return CopyOut(text, buffer, size);
    }
    default:
      if (s.column->isLong) {
        std::string value;
        if (HRESULT hr = ReadLong(ordinal, std::min<size_t>(kLongStringBytes, size ? size - 1 : 0), &value); hr != GX_OK)
          return hr;
        return CopyOut(value, buffer, size);
      }
      return GetValueByOrd(ordinal, buffer, size);
  }
}

// A column that is no date gives GX_OK and a cleared record, so callers that must tell the two
// apart check the type first, as GetValueDateString does.
HRESULT GXDSORCLResultSet::GetValueDateTime(unsigned long ordinal, tagGXDATETIME* out) {
  if (!out) return GXE_POINTER;
  *out = {};
  if (ordinal == 0 || ordinal > m_columns.size()) {
    m_module->Log(GXM_ORCL_RS_NOCOLUMN, 4);
    return GXE_CF_POINTER;
  }
  if (!IsDate(m_columns[ordinal - 1].dbType)) return GX_OK;
  // Zeroed because GetValueByOrd clears only the first byte for a null; a null date therefore
  // comes out as all zeros.
  char record[sizeof(tagGXDATETIME)] = {};
  if (HRESULT hr = GetValueByOrd(ordinal, record, sizeof record); hr != GX_OK) {
    m_module->Log(GXM_ORCL_RS_NODATE, 4);
    return hr;
  }
  std::memcpy(out, record, sizeof *out);
  return GX_OK;
}

HRESULT GXDSORCLResultSet::GetValueDateString(unsigned long ordinal, char* buffer, unsigned long size) {
  if (!buffer || size == 0) return GXE_POINTER;
  buffer[0] = 0;
  if (ordinal == 0 || ordinal > m_columns.size()) {
    m_module->Log(GXM_ORCL_RS_NOCOLUMN, 4);
    return GXE_CF_POINTER;
  }
  if (!IsDate(m_columns[ordinal - 1].dbType)) return Refuse(GXM_ORCL_RS_NOTDATE, 4, "");
  tagGXDATETIME d;
  if (HRESULT hr = GetValueDateTime(ordinal, &d); hr != GX_OK) return hr;
  // All zeros is how a null date arrives here, and it has no text form.
  if (!d.year && !d.month && !d.day && !d.hour && !d.minute && !d.second) return GXE_NOTAVAILABLE;
  if (d.month < 1 || d.month > 12) return GXE_NOTAVAILABLE;
  char text[48];
  // Gives, for example, "Mar 05 2021 14:07:09", 20 characters, which CopyOut shortens if the
  // buffer is smaller.
  std::snprintf(text, sizeof text, "%s %02d %04d %02d:%02d:%02d", kMonths[d.month - 1], d.day, d.year, d.hour, d.minute,
                d.second);
  return CopyOut(text, buffer, size);
}

HRESULT GXDSORCLResultSet::GetValueText(unsigned long ordinal, char* buffer, unsigned long size) {
  if (!buffer) return GX_OK;
  if (size) buffer[0] = 0;
  if (HRESULT hr = Check(ordinal); hr != GX_OK) return hr;
  const Slot s = SlotOf(ordinal);
  // Other column types return GX_OK with an empty text; nothing is converted here.
  if (s.column->dbType != GXDT_TEXT && s.column->dbType != GXDT_BINARY) return GX_OK;
  if (s.column->isLong) {
    std::string value;
    // A LONG is read up to the caller's own buffer size, without the cap that GetValueString
    // applies.
    if (HRESULT hr = ReadLong(ordinal, size ? size - 1 : 0, &value); hr != GX_OK) return hr;
    return CopyOut(value, buffer, size);
  }
  if (s.isNull || size == 0) return GX_OK;
  const size_t n = std::min<size_t>(s.length, size - 1);
  std::memcpy(buffer, s.data, n);
  buffer[n] = 0;
  return GX_OK;
}

HRESULT GXDSORCLResultSet::GetValueTextPiece(unsigned long ordinal, unsigned long maxLength, char* buffer,
                                             unsigned long size) {
  if (!buffer) return GXE_NOTAVAILABLE;
  if (size) buffer[0] = 0;
  if (ordinal == 0 || ordinal > m_columns.size()) return GXE_CF_POINTER;
  if (m_columns[ordinal - 1].dbType != GXDT_TEXT) return Refuse(GXM_ORCL_RS_CANNOT, 4, "no text column");
  GXPtr<IGXBuffer> piece;
  unsigned long length = 0;
  if (HRESULT hr = GetValuePieceByOrd(ordinal, piece.put(), maxLength, &length); hr != GX_OK) return hr;
  // No piece left is not an error: the buffer stays the empty string set above.
  if (!piece || size == 0) return GX_OK;
  const size_t n = std::min<size_t>(length, size - 1);
  std::memcpy(buffer, piece->GetAddress(), n);
  buffer[n] = 0;
  return GX_OK;
}

HRESULT GXDSORCLResultSet::GetValueBinary(unsigned long ordinal, unsigned char* buffer, unsigned long size) {
  if (!buffer) return GX_OK;
  if (HRESULT hr = Check(ordinal); hr != GX_OK) return hr;
  const Slot s = SlotOf(ordinal);
  // A null value, a LONG RAW or a column that is not binary returns GX_OK with the buffer
  // untouched, so GX_OK alone does not say that bytes were copied.
  if (s.column->dbType != GXDT_BINARY || !s.data || s.isNull) return GX_OK;
  std::memcpy(buffer, s.data, std::min<size_t>(s.length, size));
  return GX_OK;
}

HRESULT GXDSORCLResultSet::GetValueBinaryPiece(unsigned long ordinal, unsigned long maxLength, unsigned char* buffer,
                                               unsigned long size) {
  if (!buffer) return GXE_NOTAVAILABLE;
  if (ordinal == 0 || ordinal > m_columns.size()) return GXE_CF_POINTER;
  const unsigned long type = m_columns[ordinal - 1].dbType;
  // Text columns are accepted as well, and their piece is copied as plain bytes without a
  // terminator.
  if (type != GXDT_BINARY && type != GXDT_TEXT) return Refuse(GXM_ORCL_RS_CANNOT, 4, "no binary column");
  GXPtr<IGXBuffer> piece;
  unsigned long length = 0;
  if (HRESULT hr = GetValuePieceByOrd(ordinal, piece.put(), maxLength, &length); hr != GX_OK) return hr;
  // A piece longer than the caller's buffer is cut, and the cursor has already moved past it, so
  // the rest cannot be read by a further call; size should be at least maxLength.
  if (piece) std::memcpy(buffer, piece->GetAddress(), std::min<size_t>(length, size));
  return GX_OK;
}
