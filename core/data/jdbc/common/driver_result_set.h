// GXDriverResultSet: what the drivers' forward-only result sets share: the
// reference count, the error object and the interfaces it answers, the
// settings taken from the statement (or from the options of a result set
// made without one), the positioning operations the front end's wrapper
// answers itself (empty successes), the getters that narrow GetLong and
// GetDouble, the date getters over one date record, and the row-state
// answers. A driver supplies its values, its paging and its refusals.
#pragma once

#include <new>

#include "gx/basic.h"
#include "gx/data2.h"
#include "gx/dataaccess.h"
#include "gx/ptr.h"
#include "gx/records.h"
#include "jdbc/common/jdbc_error.h"

// Two runs of IGXDBResultSet's operations in slot order, declared as
// overrides: the first reads (Next to GetString) and the streams and names
// (GetAsciiStream to GetNextBuffer). GX_RESULT_SET_OVERRIDES of
// jdbc/front/jdbc_result_set.h (the whole interface) is made of them and the
// rest; GX_DRIVER_RESULT_SET_GETTERS is what a driver's result set over
// GXDriverResultSet supplies of the reading, from Next to GetNextBuffer: the
// operations the base leaves open (it narrows GetLong and GetDouble and reads
// the dates through DateTime). Its paging and row changes follow in the class
// (GX_RESULT_SET_PAGING_OVERRIDES and GX_RESULT_SET_CHANGE_OVERRIDES).
#define GX_RESULT_SET_READ_OVERRIDES \
  HRESULT Next(char* hasRow) override; \
  HRESULT Close() override; \
  HRESULT WasNull(char* out) override; \
  HRESULT GetString(unsigned long column, char* buffer, unsigned long size) override;
#define GX_RESULT_SET_STREAM_OVERRIDES \
  HRESULT GetAsciiStream(unsigned long column, IGXDBStream** out) override; \
  HRESULT GetBinaryStream(unsigned long column, IGXDBStream** out) override; \
  HRESULT GetCursorName(char* buffer, unsigned long size) override; \
  HRESULT GetMetaData(IGXDBResultSetMetaData** out) override; \
  HRESULT FindColumn(const char* name, unsigned long* column) override; \
  HRESULT GetNextBuffer(unsigned long column, unsigned long size, IGXBuffer** out) override;
#define GX_DRIVER_RESULT_SET_GETTERS \
  GX_RESULT_SET_READ_OVERRIDES \
  HRESULT GetLong(unsigned long column, long* out) override; \
  HRESULT GetDouble(unsigned long column, double* out) override; \
  HRESULT GetBytes(unsigned long column, IGXBuffer** out) override; \
  GX_RESULT_SET_STREAM_OVERRIDES

// The positioning operations of a driver's result set, from IsBeforeFirst
// to Previous: empty successes, as the front end's wrapper answers them
// itself over the driver's pages (GXDriverResultSet and the result sets
// that do not derive from it).
#define GX_DRIVER_RESULT_SET_POSITIONING \
  HRESULT IsBeforeFirst(char*) override { return GX_OK; } \
  HRESULT IsAfterLast(char*) override { return GX_OK; } \
  HRESULT IsFirst(char*) override { return GX_OK; } \
  HRESULT IsLast(char*) override { return GX_OK; } \
  HRESULT BeforeFirst() override { return GX_OK; } \
  HRESULT AfterLast() override { return GX_OK; } \
  HRESULT First(char*) override { return GX_OK; } \
  HRESULT Last(char*) override { return GX_OK; } \
  HRESULT GetRow(unsigned long*) override { return GX_OK; } \
  HRESULT Absolute(int, char*) override { return GX_OK; } \
  HRESULT Relative(int, char*) override { return GX_OK; } \
  HRESULT Previous(char*) override { return GX_OK; }

// Where a result set without a statement takes its settings.
struct GXDriverResultSetOptions {
  int fetchSize = 10;
  int type = GX_JDBC_TYPE_FORWARD_ONLY;
  int concurrency = GX_JDBC_CONCUR_READ_ONLY;
  int direction = GX_JDBC_FETCH_FORWARD;
  unsigned long maxFieldSize = 0;
};

class GXDriverResultSet : public IGXDBResultSet {
 public:
  // A null out GXE_CF_POINTER; IUnknown, IGXObject and IGXDBResultSet this
  // object, IGXDBError and IGXError its error object; else GXE_CF_NOINTERFACE.
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (!out) return GXE_CF_POINTER;
    *out = nullptr;
    IUnknown* found = nullptr;
    if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXDBResultSet) found = this;
    else if ((iid == IID_IGXDBError || iid == IID_IGXError) && m_error) found = m_error.get();
    if (!found) return GXE_CF_NOINTERFACE;
    found->AddRef();
    *out = found;
    return GX_OK;
  }
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override {
    const unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }

  // GetLong narrowed, written on success only.
  HRESULT GetBoolean(unsigned long column, char* out) override { return Narrowed(column, out); }
  HRESULT GetByte(unsigned long column, unsigned char* out) override { return Narrowed(column, out); }
  HRESULT GetShort(unsigned long column, short* out) override { return Narrowed(column, out); }
  HRESULT GetInt(unsigned long column, int* out) override { return Narrowed(column, out); }
  HRESULT GetFloat(unsigned long column, float* out) override {
    if (!out) return GXE_CF_POINTER;
    double d = 0;
    const HRESULT hr = GetDouble(column, &d);
    if (hr == GX_OK) *out = static_cast<float>(d);
    return hr;
  }
  // The fields of the column's date record (DateTime); the fraction in
  // nanoseconds.
  HRESULT GetDate(unsigned long column, tagGXDate* out) override {
    if (!out) return GXE_CF_POINTER;
    tagGXDATETIME d{};
    const HRESULT hr = DateTime(column, &d);
    *out = {d.year, d.month, d.day};
    return hr;
  }
  HRESULT GetTime(unsigned long column, tagGXTime* out) override {
    if (!out) return GXE_CF_POINTER;
    tagGXDATETIME d{};
    const HRESULT hr = DateTime(column, &d);
    *out = {d.hour, d.minute, d.second};
    return hr;
  }
  HRESULT GetTimestamp(unsigned long column, tagGXTimestamp* out) override {
    if (!out) return GXE_CF_POINTER;
    tagGXDATETIME d{};
    const HRESULT hr = DateTime(column, &d);
    *out = {d.year, d.month, d.day, d.hour, d.minute, d.second, static_cast<int32_t>(d.millisecond) * 1000000};
    return hr;
  }

  HRESULT GetCurBufferSize(unsigned long* out) override {
    if (!out) return BadArgument("GetCurBufferSize");
    *out = m_pieceSize;
    return GX_OK;
  }
  HRESULT GetColumnCount(unsigned long* out) override {
    if (!out) return BadArgument("GetColumnCount");
    *out = ColumnCount();
    return GX_OK;
  }

  GX_DRIVER_RESULT_SET_POSITIONING
  HRESULT SetFetchDirection(int) override { return GX_OK; }
  HRESULT SetFetchSize(int) override { return GX_OK; }
  HRESULT GetFetchDirection(int* out) override { return Setting(m_direction, out); }
  HRESULT GetFetchSize(int* out) override { return Setting(m_fetchSize, out); }
  HRESULT GetType(int* out) override { return Setting(m_type, out); }
  HRESULT GetConcurrency(int* out) override { return Setting(m_concurrency, out); }
  // Always 0.
  HRESULT RowUpdated(char* out) override { return NoChange(out, "RowUpdated"); }
  HRESULT RowInserted(char* out) override { return NoChange(out, "RowInserted"); }
  HRESULT RowDeleted(char* out) override { return NoChange(out, "RowDeleted"); }

  virtual unsigned long ColumnCount() const = 0;
  GXJDBCDataError* Error() const { return m_error.get(); }

 protected:
  // The settings of `statement`, else of `options`, else the defaults (a
  // fetch size of 0 or less: 10).
  GXDriverResultSet(IGXDBStatement* statement, const GXDriverResultSetOptions* options)
      : m_error(GXPtr<GXJDBCDataError>::Adopt(new (std::nothrow) GXJDBCDataError())) {
    if (statement) {
      int n = 0;
      if (statement->GetFetchSize(&n) == GX_OK) m_fetchSize = n;
      statement->GetResultSetConcurrency(&m_concurrency);
      statement->GetResultSetType(&m_type);
      statement->GetFetchDirection(&m_direction);
      statement->GetMaxFieldSize(&m_maxFieldSize);
    } else if (options) {
      m_fetchSize = options->fetchSize;
      m_type = options->type;
      m_concurrency = options->concurrency;
      m_direction = options->direction;
      m_maxFieldSize = options->maxFieldSize;
    }
    if (m_fetchSize <= 0) m_fetchSize = 10;
  }
  virtual ~GXDriverResultSet() = default;

  // The date record of `column`'s current value (0 fields for a null).
  virtual HRESULT DateTime(unsigned long column, tagGXDATETIME* out) = 0;
  // The driver's bad-argument refusal naming the operation `function`.
  virtual HRESULT BadArgument(const char* function) = 0;

  GXBasic m_ref;
  GXPtr<GXJDBCDataError> m_error;
  int m_fetchSize = 10;
  int m_direction = GX_JDBC_FETCH_FORWARD;
  int m_type = GX_JDBC_TYPE_FORWARD_ONLY;
  int m_concurrency = GX_JDBC_CONCUR_READ_ONLY;
  unsigned long m_maxFieldSize = 0;
  unsigned long m_pieceSize = 0;  // the size of the last piece read

 private:
  template <class T>
  HRESULT Narrowed(unsigned long column, T* out) {
    if (!out) return GXE_CF_POINTER;
    long v = 0;
    const HRESULT hr = GetLong(column, &v);
    if (hr == GX_OK) *out = static_cast<T>(v);
    return hr;
  }
  HRESULT NoChange(char* out, const char* function) {
    if (!out) return BadArgument(function);
    *out = 0;
    return GX_OK;
  }
  static HRESULT Setting(int value, int* out) {
    if (!out) return GXE_CF_POINTER;
    *out = value;
    return GX_OK;
  }
};
