// GXJDBCResultSet: the front end's wrapper of every result set a driver
// hands out. Drivers fetch forward only, a block (fetch size) of rows at a
// time, into a page the front end gives them (GetPageSize, SetBuffer,
// BindBuffer, FetchData, SetRow). On top of that the wrapper gives:
//
// - forward-only (1003): Next, with the statement's maximum rows applied,
//   answering 38 past the last row;
// - scroll-insensitive (1004): free positioning (Absolute, Relative,
//   Previous, First, Last, BeforeFirst, AfterLast, IsLast ...) by fetching
//   pages into a page cache (result_set_cache.h) and pointing the driver at
//   the page that holds the wanted row;
// - checks before every call (closed, no driver result set, column numbers,
//   a current row, updatability), each refusal logged; values, metadata,
//   streams and row updates are the driver result set's.
//
// A forward-only, read-only result asked IsLast while the driver's rows are
// still its first page becomes scroll-insensitive (the driver copies its page
// into the cache). Otherwise IsLast never fetches ahead of the row a caller
// may update: it answers from what is known (the row count, once known) and
// else refuses with 0x80240004.
//
// One re-entrant lock per result set around every operation.
#pragma once

#include <memory>
#include <mutex>

#include "gx/basic.h"
#include "gx/data2.h"
#include "gx/eventlog.h"
#include "gx/module_glue.h"
#include "gx/msgdb.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "jdbc/common/driver_result_set.h"
#include "reentrant_lock.h"
#include "result_set_cache.h"

// The operations of IGXDBResultSet in slot order, declared as overrides:
// the class body of every implementation holds these lists in place of its
// own copy; what a class says of one operation stands above the list, under
// the operation's name. GX_RESULT_SET_OVERRIDES is the whole interface, from
// Next to MoveToCurrentRow (the front end's wrapper, the tests' fakes), with
// the runs jdbc/common/driver_result_set.h shares; a driver's result set over
// GXDriverResultSet, which answers the getters it narrows, the positioning
// and the settings itself, declares its own getters
// (GX_DRIVER_RESULT_SET_GETTERS) and the two groups below.
//
// The paging operations, from GetPageSize to SetRow.
#define GX_RESULT_SET_PAGING_OVERRIDES \
  HRESULT GetPageSize(unsigned long* out) override; \
  HRESULT FetchData(int* rows) override; \
  HRESULT BindBuffer() override; \
  HRESULT SetBuffer(unsigned char* page, char copy) override; \
  HRESULT SetRow(int row) override;

// The row changes, from UpdateNull to MoveToCurrentRow.
#define GX_RESULT_SET_CHANGE_OVERRIDES \
  HRESULT UpdateNull(unsigned long column) override; \
  HRESULT UpdateBoolean(unsigned long column, char value) override; \
  HRESULT UpdateByte(unsigned long column, unsigned char value) override; \
  HRESULT UpdateShort(unsigned long column, short value) override; \
  HRESULT UpdateInt(unsigned long column, int value) override; \
  HRESULT UpdateLong(unsigned long column, long value) override; \
  HRESULT UpdateFloat(unsigned long column, float value) override; \
  HRESULT UpdateDouble(unsigned long column, double value) override; \
  HRESULT UpdateString(unsigned long column, const char* value) override; \
  HRESULT UpdateBytes(unsigned long column, const unsigned char* bytes) override; \
  HRESULT UpdateDate(unsigned long column, tagGXDate* value) override; \
  HRESULT UpdateTime(unsigned long column, tagGXTime* value) override; \
  HRESULT UpdateTimestamp(unsigned long column, tagGXTimestamp* value) override; \
  HRESULT UpdateAsciiStream(unsigned long column, unsigned long length) override; \
  HRESULT UpdateBinaryStream(unsigned long column, unsigned long length) override; \
  HRESULT GetBlobColumn(unsigned long* out) override; \
  HRESULT UpdateBlobPiece(const unsigned char* bytes, int length) override; \
  HRESULT InsertRow(unsigned long* pendingLongData) override; \
  HRESULT UpdateRow(unsigned long* pendingLongData) override; \
  HRESULT DeleteRow() override; \
  HRESULT RefreshRow() override; \
  HRESULT CancelRowUpdates() override; \
  HRESULT MoveToInsertRow() override; \
  HRESULT MoveToCurrentRow() override;

#define GX_RESULT_SET_OVERRIDES \
  GX_RESULT_SET_READ_OVERRIDES \
  HRESULT GetBoolean(unsigned long column, char* out) override; \
  HRESULT GetByte(unsigned long column, unsigned char* out) override; \
  HRESULT GetShort(unsigned long column, short* out) override; \
  HRESULT GetInt(unsigned long column, int* out) override; \
  HRESULT GetLong(unsigned long column, long* out) override; \
  HRESULT GetFloat(unsigned long column, float* out) override; \
  HRESULT GetDouble(unsigned long column, double* out) override; \
  HRESULT GetDate(unsigned long column, tagGXDate* out) override; \
  HRESULT GetBytes(unsigned long column, IGXBuffer** out) override; \
  HRESULT GetTime(unsigned long column, tagGXTime* out) override; \
  HRESULT GetTimestamp(unsigned long column, tagGXTimestamp* out) override; \
  GX_RESULT_SET_STREAM_OVERRIDES \
  HRESULT GetCurBufferSize(unsigned long* out) override; \
  HRESULT IsBeforeFirst(char* out) override; \
  HRESULT IsAfterLast(char* out) override; \
  HRESULT IsFirst(char* out) override; \
  HRESULT IsLast(char* out) override; \
  HRESULT BeforeFirst() override; \
  HRESULT AfterLast() override; \
  HRESULT First(char* out) override; \
  HRESULT Last(char* out) override; \
  HRESULT GetRow(unsigned long* out) override; \
  HRESULT Absolute(int row, char* hasRow) override; \
  HRESULT Relative(int rows, char* hasRow) override; \
  HRESULT Previous(char* hasRow) override; \
  GX_RESULT_SET_PAGING_OVERRIDES \
  HRESULT GetColumnCount(unsigned long* out) override; \
  HRESULT SetFetchDirection(int direction) override; \
  HRESULT GetFetchDirection(int* out) override; \
  HRESULT SetFetchSize(int rows) override; \
  HRESULT GetFetchSize(int* out) override; \
  HRESULT GetType(int* out) override; \
  HRESULT GetConcurrency(int* out) override; \
  HRESULT RowUpdated(char* out) override; \
  HRESULT RowInserted(char* out) override; \
  HRESULT RowDeleted(char* out) override; \
  GX_RESULT_SET_CHANGE_OVERRIDES

// Message ids of "gxdata" (kind 2; those with an argument take the
// operation's name).
constexpr unsigned long GXM_DA2_RS_NODRIVER = 0x80160070;     // "%s fails -- resultset is null"
constexpr unsigned long GXM_DA2_RS_CLOSED = 0x80160075;       // operation
constexpr unsigned long GXM_DA2_RS_BADARG = 0x801600CA;       // operation
constexpr unsigned long GXM_DA2_RS_NOSCROLL = 0x801600CD;
constexpr unsigned long GXM_DA2_RS_ABSOLUTEZERO = 0x801600CE;
constexpr unsigned long GXM_DA2_RS_NOROW = 0x801600CF;
constexpr unsigned long GXM_DA2_RS_READONLY = 0x801600D3;
constexpr unsigned long GXM_DA2_RS_NOTINSERTROW = 0x801600D4;
constexpr unsigned long GXM_DA2_RS_DIRECTION = 0x801600D6;
constexpr unsigned long GXM_DA2_RS_FETCHSIZE = 0x801600D7;
constexpr unsigned long GXM_DA2_RS_ISLAST = 0x801600E2;       // IsLast not answerable without fetching ahead

// Position flags.
constexpr unsigned long GX_RS_BEFORE_FIRST = 1;
constexpr unsigned long GX_RS_FIRST = 2;
constexpr unsigned long GX_RS_LAST = 4;
constexpr unsigned long GX_RS_AFTER_LAST = 8;
constexpr unsigned long GX_RS_INSERT_ROW = 16;

class GXJDBCResultSet final : public IGXDBResultSet {
 public:
  static constexpr unsigned long kCacheBuffers = 10;

  // References the module and the driver result set; reads the maximum
  // rows from the driver `statement` (null: none), which is not kept.
  GXJDBCResultSet(IGXData2Module* module, IGXDBResultSet* resultSet, IGXDBStatement* statement);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  // GetPageSize: the wrapper's own paging operations do nothing; SetRow
  // makes a row of the driver's page current.
  GX_RESULT_SET_OVERRIDES

  // For the tests: the position flags and the page cache (null unless scrolling).
  unsigned long PositionFlags() const { return m_flags; }
  const GXResultSetCache* Cache() const { return m_cache.get(); }

 private:
  ~GXJDBCResultSet();

  // The checks; 0 when the operation may go on.
  HRESULT CheckErrors(const char* name);
  HRESULT CheckGetErrors(unsigned long column, const void* out, unsigned long size, const char* name) {
    if (m_closed || !m_driver || column < 1 || column > m_columns || !out || size == 0 || !OnRow())
      return RefuseGet(column, out, size, name);
    return GX_OK;
  }
  HRESULT RefuseGet(unsigned long column, const void* out, unsigned long size, const char* name);
  HRESULT CheckUpdateErrors(unsigned long column, const char* name);
  HRESULT Refuse(unsigned long message, HRESULT code, const char* name = nullptr);
  bool OnRow() const { return !(m_flags & (GX_RS_BEFORE_FIRST | GX_RS_AFTER_LAST | GX_RS_INSERT_ROW)); }
  HRESULT ScrollTo(int row);
  HRESULT FetchPage(long page, int* rows, long* bufferIndex);
  HRESULT MakeScrollable();
  HRESULT NoRow(unsigned long flags, char* hasRow);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXReentrantLock m_mutex;
  GXPtr<IGXData2Module> m_module;
  GXPtr<IGXDBResultSet> m_driver;
  GXPtr<IGXDBError> m_error;
  GXPtr<IGXEventLog> m_log;
  GXPtr<IGXMsgDB> m_msgdb;
  std::unique_ptr<GXResultSetCache> m_cache;

  int m_currentRow = 0;  // forward-only: the absolute row; scrolling: the row in the current page
  unsigned long m_flags = GX_RS_BEFORE_FIRST;
  int m_pageFirst = 0, m_pageLast = 0;
  int m_rowsFetched = 0;
  int m_rowCount = 0;
  bool m_countKnown = false;
  int m_fetches = 0;   // forward-only: the driver fetches so far
  long m_currentBuffer = 0;
  long m_currentPage = -1;
  int m_fetchSize = 1;
  int m_type = GX_JDBC_TYPE_FORWARD_ONLY;
  int m_concurrency = GX_JDBC_CONCUR_READ_ONLY;
  int m_direction = GX_JDBC_FETCH_FORWARD;
  int m_maxRows = 0;
  unsigned long m_columns = 0;
  bool m_closed = false;
};
