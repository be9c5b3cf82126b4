// GXDSORCLResultSet: the rows of one executed query on one OCI cursor.
//
// It describes the select list once, defines the columns once into a block
// of rows it owns and fills it by array fetches (ofen, rows per fetch from
// RS_FETCH_SIZE, RS_INIT_ROWS or RSBufferInitRows). Without buffering only
// the rows of the last fetch are held, in that block. With buffering every
// fetch is copied from it to a block of its own (blocks are allocated a few
// at a time) and every row stays readable (MoveTo can go back); the blocks
// allowed double as needed up to RSBufferMaxBuffSize. LONG and LONG
// RAW columns are read in pieces (a select list with one is fetched a row at
// a time). Cursor and connection are given back as soon as the rows end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver_kit/query_text.h"
#include "driver_kit/result_set_forward.h"
#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "oci7.h"
#include "orcl_cursor.h"
#include "orcl_error.h"
#include "orcl_table.h"

class GXDSORCLModule;
class GXDSORCLConn;

// Messages of the result set.
constexpr uint32_t GXM_ORCL_RS_TOOLARGE = 0x80290033;
constexpr uint32_t GXM_ORCL_RS_NOBLOCKS = 0x80290034;
constexpr uint32_t GXM_ORCL_RS_NOCOLUMNS = 0x80290035;
constexpr uint32_t GXM_ORCL_RS_NOLENGTHS = 0x80290036;
constexpr uint32_t GXM_ORCL_RS_NOPIECE = 0x80290049;
constexpr uint32_t GXM_ORCL_RS_NODATE = 0x8029004A;
constexpr uint32_t GXM_ORCL_RS_NOTDATE = 0x8029004B;
constexpr uint32_t GXM_ORCL_RS_NOCOLUMN = 0x8029004C;
constexpr uint32_t GXM_ORCL_RS_CANNOT = 0x8029004F;

class GXDSORCLResultSet final : public GXDescribedResultSet<GXDSORCLResultSet, GXDSORCLTable, GXDSORCLErrorFace> {
 public:
  // ownsCursor: the cursor is this result set's alone (else a prepared
  // statement's, whose query is cancelled when the rows are given up).
  GXDSORCLResultSet(GXDSORCLConn* conn, GXDSORCLModule* module, GXCda* cursor, const GXRowBufferProps& props,
                    bool ownsCursor);
  GXDSORCLResultSet(const GXDSORCLResultSet&) = delete;
  GXDSORCLResultSet& operator=(const GXDSORCLResultSet&) = delete;


  HRESULT GetRowNumber(unsigned long* out) override;
  HRESULT FetchNext() override;
  HRESULT MoveTo(unsigned long row) override;
  HRESULT RowCount(unsigned long* out) override;
  HRESULT GetNumColumns(unsigned long* out) override;
  HRESULT GetValueByOrd(unsigned long ordinal, char* buffer, unsigned long size) override;
  HRESULT GetValueBuffByOrd(unsigned long ordinal, IGXBuffer** out) override;
  HRESULT GetValuePieceByOrd(unsigned long ordinal, IGXBuffer** out, unsigned long pieceSize,
                             unsigned long* length) override;
  HRESULT GetValueSize(unsigned long ordinal, unsigned long* out) override;
  HRESULT Close(unsigned long flags) override;
  HRESULT GetValueInt(unsigned long ordinal, unsigned long* out) override;
  HRESULT GetValueDouble(unsigned long ordinal, double* out) override;
  HRESULT GetValueString(unsigned long ordinal, char* buffer, unsigned long size) override;
  HRESULT GetValueDateString(unsigned long ordinal, char* buffer, unsigned long size) override;
  HRESULT GetValueText(unsigned long ordinal, char* buffer, unsigned long size) override;
  HRESULT GetValueTextPiece(unsigned long ordinal, unsigned long pieceSize, char* buffer,
                            unsigned long size) override;
  HRESULT GetValueBinary(unsigned long ordinal, unsigned char* buffer, unsigned long size) override;
  HRESULT GetValueBinaryPiece(unsigned long ordinal, unsigned long pieceSize, unsigned char* buffer,
                              unsigned long size) override;
  HRESULT WasNull(unsigned long ordinal, char* out) override;

  // The current row's value as a date and time; 0 and a cleared value for a
  // column that is no date.
  HRESULT GetValueDateTime(unsigned long ordinal, tagGXDATETIME* out);

  // Blocks allowed before the next doubling, and blocks allocated.
  unsigned long BlockCapacity() const { return m_blockCapacity; }
  size_t BlocksAllocated() const { return m_keptBlocks; }
  // Bytes of the blocks allocated (the fetch block and the kept ones).
  size_t BufferBytes() const { return (m_fetchBlock ? m_blockStride : 0) + m_chunks.size() * m_chunkBytes; }
  bool HoldsCursor() const { return m_cursor != nullptr; }

 private:
  friend class GXDescribedResultSet<GXDSORCLResultSet, GXDSORCLTable, GXDSORCLErrorFace>;
  ~GXDSORCLResultSet();

  struct Column {
    GXDSORCLColumn* desc = nullptr;  // the description table's
    int cType = 0;                   // the external type it is defined as
    unsigned long size = 0;          // bytes of one element; 0 for LONG and LONG RAW
    size_t offset = 0;               // where its elements start in a block
    size_t slotBase = 0;             // its first row's length and indicator in a block
    unsigned long dbType = 0;
    bool isLong = false;
  };
  // One fetch's rows in m_blockStride bytes: every column's elements
  // (column after column), then one returned length a column and row, then
  // one indicator a column and row.
  struct Block {
    uint8_t* data;
    uint16_t* lengths;
    int16_t* indicators;
  };
  Block BlockAt(uint8_t* base) const {
    return {base, reinterpret_cast<uint16_t*>(base + m_lengthsAt), reinterpret_cast<int16_t*>(base + m_indicatorsAt)};
  }
  // Kept block `n` (buffering).
  uint8_t* Kept(unsigned long n) const {
    return m_chunks[n / m_blocksPerChunk].get() + (n % m_blocksPerChunk) * m_blockStride;
  }
  // Where a value of the current row lies.
  struct Slot {
    const Column* column;
    const uint8_t* data;  // null for LONG and LONG RAW
    uint16_t length;
    bool isNull;
  };

  HRESULT Describe();
  HRESULT InitSize();
  // The block a fetch fills: allocated (and the allowed blocks doubled)
  // when it is new.
  // The fetch block, made and defined at the first fetch.
  HRESULT AllocBuffer();
  // Room for kept block `n` (the blocks allowed doubled when it is past
  // them, within the limit).
  HRESULT ExtendBuffer(unsigned long n);
  HRESULT BindBuffer();
  // 0, 1403 at the end of the rows, or a failure (logged).
  int FetchData();
  void FlushLongData();
  void ReleaseRSConn();
  void SetRow(unsigned long row);
  // 0 for a column of the current row; GXE_CF_POINTER for a bad ordinal,
  // GXE_NOTAVAILABLE (the error object filled) without a current row.
  HRESULT Check(unsigned long ordinal) {
    if (ordinal - 1 >= m_columnCount) return GXE_CF_POINTER;  // 0 wraps round
    if (!m_rowData) [[unlikely]] return NoRow();
    return GX_OK;
  }
  HRESULT NoRow();
  [[gnu::noinline]] HRESULT GetValueByOrdRare(unsigned long ordinal, char* buffer, unsigned long size);
  Slot SlotOf(unsigned long ordinal) const {
    const Column& c = m_columns[ordinal - 1];
    const size_t at = c.slotBase + m_rowIndex;
    return {&c, c.isLong ? nullptr : m_rowData + c.offset + m_rowIndex * c.size, m_rowLengths[at],
            m_rowIndicators[at] < 0};
  }
  // A getter refused: message `id` logged and put into the error object.
  HRESULT Refuse(uint32_t id, uint32_t severity, const std::string& what);
  HRESULT LogOci(const char* context);
  // Up to `size` bytes of a LONG column of the current row from its start.
  HRESULT ReadLong(unsigned long ordinal, size_t size, std::string* out);
  HRESULT CopyOut(const std::string& text, char* buffer, unsigned long size);

  GXDllLock m_lock;
  GXDSORCLConn* m_conn;      // counted, null once given back
  GXDSORCLModule* m_module;  // counted
  GXCda* m_cursor;           // counted, null once given back
  cda_def* m_cda;            // the cursor's data area while held
  std::vector<Column> m_columns;
  unsigned long m_columnCount = 0;
  std::unique_ptr<uint8_t[]> m_fetchBlock;          // what ofen fills
  std::vector<std::unique_ptr<uint8_t[]>> m_chunks;  // buffering: the kept blocks
  unsigned long m_keptBlocks = 0;
  unsigned long m_blocksPerChunk = 1;
  size_t m_blockStride = 0, m_chunkBytes = 0, m_lengthsAt = 0, m_indicatorsAt = 0;
  // The current row's block, null before the first row.
  const uint8_t* m_rowData = nullptr;
  const uint16_t* m_rowLengths = nullptr;
  const int16_t* m_rowIndicators = nullptr;
  std::vector<unsigned long> m_longRead;  // bytes of each LONG column read in the row
  size_t m_blockBytes = 0;
  size_t m_blockSlots = 0;  // columns × rows per fetch
  bool m_sized = false;
  unsigned long m_currentRow = 0;
  unsigned long m_rowBlock = 0, m_rowIndex = 0;
  unsigned long m_rowsFetched = 0;
  unsigned long m_rowWidth = 0;
  unsigned long m_blockCapacity = 1;
  bool m_buffering;
  bool m_ownsCursor;
  bool m_hasSelectList = true;  // a query (else a write, DDL or block)
};
