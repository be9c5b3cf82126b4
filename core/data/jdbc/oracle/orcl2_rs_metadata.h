// GXORCL2ResultSetMetaData: the described columns of a result set, which it
// keeps alive (the columns outlive the result set's Close). NUMBER and CHAR
// columns, described as VARCHAR2, answer type 1 "VARCHAR2".
#pragma once

#include "gx/basic.h"
#include "gx/data2.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "jdbc/common/jdbc_error.h"

class GXORCL2ResultSet;
struct GXORCL2Column;

class GXORCL2ResultSetMetaData final : public IGXDBResultSetMetaData {
 public:
  explicit GXORCL2ResultSetMetaData(GXORCL2ResultSet* resultSet);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  // Per column: a null output or a column outside 1..count logs 0x802900CA
  // and answers 0x80240002.
  HRESULT GetColumnCount(unsigned long* out) override;
  HRESULT IsAutoIncrement(unsigned long column, char* out) override;
  HRESULT IsCaseSensitive(unsigned long column, char* out) override;
  HRESULT IsSearchable(unsigned long column, char* out) override;
  HRESULT IsCurrency(unsigned long column, char* out) override;
  HRESULT IsNullable(unsigned long column, unsigned long* out) override;
  HRESULT IsSigned(unsigned long column, char* out) override;
  // The column's define width (a terminator's byte included).
  HRESULT GetColumnDisplaySize(unsigned long column, unsigned long* out) override;
  HRESULT GetColumnLabel(unsigned long column, char* buffer, unsigned long size) override;
  HRESULT GetColumnName(unsigned long column, char* buffer, unsigned long size) override;
  HRESULT GetSchemaName(unsigned long column, char* buffer, unsigned long size) override;
  HRESULT GetPrecision(unsigned long column, unsigned long* out) override;
  HRESULT GetScale(unsigned long column, unsigned long* out) override;
  HRESULT GetTableName(unsigned long column, char* buffer, unsigned long size) override;
  HRESULT GetCatalogName(unsigned long column, char* buffer, unsigned long size) override;
  // A type without a code logs 0x802900D0 and answers 0, `*out` untouched.
  HRESULT GetColumnType(unsigned long column, unsigned long* out) override;
  HRESULT GetColumnTypeName(unsigned long column, char* buffer, unsigned long size) override;
  HRESULT IsReadOnly(unsigned long column, char* out) override;
  HRESULT IsWritable(unsigned long column, char* out) override;
  HRESULT IsDefinitelyWritable(unsigned long column, char* out) override;

 private:
  ~GXORCL2ResultSetMetaData() = default;
  // The column, or null with the refusal logged (`*hr` its result).
  const GXORCL2Column* Column(unsigned long column, const void* out, const char* function, HRESULT* hr);
  HRESULT Empty(const void* out, const char* function);
  HRESULT Flag(unsigned long column, char* out, const char* function, bool (*test)(int16_t type));
  template <class Read>
  HRESULT Number(unsigned long column, unsigned long* out, const char* function, Read read);
  HRESULT Text(unsigned long column, char* buffer, unsigned long size, const char* function, bool name);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXORCL2ResultSet> m_resultSet;
  GXPtr<GXJDBCDataError> m_error;
};
