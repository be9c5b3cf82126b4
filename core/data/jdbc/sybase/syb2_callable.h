// GXSYB2CallableStatement: a procedure call the connection parsed from its
// escape ("{[?= | :name =] call p(args)}"), run as a remote procedure call
// of p with one parameter an argument in its place: literals as given
// (integers as CS_INT, decimals as CS_FLOAT, others as text), markers from
// the bound array. A registered parameter goes as an output (CS_RETURN;
// null when it has no value). With a return value parameter 1 is the
// return status (read, never sent) and the markers are 2, 3 ...
//
// An execution runs under the query time-out (cancelled from the timer's
// thread: GXE_NOTAVAILABLE). ExecuteUpdate reads every result (counts kept, rows
// passed over); ExecuteQuery and Execute stop at the first rows and hand
// them out, and GetMoreResults moves on through the call's results. The
// outputs and the return status are read as their results come; a getter
// first reads the results still pending (rows left unread are given up).
// Results are read-only (concurrency 1007).
#pragma once

#include <string>
#include <vector>

#include "syb2_prepared.h"

class GXSYB2CallableStatement final : public GXSYB2PreparedBase<IGXDBCallableStatement> {
 public:
  GXSYB2CallableStatement(GXSYB2Connection* connection, GXSYB2Call call, int type);

  // RegisterOutParameter: the parameter becomes an output of `sqlType`'s
  // Client-Library type (an input one input and output). No such parameter
  // or a type without one: GXE_NOTAVAILABLE.
  // WasNull (whether the last value a getter read was null) and the
  // getters, from the bound array (GX_BOUND_GETTERS_IMPL_AFTER), each after
  // DAEGetParams.
  GX_CALLABLE_OVERRIDES
  // The next result of the call: *more 1 for rows (GetResultSet reads
  // them), 0 for a count (GetUpdateCount) or the end (the count -1). The
  // rows of the result before are given up.
  HRESULT GetMoreResults(char* more) override;
  HRESULT Close() override;

  // On to the next result without a result set: *more 1 when it holds
  // rows, 0 for a count or the end. GXE_NOTAVAILABLE for a failed result.
  HRESULT DAEGetMoreResults(char* more);
  // A result set over the rows the call holds now; null (and 0) when the
  // current result holds none. GXE_CF_POINTER for a null out-pointer.
  HRESULT DAEGetResultSet(IGXDBResultSet** out);
  // The count of the current result when it is a count, else -1.
  HRESULT DAEGetRowCount(long* out);
  // The results the call has still pending read (rows given up), their
  // outputs and return status into their parameters; 0 when none remain.
  HRESULT DAEGetParams();

 private:
  ~GXSYB2CallableStatement() override = default;
  HRESULT DAEExecute(IGXDBResultSet** out, bool useCursor) override;
  // The outputs or the return status of a parameter or status result.
  HRESULT ReadResult(CS_INT type) override;
  // The rows of the current result given up: the result set over them
  // closed, the rest of them cancelled.
  void GiveUpRows();
  // The RPC set up with every argument in its place.
  HRESULT SendArguments();
  // The output parameters of a parameter result into their parameters.
  HRESULT GetParamVals();
  // The return status into parameter 1 (with a return value).
  HRESULT GetReturnStatus();
  // An output datetime into parameter `p` as its value is kept: a date, a
  // time, a timestamp, or a text the timestamp getter reads.
  HRESULT StoreDateTime(unsigned long p, tagGXTimestamp t);

  // One argument of the call: a literal's key, or a parameter number.
  struct Argument {
    std::string literal;
    unsigned long parameter = 0;
  };
  std::string m_procedure;
  GXPtr<IGXValList> m_literals;
  std::vector<Argument> m_arguments;
  bool m_returnValue = false;
  std::vector<CS_INT> m_outTypes;  // by parameter (index 0 unused): 0, or the output's JDBC type
  std::vector<bool> m_outOnly;     // by parameter: registered without an input value
  bool m_wasNull = false;
  // The result set handed out over the current rows (closed when the call
  // moves on).
  GXPtr<IGXDBResultSet> m_rows;
};
