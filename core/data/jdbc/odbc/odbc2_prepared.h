// GXODBC2PreparedStatement: SQL text prepared once (SQLPrepare, named
// parameters turned into "?" markers by the connection) and run with
// SQLExecute for each execution, with parameter values bound, never written
// into the text.
//
// The values are kept in a GXBoundArray (lengths of SQLLEN width), one
// typed column per parameter and one element per batch row. Each execution
// binds every parameter again (types from SetParamVals). A batch goes as one
// execution over parameter arrays (SQLParamOptions), or row by row on
// Informix, where each row's count is listed. A stream parameter
// (SetAsciiStream, SetBinaryStream) goes as data at execution: after the
// execution the caller asks GetBlobColumn for the parameter that wants its
// data and feeds it with UpdateBlobPiece, until GetBlobColumn answers 0.
// On SQL Server an INSERT runs between "SET IDENTITY_INSERT <table> ON" and
// "... OFF" on a second handle.
//
// A parameter used by an execution that has no value gives 0x801B002C and
// GXE_NOTAVAILABLE; the statement can be used again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jdbc/common/bound_array.h"
#include "odbc2_params.h"
#include "odbc2_statement.h"

constexpr uint32_t GXM_ODBC2_NOTACALL = 0x801B00DE;
constexpr uint32_t GXM_ODBC2_NOPROCEDURE = 0x801B00DD;
constexpr uint32_t GXM_ODBC2_OUTINBATCH = 0x801B00DF;
constexpr uint32_t GXM_ODBC2_NOPARAMETER = 0x801B00E0;
constexpr uint32_t GXM_ODBC2_PARAMNOTGIVEN = 0x801B00E1;

constexpr uint32_t GXM_ODBC2_NOPARAMVALUE = 0x801B002C;
constexpr uint32_t GXM_ODBC2_STREAMPASTLENGTH = 0x801B0139;

template <class Face>
class GXODBC2PreparedBase : public GXODBC2StatementBase<Face> {
  using Base = GXODBC2StatementBase<Face>;

 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override;

  // The text given is not read: the prepared one runs.
  HRESULT ExecuteQuery(const char* ignored, IGXDBResultSet** out) override;
  // A count the data source does not know (-1) is 0.
  HRESULT ExecuteUpdate(const char* ignored, unsigned long* rowCount) override;
  HRESULT Execute(const char* ignored, char* hasResultSet) override;
  // With data pending: 1 when the statement that ran produced columns.
  HRESULT GetUpdateCount(unsigned long* out) override;
  HRESULT AddBatch(const char* ignored) override;
  HRESULT ClearBatch() override;
  // Without batch rows: GXE_NOTAVAILABLE. The rows run, the batch is emptied.
  HRESULT ExecuteBatch(IGXValList** results) override;
  HRESULT Close() override;

  // SetDate, SetTime, SetTimestamp: only where the DBMS reads a date text (SQL Server, Informix, DB2); else GXE_NOTAVAILABLE.
  // SetAsciiStream, SetBinaryStream: a parameter outside 1..count: GXE_NOTAVAILABLE.
  // GetBlobColumn: the parameter whose data is wanted next; 0 when all was sent and the
  // statement has run.
  // UpdateBlobPiece: a piece of that parameter's data; more than its declared length:
  // 0x801B0139, GXE_NOTAVAILABLE. A length of -1 sends nothing.
  GX_PREPARED_OVERRIDES

  unsigned long ParameterCount() const { return m_count; }

 protected:
  // `sql` is the prepared text, `names` the markers' list (may be null: no parameters).
  // `callable`: parameters have directions (output values registered and
  // read back after each execution).
  GXODBC2PreparedBase(GXODBC2Connection* connection, std::string sql, IGXValList* names, int type,
                      int concurrency, bool callable = false, SQLHSTMT kept = SQL_NULL_HSTMT);
  ~GXODBC2PreparedBase() override = default;

  // Binds and runs; with `counts`, the batch rows run and their counts are listed.
  HRESULT ExecuteBase(IGXValList* counts);
  // A setter's parameter stops being a stream.
  HRESULT Set(unsigned long parameter, HRESULT hr);
  unsigned short DateFormat() const;

  struct Stream {
    bool on = false;
    SQLSMALLINT cType = 0;
    SQLSMALLINT sqlType = 0;
    SQLULEN length = 0;
  };
  // Binds parameter `i` for rows [first, first + count); false when it failed (logged).
  HRESULT BindParameter(unsigned long i, uint32_t first, uint32_t count);
  // A registered output (or input and output) parameter bound from a
  // buffer of its own, of the output's size.
  HRESULT BindOutput(unsigned long i, const GXBoundVal& value, SQLUSMALLINT direction);
  // Whether an execution may have left a cursor open: a call, or any text
  // but a change that produces no rows. Only then is the cursor closed
  // before the next execution.
  bool MayHaveCursor();
  // DB2's binding of a call's text input: SQL type CHAR, each row's length
  // counting its terminator, the column size the longest row's.
  void Db2Text(GXODBC2ParamBuffer* b);
  // The output values written back into row 0 of their parameters; a value
  // longer than its buffer is reported (the data source's 01004).
  void TakeOutputs(SQLRETURN rc);
  // The checks a call makes before it binds (DB2: the procedure exists).
  virtual HRESULT BeforeBinding() { return GX_OK; }

  bool m_callable;
  std::string m_sql;
  GXPtr<IGXValList> m_names;
  unsigned long m_count = 0;
  std::unique_ptr<GXBoundArray> m_params;
  std::vector<Stream> m_streams;
  std::vector<GXODBC2ParamBuffer> m_buffers;
  // How each input parameter is bound now (not valid: bound otherwise, or not at all).
  struct BoundAs {
    bool valid = false;
    SQLSMALLINT cType = 0, sqlType = 0;
    SQLULEN columnSize = 0;
    SQLSMALLINT scale = 0;
    SQLPOINTER data = nullptr;
    SQLLEN bufferLength = 0;
    SQLLEN* lengths = nullptr;
    bool operator==(const BoundAs&) const = default;
  };
  std::vector<BoundAs> m_boundAs;
  unsigned long m_updateCount = 0;
  // Where the driver writes the rows an array execution processed: it
  // keeps the pointer until the next SQLParamOptions.
  SQLULEN m_processed = 0;
  bool m_dataPending = false;
  int m_resultColumns = -1;  // 0: the text produces no rows; -1 not known yet
  // The stream being fed, and what it has been sent.
  unsigned long m_feeding = 0;
  uint64_t m_fed = 0;
};

class GXODBC2PreparedStatement final : public GXODBC2PreparedBase<IGXDBPreparedStatement> {
 public:
  // `kept`: the handle the connection kept for this text, already prepared.
  GXODBC2PreparedStatement(GXODBC2Connection* connection, std::string sql, IGXValList* names, int type,
                           int concurrency, SQLHSTMT kept = SQL_NULL_HSTMT)
      : GXODBC2PreparedBase(connection, std::move(sql), names, type, concurrency, false, kept) {}

 private:
  ~GXODBC2PreparedStatement() override = default;
};
