// GXBoundArray: the parameter values of a prepared or callable statement,
// column by column, in the layout the array-binding calls of the database
// client libraries take directly. Each parameter (GXBoundVal) has a value
// column (one element per batch row, back to back), a length column (one
// entry of the array's length width per row) and a 16-bit indicator column
// (0 a value, -1 null). A driver binds the three columns of each parameter
// and executes once for every row of a batch, or once for the current row.
//
// Rows: AddBatch closes the current row; the row being filled has the
// number batchRows. A setter writes the current row of its parameter:
// appended when the parameter has no value in it yet, rewritten in place
// otherwise, so that each column keeps exactly one entry per row.
//
// Length widths: 2 (Oracle: ub2 lengths), 4 (Sybase), 8 (ODBC: SQLLEN, so
// that the driver can bind the length column as its length array).
//
// Dates, times and timestamps are stored as text in a 64-byte zero-filled
// slot, in the format the driver names with each call (formats 48, 50, 52,
// 56), or in the 7-byte Oracle form (format 7). A timestamp's fraction is in
// nanoseconds; the texts carry it in milliseconds.
//
// A refused operation changes no column and, where a reason is named, leaves
// it in the error object: GX_JDBC_REASON_INDEX, _TYPE, _BATCH_ROW.
//
// Not locked: the owning statement serialises every call.
#pragma once

#include <cstdint>
#include <vector>

#include "gx/data2.h"
#include "gx/results.h"
#include "jdbc/common/dbcommon_export.h"
#include "jdbc/common/jdbc_error.h"

struct IGXBuffer;

// Value type codes of the stored values.
enum : uint32_t {
  GX_BOUND_NULL = 1,
  GX_BOUND_SHORT = 2,
  GX_BOUND_INT = 3,
  GX_BOUND_FLOAT = 4,
  GX_BOUND_DOUBLE = 5,
  GX_BOUND_BOOLEAN = 11,
  GX_BOUND_BYTE = 17,
  GX_BOUND_TEXT = 30,
  GX_BOUND_BYTES = 65,
  GX_BOUND_DATE = 100,
  GX_BOUND_TIMESTAMP = 101,
  GX_BOUND_TIME = 102,
};

// Parameter directions.
enum : uint32_t {
  GX_BOUND_DIR_UNSET = 1,
  GX_BOUND_DIR_IN = 2,
  GX_BOUND_DIR_OUT = 3,
  GX_BOUND_DIR_INOUT = 4,
};

// Date format codes the drivers pass.
enum : unsigned short {
  GX_BOUND_FORMAT_ORACLE = 7,
  GX_BOUND_FORMAT_DB2 = 48,
  GX_BOUND_FORMAT_SQLSERVER = 50,
  GX_BOUND_FORMAT_INFORMIX = 52,
  GX_BOUND_FORMAT_SYBASE = 56,
};

constexpr size_t GX_BOUND_TEXT_SLOT = 2000;  // a text element; texts of 2000 characters or more are refused
constexpr size_t GX_BOUND_DATE_SLOT = 64;    // a date, time or timestamp text element
constexpr size_t GX_BOUND_ORACLE_DATE = 7;   // the Oracle form

struct GXBoundVal {
  std::vector<uint8_t> values;      // one element per row
  std::vector<uint8_t> lengths;     // one entry of the length width per row, host order
  std::vector<uint8_t> indicators;  // one int16_t per row
  uint32_t valueType = 0;           // written when a row is appended
  int32_t cType = 0;                // the drivers' binding fields
  int32_t sqlType = 0;
  uint32_t bufferLength = 0;
  uint32_t dataLength = 0;  // bytes of the last SetBytes; an output value's size (8: a float returned as a double)
  uint32_t columnSize = 0;
  uint16_t scale = 0;
  uint32_t direction = GX_BOUND_DIR_UNSET;
  uint32_t rows = 0;  // values stored since the last ClearBatch
  uint32_t lastSize = 0;  // bytes of the last element of `values`
};

class GX_DBCOMMON_API GXBoundArray {
 public:
  // `count` parameters; `error` (may be null) is referenced for the
  // reasons; `callable` enforces directions; `lengthWidth` 2, 4 or 8 (any
  // other value is taken as 4).
  GXBoundArray(unsigned long count, GXJDBCDataError* error, char callable, unsigned short lengthWidth);
  GXBoundArray(const GXBoundArray&) = delete;
  GXBoundArray& operator=(const GXBoundArray&) = delete;

  virtual ~GXBoundArray();
  // A null of the JDBC type code, through the setter of its kind (null flag
  // 1); GXE_NOTAVAILABLE for a code without one (BIGINT 10005 included).
  virtual HRESULT SetNull(unsigned long index, unsigned long jdbcType);
  virtual HRESULT SetBoolean(unsigned long index, char value, char nullFlag);
  virtual HRESULT SetByte(unsigned long index, unsigned char value, char nullFlag);
  virtual HRESULT SetShort(unsigned long index, unsigned short value, char nullFlag);
  // The low 32 bits (a Java int, whichever way it was widened).
  virtual HRESULT SetInt(unsigned long index, unsigned long value, char nullFlag);
  // Stored as 32 bits: a value outside the 32-bit signed range is refused
  // (GXE_NOTAVAILABLE, nothing stored), never cut.
  virtual HRESULT SetLong(unsigned long index, long value, char nullFlag);
  virtual HRESULT SetFloat(unsigned long index, float value, char nullFlag);
  virtual HRESULT SetDouble(unsigned long index, double value, char nullFlag);
  // A text of 2000 characters or more is refused (GXE_NOTAVAILABLE).
  virtual HRESULT SetString(unsigned long index, const char* text, char nullFlag);
  virtual HRESULT SetBytes(unsigned long index, const unsigned char* bytes, unsigned long length, char nullFlag);
  // A date whose text would not fit its 64-byte slot is refused (GXE_NOTAVAILABLE).
  virtual HRESULT SetDate(unsigned long index, const tagGXDate* date, char nullFlag, unsigned short format);
  virtual HRESULT SetTime(unsigned long index, const tagGXTime* time, char nullFlag, unsigned short format);
  virtual HRESULT SetTimestamp(unsigned long index, const tagGXTimestamp* timestamp, char nullFlag,
                               unsigned short format);
  // Always 0: values stay until replaced or ClearBatch.
  virtual HRESULT ClearParameters();
  // Every column emptied; value types and directions stay.
  virtual HRESULT ClearBatch();
  // The getters read row 0 (what an execution wrote for an output
  // parameter). A parameter without a value there, or whose element is
  // shorter than the read, gives GXE_NOTAVAILABLE; null outputs GXE_POINTER.
  virtual HRESULT GetString(unsigned long index, char* buffer, unsigned long size);
  virtual HRESULT GetBoolean(unsigned long index, char* out);
  virtual HRESULT GetByte(unsigned long index, unsigned char* out);
  virtual HRESULT GetShort(unsigned long index, short* out);
  virtual HRESULT GetInt(unsigned long index, unsigned long* out);
  virtual HRESULT GetLong(unsigned long index, long* out);
  virtual HRESULT GetFloat(unsigned long index, float* out);
  virtual HRESULT GetDouble(unsigned long index, double* out);
  // A new buffer with the bytes (null when none can be made, result 0).
  virtual HRESULT GetBytes(unsigned long index, IGXBuffer** out);
  // Fields the text does not give keep what the caller's record held.
  virtual HRESULT GetDate(unsigned long index, tagGXDate* date, unsigned short format);
  virtual HRESULT GetTime(unsigned long index, tagGXTime* time, unsigned short format);
  virtual HRESULT GetTimestamp(unsigned long index, tagGXTimestamp* timestamp, unsigned short format);
  // Closes the current row: every parameter must have a value in it
  // (else reason 3, nothing changes).
  virtual HRESULT AddBatch();
  // Whether `valueType` may be stored for parameter `index` now; in a
  // callable array it also fixes the direction (unset -> in, out -> in-out).
  virtual HRESULT SetParameterType(unsigned long index, unsigned long valueType);
  // The 7-byte Oracle form and back; null outputs are skipped.
  virtual HRESULT SetORCLDate(int year, int month, int day, int hour, int minute, int second, unsigned char* out);
  virtual HRESULT GetORCLDate(int* year, int* month, int* day, int* hour, int* minute, int* second,
                              const unsigned char* in);

  // Parameter `index` (from 1), or null.
  GXBoundVal* GetVal(unsigned long index);
  unsigned long GetCount() const { return static_cast<unsigned long>(m_params.size()); }

  uint16_t LengthWidth() const { return m_lengthWidth; }
  uint32_t BatchRows() const { return m_batchRows; }
  bool BatchUsed() const { return m_batchUsed; }
  bool Callable() const { return m_callable; }
  // A length entry of `value` at row `row` (0 when there is none).
  int64_t LengthAt(const GXBoundVal& value, uint32_t row) const;
  // Whether parameter `index`'s indicator at `row` marks a null (false
  // for no such parameter or row).
  bool NullAt(unsigned long index, uint32_t row = 0) const;

 private:
  // One setter's work after its checks: an element of `size` bytes (written
  // by `fill` into zeroed room), its length entry and its indicator into the
  // current row of `index`.
  template <class Fill>
  HRESULT Store(unsigned long index, uint32_t valueType, size_t size, int64_t length, bool null, Fill&& fill);
  // Store of a plain value of `size` bytes.
  HRESULT StoreBytes(unsigned long index, uint32_t valueType, const void* element, size_t size, int64_t length,
                     bool null);
  // The checks every setter makes before it stores: the index, then the
  // type (SetParameterType).
  HRESULT Admit(unsigned long index, uint32_t valueType, bool reasonOnIndex = false);
  // Whether `length` fits an entry of the length width.
  bool LengthFits(uint64_t length) const;
  bool ValidIndex(unsigned long index) const { return index >= 1 && index <= m_params.size(); }
  void Reason(unsigned long reason);
  // Row 0 of `index` when it holds at least `size` bytes, else null.
  const uint8_t* First(unsigned long index, size_t size, bool reasonOnIndex = true);
  // The text of row 0 of `index`, at most `limit` bytes, up to its first zero.
  bool FirstText(unsigned long index, size_t limit, std::vector<char>* text, bool reasonOnIndex = true);
  // A date, time or timestamp: the text (or, for format 7, the Oracle form)
  // into the current row; `text` null for a null without a record.
  HRESULT StoreDate(unsigned long index, uint32_t valueType, unsigned short format, const char* text,
                    const unsigned char* oracle, bool null);

  std::vector<GXBoundVal> m_params;
  GXJDBCDataError* m_error;
  uint16_t m_lengthWidth;
  uint32_t m_batchRows = 0;
  bool m_callable;
  bool m_batchUsed = false;
};

// 1 to 12 for "Jan" to "Dec" (exact, case-sensitive), 0 for anything else.
GX_DBCOMMON_API int GetMonth(const char* name);

// The value setters of a prepared statement class `C` (prefixed by `TPL`,
// e.g. "template <class Face>") forwarded to its bound array `m_bound`,
// row 0, dates in the bound array's format `FORMAT`.
#define GX_BOUND_SETTERS_IMPL(TPL, C, FORMAT)                                                                      \
  TPL HRESULT C::SetNull(unsigned long p, unsigned long t) { return m_bound->SetNull(p, t); }                      \
  TPL HRESULT C::SetBoolean(unsigned long p, char v) { return m_bound->SetBoolean(p, v, 0); }                      \
  TPL HRESULT C::SetByte(unsigned long p, unsigned char v) { return m_bound->SetByte(p, v, 0); }                   \
  TPL HRESULT C::SetShort(unsigned long p, unsigned short v) { return m_bound->SetShort(p, v, 0); }                \
  TPL HRESULT C::SetInt(unsigned long p, unsigned long v) { return m_bound->SetInt(p, v, 0); }                     \
  TPL HRESULT C::SetLong(unsigned long p, long v) { return m_bound->SetLong(p, v, 0); }                            \
  TPL HRESULT C::SetFloat(unsigned long p, float v) { return m_bound->SetFloat(p, v, 0); }                         \
  TPL HRESULT C::SetDouble(unsigned long p, double v) { return m_bound->SetDouble(p, v, 0); }                      \
  TPL HRESULT C::SetString(unsigned long p, const char* v) { return m_bound->SetString(p, v, 0); }                 \
  TPL HRESULT C::SetBytes(unsigned long p, const unsigned char* b, unsigned long n) {                              \
    return m_bound->SetBytes(p, b, n, 0);                                                                          \
  }                                                                                                                \
  TPL HRESULT C::SetDate(unsigned long p, tagGXDate* v) { return m_bound->SetDate(p, v, 0, FORMAT); }              \
  TPL HRESULT C::SetTime(unsigned long p, tagGXTime* v) { return m_bound->SetTime(p, v, 0, FORMAT); }              \
  TPL HRESULT C::SetTimestamp(unsigned long p, tagGXTimestamp* v) { return m_bound->SetTimestamp(p, v, 0, FORMAT); }

// WasNull and the output getters of a callable statement class `C` read
// from its bound array `m_bound` (row 0, dates in `FORMAT`), each noting
// in `m_wasNull` whether the value it read is null. With _AFTER each getter
// first runs `STEP` (an HRESULT expression: the outputs still to be read),
// whose failure it returns.
#define GX_BOUND_CALL_GETTER_(C, name, type, STEP)                             \
  HRESULT C::name(unsigned long parameter, type out) {                         \
    if (const HRESULT step_ = (STEP); step_ != GX_OK) return step_;            \
    m_wasNull = m_bound->NullAt(parameter);                                    \
    return m_bound->name(parameter, out);                                      \
  }
#define GX_BOUND_CALL_DATE_GETTER_(C, name, type, FORMAT, STEP)                \
  HRESULT C::name(unsigned long parameter, type* out) {                        \
    if (const HRESULT step_ = (STEP); step_ != GX_OK) return step_;            \
    m_wasNull = m_bound->NullAt(parameter);                                    \
    return m_bound->name(parameter, out, FORMAT);                              \
  }
#define GX_BOUND_GETTERS_IMPL_AFTER(C, FORMAT, STEP)                           \
  HRESULT C::WasNull(char* out) {                                              \
    if (!out) return GXE_POINTER;                                              \
    *out = m_wasNull ? 1 : 0;                                                  \
    return GX_OK;                                                              \
  }                                                                            \
  HRESULT C::GetString(unsigned long parameter, char* buffer, unsigned long size) { \
    if (const HRESULT step_ = (STEP); step_ != GX_OK) return step_;            \
    m_wasNull = m_bound->NullAt(parameter);                                    \
    return m_bound->GetString(parameter, buffer, size);                        \
  }                                                                            \
  GX_BOUND_CALL_GETTER_(C, GetBoolean, char*, STEP)                            \
  GX_BOUND_CALL_GETTER_(C, GetByte, unsigned char*, STEP)                      \
  GX_BOUND_CALL_GETTER_(C, GetShort, short*, STEP)                             \
  GX_BOUND_CALL_GETTER_(C, GetInt, unsigned long*, STEP)                       \
  GX_BOUND_CALL_GETTER_(C, GetLong, long*, STEP)                               \
  GX_BOUND_CALL_GETTER_(C, GetFloat, float*, STEP)                             \
  GX_BOUND_CALL_GETTER_(C, GetDouble, double*, STEP)                           \
  GX_BOUND_CALL_GETTER_(C, GetBytes, IGXBuffer**, STEP)                        \
  GX_BOUND_CALL_DATE_GETTER_(C, GetDate, tagGXDate, FORMAT, STEP)              \
  GX_BOUND_CALL_DATE_GETTER_(C, GetTime, tagGXTime, FORMAT, STEP)              \
  GX_BOUND_CALL_DATE_GETTER_(C, GetTimestamp, tagGXTimestamp, FORMAT, STEP)
#define GX_BOUND_GETTERS_IMPL(C, FORMAT) GX_BOUND_GETTERS_IMPL_AFTER(C, FORMAT, GX_OK)
// Their declarations, in the class.
#define GX_BOUND_GETTERS_DECL                                                                  \
  HRESULT WasNull(char* out) override;                                                         \
  HRESULT GetString(unsigned long parameter, char* buffer, unsigned long size) override;       \
  HRESULT GetBoolean(unsigned long parameter, char* out) override;                             \
  HRESULT GetByte(unsigned long parameter, unsigned char* out) override;                       \
  HRESULT GetShort(unsigned long parameter, short* out) override;                              \
  HRESULT GetInt(unsigned long parameter, unsigned long* out) override;                        \
  HRESULT GetLong(unsigned long parameter, long* out) override;                                \
  HRESULT GetFloat(unsigned long parameter, float* out) override;                              \
  HRESULT GetDouble(unsigned long parameter, double* out) override;                            \
  HRESULT GetBytes(unsigned long parameter, IGXBuffer** out) override;                         \
  HRESULT GetDate(unsigned long parameter, tagGXDate* out) override;                           \
  HRESULT GetTime(unsigned long parameter, tagGXTime* out) override;                           \
  HRESULT GetTimestamp(unsigned long parameter, tagGXTimestamp* out) override;
