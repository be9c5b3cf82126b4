// GXODBC2ResultSetMetaData: what a result set's columns are, each answer a
// fresh SQLColAttributes on the result's statement handle (SQLNumResultCols
// for the count); nothing is kept. A failed call is logged into the object's
// own chain and answers GXE_NOTAVAILABLE; otherwise the answer is the ODBC return
// code (0, or 1 for a warning).
#pragma once

#include "gx/basic.h"
#include "gx/data2.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "jdbc/common/jdbc_error.h"
#include "jdbc/common/rs_metadata.h"
#include "odbc2_handle.h"
#include "odbc2_module.h"

class GXODBC2ResultSetMetaData final : public IGXDBResultSetMetaData {
 public:
  GXODBC2ResultSetMetaData(GXODBC2Module* module, GXODBC2HandlePtr handle, long driverIndex);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  // IsSigned: 1 unless the data source reports the column unsigned.
  // GetColumnType: the JDBC code of the column's SQL type (10000 + n for a negative one).
  GX_RS_METADATA_OVERRIDES

 private:
  ~GXODBC2ResultSetMetaData() = default;
  // One numeric attribute; 0, 1 (warning) or GXE_NOTAVAILABLE.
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
