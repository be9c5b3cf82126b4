// GXSYB2PreparedStatement: a text the connection prepared as dynamic SQL
// under a statement id of its own (markers numbered and made "?"), its
// parameter values in a bound array of 32-bit lengths. Each execution
// sends the current row of every parameter with ct_param by its kind; an
// updatable query over one table is declared as a cursor for update on
// the prepared statement (the first execution takes a cursor name either
// way). Values are always bound, never written into the text.
//
// SetAsciiStream and SetBinaryStream announce a TEXT or IMAGE value whose
// bytes UpdateBlobPiece hands over before the execution (length -1 ends
// the value; GetBlobColumn names the parameter that waits); the collected
// bytes are bound like any other value. Batches are refused (0x803100CB,
// GXE_NOTAVAILABLE). The dynamic statement is deallocated on the server when the
// statement goes.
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
#include "jdbc/common/query_timeout.h"
#include "jdbc/common/statement_settings.h"
#include "jdbc/front/jdbc_statement.h"
#include "syb2_connection.h"
#include "syb_cda.h"

// Value type of a stream parameter.
constexpr uint32_t GX_SYB2_STREAM = 66;

namespace syb2 {

// The Client-Library type and length of parameter `value`'s current row
// (`row` of `bound`): integers by their width, doubles, bit, texts and
// dates as character text of their length, bytes and streams by their
// length. An output-only parameter is left alone (0, *type -1). 0x80240011
// for a value type without a binding.
HRESULT SetParamVals(const GXBoundArray& bound, const GXBoundVal& value, uint32_t row, CS_INT* type,
                     CS_INT* length);

}  // namespace syb2

// The prepared statement's work for the interface `Face` (the prepared or
// the callable statement's).
template <class Face>
class GXSYB2PreparedBase : public Face {
 public:
  // Takes over the prepared statement (its command wrapper, id, text and
  // markers). A scrollable type becomes 1004 with concurrency 1007.
  // `callable`: the bound array enforces directions; `extra` parameters
  // come before the markers (a call's return value).
  GXSYB2PreparedBase(GXSYB2Connection* connection, GXSYB2Prepared prepared, int type, int concurrency,
                     bool callable = false, unsigned long extra = 0);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  // ExecuteQuery: the prepared text runs; `sql` is not used.
  // ExecuteUpdate: the rows changed (-1 as 0; GetUpdateCount gives the count as it came).
  // Cancel: ct_cancel CS_CANCEL_ALL of the command, from any thread (the query
  // time-out's): the execution under way ends with GXE_NOTAVAILABLE.
  // Execute: the flag is 1 with a result set.
  GX_STATEMENT_OVERRIDES

  // SetAsciiStream, SetBinaryStream: the parameter's value is `length` bytes (at most 16 MiB) handed over by
  // UpdateBlobPiece. No such parameter, or a longer value: GXE_NOTAVAILABLE.
  // GetBlobColumn: the next stream parameter waiting for its bytes (0: none).
  // UpdateBlobPiece: bytes of the waiting stream; -1 ends it. More bytes than announced:
  // GXE_NOTAVAILABLE, the value unchanged.
  GX_PREPARED_OVERRIDES

  GXJDBCDataError* Error() const { return m_error.get(); }

 protected:
  virtual ~GXSYB2PreparedBase();


  HRESULT Failed(const char* label);
  HRESULT Refuse(const char* function);
  HRESULT SetParams();
  // Parameter `i`'s value (its stream's bytes, else its current row) sent
  // with ct_param under `status`; a parameter without a value is refused
  // (0x8031002C).
  HRESULT BindParam(unsigned long i, CS_INT status);
  // The start of every execution: what is pending cancelled, the last
  // result set dropped; the command, or null for a closed statement.
  CS_COMMAND* StartExecution();
  // The command set up sent (CS_PENDING counts as sent: asynchronous I/O)
  // and waited for. GXE_NOTAVAILABLE when it cannot be sent.
  HRESULT Send(const char* label);
  // The results from the next one on: each count kept in m_rowCount,
  // parameter and status results handed to ReadResult, rows stopping the
  // walk when `stopAtRows` (the wrapper then holds them: kRows) and passed
  // over otherwise, a count stopping it when `stopAtCount` (kDone). 0 at a
  // stop or at the end of the results (kFinished); a failed statement, a
  // cancelled command (the time-out's) or a failed call: GXE_NOTAVAILABLE, its
  // messages logged under `label`, everything cancelled.
  HRESULT Walk(bool stopAtRows, bool stopAtCount, const char* label);
  // A parameter or status result met by Walk: passed over here.
  virtual HRESULT ReadResult(CS_INT type);
  // The command set up run under the query time-out (asynchronous I/O
  // while it is armed, its cancel from the timer's thread): sent, then
  // walked to its first rows (`stopAtRows`) or to the end of its results.
  HRESULT Run(bool stopAtRows, const char* label);
  // One execution: the cursor name taken, the dynamic execute (or the
  // cursor on it) set up, the parameters sent, the first result read; a
  // result set in *out when asked and rows came.
  virtual HRESULT DAEExecute(IGXDBResultSet** out, bool useCursor);
  HRESULT Stream(unsigned long parameter, unsigned long length, CS_INT type);
  // The cursor of the last execution closed and deallocated (when open).
  void CloseCursor();
  CS_COMMAND* Command() const { return m_cda ? m_cda->Command() : nullptr; }

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXSYB2Connection> m_conn;
  GXPtr<GXSYB2Module> m_module;
  GXPtr<GXJDBCDataError> m_error;
  GXPtr<gxsyb::GXCda> m_cda;
  std::string m_id;
  std::string m_sql;
  GXPtr<IGXValList> m_markers;
  std::unique_ptr<GXBoundArray> m_bound;
  GXStatementSettings m_set;
  GXPtr<IGXDBResultSet> m_resultSet;
  long m_rowCount = 0;
  std::string m_cursorName;
  std::string m_tableName;
  bool m_cursorOpen = false;
  bool m_closed = false;
  bool m_atCount = false;  // the walk stopped at a count
  // The stream parameters: their bytes as collected, announced length and
  // Client-Library type, by parameter (index 0 unused).
  struct StreamValue {
    bool announced = false;
    CS_INT type = CS_CHAR_TYPE;
    unsigned long length = 0;
    std::vector<unsigned char> bytes;
  };
  std::vector<StreamValue> m_streams;
  unsigned long m_streamIndex = 1;
};

class GXSYB2PreparedStatement final : public GXSYB2PreparedBase<IGXDBPreparedStatement> {
 public:
  using GXSYB2PreparedBase::GXSYB2PreparedBase;

 private:
  ~GXSYB2PreparedStatement() override = default;
};
