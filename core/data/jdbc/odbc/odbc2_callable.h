// GXODBC2CallableStatement: a procedure call prepared in the "{call ...}"
// form (the connection's PrepareCall), run as a prepared statement whose
// parameters have directions: a value set is input, a registered one
// output, both input and output (every one input on Informix). After each
// execution the getters read the output values; a result the procedure
// returns is read with GetResultSet, the next ones after GetMoreResults.
// On DB2 the procedure is looked up (SQLProcedures) before each execution.
#pragma once

#include <string>

#include "odbc2_prepared.h"

class GXODBC2CallableStatement final : public GXODBC2PreparedBase<IGXDBCallableStatement> {
 public:
  GXODBC2CallableStatement(GXODBC2Connection* connection, std::string sql, IGXValList* names, std::string procedure,
                           std::string owner, int type, int concurrency);

  // RegisterOutParameter: with batch rows: 0x801B00DF; no such parameter: 0x801B00E0 (both GXE_NOTAVAILABLE).
  GX_CALLABLE_OVERRIDES

  const std::string& Procedure() const { return m_procedure; }
  const std::string& Owner() const { return m_owner; }

 private:
  ~GXODBC2CallableStatement() override = default;
  HRESULT BeforeBinding() override;
  // Whether parameter `parameter`'s output is null (kept for WasNull).
  void NoteNull(unsigned long parameter);

  std::string m_procedure;  // upper case
  std::string m_owner;
  bool m_wasNull = false;
};
