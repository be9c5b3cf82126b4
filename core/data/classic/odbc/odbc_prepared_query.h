// GXDSODBCPreparedQuery: a statement prepared once and executed with the
// caller's values any number of times. Parameter N takes its value from the
// caller's list under its marker as written (":custid"), else "N", else
// ":N"; "?" markers go by position.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "gx/value.h"
#include "driver_kit/param_markers.h"
#include "odbc_error.h"

class GXDSODBCModule;
class GXDSODBCConn;
class GXhstmt;


// One value converted for SQLBindParameter.
struct GXDSODBCParam {
  std::unique_ptr<uint8_t[]> data;
  SQLSMALLINT cType = SQL_C_CHAR;
  SQLSMALLINT sqlType = SQL_CHAR;
  SQLLEN bufferLength = 0;
  SQLLEN indicator = SQL_NULL_DATA;
  SQLULEN columnSize = 0;
  SQLSMALLINT decimalDigits = 0;
};
// 0, or 0x80240011 for a value of a type that cannot be bound.
HRESULT SetParamVals(const tagGXVAL& value, bool output, int32_t kind, GXDSODBCParam* out);

class GXDSODBCPreparedQuery final : public IGXPreparedQuery, public GXDSODBCErrorFace {
 public:
  GXDSODBCPreparedQuery(GXDSODBCModule* module, GXDSODBCConn* connection, GXhstmt* statement, std::string sql,
                        IGXValList* names);
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  HRESULT SetParams(unsigned long flags, IGXValList* values) override;
  HRESULT Execute(unsigned long flags, IGXValList* values, IGXTrans* trans, IGXValList* properties,
                  IGXResultSet** out) override;

 private:
  ~GXDSODBCPreparedQuery();
  void Reset();
  HRESULT Bind(IGXValList* values, std::vector<GXDSODBCParam>* params);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXDSODBCModule* m_module;
  GXDSODBCConn* m_connection;  // counted
  GXhstmt* m_statement;        // counted
  std::string m_sql;
  GXPtr<IGXValList> m_names;
  unsigned long m_bound = 0;
};
