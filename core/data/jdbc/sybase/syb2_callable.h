// GXSYB2CallableStatement: a procedure call the connection parsed from its
// escape ("{[?=] call p(args)}"), run as a remote procedure call of p with
// one parameter an argument in its place: literals as given (integers as
// CS_INT, others as text), markers from the bound array. A registered
// parameter goes as an output (CS_RETURN; null when it has no value). With
// "?=" parameter 1 is the return status (read, never sent) and the markers
// are 2, 3 ... An execution reads every result: counts kept, the outputs
// and the status into their parameters for the getters, rows passed over;
// ExecuteQuery and Execute stop at a first row result and hand it out (the
// outputs behind it are then not read). Results are read-only
// (concurrency 1007).
#pragma once

#include <string>
#include <vector>

#include "syb2_prepared.h"

class GXSYB2CallableStatement final : public GXSYB2PreparedBase<IGXDBCallableStatement> {
 public:
  GXSYB2CallableStatement(GXSYB2Connection* connection, GXSYB2Call call, int type);

  // The parameter becomes an output of `sqlType`'s Client-Library type (an
  // input one input and output). No such parameter or a type without one:
  // 0x8024000D.
  HRESULT RegisterOutParameter(unsigned long parameter, unsigned long sqlType, unsigned long scale) override;
  // WasNull (whether the last value a getter read was null) and the
  // getters, from the bound array (GX_BOUND_GETTERS_IMPL).
  GX_BOUND_GETTERS_DECL

 private:
  ~GXSYB2CallableStatement() override = default;
  HRESULT DAEExecute(IGXDBResultSet** out, bool useCursor) override;
  // The RPC set up with every argument in its place.
  HRESULT SendArguments();
  // The output parameters of a parameter result into their parameters.
  HRESULT GetParamVals();
  // The return status into parameter 1 (with "?=").
  HRESULT GetReturnStatus();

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
};
