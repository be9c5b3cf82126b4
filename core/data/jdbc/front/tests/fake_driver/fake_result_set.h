// The fake driver's result set: forward-only, a fetch size of rows at a time
// into a page laid out as the drivers lay theirs (column by column, each
// column's values and then its lengths, every part 8-byte aligned), on its
// own page or the one the front end gives it (SetBuffer), the getters reading
// row (row − 1) mod fetch size of the page (SetRow).
#pragma once

#include <memory>
#include <vector>

#include "fake_table.h"
#include "gx/basic.h"
#include "gx/data2.h"
#include "gx/module_glue.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "jdbc/common/jdbc_error.h"

class GXFakeResultSet final : public IGXDBResultSet {
 public:
  GXFakeResultSet(std::shared_ptr<const GXFakeTable> table, int type, int concurrency, int fetchSize,
                  std::shared_ptr<GXFakeDriverActivity> activity);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT Next(char* hasRow) override;
  HRESULT Close() override;
  HRESULT WasNull(char* out) override;
  HRESULT GetString(unsigned long column, char* buffer, unsigned long size) override;
  HRESULT GetBoolean(unsigned long column, char* out) override;
  HRESULT GetByte(unsigned long column, unsigned char* out) override;
  HRESULT GetShort(unsigned long column, short* out) override;
  HRESULT GetInt(unsigned long column, int* out) override;
  HRESULT GetLong(unsigned long column, long* out) override;
  HRESULT GetFloat(unsigned long column, float* out) override;
  HRESULT GetDouble(unsigned long column, double* out) override;
  HRESULT GetDate(unsigned long column, tagGXDate* out) override;
  HRESULT GetBytes(unsigned long column, IGXBuffer** out) override;
  HRESULT GetTime(unsigned long column, tagGXTime* out) override;
  HRESULT GetTimestamp(unsigned long column, tagGXTimestamp* out) override;
  HRESULT GetAsciiStream(unsigned long column, IGXDBStream** out) override;
  HRESULT GetBinaryStream(unsigned long column, IGXDBStream** out) override;
  HRESULT GetCursorName(char* buffer, unsigned long size) override;
  HRESULT GetMetaData(IGXDBResultSetMetaData** out) override;
  HRESULT FindColumn(const char* name, unsigned long* column) override;
  HRESULT GetNextBuffer(unsigned long column, unsigned long size, IGXBuffer** out) override;
  HRESULT GetCurBufferSize(unsigned long* out) override;
  HRESULT IsBeforeFirst(char* out) override;
  HRESULT IsAfterLast(char* out) override;
  HRESULT IsFirst(char* out) override;
  HRESULT IsLast(char* out) override;
  HRESULT BeforeFirst() override;
  HRESULT AfterLast() override;
  HRESULT First(char* out) override;
  HRESULT Last(char* out) override;
  HRESULT GetRow(unsigned long* out) override;
  HRESULT Absolute(int row, char* hasRow) override;
  HRESULT Relative(int rows, char* hasRow) override;
  HRESULT Previous(char* hasRow) override;
  HRESULT GetPageSize(unsigned long* out) override;
  HRESULT FetchData(int* rows) override;
  HRESULT BindBuffer() override;
  HRESULT SetBuffer(unsigned char* page, char copy) override;
  HRESULT SetRow(int row) override;
  HRESULT GetColumnCount(unsigned long* out) override;
  HRESULT SetFetchDirection(int direction) override;
  HRESULT GetFetchDirection(int* out) override;
  HRESULT SetFetchSize(int rows) override;
  HRESULT GetFetchSize(int* out) override;
  HRESULT GetType(int* out) override;
  HRESULT GetConcurrency(int* out) override;
  HRESULT RowUpdated(char* out) override;
  HRESULT RowInserted(char* out) override;
  HRESULT RowDeleted(char* out) override;
  HRESULT UpdateNull(unsigned long column) override;
  HRESULT UpdateBoolean(unsigned long column, char value) override;
  HRESULT UpdateByte(unsigned long column, unsigned char value) override;
  HRESULT UpdateShort(unsigned long column, short value) override;
  HRESULT UpdateInt(unsigned long column, int value) override;
  HRESULT UpdateLong(unsigned long column, long value) override;
  HRESULT UpdateFloat(unsigned long column, float value) override;
  HRESULT UpdateDouble(unsigned long column, double value) override;
  HRESULT UpdateString(unsigned long column, const char* value) override;
  HRESULT UpdateBytes(unsigned long column, const unsigned char* bytes) override;
  HRESULT UpdateDate(unsigned long column, tagGXDate* value) override;
  HRESULT UpdateTime(unsigned long column, tagGXTime* value) override;
  HRESULT UpdateTimestamp(unsigned long column, tagGXTimestamp* value) override;
  HRESULT UpdateAsciiStream(unsigned long column, unsigned long length) override;
  HRESULT UpdateBinaryStream(unsigned long column, unsigned long length) override;
  HRESULT GetBlobColumn(unsigned long* out) override;
  HRESULT UpdateBlobPiece(const unsigned char* bytes, int length) override;
  HRESULT InsertRow(unsigned long* pendingLongData) override;
  HRESULT UpdateRow(unsigned long* pendingLongData) override;
  HRESULT DeleteRow() override;
  HRESULT RefreshRow() override;
  HRESULT CancelRowUpdates() override;
  HRESULT MoveToInsertRow() override;
  HRESULT MoveToCurrentRow() override;

  bool Closed() const { return m_closed; }

 private:
  ~GXFakeResultSet() = default;
  // The scripted failure of an operation, recorded in the error chain.
  HRESULT Scripted(const char* operation);
  // The value slot and length of `column` (from 1) in the current row of the page.
  unsigned char* Slot(unsigned long column) const;
  int32_t& Length(unsigned long column) const;
  HRESULT Record(const char* operation, unsigned long column, std::string value);
  void Layout();

  GXBasic m_ref;
  GXDllLock m_lock;
  std::shared_ptr<const GXFakeTable> m_table;
  std::shared_ptr<GXFakeDriverActivity> m_activity;
  GXPtr<GXJDBCDataError> m_error;
  int m_type, m_concurrency, m_fetchSize;
  int m_direction = GX_JDBC_FETCH_FORWARD;
  std::vector<size_t> m_valueOffset, m_lengthOffset, m_width;
  size_t m_pageSize = 0;
  std::unique_ptr<unsigned char[]> m_ownPage;
  unsigned char* m_page = nullptr;
  long m_next = 0;    // the next row of the table to fetch
  int m_inPage = 0;   // rows in the page
  int m_row = 0;      // SetRow's row
  bool m_wasNull = false;
  bool m_closed = false;
};
