// The Oracle driver's statements with parameters.
//
// GXDSORCLPreparedQuery: a statement parsed once on its own cursor (its
// markers numbered ":1", ":2" ... by ResolveORCLParams, the markers as
// written kept in its description) and run with the caller's values any
// number of times. Parameter n takes its value from the caller's list under
// its marker as written, else ":n", else (Execute only) "n". A key ":n_null"
// (in the description or the caller's list) holding a JDBC type makes the
// parameter a null of that type.
//
// GXDSORCLCallableStmt: the same for a procedure call (an ODBC call escape
// becomes a PL/SQL block); its parameters are bound by name and stay bound
// between SetParams and the next one, so that GetParams reads what the
// procedure wrote back (a text has room for 2000 bytes).
//
// Running either gives a result set over the statement's cursor.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "gx/value.h"
#include "orcl_error.h"
#include "orcl_values.h"

class GXDSORCLModule;
class GXDSORCLConn;
class GXCda;

constexpr uint32_t GXM_ORCL_PARAM_MISSING = 0x8029002C;
constexpr uint32_t GXM_ORCL_PARAM_NOMEMORY = 0x8029002D;
constexpr uint32_t GXM_ORCL_PARAM_NONE = 0x8029002E;
constexpr uint32_t GXM_ORCL_PREPARE = 0x80290030;
constexpr uint32_t GXM_ORCL_PARAM_BIND = 0x80290031;
constexpr uint32_t GXM_ORCL_PARAM_VALUE = 0x80290032;

class GXDSORCLPreparedQuery : public IGXCallableStmt, public GXDSORCLErrorFace {
 public:
  // The cursor wrapper, parsed; the connection and the description counted.
  GXDSORCLPreparedQuery(GXDSORCLModule* module, GXDSORCLConn* connection, GXCda* cursor, std::string sql,
                        IGXValList* markers);
  GXDSORCLPreparedQuery(const GXDSORCLPreparedQuery&) = delete;
  GXDSORCLPreparedQuery& operator=(const GXDSORCLPreparedQuery&) = delete;

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  // Binds the values (none: the open fetch is cancelled); GXE_NOTAVAILABLE for a
  // parameter without a value (logged 0x8029002C with the key last tried).
  HRESULT SetParams(unsigned long flags, IGXValList* values) override;
  // Without values or without markers: GXE_NOTAVAILABLE (logged 0x8029002E),
  // nothing run.
  HRESULT Execute(unsigned long flags, IGXValList* values, IGXTrans* trans, IGXValList* properties,
                  IGXResultSet** out) override;

  // A prepared query hands out no IGXCallableStmt; these answer 0x80240004.
  HRESULT GetParams(unsigned long flags, IGXValList** out) override;
  HRESULT ExecuteMultipleRS(unsigned long flags, IGXValList* parameters, IGXTrans* trans,
                            IGXValList* properties) override;
  HRESULT GetMoreResults(char* out) override;
  HRESULT GetResultSet(IGXResultSet** out) override;
  HRESULT GetRowCount(long* out) override;
  HRESULT Close() override;

  const std::string& Sql() const { return m_sql; }

 protected:
  virtual ~GXDSORCLPreparedQuery();
  unsigned long ParamCount() const { return m_markers ? m_markers->GetCount() : 0; }
  // The value of parameter n: 0 with the key it was found under, or
  // GXE_NOTAVAILABLE (logged).
  HRESULT Lookup(IGXValList* values, unsigned long n, bool numberKey, std::string* key, tagGXVAL* value);
  // The external type of a typed null of parameter n, when one is asked.
  bool TypedNull(IGXValList* values, unsigned long n, int32_t* type);
  // The value bound: converted, the typed null applied.
  HRESULT Convert(IGXValList* values, unsigned long n, bool numberKey, std::string* key, GXORCLBind* bind);
  HRESULT BindAll(IGXValList* values, bool numberKey);
  // The keys a parameter's value is looked up under, made once.
  void MakeKeys();
  // Ends the open fetch of a query on the cursor.
  void Cancel();
  // oexec, the update count, the result set over the cursor.
  HRESULT Run(unsigned long flags, IGXTrans* trans, IGXValList* properties, const char* label, IGXResultSet** out);
  HRESULT LogOci(const char* context);
  cda_def* Cursor() const;

  GXBasic m_ref;
  GXDllLock m_lock;
  GXDSORCLModule* m_module;    // counted
  GXDSORCLConn* m_connection;  // counted
  GXCda* m_cursor;             // counted
  std::string m_sql;
  GXPtr<IGXValList> m_markers;  // the description, or null
  struct Keys {
    std::string marker, colon, number, null;  // as written, ":n", "n", ":n_null"
    bool nullInMarkers = false;
  };
  std::vector<Keys> m_keys;         // by parameter number - 1
  std::vector<GXORCLBind> m_binds;  // a prepared query's values while bound
  unsigned long m_bound = 0;
  bool m_callable = false;
};

class GXDSORCLCallableStmt final : public GXDSORCLPreparedQuery {
 public:
  GXDSORCLCallableStmt(GXDSORCLModule* module, GXDSORCLConn* connection, GXCda* cursor, std::string sql,
                       IGXValList* markers);
  // Binds by name and keeps the binds (none or no markers: binds unchanged).
  HRESULT SetParams(unsigned long flags, IGXValList* values) override;
  HRESULT Execute(unsigned long flags, IGXValList* values, IGXTrans* trans, IGXValList* properties,
                  IGXResultSet** out) override;
  // Every parameter's value now, under its key and under its number; no
  // list before a good binding.
  HRESULT GetParams(unsigned long flags, IGXValList** out) override;

 private:
  ~GXDSORCLCallableStmt() override = default;
  struct Param {
    std::string key;
    GXORCLBind bind;
  };
  std::vector<Param> m_params;  // stable while bound: the client library keeps their addresses
  bool m_haveParams = false;
};

// The connection's PrepareQuery and PrepareCall.
HRESULT GXDSORCLPrepare(GXDSORCLConn* connection, IGXQuery* query, IGXTrans* trans, bool call, IGXObject** out);
