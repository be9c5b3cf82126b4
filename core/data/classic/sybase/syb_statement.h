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
  // started); GXE_NOTAVAILABLE for a parameter without a value (logged 0x8031002C
  // with the key last tried) or one that cannot be sent.
  HRESULT SetParams(unsigned long flags, IGXValList* values) override;
  // A statement with markers run without their values fails with GXE_NOTAVAILABLE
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
  std::vector<GXSYBParamKeys> m_keys;  // each marker's lookup keys, in marker order
  std::string m_id;
  unsigned long m_supplied = 0;  // parameters handed over for the run under way
};

class GXDSSYBCallableStmt final : public IGXCallableStmt, public GXDSSYBErrorFace {
 public:
  // The wrapper for the call of `procedure`; the marker and literal lists
  // (either may be null) and the markers' positions among the arguments as
  // ResolveSYBCallableStatement made them; `returnName` the key of the
  // return status ("" without one).
  GXDSSYBCallableStmt(GXDSSYBModule* module, GXDSSYBConn* connection, gxsyb::GXCda* cda, std::string procedure,
                      IGXValList* markers, IGXValList* literals, const uint16_t* positions, std::string returnName);
  GXDSSYBCallableStmt(const GXDSSYBCallableStmt&) = delete;
  GXDSSYBCallableStmt& operator=(const GXDSSYBCallableStmt&) = delete;

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  // The arguments of the next call: literals as given, markers from the
  // caller's values; GXE_NOTAVAILABLE for a marker without a value (logged
  // 0x8031002C) or a value that cannot be sent.
  HRESULT SetParams(unsigned long flags, IGXValList* values) override;
  // Runs the call; a row result is handed out, an output result kept for
  // GetParams. Without a list the arguments of the last SetParams go again
  // (a call without markers sends its literals); a return status other
  // than 0 fails the call.
  HRESULT Execute(unsigned long flags, IGXValList* values, IGXTrans* trans, IGXValList* properties,
                  IGXResultSet** out) override;
  // The outputs by their markers and the return status under the return
  // marker; the call's results end.
  HRESULT GetParams(unsigned long flags, IGXValList** out) override;
  // Sends the call and leaves every result pending.
  HRESULT ExecuteMultipleRS(unsigned long flags, IGXValList* values, IGXTrans* trans,
                            IGXValList* properties) override;
  HRESULT GetMoreResults(char* out) override;
  HRESULT GetResultSet(IGXResultSet** out) override;
  HRESULT GetRowCount(long* out) override;
  HRESULT Close() override;

 private:
  ~GXDSSYBCallableStmt();
  struct Argument {
    GXSYBParam value;
    CS_INT status = CS_INPUTVALUE;
    unsigned long marker = 0;  // its number among the markers, 0 for a literal
  };
  HRESULT Send(IGXValList* values, IGXTrans* trans, IGXValList* properties, unsigned long flags);
  HRESULT Fail(HRESULT result);
  // A result set over the wrapper's current result (shared command), its
  // first row fetched; null and the code on failure.
  HRESULT MakeResultSet(const GXRowBufferProps& rows, GXPtr<GXDSSYBResultSet>* out);
  bool HasRows() const;

  GXBasic m_ref;
  GXDllLock m_lock;
  GXDSSYBModule* m_module;    // counted
  GXDSSYBConn* m_connection;  // counted, null once closed
  GXPtr<gxsyb::GXCda> m_cda;  // null once closed
  std::string m_procedure;
  GXPtr<IGXValList> m_markers, m_literals;
  std::vector<unsigned long> m_keys;  // each argument's key in its list
  std::string m_returnName;
  std::vector<Argument> m_arguments;
  bool m_haveArguments = false;
  GXPtr<GXDSSYBResultSet> m_outputs;  // the output result, once read
  GXRowBufferProps m_rows;            // for GetResultSet after ExecuteMultipleRS
  bool m_firstPending = false;
};
