// GXDSORCLResultSet: the rows of one executed query on one OCI cursor.
//
// It describes the select list once, defines the columns into blocks of
// rows it owns and fills them by array fetches (ofen, rows per fetch from
// RS_FETCH_SIZE, RS_INIT_ROWS or RSBufferInitRows). With buffering on every
// fetch goes to a new block and every row stays readable (MoveTo can go
// back); the blocks allowed double as needed up to RSBufferMaxBuffSize.
// Without buffering only the rows of the last fetch are held. LONG and LONG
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

class GXDSORCLResultSet final : public GXDriverResultSetBase, public GXDSORCLErrorFace {
 public:
  // ownsCursor: the cursor is this result set's alone (else a prepared
  // statement's, whose query is cancelled when the rows are given up).
  GXDSORCLResultSet(GXDSORCLConn* conn, GXDSORCLModule* module, GXCda* cursor, const GXRowBufferProps& props,
                    bool ownsCursor);
  GXDSORCLResultSet(const GXDSORCLResultSet&) = delete;
  GXDSORCLResultSet& operator=(const GXDSORCLResultSet&) = delete;

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT GetRowNumber(unsigned long* out) override;
  HRESULT FetchNext() override;
  HRESULT MoveTo(unsigned long row) override;
  HRESULT RowCount(unsigned long* out) override;
  HRESULT GetNumColumns(unsigned long* out) override;
  HRESULT GetValueByOrd(unsigned long ordinal, char* buffer, unsigned long size) override;
  HRESULT GetValueBuffByOrd(unsigned long ordinal, IGXBuffer** out) override;
  HRESULT GetValuePieceByOrd(unsigned long ordinal, IGXBuffer** out, unsigned long pieceSize,
                             unsigned long* length) override;
  HRESULT EnumColumns(IGXColumn** out) override;
  HRESULT EnumColumnReset() override;
  HRESULT GetColumnByOrd(unsigned long ordinal, IGXColumn** out) override;
  HRESULT GetColumnOrdinal(const char* column, unsigned long* out) override;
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

  unsigned long RowsPerFetch() const { return m_rowsPerFetch; }
  // Blocks allowed before the next doubling, and blocks allocated.
  unsigned long BlockCapacity() const { return m_blockCapacity; }
  size_t BlocksAllocated() const { return m_blocks.size(); }
  // Bytes of the blocks allocated.
  size_t BufferBytes() const { return m_blocks.size() * (m_blockBytes + 2 * m_blockSlots * sizeof(uint16_t)); }
  bool HoldsCursor() const { return m_cursor != nullptr; }

 private:
  ~GXDSORCLResultSet();

  struct Column {
    GXDSORCLColumn* desc = nullptr;  // the description table's
    int cType = 0;                   // the external type it is defined as
    unsigned long size = 0;          // bytes of one element; 0 for LONG and LONG RAW
    size_t offset = 0;               // where its elements start in a block
    unsigned long dbType = 0;
    bool isLong = false;
  };
  // One fetch's rows: every column's elements (column after column), then
  // one returned length and one indicator a column and row.
  struct Block {
    std::unique_ptr<uint8_t[]> data;
    std::unique_ptr<uint16_t[]> lengths;
    std::unique_ptr<int16_t[]> indicators;
  };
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
  HRESULT BlockFor(unsigned long block);
  HRESULT BindBuffer(unsigned long block);
  // 0, 1403 at the end of the rows, or a failure (logged).
  int FetchData();
  void FlushLongData();
  void ReleaseRSConn();
  void SetRow(unsigned long row);
  HRESULT Check(unsigned long ordinal);
  Slot SlotOf(unsigned long ordinal) const;
  // A getter refused: message `id` logged and put into the error object.
  HRESULT Refuse(uint32_t id, uint32_t severity, const std::string& what);
  HRESULT LogOci(const char* context);
  // Up to `size` bytes of a LONG column of the current row from its start.
  HRESULT ReadLong(unsigned long ordinal, size_t size, std::string* out);
  HRESULT CopyOut(const std::string& text, char* buffer, unsigned long size);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXDSORCLConn* m_conn;      // counted, null once given back
  GXDSORCLModule* m_module;  // counted
  GXCda* m_cursor;           // counted, null once given back
  cda_def* m_cda;            // the cursor's data area while held
  GXPtr<GXDSORCLTable> m_table;  // the description, or null
  std::vector<Column> m_columns;
  std::vector<Block> m_blocks;
  std::vector<unsigned long> m_longRead;  // bytes of each LONG column read in the row
  size_t m_blockBytes = 0;
  size_t m_blockSlots = 0;  // columns × rows per fetch
  bool m_sized = false;
  bool m_bound = false;  // buffering off: block 0 is defined
  unsigned long m_currentRow = 0;
  unsigned long m_rowBlock = 0, m_rowIndex = 0;
  unsigned long m_rowsFetched = 0;
  unsigned long m_rowWidth = 0;
  unsigned long m_rowsPerFetch;
  unsigned long m_maxRows, m_maxSize, m_bufferLimit;
  unsigned long m_blockCapacity = 1;
  bool m_buffering;
  bool m_ownsCursor;
  bool m_logicalNull;
};
