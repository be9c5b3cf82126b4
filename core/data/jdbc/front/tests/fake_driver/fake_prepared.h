// The fake driver's prepared and callable statement: the statement
// operations are a plain fake statement's (an execution without SQL text runs
// the prepared text), the parameters live in a bound array of width 8, whose
// refusals leave their reason in the statement's chain. "UPDATE NOCOUNT"
// updates without a count (-1).
#pragma once

#include <memory>
#include <string>

#include "fake_connection.h"
#include "jdbc/common/bound_array.h"

class GXFakePreparedStatement final : public IGXDBCallableStatement {
 public:
  GXFakePreparedStatement(const char* sql, int type, int concurrency, std::shared_ptr<GXFakeDriverActivity> activity);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  GX_STATEMENT_OVERRIDES

  GX_PREPARED_OVERRIDES

  GX_CALLABLE_OVERRIDES

  static constexpr unsigned long kParameters = 4;

 private:
  ~GXFakePreparedStatement() = default;
  // Any failure the bound array gave, as the drivers answer it.
  static HRESULT Refused(HRESULT hr) { return hr == GX_OK ? GX_OK : GXE_NOTAVAILABLE; }

  GXBasic m_ref;
  std::string m_sql;
  GXPtr<IGXDBStatement> m_plain;
  GXPtr<GXJDBCDataError> m_error;
  std::unique_ptr<GXBoundArray> m_params;
};
