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

  // With batch rows: 0x801B00DF; no such parameter: 0x801B00E0 (both 0x8024000D).
  HRESULT RegisterOutParameter(unsigned long parameter, unsigned long sqlType, unsigned long scale) override;
  HRESULT WasNull(char* out) override;
  HRESULT GetString(unsigned long parameter, char* buffer, unsigned long size) override;
  HRESULT GetBoolean(unsigned long parameter, char* out) override;
  HRESULT GetByte(unsigned long parameter, unsigned char* out) override;
  HRESULT GetShort(unsigned long parameter, short* out) override;
  HRESULT GetInt(unsigned long parameter, unsigned long* out) override;
  HRESULT GetLong(unsigned long parameter, long* out) override;
  HRESULT GetFloat(unsigned long parameter, float* out) override;
  HRESULT GetDouble(unsigned long parameter, double* out) override;
  HRESULT GetBytes(unsigned long parameter, IGXBuffer** out) override;
  HRESULT GetDate(unsigned long parameter, tagGXDate* out) override;
  HRESULT GetTime(unsigned long parameter, tagGXTime* out) override;
  HRESULT GetTimestamp(unsigned long parameter, tagGXTimestamp* out) override;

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
