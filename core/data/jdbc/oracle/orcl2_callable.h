// GXORCL2CallableStatement: a procedure call the connection rewrote into an
// anonymous block ("BEGIN p(:1, :2); END;") and parsed, run as a prepared
// statement whose parameters have directions. A value set is input; a
// registered parameter without a value is output only, its element of the
// registered type's width zeroed before every execution; a registered one
// with a value is input and output. The server writes the outputs into row 0
// of their parameters, where the getters read them. Nothing goes in pieces,
// and an execution reports no result set.
#pragma once

#include "orcl2_prepared.h"

class GXORCL2CallableStatement final : public GXORCL2PreparedBase<IGXDBCallableStatement> {
 public:
  GXORCL2CallableStatement(GXORCL2Connection* connection, GXCda* cda, const std::string& sql, IGXValList* params,
                           int type, int concurrency)
      : GXORCL2PreparedBase(connection, cda, sql, params, type, concurrency, true) {}

  // RegisterOutParameter: a parameter without a direction becomes output
  // only with the bind of `sqlType` (orcl2::SetParamVals; a type without
  // one: 0x802900DC), an input one input and output; an output stays. With
  // batch rows, or no such parameter: GXE_NOTAVAILABLE.
  // WasNull (whether the last value a getter read was null) and the
  // getters, from the bound array (GX_BOUND_GETTERS_IMPL).
  GX_CALLABLE_OVERRIDES

  // Streams and pieces are the prepared statement's: GXE_NOTAVAILABLE.
  HRESULT SetAsciiStream(unsigned long, unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT SetBinaryStream(unsigned long, unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT GetBlobColumn(unsigned long*) override { return GXE_NOTAVAILABLE; }
  HRESULT UpdateBlobPiece(const unsigned char*, int) override { return GXE_NOTAVAILABLE; }

 private:
  ~GXORCL2CallableStatement() override = default;

  bool m_wasNull = false;
};
