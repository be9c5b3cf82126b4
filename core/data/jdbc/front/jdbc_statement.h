// The front end's statement wrappers: GXJDBCStatement, GXJDBCPreparedStatement
// and GXJDBCCallableStatement. Each serialises every call on its driver
// statement with one lock, refuses calls once closed (logged with the
// operation's name, or the prepared text), logs refused parameter
// operations by the reason the driver's bound array left, and wraps the
// statement's current result set in a GXJDBCResultSet, which it closes
// before the next execution. Everything else goes to the same operation of
// the driver statement. Lock order: statement, then its result set.
#pragma once

#include <mutex>
#include <string>

#include "gx/basic.h"
#include "gx/data2.h"
#include "gx/eventlog.h"
#include "gx/msgdb.h"
#include "gx/ptr.h"
#include "jdbc/common/bound_array.h"
#include "jdbc/common/jdbc_error.h"
#include "jdbc_result_set.h"
#include "reentrant_lock.h"

// The operations of IGXDBStatement in slot order, from ExecuteQuery to
// GetResultSetType, declared as overrides: the class body of every
// implementation (the front end's wrappers, each driver's statements, the
// tests' fakes) holds this list in place of its own copy. What a class says
// of one operation stands above the list, under the operation's name.
#define GX_STATEMENT_OVERRIDES \
  HRESULT ExecuteQuery(const char* sql, IGXDBResultSet** out) override; \
  HRESULT ExecuteUpdate(const char* sql, unsigned long* rowCount) override; \
  HRESULT Close() override; \
  HRESULT GetMaxFieldSize(unsigned long* out) override; \
  HRESULT SetMaxFieldSize(unsigned long size) override; \
  HRESULT GetMaxRows(int* out) override; \
  HRESULT SetMaxRows(int rows) override; \
  HRESULT SetEscapeProcessing(char on) override; \
  HRESULT GetQueryTimeout(unsigned long* seconds) override; \
  HRESULT SetQueryTimeout(unsigned long seconds) override; \
  HRESULT Cancel() override; \
  HRESULT ClearWarnings() override; \
  HRESULT SetCursorName(const char* name) override; \
  HRESULT Execute(const char* sql, char* hasResultSet) override; \
  HRESULT GetResultSet(IGXDBResultSet** out) override; \
  HRESULT GetUpdateCount(unsigned long* out) override; \
  HRESULT GetMoreResults(char* out) override; \
  HRESULT AddBatch(const char* sql) override; \
  HRESULT ClearBatch() override; \
  HRESULT ExecuteBatch(IGXValList** results) override; \
  HRESULT SetFetchDirection(int direction) override; \
  HRESULT GetFetchDirection(int* out) override; \
  HRESULT SetFetchSize(int rows) override; \
  HRESULT GetFetchSize(int* out) override; \
  HRESULT GetResultSetConcurrency(int* out) override; \
  HRESULT GetResultSetType(int* out) override;

// The operations IGXDBPreparedStatement adds, in slot order from SetNull to
// UpdateBlobPiece, declared as overrides in the same way.
#define GX_PREPARED_OVERRIDES \
  HRESULT SetNull(unsigned long parameter, unsigned long sqlType) override; \
  HRESULT SetBoolean(unsigned long parameter, char value) override; \
  HRESULT SetByte(unsigned long parameter, unsigned char value) override; \
  HRESULT SetShort(unsigned long parameter, unsigned short value) override; \
  HRESULT SetInt(unsigned long parameter, unsigned long value) override; \
  HRESULT SetLong(unsigned long parameter, long value) override; \
  HRESULT SetFloat(unsigned long parameter, float value) override; \
  HRESULT SetDouble(unsigned long parameter, double value) override; \
  HRESULT SetString(unsigned long parameter, const char* value) override; \
  HRESULT SetBytes(unsigned long parameter, const unsigned char* bytes, unsigned long length) override; \
  HRESULT SetDate(unsigned long parameter, tagGXDate* value) override; \
  HRESULT SetTime(unsigned long parameter, tagGXTime* value) override; \
  HRESULT SetTimestamp(unsigned long parameter, tagGXTimestamp* value) override; \
  HRESULT SetAsciiStream(unsigned long parameter, unsigned long length) override; \
  HRESULT SetBinaryStream(unsigned long parameter, unsigned long length) override; \
  HRESULT ClearParameters() override; \
  HRESULT GetBlobColumn(unsigned long* out) override; \
  HRESULT UpdateBlobPiece(const unsigned char* bytes, int length) override;

// The operations IGXDBCallableStatement adds, in slot order:
// RegisterOutParameter, then WasNull and the output getters, whose list is
// the bound array's (GX_BOUND_GETTERS_DECL, which GX_BOUND_GETTERS_IMPL
// defines over a bound array).
#define GX_CALLABLE_OVERRIDES \
  HRESULT RegisterOutParameter(unsigned long parameter, unsigned long sqlType, unsigned long scale) override; \
  GX_BOUND_GETTERS_DECL

// Message ids of "gxdata" of the statements (kind 2).
constexpr unsigned long GXM_DA2_STMT_CLOSED = 0x8016007B;      // operation
constexpr unsigned long GXM_DA2_PREPARED_CLOSED = 0x80160074;  // SQL text
constexpr unsigned long GXM_DA2_CALLABLE_CLOSED = 0x80160077;  // SQL text
constexpr unsigned long GXM_DA2_MAXROWS = 0x8016007C;          // operation
constexpr unsigned long GXM_DA2_PARAM_INDEX = 0x801600D0;      // operation
constexpr unsigned long GXM_DA2_PARAM_TYPE = 0x801600D1;       // operation
constexpr unsigned long GXM_DA2_PARAM_BATCHROW = 0x801600D2;   // operation

// What the three wrappers share, over the driver statement's interface I.
template <class I>
class GXStatementWrap : public I {
 public:
  enum class Kind { Plain, Prepared, Callable };

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  // Cancel: without the statement's lock, it stops an execution that holds it.
  GX_STATEMENT_OVERRIDES

 protected:
  GXStatementWrap(Kind kind, IGXData2Module* module, IGXDBConnection* connection, const char* sql, I* statement);
  virtual ~GXStatementWrap();

  // The statement's lock: an inline compare-and-swap uncontended, as every
  // parameter setter of every batch row takes it.
  using Hold = std::unique_lock<GXReentrantLock>;
  // The lock taken; 0, or (closed) the refusal logged and GXE_NOTAVAILABLE.
  HRESULT CheckErrors(Hold& hold, const char* operation) {
    hold = Hold(m_lock);
    return m_closed ? RefuseClosed(operation) : GX_OK;
  }
  // A call on a closed statement logged; GXE_NOTAVAILABLE.
  HRESULT RefuseClosed(const char* operation);
  // The reason the driver left, logged with the operation (parameter
  // operations that failed).
  void LogErrors(const char* operation);
  // Under the lock: the current result set closed and let go.
  void CloseVirtualRS();
  // The driver's result set (or a failure) handed out wrapped. Under the lock.
  HRESULT WrapResultSet(HRESULT hr, IGXDBResultSet* driverResultSet, IGXDBResultSet** out);
  // "GXJDBCStatement::", "PreparedStatement::" or "CallableStatement::" and the operation.
  std::string NameOf(const char* operation) const;

  GXBasic m_ref;
  const Kind m_kind;
  GXPtr<IGXData2Module> m_module;
  GXPtr<IGXDBConnection> m_connection;  // prepared and callable
  std::string m_sql;
  GXPtr<I> m_statement;
  GXPtr<IGXDBError> m_error;
  GXPtr<GXJDBCDataError> m_reasons;  // the same object, when it is libdbcommon's (its reason codes)
  GXPtr<IGXEventLog> m_log;
  GXPtr<IGXMsgDB> m_msgdb;
  bool m_closed = false;
  GXReentrantLock m_lock;
  std::mutex m_cancelLock;  // m_statement for Cancel, which runs while an execution holds m_lock
  GXPtr<GXJDBCResultSet> m_virtualRS;
};

// The parameter operations of the prepared and callable wrappers.
template <class I>
class GXPreparedWrap : public GXStatementWrap<I> {
 public:
  HRESULT ExecuteUpdate(const char* sql, unsigned long* rowCount) override;
  GX_PREPARED_OVERRIDES
  HRESULT AddBatch(const char* sql) override;
  // The same as AddBatch(nullptr).
  virtual HRESULT AddBatch();

 protected:
  using typename GXStatementWrap<I>::Hold;
  using GXStatementWrap<I>::GXStatementWrap;
};

class GXJDBCStatement final : public GXStatementWrap<IGXDBStatement> {
 public:
  GXJDBCStatement(IGXData2Module* module, IGXDBStatement* statement)
      : GXStatementWrap(Kind::Plain, module, nullptr, nullptr, statement) {}
};

class GXJDBCPreparedStatement final : public GXPreparedWrap<IGXDBPreparedStatement> {
 public:
  GXJDBCPreparedStatement(IGXData2Module* module, IGXDBConnection* connection, const char* sql,
                          IGXDBPreparedStatement* statement)
      : GXPreparedWrap(Kind::Prepared, module, connection, sql, statement) {}
};

class GXJDBCCallableStatement final : public GXPreparedWrap<IGXDBCallableStatement> {
 public:
  GXJDBCCallableStatement(IGXData2Module* module, IGXDBConnection* connection, const char* sql,
                          IGXDBCallableStatement* statement)
      : GXPreparedWrap(Kind::Callable, module, connection, sql, statement) {}

  HRESULT SetByte(unsigned long parameter, unsigned char value) override;  // not logged
  GX_CALLABLE_OVERRIDES
};
