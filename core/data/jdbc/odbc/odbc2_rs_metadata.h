// GXODBC2ResultSetMetaData: what a result set's columns are, each answer a
// fresh SQLColAttributes on the result's statement handle (SQLNumResultCols
// for the count); nothing is kept. A failed call is logged into the object's
// own chain and answers 0x8024000D; otherwise the answer is the ODBC return
// code (0, or 1 for a warning).
#pragma once

#include "gx/basic.h"
#include "gx/data2.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "jdbc/common/jdbc_error.h"
#include "odbc2_handle.h"
#include "odbc2_module.h"

class GXODBC2ResultSetMetaData final : public IGXDBResultSetMetaData {
 public:
  GXODBC2ResultSetMetaData(GXODBC2Module* module, GXODBC2HandlePtr handle, long driverIndex);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT GetColumnCount(unsigned long* out) override;
  HRESULT IsAutoIncrement(unsigned long column, char* out) override;
  HRESULT IsCaseSensitive(unsigned long column, char* out) override;
  HRESULT IsSearchable(unsigned long column, char* out) override;
  HRESULT IsCurrency(unsigned long column, char* out) override;
  HRESULT IsNullable(unsigned long column, unsigned long* out) override;
  // 1 unless the data source reports the column unsigned.
  HRESULT IsSigned(unsigned long column, char* out) override;
  HRESULT GetColumnDisplaySize(unsigned long column, unsigned long* out) override;
  HRESULT GetColumnLabel(unsigned long column, char* buffer, unsigned long size) override;
  HRESULT GetColumnName(unsigned long column, char* buffer, unsigned long size) override;
  HRESULT GetSchemaName(unsigned long column, char* buffer, unsigned long size) override;
  HRESULT GetPrecision(unsigned long column, unsigned long* out) override;
  HRESULT GetScale(unsigned long column, unsigned long* out) override;
  HRESULT GetTableName(unsigned long column, char* buffer, unsigned long size) override;
  HRESULT GetCatalogName(unsigned long column, char* buffer, unsigned long size) override;
  // The JDBC code of the column's SQL type (10000 + n for a negative one).
  HRESULT GetColumnType(unsigned long column, unsigned long* out) override;
  HRESULT GetColumnTypeName(unsigned long column, char* buffer, unsigned long size) override;
  HRESULT IsReadOnly(unsigned long column, char* out) override;
  HRESULT IsWritable(unsigned long column, char* out) override;
  HRESULT IsDefinitelyWritable(unsigned long column, char* out) override;

 private:
  ~GXODBC2ResultSetMetaData() = default;
  // One numeric attribute; 0, 1 (warning) or 0x8024000D.
  HRESULT Number(unsigned long column, SQLUSMALLINT attribute, SQLLEN* value);
  HRESULT Flag(unsigned long column, SQLUSMALLINT attribute, char* out, bool (*answer)(SQLLEN));
  HRESULT Text(unsigned long column, SQLUSMALLINT attribute, char* buffer, unsigned long size);
  HRESULT Result(SQLRETURN rc);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXODBC2Module> m_module;
  GXODBC2HandlePtr m_handle;
  long m_driver;
  GXPtr<GXJDBCDataError> m_error;
};
