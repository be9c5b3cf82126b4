/*
 * Answers questions about a result set's columns by asking the ODBC library anew on the result's
 * statement handle. The methods stamped out by the macros pass an attribute to Flag, Number or
 * Text. Flag and the numeric answers rest on Number, while Text makes its own call because it
 * needs a character buffer. The return codes of these calls go through Result, which turns them
 * into 0, 1 or GXE_NOTAVAILABLE and logs failures into m_error. No answer is cached, so the shared
 * handle has to outlive the object's questions.
 */
#include "odbc2_rs_metadata.h"

#include <algorithm>
#include <new>

#include "odbc2_error.h"
#include "odbc2_types.h"

// The handle is held as a shared pointer, so the metadata keeps it alive by itself. The
// non-throwing new means m_error can be null when memory runs out.
GXODBC2ResultSetMetaData::GXODBC2ResultSetMetaData(GXODBC2Module* module, GXODBC2HandlePtr handle, long driverIndex)
    : m_module(GXPtr<GXODBC2Module>::Share(module)),
      m_handle(std::move(handle)),
      m_driver(driverIndex),
      m_error(GXPtr<GXJDBCDataError>::Adopt(new (std::nothrow) GXJDBCDataError())) {}

HRESULT GXODBC2ResultSetMetaData::QueryInterface(const GUID& iid, void** out) {
  // The two error interfaces are answered by the separate m_error object and not by this one, so a
  // caller reads the failures logged by Result through them.
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this},
                       {&IID_IGXObject, this},
                       {&IID_IGXDBResultSetMetaData, this},
                       {&IID_IGXDBError, m_error.get()},
                       {&IID_IGXError, m_error.get()}},
                      GX_CFDLL_CODES);
}

// A warning becomes 1, not GX_OK, so callers must compare with GXE_NOTAVAILABLE to detect failure.
// A test for GX_OK would throw away answers that came with a warning.
HRESULT GXODBC2ResultSetMetaData::Result(SQLRETURN rc) {
  if (rc == SQL_SUCCESS) return GX_OK;
  if (rc == SQL_SUCCESS_WITH_INFO) return 1;
  DSODBCLogError(m_module.get(), SQL_NULL_HDBC, m_handle->Get(), m_driver, "SQLColAttributes", m_error.get());
  return GXE_NOTAVAILABLE;
}

HRESULT GXODBC2ResultSetMetaData::GetColumnCount(unsigned long* out) {
  if (!out) return GXE_CF_POINTER;
  SQLSMALLINT count = 0;
  // The count starts at 0 and is written out whatever the result, so a failed call leaves 0 in the
  // caller's variable.
  const HRESULT hr = Result(m_module->Vector(m_driver)->SQLNumResultCols(m_handle->Get(), &count));
  *out = static_cast<unsigned long>(std::max<SQLSMALLINT>(count, 0));
  return hr;
}

HRESULT GXODBC2ResultSetMetaData::Number(unsigned long column, SQLUSMALLINT attribute, SQLLEN* value) {
  *value = 0;
  const odbc2_vector_t* v = m_module->Vector(m_driver);
  // The entry point is optional in the library's table. Without it the answer is GXE_NOTAVAILABLE
  // and nothing is logged.
  if (!v->SQLColAttributes) return GXE_NOTAVAILABLE;
  // ODBC takes a 16-bit column number. The clamp keeps a large one out of range instead of letting
  // it wrap: 65537 is sent as 65535, where a bare cast would describe column 1.
  return Result(v->SQLColAttributes(m_handle->Get(), static_cast<SQLUSMALLINT>(std::min(column, 65535ul)), attribute,
                                    nullptr, 0, nullptr, value));
}

HRESULT GXODBC2ResultSetMetaData::Flag(unsigned long column, SQLUSMALLINT attribute, char* out,
                                       bool (*answer)(SQLLEN)) {
  if (!out) return GXE_CF_POINTER;
  SQLLEN value = 0;
  const HRESULT hr = Number(column, attribute, &value);
  // On failure the caller's byte is left untouched. With a warning the value still counts and is
  // written.
  if (hr != GXE_NOTAVAILABLE) *out = answer(value) ? 1 : 0;
  return hr;
}

HRESULT GXODBC2ResultSetMetaData::Text(unsigned long column, SQLUSMALLINT attribute, char* buffer,
                                       unsigned long size) {
  if (!buffer || size == 0) return GXE_CF_POINTER;
  // Emptied before the call, so the failure paths after this point leave a terminated empty
  // string.
  buffer[0] = 0;
  const odbc2_vector_t* v = m_module->Vector(m_driver);
  if (!v->SQLColAttributes) return GXE_NOTAVAILABLE;
  SQLSMALLINT length = 0;
  // The buffer size is a signed 16-bit number in ODBC, so a buffer of 40000 bytes is announced as
  // 32767; a plain cast would turn it negative. A name cut to fit comes back as a warning, thus 1.
  return Result(v->SQLColAttributes(m_handle->Get(), static_cast<SQLUSMALLINT>(std::min(column, 65535ul)), attribute,
                                    buffer, static_cast<SQLSMALLINT>(std::min<unsigned long>(size, 32767)), &length,
                                    nullptr));
}

// The test is an expression over the name value, which the macro supplies as the lambda's
// parameter. The lambda must capture nothing, since Flag takes a plain function pointer.
#define GX_MD_FLAG(name, attribute, test)                                                \
  HRESULT GXODBC2ResultSetMetaData::name(unsigned long column, char* out) {              \
    return Flag(column, attribute, out, [](SQLLEN value) { return test; });              \
  }
// The yes/no attributes are judged by their low byte alone. The three answers from
// SQL_COLUMN_UPDATABLE are not opposites: a column whose state is unknown
// (SQL_ATTR_READWRITE_UNKNOWN, 2) is writable, but neither read-only nor definitely writable.
GX_MD_FLAG(IsAutoIncrement, SQL_COLUMN_AUTO_INCREMENT, (value & 0xFF) != 0)
GX_MD_FLAG(IsCaseSensitive, SQL_COLUMN_CASE_SENSITIVE, (value & 0xFF) != 0)
GX_MD_FLAG(IsSearchable, SQL_COLUMN_SEARCHABLE, value != SQL_UNSEARCHABLE)
GX_MD_FLAG(IsCurrency, SQL_COLUMN_MONEY, (value & 0xFF) != 0)
GX_MD_FLAG(IsSigned, SQL_COLUMN_UNSIGNED, value != 1)
GX_MD_FLAG(IsReadOnly, SQL_COLUMN_UPDATABLE, value == SQL_ATTR_READONLY)
GX_MD_FLAG(IsWritable, SQL_COLUMN_UPDATABLE, value != 0)
GX_MD_FLAG(IsDefinitelyWritable, SQL_COLUMN_UPDATABLE, value == SQL_ATTR_WRITE)
#undef GX_MD_FLAG

#define GX_MD_NUMBER(name, attribute)                                                     \
  HRESULT GXODBC2ResultSetMetaData::name(unsigned long column, unsigned long* out) {      \
    if (!out) return GXE_CF_POINTER;                                                      \
    SQLLEN value = 0;                                                                     \
    const HRESULT hr = Number(column, attribute, &value);                                 \
    if (hr != GXE_NOTAVAILABLE) *out = static_cast<unsigned long>(value);                 \
    return hr;                                                                            \
  }
GX_MD_NUMBER(IsNullable, SQL_COLUMN_NULLABLE)
GX_MD_NUMBER(GetColumnDisplaySize, SQL_COLUMN_DISPLAY_SIZE)
GX_MD_NUMBER(GetPrecision, SQL_COLUMN_PRECISION)
GX_MD_NUMBER(GetScale, SQL_COLUMN_SCALE)
#undef GX_MD_NUMBER

HRESULT GXODBC2ResultSetMetaData::GetColumnType(unsigned long column, unsigned long* out) {
  if (!out) return GXE_CF_POINTER;
  SQLLEN value = 0;
  const HRESULT hr = Number(column, SQL_COLUMN_TYPE, &value);
  // The attribute arrives in a wide integer, while SQL type codes are signed 16-bit; the cast
  // keeps the negative ones, such as SQL_LONGVARCHAR (-1), negative for the mapping.
  if (hr != GXE_NOTAVAILABLE) *out = SQLTypeToJDBCType(static_cast<SQLSMALLINT>(value));
  return hr;
}

#define GX_MD_TEXT(name, attribute)                                                              \
  HRESULT GXODBC2ResultSetMetaData::name(unsigned long column, char* buffer, unsigned long size) { \
    return Text(column, attribute, buffer, size);                                                \
  }
// ODBC 2 says owner for the schema and qualifier for the catalog.
GX_MD_TEXT(GetColumnTypeName, SQL_COLUMN_TYPE_NAME)
GX_MD_TEXT(GetColumnName, SQL_COLUMN_NAME)
GX_MD_TEXT(GetColumnLabel, SQL_COLUMN_LABEL)
GX_MD_TEXT(GetTableName, SQL_COLUMN_TABLE_NAME)
GX_MD_TEXT(GetSchemaName, SQL_COLUMN_OWNER_NAME)
GX_MD_TEXT(GetCatalogName, SQL_COLUMN_QUALIFIER_NAME)
#undef GX_MD_TEXT
