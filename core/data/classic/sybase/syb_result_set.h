// GXDSSYBResultSet: the rows of one result of a command wrapper.
//
// It describes the result's columns once, binds them with array binding
// (one ct_fetch fills up to rows-per-fetch rows of every bound column) into
// a block it owns, and answers the getters from the current row of that
// block. Without buffering one block is bound once and every batch lands in
// it; with buffering each batch is bound to a block of its own, the blocks
// allowed doubling as needed within RSBufferMaxBuffSize, so that every row
// stays readable and MoveTo can go back. TEXT and IMAGE columns are never
// bound: they are read in pieces straight from the command, a row per fetch.
//
// The first short batch (or the end of the rows) finishes the command and
// gives the connection back; rows already held stay readable. A result set
// of a callable statement shares its command (the statement reads further
// results from it) and never cancels it.
#pragma once

#include <ctpublic.h>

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
#include "syb_cda.h"
#include "syb_error.h"
#include "syb_table.h"

class GXDSSYBModule;
class GXDSSYBConn;

// Messages of the result set.
constexpr uint32_t GXM_SYB_RS_NODATE = 0x8031004A;
constexpr uint32_t GXM_SYB_RS_NOTDATE = 0x8031004B;
constexpr uint32_t GXM_SYB_RS_NOCOLUMN = 0x8031004C;

class GXDSSYBResultSet final : public GXDescribedResultSet<GXDSSYBResultSet, GXDSSYBTable, GXDSSYBErrorFace> {
 public:
  // keepCommand: the wrapper is the maker's, whose own clean-up ends the
  // command (else the result set cancels what is left of it).
  // sharedCommand: never cancel the command (a callable statement's).
  GXDSSYBResultSet(GXDSSYBConn* conn, GXDSSYBModule* module, gxsyb::GXCda* cda, const GXRowBufferProps& props,
                   bool keepCommand, bool sharedCommand);
  GXDSSYBResultSet(const GXDSSYBResultSet&) = delete;
  GXDSSYBResultSet& operator=(const GXDSSYBResultSet&) = delete;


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

  // The text of at most `size` bytes a value is read into by the text
  // getters (a binary value of no bytes copies nothing).
  HRESULT GetValueBuffByOrd(unsigned long ordinal, char* text, unsigned long size);

  // Blocks the buffer may hold before its next doubling.
  unsigned long SlotCount() const { return m_slotCount; }
  // Bytes of the blocks allocated.
  size_t BufferBytes() const { return m_blocks.size() * m_blockBytes; }
  bool HoldsCommand() const { return m_cda != nullptr; }

 private:
  friend class GXDescribedResultSet<GXDSSYBResultSet, GXDSSYBTable, GXDSSYBErrorFace>;
  ~GXDSSYBResultSet();

  struct Column {
    const GXDSSYBColumnDesc* desc = nullptr;  // the description table's
    CS_DATAFMT format{};                      // as bound (count = rows per fetch)
    CS_INT cType = 0;
    size_t size = 0;    // bytes of one element; 0 for TEXT and IMAGE
    size_t offset = 0;  // where its elements start in a block
    unsigned long dbType = 0;
    bool isLong = false;
  };
  // A TEXT or IMAGE value of the current row: the bytes read so far, and
  // what its first piece told.
  struct LongValue {
    bool known = false;  // its first piece was read
    bool isNull = false;
    std::string ahead;   // bytes read ahead (to learn the null) not yet handed out
    unsigned long read = 0;
  };

  // A bound datetime as a date record in the caller's 16 bytes.
  [[gnu::noinline]] HRESULT DateValue(const uint8_t* data, char* buffer) const;
  [[gnu::noinline]] HRESULT GetValueByOrdRare(unsigned long ordinal, char* buffer, unsigned long size);
  HRESULT GetTableDescription();
  HRESULT InitSize();
  HRESULT AllocBuffer();
  HRESULT ExtendBuffer();
  HRESULT BindBuffer();
  void FlushLongData();
  // Finishes the command (unless shared) and gives the wrapper and the
  // connection back.
  void ReleaseRSConn();
  void SetRow(unsigned long row);

  // GXE_CF_POINTER for a bad ordinal, GXE_NOTAVAILABLE without a current row.
  HRESULT Check(unsigned long ordinal) const {
    if (ordinal - 1 >= m_columns.size()) return GXE_CF_POINTER;  // 0 wraps round
    if (!m_rowData) return GXE_NOTAVAILABLE;
    return GX_OK;
  }
  const uint8_t* DataOf(const Column& c) const { return m_rowData + c.offset + m_rowIndex * c.size; }
  CS_INT LengthOf(size_t column) const { return m_rowLengths[column * m_rowsPerFetch + m_rowIndex]; }
  bool NullOf(size_t column) const { return m_rowIndicators[column * m_rowsPerFetch + m_rowIndex] == CS_NULLDATA; }
  // Reads the first piece of a TEXT or IMAGE value (null or not).
  HRESULT LearnLong(unsigned long ordinal);
  // The next bytes (at most `size`) of a TEXT or IMAGE value.
  HRESULT ReadPiece(unsigned long ordinal, uint8_t* buffer, size_t size, size_t* got);
  HRESULT DateOf(unsigned long ordinal, tagGXDATETIME* out);
  int32_t IntOf(const Column& c, const uint8_t* data) const;
  double DoubleOf(const Column& c, const uint8_t* data) const;

  GXDllLock m_lock;
  GXDSSYBConn* m_conn;      // counted, null once given back
  GXDSSYBModule* m_module;  // counted
  gxsyb::GXCda* m_cda;      // counted, null once given back
  CS_CONTEXT* m_context;    // the module's, for the dates
  std::vector<Column> m_columns;
  std::vector<LongValue> m_long;  // by column; used for TEXT and IMAGE columns
  // One batch's rows: every column's elements (column after column), then
  // one length a column and row, then one indicator a column and row.
  std::vector<std::unique_ptr<uint8_t[]>> m_blocks;
  size_t m_blockBytes = 0, m_lengthsAt = 0, m_indicatorsAt = 0;
  // The current row's block, null before the first row.
  const uint8_t* m_rowData = nullptr;
  const CS_INT* m_rowLengths = nullptr;
  const CS_SMALLINT* m_rowIndicators = nullptr;
  bool m_sized = false;
  bool m_hasLong = false;
  unsigned long m_currentRow = 0, m_rowIndex = 0;
  unsigned long m_rowsFetched = 0, m_lastFetch = 0;
  unsigned long m_rowSize = 0;
  unsigned long m_slotCount = 1;
  bool m_buffering;
  bool m_keepCommand;
  bool m_sharedCommand;
};
