// The prepared statements of the driver: a text the connection parsed on a
// cursor of its own (markers numbered :1, :2, ...), its parameter values in
// a bound array of 16-bit lengths. Every parameter is bound by name over its
// value, indicator and length columns, and an execution is one oexn over
// the batch rows (or the current row), so a batch runs in one server call.
// A parameter is bound again when its value type or its columns moved since
// it was bound.
//
// GXORCL2PreparedStatement sends LONG and LONG RAW streams in pieces: the
// execution answers 0 with a piece pending, GetBlobColumn names the
// parameter and UpdateBlobPiece hands each piece (length -1 ends the value).
// GXORCL2CallableStatement (orcl2_callable.h) runs a call block whose
// parameters have directions; the server writes the outputs back into the
// bound array, where its getters read them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gx/basic.h"
#include "gx/data2.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "jdbc/common/bound_array.h"
#include "jdbc/common/jdbc_error.h"
#include "jdbc/front/jdbc_statement.h"
#include "orcl2_connection.h"
#include "orcl2_settings.h"

enum : uint32_t {
  GXM_ORCL2_BINDFAILED = 0x80290031,
  GXM_ORCL2_NOBATCH = 0x802900D9,
  GXM_ORCL2_BADPARAMTYPE = 0x802900DC,
};

// Value types of the long streams.
enum : uint32_t { GX_ORCL2_BINARY_STREAM = 66, GX_ORCL2_ASCII_STREAM = 103 };

namespace orcl2 {

// The Oracle bind of an input parameter by its value type (external type,
// element width); an output parameter (direction 3) and a binary stream are
// left as they are. 0x80240011 for a type without a bind.
HRESULT SetParamVals(GXBoundVal* value);
// The bind of an output parameter (a callable's registration) by its JDBC
// type: external type, SQL type and element width; the scale is stored
// whatever the type. GXE_NOTAVAILABLE for a type without one (BIGINT included).
HRESULT SetParamVals(GXBoundVal* value, unsigned long jdbcType, unsigned long scale);

}  // namespace orcl2

template <class Face>
class GXORCL2PreparedBase : public Face {
 public:

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  // ExecuteQuery: the prepared text runs; `sql` is not used.
  // SetQueryTimeout: stored only.
  // SetCursorName: stored only (not a name for positioned updates).
  // Execute: the flag is 1 with a result set (a query), 0 otherwise.
  // AddBatch: the current row of parameters closed into the batch.
  // ExecuteBatch: "0" the rows of every batch row together, the others 0. Without a
  // batch: 0 and no list (0x802900D9 logged).
  GX_STATEMENT_OVERRIDES

  GX_PREPARED_OVERRIDES

  // The execution: binds, oexn, and a result set in *out when asked.
  HRESULT DAEExecute(IGXDBResultSet** out);
  GXJDBCDataError* Error() const { return m_error.get(); }

 protected:
  // `callable`: the parameters have directions (the bound array enforces
  // them), nothing goes in pieces, and the class name in traces and labels
  // is the callable statement's.
  GXORCL2PreparedBase(GXORCL2Connection* connection, GXCda* cda, const std::string& sql, IGXValList* params,
                      int type, int concurrency, bool callable);
  virtual ~GXORCL2PreparedBase();

  // Where a parameter was bound: rebound when any of it moved.
  struct Bound {
    bool done = false;
    uint32_t valueType = 0;
    int32_t cType = 0;
    uint32_t dataLength = 0;
    const void* values = nullptr;
    const void* indicators = nullptr;
    const void* lengths = nullptr;
  };
  HRESULT Bind();
  // The rows of a byte-block parameter at the stride of its longest (its
  // elements are stored back to back, each its own length); the stride.
  uint32_t PackBytes(unsigned long parameter, const GXBoundVal& value);
  // The output-only parameters emptied before a call writes them.
  void ClearOutputs();
  HRESULT OracleFailed(const char* label);
  HRESULT Refuse(uint32_t id, HRESULT result);
  void CancelWork();
  HRESULT SetStream(unsigned long parameter, unsigned long length, uint32_t valueType, int32_t cType);
  cda_def* Cursor() const { return m_cda ? m_cda->Cursor() : nullptr; }
  const char* ClassName() const { return m_callable ? "GXORCL2CallableStatement" : "GXORCL2PreparedStatement"; }
  std::string Label(const char* what) const { return std::string(ClassName()) + "::" + what; }

  GXBasic m_ref;
  GXDllLock m_lock;
  const bool m_callable;
  GXPtr<GXORCL2Connection> m_conn;
  GXPtr<GXORCL2Module> m_module;
  GXPtr<GXCda> m_cda;
  GXPtr<IGXValList> m_params;
  GXPtr<GXJDBCDataError> m_error;
  std::unique_ptr<GXBoundArray> m_bound;
  std::vector<Bound> m_bindings;
  // Byte blocks of a batch repacked at one stride, by parameter.
  std::vector<std::vector<uint8_t>> m_packed;
  GXPtr<IGXDBResultSet> m_resultSet;
  std::string m_sql;
  std::string m_cursorName;
  std::string m_tableName;
  unsigned long m_updateCount = 0;
  bool m_closed = false;
  GXORCL2StatementSettings m_set;
  bool m_piecePending = false;
  uint8_t m_pieceType = 0;
};

class GXORCL2PreparedStatement final : public GXORCL2PreparedBase<IGXDBPreparedStatement> {
 public:
  GXORCL2PreparedStatement(GXORCL2Connection* connection, GXCda* cda, const std::string& sql, IGXValList* params,
                           int type, int concurrency)
      : GXORCL2PreparedBase(connection, cda, sql, params, type, concurrency, false) {}

 private:
  ~GXORCL2PreparedStatement() override = default;
};
