/*
 * Serves the rows of one Sybase result, from the description of its columns to the conversion of
 * single values. The constructor describes the columns, and the first FetchNext has InitSize lay
 * out a block. BindBuffer then points the client library at that block, a fetch fills it, and
 * SetRow aims the current-row pointers into it. Getters of bound columns read through those
 * pointers, so they need a successful FetchNext first, while TEXT and IMAGE values come piecewise
 * from the command through LearnLong and ReadPiece. ReleaseRSConn is the common end for Close, the
 * destructor and the end of the rows; it frees no block.
 */
#include "syb_result_set.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gx/object.h"
#include "gx/value.h"
#include "syb_conn.h"
#include "syb_module.h"
#include "syb_sql_text.h"

using gxsyb::GXCda;

namespace {

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Bytes of a TEXT or IMAGE value read ahead to learn whether it is null.
constexpr size_t kLongAhead = 256;

// Rounds up to the next multiple of 8: 12 gives 16, 16 stays 16.
size_t Round8(size_t n) { return (n + 7) / 8 * 8; }

// Converting a double outside the int32 range is undefined in C++, so the ends are clamped before
// the cast. 3e9 gives 2147483647, and 2.9 is cut to 2. NaN fails every comparison and therefore
// needs its own test first.
int32_t ToInt32(double x) {
  if (std::isnan(x)) return std::signbit(x) ? INT32_MIN : INT32_MAX;
  if (x >= 2147483647.0) return INT32_MAX;
  if (x <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(x);
}

bool IsDate(unsigned long dbType) { return dbType == GXDT_DATETIME || dbType == GXDT_DATE || dbType == GXDT_TIME; }

// `text` into the caller's `size` bytes, terminated within them.
HRESULT CopyOut(const char* text, size_t length, char* buffer, unsigned long size) {
  // With no room even for the terminator nothing is written, and size - 1 below would wrap round.
  // A cut is not reported: "abcdef" into 4 bytes gives "abc" and GX_OK.
  if (size == 0) return GX_OK;
  const size_t n = std::min<size_t>(length, size - 1);
  std::memcpy(buffer, text, n);
  buffer[n] = 0;
  return GX_OK;
}

}  // namespace

// --- Life -----------------------------------------------------------------------------

GXDSSYBResultSet::GXDSSYBResultSet(GXDSSYBConn* conn, GXDSSYBModule* module, GXCda* cda,
                                   const GXRowBufferProps& props, bool keepCommand, bool sharedCommand)
    : m_conn(conn), m_module(module), m_cda(cda), m_buffering(props.buffering), m_keepCommand(keepCommand),
      m_sharedCommand(sharedCommand) {
  // Three references are taken here. Those on the connection and the command go back in
  // ReleaseRSConn, perhaps long before the object dies; the one on the module lasts until the
  // destructor, because the getters still log and convert dates through it after the connection is
  // gone.
  m_conn->AddRef();
  m_module->AddRef();
  m_cda->AddRef();
  m_context = m_module->ClientContext();
  TakeLimits(props, m_module->Config());
  // The result is not looked at here: if the columns cannot be counted, m_table stays null and
  // GetNumColumns answers GXE_NOTAVAILABLE.
  GetTableDescription();
}

GXDSSYBResultSet::~GXDSSYBResultSet() {
  ReleaseRSConn();
  m_module->Release();
}

// May be called repeatedly: each pointer is set to null as its reference is dropped, so a later
// call finds nothing to do. After it m_cda and m_conn are null, and code that runs later has to
// test them.
void GXDSSYBResultSet::ReleaseRSConn() {
  if (m_cda) {
    if (!m_keepCommand && !m_sharedCommand) {
      // CT-Library takes either a connection or a command here, hence the null first argument.
      // CS_CANCEL_ALL drops every result still pending on the command, which is why a kept or
      // shared command must not reach this line.
      if (m_cda->Valid()) ct_cancel(nullptr, m_cda->Command(), CS_CANCEL_ALL);
      m_cda->SetState(GXCda::kFinished);
    }
    std::exchange(m_cda, nullptr)->Release();
  }
  if (m_conn) std::exchange(m_conn, nullptr)->Release();
}

// The flags are ignored. The blocks stay, so bound values of the current row can still be read,
// whereas TEXT and IMAGE reads fail once the command is gone.
HRESULT GXDSSYBResultSet::Close(unsigned long) {
  ReleaseRSConn();
  return GX_OK;
}

// --- Description and buffer ---------------------------------------------------------------

HRESULT GXDSSYBResultSet::GetTableDescription() {
  auto table = GXPtr<GXDSSYBTable>::Adopt(new (std::nothrow) GXDSSYBTable(nullptr, m_module));
  if (!table) return GXE_OUTOFMEMORY;
  CS_INT count = 0;
  if (m_cda->getNumColumns(&count) != GX_OK) return GXE_NOTAVAILABLE;
  for (CS_INT position = 1; position <= count; ++position) {
    CS_DATAFMT format{};
    // A column that cannot be described ends the list; those before it are kept, and ordinals run
    // only up to them.
    if (m_cda->describe(position, &format) != GX_OK) break;
    // A second column of one name is still described (and found by position).
    table->AddColumn(format, static_cast<unsigned long>(position));
  }
  m_table = std::move(table);
  m_columns.resize(m_table->ColumnCount());
  // m_long runs parallel to m_columns, so one index serves both.
  m_long.assign(m_columns.size(), LongValue{});
  for (size_t i = 0; i < m_columns.size(); ++i) {
    Column& c = m_columns[i];
    const GXDSSYBColumn* column = m_table->Column(static_cast<unsigned long>(i + 1));
    if (!column) return GXE_NOTAVAILABLE;
    // Points into the table held by m_table, so that table has to stay in place as long as
    // m_columns is used.
    c.desc = &column->Desc();
    c.isLong = c.desc->IsALongColumn();
    c.dbType = c.desc->DBType();
    c.cType = c.desc->CType();
    c.desc->GetFormat(&c.format);
  }
  return GX_OK;
}

// Fixes the row size, the number of blocks allowed and the layout of a block. It runs once, from
// the first FetchNext, and before any block is allocated, since AllocBuffer, BindBuffer and SetRow
// all rely on the offsets set here.
HRESULT GXDSSYBResultSet::InitSize() {
  m_sized = true;
  if (!m_table) return GXE_NOTAVAILABLE;
  m_rowSize = 0;
  for (Column& c : m_columns) {
    // A type without a held form is read as its bytes.
    if (!c.desc->Known()) c.format.datatype = c.cType = CS_BINARY_TYPE;
    // A long column takes no space in the row. A bound one gets at least 1 byte, even where the
    // description gives a length of 0.
    c.size = c.isLong ? 0 : static_cast<size_t>(std::max<CS_INT>(c.format.maxlength, 1));
    if (c.isLong) {
      // A single long column brings the whole result down to one row per fetch. This must be
      // settled for all columns before the second loop, which multiplies every size by
      // m_rowsPerFetch.
      m_rowsPerFetch = 1;  // pieces are read from the command's current row
      m_hasLong = true;
    }
    m_rowSize += static_cast<unsigned long>(c.size);
  }
  if (m_buffering && m_rowSize > 0) {
    // The division is guarded by the m_rowSize test above. With 100-byte rows, m_maxSize 10000,
    // m_maxRows 50 and 20 rows per fetch, limit is min(100, 50) = 50 and m_slotCount is 50 / 20 +
    // 1 = 3.
    const unsigned long limit = std::max(1ul, std::min(m_maxSize / m_rowSize, m_maxRows));
    m_slotCount = limit / m_rowsPerFetch + 1;
  }
  // Each column's elements start on 8 bytes, as its widest type needs.
  m_blockBytes = 0;
  // Example with columns of 4 and 10 bytes and 3 rows per fetch: the first starts at 0 (12 bytes,
  // rounded to 16), the second at 16 (30, rounded to 32). The lengths then start at 48 (6 of 4
  // bytes), the indicators at 72 (6 of 2 bytes, rounded to 16), and the block has 88 bytes.
  for (Column& c : m_columns) {
    c.offset = m_blockBytes;
    c.format.count = static_cast<CS_INT>(m_rowsPerFetch);
    m_blockBytes += Round8(c.size * m_rowsPerFetch);
  }
  const size_t slots = m_columns.size() * m_rowsPerFetch;
  m_lengthsAt = m_blockBytes;
  m_indicatorsAt = m_lengthsAt + Round8(slots * sizeof(CS_INT));
  m_blockBytes = std::max<size_t>(m_indicatorsAt + Round8(slots * sizeof(CS_SMALLINT)), 8);
  return GX_OK;
}

HRESULT GXDSSYBResultSet::AllocBuffer() {
  if (!m_table) return GXE_NOTAVAILABLE;
  // The limit is tested against all the blocks allowed, not just those allocated so far. The
  // product is formed in 64 bits, as unsigned long may have only 32.
  if (static_cast<uint64_t>(m_rowSize) * m_rowsPerFetch * m_slotCount > m_bufferLimit) return GXE_OUTOFMEMORY;
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[m_blockBytes]());
  if (!block) return GXE_OUTOFMEMORY;
  // The vector may move its pointers as it grows, but not the blocks they own, so bound addresses
  // and the current-row pointers stay valid.
  m_blocks.push_back(std::move(block));
  return GX_OK;
}

// Raises only the number of blocks allowed; AllocBuffer does the allocating. On refusal
// m_slotCount is unchanged.
HRESULT GXDSSYBResultSet::ExtendBuffer() {
  const uint64_t slots = static_cast<uint64_t>(m_slotCount) * 2;
  if (static_cast<uint64_t>(m_rowSize) * m_rowsPerFetch * slots > m_bufferLimit) return GXE_OUTOFMEMORY;
  m_slotCount = static_cast<unsigned long>(slots);
  return GX_OK;
}

HRESULT GXDSSYBResultSet::BindBuffer() {
  size_t slot = 0;
  if (m_buffering) {
    // The rows fetched so far pick the block for the next batch: with 20 rows per fetch and 40
    // rows held it is block 2. The index grows by at most one a batch, so a single doubling is
    // enough to cover it.
    slot = m_rowsFetched / m_rowsPerFetch;
    if (slot >= m_slotCount)
      if (HRESULT hr = ExtendBuffer(); hr != GX_OK) return hr;
    while (m_blocks.size() <= slot)
      if (HRESULT hr = AllocBuffer(); hr != GX_OK) return hr;
  }
  uint8_t* base = m_blocks[slot].get();
  auto* lengths = reinterpret_cast<CS_INT*>(base + m_lengthsAt);
  auto* indicators = reinterpret_cast<CS_SMALLINT*>(base + m_indicatorsAt);
  for (size_t i = 0; i < m_columns.size(); ++i) {
    Column& c = m_columns[i];
    if (c.isLong) continue;
    // Each column gets a run of m_rowsPerFetch lengths and indicators of its own. With 3 rows per
    // fetch, the second column's entries are 3 to 5; LengthOf and NullOf compute the same index.
    if (m_cda->bind(static_cast<CS_INT>(i + 1), &c.format, base + c.offset, lengths + i * m_rowsPerFetch,
                    indicators + i * m_rowsPerFetch) != GX_OK)
      return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

// --- Fetching ---------------------------------------------------------------------------------

void GXDSSYBResultSet::FlushLongData() {
  if (m_hasLong)
    for (LongValue& v : m_long) v = LongValue{};
}

// Makes `row`, counted from 1, the current one; it must already be held. With 20 rows per fetch,
// row 45 is index 4 of block 2 when buffering. Without buffering it is index 4 of the single
// block, which holds just the latest batch.
void GXDSSYBResultSet::SetRow(unsigned long row) {
  m_currentRow = row;
  const unsigned long n = row - 1;
  const unsigned long slot = m_buffering ? n / m_rowsPerFetch : 0;
  m_rowIndex = n % m_rowsPerFetch;
  const uint8_t* base = m_blocks[slot].get();
  m_rowData = base;
  m_rowLengths = reinterpret_cast<const CS_INT*>(base + m_lengthsAt);
  m_rowIndicators = reinterpret_cast<const CS_SMALLINT*>(base + m_indicatorsAt);
}

// Steps to a row already held if there is one, and otherwise fetches a batch. When no row follows,
// m_currentRow and the row pointers are left alone, so the last row stays current and further
// calls give the same answer.
HRESULT GXDSSYBResultSet::FetchNext() {
  FlushLongData();
  if (!m_sized)
    if (HRESULT hr = InitSize(); hr != GX_OK) return hr;
  if (m_currentRow < m_rowsFetched) {
    if (m_rowIndex + 1 < m_rowsPerFetch && m_rowData) {  // the next row of the block
      ++m_currentRow;
      ++m_rowIndex;
    } else {
      SetRow(m_currentRow + 1);
    }
    return GX_OK;
  }
  // The command was given back earlier and the rows held are used up.
  if (!m_cda) return GX_DA_NOMOREROWS;
  if (m_columns.empty()) {  // a write or DDL: no rows
    ReleaseRSConn();
    return GX_DA_NOMOREROWS;
  }
  if (m_blocks.empty())
    if (HRESULT hr = AllocBuffer(); hr != GX_OK) return hr;
  // Unbuffered batches land in the same block, so the binding made before the first row goes on
  // serving. With buffering every batch needs a new binding, or it would overwrite rows still
  // held.
  if (m_currentRow == 0 || m_buffering)
    if (HRESULT hr = BindBuffer(); hr != GX_OK) return hr;
  CS_INT n = 0;
  const HRESULT fetched = m_cda->fetch(&n);
  if (fetched == GX_SYB_NO_DATA) {
    if (!m_sharedCommand) ReleaseRSConn();
    return GX_DA_NOMOREROWS;
  }
  if (fetched != GX_OK) {
    // Logged before the release, which sets m_conn to null and with it takes away the handle the
    // message needs.
    DSSYBLogError(m_module, m_conn ? m_conn->Handle() : nullptr, "FetchNext: ", Error());
    if (!m_sharedCommand) ReleaseRSConn();
    return GXE_NOTAVAILABLE;
  }
  m_rowsFetched += static_cast<unsigned long>(n);
  m_lastFetch = static_cast<unsigned long>(n);
  SetRow(m_currentRow + 1);
  // A short batch is the last: the command ends and the connection goes
  // back while the rows stay readable.
  if (static_cast<unsigned long>(n) < m_rowsPerFetch && !m_sharedCommand) {
    // With 50 rows per fetch, a batch of 30 ends up here; a full batch of 50 does not, and it
    // takes another fetch to learn that nothing follows. Results with long columns fetch one row
    // at a time, so a fetched row is not short and its command stays open for the pieces. The
    // state is set before ReleaseRSConn, which clears m_cda.
    if (m_cda->Valid()) ct_cancel(nullptr, m_cda->Command(), CS_CANCEL_CURRENT);
    m_cda->SetState(GXCda::kDone);
    ReleaseRSConn();
  }
  return GX_OK;
}

// Going back needs buffering, since otherwise earlier batches are overwritten. Going forward runs
// through FetchNext, so a row past the end returns its GX_DA_NOMOREROWS and leaves the last row
// current.
HRESULT GXDSSYBResultSet::MoveTo(unsigned long row) {
  if (row == 0) return GXE_POINTER;
  if (row < m_currentRow) {
    if (!m_buffering) return GXE_NOTAVAILABLE;
    FlushLongData();
    SetRow(row);
    return GX_OK;
  }
  while (m_currentRow < row)
    if (HRESULT hr = FetchNext(); hr != GX_OK) return hr;
  return GX_OK;
}

HRESULT GXDSSYBResultSet::GetRowNumber(unsigned long* out) {
  if (!out) return GXE_CF_POINTER;
  *out = m_currentRow;
  return GX_OK;
}

HRESULT GXDSSYBResultSet::RowCount(unsigned long* out) {
  if (!out) return GXE_POINTER;
  // Before the first FetchNext there is no count to give. Afterwards it is the number of rows
  // fetched so far, which is the total only once the end has been reached.
  if (!m_sized) return GXE_NOTAVAILABLE;
  *out = m_rowsFetched;
  return GX_OK;
}

HRESULT GXDSSYBResultSet::GetNumColumns(unsigned long* out) {
  if (!out) return GXE_POINTER;
  if (!m_table) return GXE_NOTAVAILABLE;
  *out = static_cast<unsigned long>(m_columns.size());
  return GX_OK;
}

// --- Values ----------------------------------------------------------------------------------

int32_t GXDSSYBResultSet::IntOf(const Column& c, const uint8_t* data) const {
  // memcpy reads the value without assumptions about alignment or aliasing. Types other than
  // CS_FLOAT_TYPE are taken as a 4-byte integer.
  if (c.cType == CS_FLOAT_TYPE) {
    double x;
    std::memcpy(&x, data, sizeof x);
    return ToInt32(x);
  }
  int32_t n;
  std::memcpy(&n, data, sizeof n);
  return n;
}

double GXDSSYBResultSet::DoubleOf(const Column& c, const uint8_t* data) const {
  if (c.cType == CS_INT_TYPE) {
    int32_t n;
    std::memcpy(&n, data, sizeof n);
    return n;
  }
  double x;
  std::memcpy(&x, data, sizeof x);
  return x;
}

// The getter most callers use: its common cases touch no other function
// but memcpy and the date's crack; the rest go to GetValueByOrdRare.
HRESULT GXDSSYBResultSet::GetValueByOrd(unsigned long ordinal, char* buffer, unsigned long size) {
  const size_t i = ordinal - 1;  // 0 wraps round
  if (!buffer || i >= m_columns.size() || !m_rowData) [[unlikely]]
    return GetValueByOrdRare(ordinal, buffer, size);
  const Column& c = m_columns[i];
  // Lengths and indicators are stored column by column, so the column's run comes first and the
  // row within the batch is added to it.
  const size_t at = i * m_rowsPerFetch + m_rowIndex;
  if (c.isLong || m_rowIndicators[at] == CS_NULLDATA) [[unlikely]]
    return GetValueByOrdRare(ordinal, buffer, size);
  const uint8_t* data = m_rowData + c.offset + m_rowIndex * c.size;
  switch (c.cType) {
    case CS_INT_TYPE:  // sizes the compiler knows: no call
      // A buffer too small for the whole value leaves the switch for GetValueByOrdRare, which
      // copies as many bytes as fit.
      if (size < 4) break;
      std::memcpy(buffer, data, 4);
      return GX_OK;
    case CS_FLOAT_TYPE:
      if (size < 8) break;
      std::memcpy(buffer, data, 8);
      return GX_OK;
    case CS_CHAR_TYPE: {
      if (size == 0) break;
      const size_t length = static_cast<size_t>(std::max<CS_INT>(m_rowLengths[at], 0));
      // Leaves room for the terminator: 5 characters into 5 bytes copy 4, into 6 bytes all 5.
      const size_t n = length < size ? length : size - 1;
      std::memcpy(buffer, data, n);
      buffer[n] = 0;
      return GX_OK;
    }
    case CS_DATETIME_TYPE: {
      // A value shorter than CS_DATETIME must not be read at full width; the rare path fills the
      // missing bytes with zeros.
      if (size < sizeof(tagGXDATETIME) || m_rowLengths[at] < static_cast<CS_INT>(sizeof(CS_DATETIME))) break;
      return DateValue(data, buffer);
    }
    default:
      break;
  }
  return GetValueByOrdRare(ordinal, buffer, size);
}

HRESULT GXDSSYBResultSet::DateValue(const uint8_t* data, char* buffer) const {
  CS_DATETIME when;
  std::memcpy(&when, data, sizeof when);
  tagGXDATETIME t;
  if (GXSYBCrackDateTime(m_context, when, &t) != GX_OK) return GXE_NOTAVAILABLE;
  std::memcpy(buffer, &t, sizeof t);
  return GX_OK;
}

// Takes what the fast path declines: bad arguments, no current row, long columns, nulls and small
// buffers. The buffer is made an empty string first, so a null comes back as GX_OK with empty text
// and WasNull has to be asked to tell it from an empty value.
HRESULT GXDSSYBResultSet::GetValueByOrdRare(unsigned long ordinal, char* buffer, unsigned long size) {
  if (!buffer) return GXE_CF_POINTER;
  if (size) buffer[0] = 0;
  if (ordinal - 1 < m_columns.size() && m_columns[ordinal - 1].isLong) return GXE_NOTAVAILABLE;
  if (HRESULT hr = Check(ordinal); hr != GX_OK) return hr;
  const Column& c = m_columns[ordinal - 1];
  const size_t i = ordinal - 1;
  if (NullOf(i)) return GX_OK;
  const size_t length = static_cast<size_t>(std::max<CS_INT>(LengthOf(i), 0));
  const uint8_t* data = DataOf(c);
  switch (c.cType) {
    case CS_CHAR_TYPE:
      // Texts are terminated within the caller's bytes.
      return CopyOut(reinterpret_cast<const char*>(data), length, buffer, size);
    case CS_DATETIME_TYPE: {
      if (length == 0) return GX_OK;
      if (size < sizeof(tagGXDATETIME)) return GXE_NOTAVAILABLE;
      CS_DATETIME when{};
      std::memcpy(&when, data, std::min(length, sizeof when));
      tagGXDATETIME t;
      if (GXSYBCrackDateTime(m_context, when, &t) != GX_OK) return GXE_NOTAVAILABLE;
      std::memcpy(buffer, &t, sizeof t);
      return GX_OK;
    }
    default:
      // Numbers and binary values are copied as raw bytes, cut to the caller's size and without a
      // terminator.
      std::memcpy(buffer, data, std::min<size_t>(length, size));
      return GX_OK;
  }
}

HRESULT GXDSSYBResultSet::GetValueBuffByOrd(unsigned long ordinal, char* text, unsigned long size) {
  if (HRESULT hr = Check(ordinal); hr != GX_OK) return hr;
  if (!text) return GXE_OUTOFMEMORY;
  const Column& c = m_columns[ordinal - 1];
  if (c.cType == CS_BINARY_TYPE && !c.isLong && LengthOf(ordinal - 1) <= 0) return GX_OK;
  return GetValueByOrd(ordinal, text, size);
}

HRESULT GXDSSYBResultSet::GetValueBuffByOrd(unsigned long ordinal, IGXBuffer** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  if (HRESULT hr = Check(ordinal); hr != GX_OK) return hr;
  const Column& c = m_columns[ordinal - 1];
  if (c.isLong) return GXE_NOTAVAILABLE;
  // One byte more than the column's width, for a terminator. Binary values get exactly their
  // length instead, and an empty or null one returns GX_OK with *out still null, which callers
  // have to test for.
  size_t n = c.size + 1;
  if (c.cType == CS_BINARY_TYPE) {
    n = static_cast<size_t>(std::max<CS_INT>(LengthOf(ordinal - 1), 0));
    if (n == 0 || NullOf(ordinal - 1)) return GX_OK;
  }
  // The date record handed out is larger than the bound CS_DATETIME, so the column's width alone
  // would not hold it.
  if (c.cType == CS_DATETIME_TYPE) n = std::max(n, sizeof(tagGXDATETIME));
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!buffer || buffer->Alloc(static_cast<unsigned long>(n)) != GX_OK) return GXE_OUTOFMEMORY;
  // Cleared because a null writes only the first byte; the rest would otherwise be indeterminate.
  std::memset(buffer->GetAddress(), 0, n);
  if (HRESULT hr = GetValueByOrd(ordinal, reinterpret_cast<char*>(buffer->GetAddress()), static_cast<unsigned long>(n));
      hr != GX_OK)
    return hr;
  *out = buffer.detach();
  return GX_OK;
}

// --- TEXT and IMAGE in pieces ------------------------------------------------------------------

HRESULT GXDSSYBResultSet::LearnLong(unsigned long ordinal) {
  LongValue& v = m_long[ordinal - 1];
  if (v.known) return GX_OK;
  if (!m_cda) return GXE_NOTAVAILABLE;
  v.ahead.resize(kLongAhead);
  CS_INT got = 0;
  const HRESULT hr = m_cda->getData(static_cast<CS_INT>(ordinal), v.ahead.data(), static_cast<CS_INT>(kLongAhead), &got);
  if (hr != GX_OK && hr != GX_SYB_NO_DATA) {
    v.ahead.clear();
    return hr;
  }
  v.ahead.resize(hr == GX_OK ? static_cast<size_t>(std::max<CS_INT>(got, 0)) : 0);
  v.known = true;
  // The server keeps an empty text as a blank: a value of no bytes is null.
  v.isNull = v.ahead.empty();
  return GX_OK;
}

HRESULT GXDSSYBResultSet::ReadPiece(unsigned long ordinal, uint8_t* buffer, size_t size, size_t* got) {
  *got = 0;
  if (HRESULT hr = LearnLong(ordinal); hr != GX_OK) return hr;
  LongValue& v = m_long[ordinal - 1];
  // The bytes read ahead go out first, then the command supplies the rest. With pieces of 100 and
  // 256 bytes ahead, two calls are met from v.ahead alone; the third takes the last 56 and asks
  // the command for 44.
  const size_t ahead = std::min(size, v.ahead.size());
  std::memcpy(buffer, v.ahead.data(), ahead);
  v.ahead.erase(0, ahead);
  *got = ahead;
  if (*got < size && m_cda) {
    CS_INT n = 0;
    const HRESULT hr = m_cda->getData(static_cast<CS_INT>(ordinal), buffer + *got, static_cast<CS_INT>(size - *got), &n);
    if (hr == GX_OK) *got += static_cast<size_t>(std::max<CS_INT>(n, 0));
    else if (hr != GX_SYB_NO_DATA) return hr;
  }
  v.read += static_cast<unsigned long>(*got);
  return GX_OK;
}

// Hands out the next bytes of a value in a new buffer that the caller owns. A used-up value gives
// GX_OK with a length of 0, so callers can loop until then.
HRESULT GXDSSYBResultSet::GetValuePieceByOrd(unsigned long ordinal, IGXBuffer** out, unsigned long pieceSize,
                                             unsigned long* length) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  if (length) *length = 0;
  if (ordinal - 1 >= m_columns.size()) return GXE_CF_POINTER;
  const Column& c = m_columns[ordinal - 1];
  const bool text = c.cType == CS_CHAR_TYPE;
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  // The extra byte holds the terminator of a text piece; it is not counted in *length.
  if (!buffer || buffer->Alloc(pieceSize + 1) != GX_OK) return GXE_OUTOFMEMORY;
  uint8_t* bytes = buffer->GetAddress();
  bytes[0] = 0;
  size_t got = 0;
  if (c.isLong) {
    // LearnLong accepts an already known value without looking at the command, and ReadPiece would
    // then hand out the bytes ahead and seem to reach the end. This test refuses the read instead.
    if (!m_cda) return GXE_NOTAVAILABLE;
    if (HRESULT hr = ReadPiece(ordinal, bytes, pieceSize, &got); hr != GX_OK) return hr;
  } else {
    // A bound value in pieces of its bytes in the row.
    if (HRESULT hr = Check(ordinal); hr != GX_OK) return hr;
    LongValue& v = m_long[ordinal - 1];
    const size_t total = NullOf(ordinal - 1) ? 0 : static_cast<size_t>(std::max<CS_INT>(LengthOf(ordinal - 1), 0));
    const size_t from = std::min<size_t>(v.read, total);
    got = std::min<size_t>(total - from, pieceSize);
    std::memcpy(bytes, DataOf(c) + from, got);
    v.read += static_cast<unsigned long>(got);
  }
  if (text) bytes[got] = 0;
  if (length) *length = static_cast<unsigned long>(got);
  *out = buffer.detach();
  return GX_OK;
}

HRESULT GXDSSYBResultSet::GetValueSize(unsigned long ordinal, unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = 0;
  if (HRESULT hr = Check(ordinal); hr != GX_OK) return hr;
  const size_t i = ordinal - 1;
  // For a long column this is the number of bytes handed out so far, not the full size, which is
  // not known until the value has been read through.
  if (m_columns[i].isLong) *out = m_long[i].read;
  else *out = NullOf(i) ? 0 : static_cast<unsigned long>(std::max<CS_INT>(LengthOf(i), 0));
  return GX_OK;
}

HRESULT GXDSSYBResultSet::WasNull(unsigned long ordinal, char* out) {
  if (!out || ordinal == 0 || ordinal > m_columns.size()) return GXE_POINTER;
  *out = 1;
  // Without a row the answer is null with GX_OK, not an error.
  if (!m_rowData || m_lastFetch == 0) return GX_OK;
  const size_t i = ordinal - 1;
  if (m_columns[i].isLong) {
    // Learnt from the value's first piece, which is kept for the reads.
    if (HRESULT hr = LearnLong(ordinal); hr != GX_OK) return hr;
    *out = m_long[i].isNull ? 1 : 0;
    return GX_OK;
  }
  *out = NullOf(i) ? 1 : 0;
  return GX_OK;
}

// --- Typed getters ------------------------------------------------------------------------------

HRESULT GXDSSYBResultSet::GetValueInt(unsigned long ordinal, unsigned long* out) {
  if (!out) return GXE_CF_POINTER;
  if (HRESULT hr = Check(ordinal); hr != GX_OK) return hr;
  const Column& c = m_columns[ordinal - 1];
  if (c.isLong) return GXE_NOTAVAILABLE;
  *out = 0;
  // A null reads as 0 with GX_OK. A negative number is widened through long, so -1 becomes the
  // largest unsigned long and turns back into -1 when cast to long.
  if (NullOf(ordinal - 1)) return GX_OK;
  switch (c.cType) {
    case CS_INT_TYPE: case CS_FLOAT_TYPE:
      *out = static_cast<unsigned long>(static_cast<long>(IntOf(c, DataOf(c))));
      return GX_OK;
    case CS_CHAR_TYPE: {
      // The bytes in the block carry no terminator, so they are copied by length into a string
      // before parsing. Parsing stops at the first unsuitable character: "12abc" gives 12, "abc"
      // gives 0.
      const std::string text(reinterpret_cast<const char*>(DataOf(c)),
                             static_cast<size_t>(std::max<CS_INT>(LengthOf(ordinal - 1), 0)));
      *out = static_cast<unsigned long>(static_cast<long>(std::atoi(text.c_str())));
      return GX_OK;
    }
    default: return GXE_NOTAVAILABLE;
  }
}

HRESULT GXDSSYBResultSet::GetValueDouble(unsigned long ordinal, double* out) {
  if (!out) return GXE_CF_POINTER;
  if (HRESULT hr = Check(ordinal); hr != GX_OK) return hr;
  const Column& c = m_columns[ordinal - 1];
  if (c.isLong) return GXE_NOTAVAILABLE;
  *out = 0;
  if (NullOf(ordinal - 1)) return GX_OK;
  switch (c.cType) {
    case CS_INT_TYPE: case CS_FLOAT_TYPE: *out = DoubleOf(c, DataOf(c)); return GX_OK;
    case CS_CHAR_TYPE: {
      const std::string text(reinterpret_cast<const char*>(DataOf(c)),
                             static_cast<size_t>(std::max<CS_INT>(LengthOf(ordinal - 1), 0)));
      *out = std::strtod(text.c_str(), nullptr);
      return GX_OK;
    }
    default: return GXE_NOTAVAILABLE;
  }
}

HRESULT GXDSSYBResultSet::GetValueString(unsigned long ordinal, char* buffer, unsigned long size) {
  if (!buffer) return GXE_POINTER;
  if (size) buffer[0] = 0;
  if (HRESULT hr = Check(ordinal); hr != GX_OK) return hr;
  const Column& c = m_columns[ordinal - 1];
  char isNull = 0;
  // For a long column this may read from the command; the bytes are kept for later pieces.
  if (HRESULT hr = WasNull(ordinal, &isNull); hr != GX_OK) return hr;
  // Without m_logicalNull a null is an error. With it, numbers are printed from 0 and dates and
  // texts come out empty.
  if (isNull && !m_logicalNull) return GXE_NOTAVAILABLE;
  char text[96];
  switch (c.dbType) {
    case GXDT_DATETIME: case GXDT_DATE: case GXDT_TIME:
      return isNull ? GX_OK : GetValueDateString(ordinal, buffer, size);
    case GXDT_DOUBLE: {
      const double x = isNull || c.isLong ? 0 : DoubleOf(c, DataOf(c));
      const CS_DATAFMT& db = c.desc->DBFormat();
      // With a scale, the column's precision becomes the minimum width: 3.14159 at precision 10
      // and scale 2 gives "3.14" after six blanks. Without one, %lf prints six decimals, so 5
      // gives "5.000000".
      if (db.scale > 0)
        std::snprintf(text, sizeof text, "%*.*lf", std::clamp<int>(db.precision, 0, 40),
                      std::clamp<int>(db.scale, 0, 40), x);
      else
        std::snprintf(text, sizeof text, "%lf", x);
      return CopyOut(text, std::strlen(text), buffer, size);
    }
    case GXDT_INT: {
      std::snprintf(text, sizeof text, "%d", isNull || c.isLong ? 0 : IntOf(c, DataOf(c)));
      return CopyOut(text, std::strlen(text), buffer, size);
    }
    default:
      return GetValueBuffByOrd(ordinal, buffer, size);
  }
}

HRESULT GXDSSYBResultSet::DateOf(unsigned long ordinal, tagGXDATETIME* out) {
  // Zeroed because a null date returns GX_OK and writes no record; GetValueDateString recognises
  // it by its fields all being 0.
  char record[sizeof(tagGXDATETIME)] = {};
  const HRESULT hr = GetValueByOrd(ordinal, record, sizeof record);
  std::memcpy(out, record, sizeof *out);
  return hr;
}

HRESULT GXDSSYBResultSet::GetValueDateString(unsigned long ordinal, char* buffer, unsigned long size) {
  if (!buffer || size == 0) return GXE_POINTER;
  // Cleared whole, so every failure below leaves an empty string.
  std::memset(buffer, 0, size);
  if (ordinal - 1 >= m_columns.size()) {
    m_module->Log(GXM_SYB_RS_NOCOLUMN, 4);
    return GXE_CF_POINTER;
  }
  if (!IsDate(m_columns[ordinal - 1].dbType)) {
    m_module->Log(GXM_SYB_RS_NOTDATE, 4);
    return GXE_NOTAVAILABLE;
  }
  tagGXDATETIME d{};
  if (HRESULT hr = DateOf(ordinal, &d); hr != GX_OK) {
    m_module->Log(GXM_SYB_RS_NODATE, 4);
    return hr;
  }
  if (!d.year && !d.month && !d.day && !d.hour && !d.minute && !d.second) return GXE_NOTAVAILABLE;
  char text[64];
  // A month outside 1 to 12 is shown as Jan, which keeps the index within the table. A usual
  // result is "Mar 05 2021 14:07:09".
  const int month = d.month >= 1 && d.month <= 12 ? d.month - 1 : 0;
  std::snprintf(text, sizeof text, "%s %02d %04d %02d:%02d:%02d", kMonths[month], d.day, d.year, d.hour, d.minute,
                d.second);
  // Cut to the caller's bytes.
  return CopyOut(text, std::strlen(text), buffer, size);
}

HRESULT GXDSSYBResultSet::GetValueText(unsigned long ordinal, char* buffer, unsigned long size) {
  if (!buffer) return GX_OK;
  if (ordinal - 1 >= m_columns.size()) return GXE_CF_POINTER;
  const Column& c = m_columns[ordinal - 1];
  // Columns of other types are passed over with GX_OK and the buffer untouched.
  if (c.dbType != GXDT_TEXT && c.dbType != GXDT_BINARY) return GX_OK;
  return GetValueBuffByOrd(ordinal, buffer, size);
}

HRESULT GXDSSYBResultSet::GetValueBinary(unsigned long ordinal, unsigned char* buffer, unsigned long size) {
  if (!buffer) return GX_OK;
  if (ordinal - 1 >= m_columns.size()) return GXE_CF_POINTER;
  if (m_columns[ordinal - 1].dbType != GXDT_BINARY) return GX_OK;
  GXPtr<IGXBuffer> value;
  if (HRESULT hr = GetValueBuffByOrd(ordinal, value.put()); hr != GX_OK) return hr;
  // An empty or null binary value arrives as a null pointer with GX_OK; nothing is copied then.
  if (value) std::memcpy(buffer, value->GetAddress(), std::min<size_t>(value->GetSize(), size));
  return GX_OK;
}

HRESULT GXDSSYBResultSet::GetValueTextPiece(unsigned long ordinal, unsigned long pieceSize, char* buffer,
                                            unsigned long size) {
  if (!buffer) return GXE_NOTAVAILABLE;
  if (size) buffer[0] = 0;
  if (ordinal - 1 >= m_columns.size()) return GXE_CF_POINTER;
  if (m_columns[ordinal - 1].dbType != GXDT_TEXT) return GXE_NOTAVAILABLE;
  GXPtr<IGXBuffer> piece;
  unsigned long length = 0;
  if (HRESULT hr = GetValuePieceByOrd(ordinal, piece.put(), pieceSize, &length); hr != GX_OK) return hr;
  // The buffer needs pieceSize + 1 bytes to receive a full piece. The next call goes on after the
  // piece, not after what was copied: with pieceSize 100 and size 50, 49 bytes arrive and the next
  // piece starts at byte 100.
  return CopyOut(reinterpret_cast<const char*>(piece->GetAddress()), length, buffer, size);
}

HRESULT GXDSSYBResultSet::GetValueBinaryPiece(unsigned long ordinal, unsigned long pieceSize, unsigned char* buffer,
                                              unsigned long size) {
  if (!buffer) return GXE_NOTAVAILABLE;
  if (ordinal - 1 >= m_columns.size()) return GXE_CF_POINTER;
  const unsigned long type = m_columns[ordinal - 1].dbType;
  if (type != GXDT_BINARY && type != GXDT_TEXT) return GXE_NOTAVAILABLE;
  GXPtr<IGXBuffer> piece;
  unsigned long length = 0;
  if (HRESULT hr = GetValuePieceByOrd(ordinal, piece.put(), pieceSize, &length); hr != GX_OK) return hr;
  // No null test is needed here, as GetValuePieceByOrd sets the buffer whenever it returns GX_OK,
  // even for a piece of no bytes. The piece's length is not passed on to the caller.
  std::memcpy(buffer, piece->GetAddress(), std::min<size_t>(length, size));
  return GX_OK;
}
