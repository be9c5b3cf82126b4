// GXDSODBCCallableStmt: a prepared stored-procedure call. The connection's
// PrepareCall wraps a bare "proc(...)" in "{call ...}", learns each
// parameter's direction and SQL type from the catalogue (SQLProcedureColumns,
// on Oracle from ALL_ARGUMENTS when the catalogue has no rows) and prepares
// the call. Execute gives the first result as a result set when it has
// columns; ExecuteMultipleRS, GetMoreResults, GetResultSet and GetRowCount
// walk several results; GetParams gives the output parameters' values once
// every result is read.
//
// Parameters: "?" markers by position ("1", "2" ..., else ":1" ...), named
// markers (":name", "&name") by their name as written; a parameter marked
// with "&" is input only and GetParams leaves it out.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "driver_kit/call_text.h"
#include "odbc_error.h"
#include "odbc_prepared_query.h"
#include "odbc_text.h"

class GXDSODBCModule;
class GXDSODBCConn;
class GXhstmt;

// Catalogue rows of a procedure that are kept; more is refused.
constexpr size_t GX_ODBC_MAX_PROC_PARAMS = 256;


class GXDSODBCCallableStmt final : public IGXCallableStmt, public GXDSODBCErrorFace {
 public:
  using Descriptions = std::array<SQLSMALLINT, GX_ODBC_MAX_PROC_PARAMS>;
  GXDSODBCCallableStmt(GXDSODBCModule* module, GXDSODBCConn* connection, GXhstmt* statement, std::string sql,
                       IGXValList* names, const Descriptions& directions, const Descriptions& sqlTypes);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  HRESULT SetParams(unsigned long flags, IGXValList* parameters) override;
  HRESULT Execute(unsigned long flags, IGXValList* parameters, IGXTrans* trans, IGXValList* properties,
                  IGXResultSet** out) override;
  HRESULT GetParams(unsigned long flags, IGXValList** out) override;
  HRESULT ExecuteMultipleRS(unsigned long flags, IGXValList* parameters, IGXTrans* trans,
                            IGXValList* properties) override;
  HRESULT GetMoreResults(char* out) override;
  HRESULT GetResultSet(IGXResultSet** out) override;
  HRESULT GetRowCount(long* out) override;
  HRESULT Close() override;

  HRESULT BindCSParams(IGXValList* parameters);

 private:
  ~GXDSODBCCallableStmt();
  void Reset();
  // The key of parameter n (1-based): its marker as written, else "n".
  std::string Key(unsigned long n) const;
  SQLSMALLINT Direction(unsigned long n) const;
  HRESULT Start(unsigned long flags, IGXTrans* trans, IGXValList* parameters, IGXValList* properties,
                const char* context);
  SQLHSTMT Handle() const;

  GXBasic m_ref;
  GXDllLock m_lock;
  GXDSODBCModule* m_module;
  GXDSODBCConn* m_connection;  // counted, null once closed
  GXhstmt* m_statement;        // counted, null once closed
  std::string m_sql;
  GXPtr<IGXValList> m_names;
  unsigned long m_count;
  std::vector<GXDSODBCParam> m_params;  // the binding; the driver keeps their addresses
  Descriptions m_directions;
  Descriptions m_sqlTypes;
  SQLSMALLINT m_columns = 0;
  bool m_first = false;
  bool m_pending = false;
  GXDSODBCRowBufferProps m_rows;
};

// The connection's PrepareCall.
HRESULT GXDSODBCPrepareCall(GXDSODBCConn* connection, IGXQuery* query, IGXTrans* trans, IGXCallableStmt** out);
