// The Sybase driver's statements with parameters.
//
// GXDSSYBPreparedQuery: a statement the connection prepared on the server as
// dynamic SQL under its own id (its markers "?", their texts as written in
// the marker list), run with the caller's values any number of times; each
// run gives a result set over the statement's command. Parameter n takes its
// value from the caller's list under its marker's text, else ":n", else
// "n". The statement is deallocated on the server when the object goes.
//
// GXDSSYBCallableStmt: a procedure call, sent as a remote procedure call of
// the procedure ResolveSYBCallableStatement found, one parameter an
// argument: its literals as given, its markers from the caller's values
// (a marker starting with '&' is an input, the others come back as outputs).
// Its result sets share the command, so that the call's further results,
// row counts, outputs and return status stay readable.
#pragma once

#include <ctpublic.h>

#include <string>
#include <vector>

#include "driver_kit/query_text.h"
#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "syb_cda.h"
#include "syb_error.h"
#include "syb_params.h"
#include "syb_shared.h"

class GXDSSYBModule;
class GXDSSYBConn;
class GXDSSYBResultSet;

constexpr uint32_t GXM_SYB_PARAM_NOMEMORY = 0x8031002D;
constexpr uint32_t GXM_SYB_PARAM_NONE = 0x8031002E;
constexpr uint32_t GXM_SYB_PREPARE = 0x80310097;

class GXDSSYBPreparedQuery final : public IGXPreparedQuery, public GXDSSYBErrorFace {
 public:
  // The wrapper holds the prepared statement `id`; connection, wrapper and
  // markers (null: no markers) are counted.
  GXDSSYBPreparedQuery(GXDSSYBModule* module, GXDSSYBConn* connection, gxsyb::GXCda* cda, std::string sql,
                       IGXValList* markers, std::string id);
  GXDSSYBPreparedQuery(const GXDSSYBPreparedQuery&) = delete;
  GXDSSYBPreparedQuery& operator=(const GXDSSYBPreparedQuery&) = delete;

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  // Hands the values of the next run to Client-Library (after the run was
  // started); 0x8024000D for a parameter without a value (logged 0x8031002C
  // with the key last tried) or one that cannot be sent.
  HRESULT SetParams(unsigned long flags, IGXValList* values) override;
  // A statement with markers run without their values fails with 0x8024000D
  // (logged 0x8031002E) after cancelling; so does one whose result set
  // cannot be made.
  HRESULT Execute(unsigned long flags, IGXValList* values, IGXTrans* trans, IGXValList* properties,
                  IGXResultSet** out) override;

  const std::string& Id() const { return m_id; }

 private:
  ~GXDSSYBPreparedQuery();
  HRESULT End(HRESULT result);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXDSSYBModule* m_module;     // counted
  GXDSSYBConn* m_connection;   // counted
  GXPtr<gxsyb::GXCda> m_cda;
  std::string m_sql;
  GXPtr<IGXValList> m_markers;
  std::string m_id;
  unsigned long m_supplied = 0;  // parameters handed over for the run under way
};
