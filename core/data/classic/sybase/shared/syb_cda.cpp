/*
 * Drives a Client-Library command through its life: allocate, start, send, loop over results, read
 * rows, then cancel and drop. The state set by the result loops decides what later calls may do:
 * describe, bind and fetch need a readable result, while the cleanup calls use it to choose what
 * to cancel or drain. Starting a dynamic execute, cursor or procedure call sends nothing until
 * execute does. Failed library calls are mostly reported to the host, which is held from
 * construction to destruction.
 */
#include "syb_cda.h"

#include <utility>

#include "gx/module_glue.h"

namespace gxsyb {

namespace {

constexpr HRESULT GXE_SYB_FAILED = 0x8024000D;
constexpr HRESULT GXE_SYB_NOMEM = 0x80240008;
constexpr HRESULT GXE_SYB_ARG = 0x80240002;

// Client-Library declares its text parameters without const, hence the cast.
char* Text(const char* text) { return const_cast<char*>(text); }

}  // namespace

GXCda::GXCda(CS_CONNECTION* handle, CS_COMMAND* command, GXCdaHost* host)
    : m_handle(handle), m_command(command), m_host(host) {
  m_host->CdaHold();
}

// A constructor cannot return the allocation's failure; it leaves the command null, and the
// methods that need a command test for that.
GXCda::GXCda(CS_CONNECTION* handle, GXCdaHost* host) : m_handle(handle), m_host(host) {
  m_host->CdaHold();
  allocCmd();
}

GXCda::~GXCda() {
  // The cleanup comes first because cancelling may still report a failure to the host, which must
  // not have been let go by then.
  cleanupCmd();
  m_host->CdaLetGo();
}

HRESULT GXCda::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}}, GX_CFDLL_CODES);
}

unsigned long GXCda::Release() {
  // The count is kept in a local because the delete destroys m_ref along with the object.
  const unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXCda::Fail(const char* context) {
  m_host->CdaFailed(m_handle, context);
  return GXE_SYB_FAILED;
}

void GXCda::Trace(const char* label, const char* text) { m_host->CdaTrace(label, text ? text : ""); }

HRESULT GXCda::allocCmd() {
  if (ct_cmd_alloc(m_handle, &m_command) != CS_SUCCEED) {
    m_command = nullptr;
    Fail("allocCmd: ");
    return GXE_SYB_NOMEM;
  }
  return GX_OK;
}

HRESULT GXCda::cancel(CS_INT type) {
  if (ct_cancel(nullptr, m_command, type) != CS_SUCCEED) return Fail("cancel: ");
  return GX_OK;
}

void GXCda::ReadStatus() {
  CS_INT rows = 0;
  // The rows must be fetched to their end before ct_results can move on. Should there be several,
  // the last status stays.
  while (ct_fetch(m_command, CS_UNUSED, CS_UNUSED, CS_UNUSED, &rows) == CS_SUCCEED) {
    CS_INT status = 0, length = 0;
    ct_get_data(m_command, 1, &status, sizeof status, &length);
    m_returnStatus = status;
  }
}

HRESULT GXCda::processCmdResults() {
  if (!m_command) return GXE_SYB_FAILED;
  CS_INT type = 0;
  CS_RETCODE rc = CS_FAIL;
  bool stop = false;
  // Kind and cancel mark start fresh with each loop, but the state does not: it carries over until
  // an answer below changes it.
  m_kind = kNoResult;
  m_canceled = false;
  while (!stop && (rc = ct_results(m_command, &type)) == CS_SUCCEED) {
    switch (type) {
      case CS_ROW_RESULT: m_kind = kRowResult; stop = true; break;
      case CS_PARAM_RESULT: m_kind = kParamResult; stop = true; break;
      // These results stop the loop too, with the kind left at kNoResult, so the caller has to
      // read or cancel them.
      case CS_CURSOR_RESULT: case CS_MSG_RESULT: case CS_COMPUTE_RESULT: case CS_ROWFMT_RESULT:
      case CS_COMPUTEFMT_RESULT: case CS_DESCRIBE_RESULT: stop = true; break;
      case CS_STATUS_RESULT:
        ReadStatus();
        if (m_returnStatus != 0) m_state = kFailed;
        break;
      case CS_CMD_DONE:
        // The end of a command must not hide its failure. For the answers CS_CMD_FAIL,
        // CS_CMD_DONE, CS_END_RESULTS the state stays kFailed until EndOfResults turns it into the
        // failure code.
        if (m_state != kFailed) m_state = kDone;
        break;
      case CS_CMD_SUCCEED: {
        m_state = kDone;
        CS_INT count = 0;
        if (ct_res_info(m_command, CS_ROW_COUNT, &count, CS_UNUSED, nullptr) == CS_SUCCEED) m_rowCount = count;
        break;
      }
      case CS_CMD_FAIL:
        Fail("GXCda::processCmdResults: ");
        m_state = kFailed;
        break;
      default: break;
    }
  }
  // Success here means a result is waiting and further ones may follow; it does not mean the
  // command has ended.
  if (stop) {
    m_state = kRows;
    return GX_OK;
  }
  return EndOfResults(rc);
}

HRESULT GXCda::EndOfResults(CS_RETCODE rc) {
  if (rc == CS_END_RESULTS) {
    // Read before the next line overwrites it, as the state is the sole record of an earlier
    // failure.
    const bool failed = m_state == kFailed;
    m_state = kFinished;
    return failed ? GXE_SYB_FAILED : GX_OK;
  }
  if (rc == CS_CANCELED) {
    m_state = kFinished;
    // The answer is success, so this flag is what lets execute tell a cancelled run from a
    // complete one.
    m_canceled = true;
    return GX_OK;
  }
  // CS_FAIL, CS_PENDING, CS_BUSY, CS_MEM_ERROR or anything unknown: the
  // command cannot go on.
  m_state = kFailed;
  return GXE_SYB_FAILED;
}

// Steps to the next result for a caller that walks through all of them. Unlike processCmdResults
// it also stops at a return status and at an update count, and it reports cursor and compute
// results as rows.
HRESULT GXCda::getMoreResult() {
  if (!m_command) return GXE_SYB_FAILED;
  CS_INT type = 0;
  CS_RETCODE rc = CS_FAIL;
  bool stop = false;
  m_kind = kNoResult;
  while (!stop && (rc = ct_results(m_command, &type)) == CS_SUCCEED) {
    switch (type) {
      case CS_ROW_RESULT: case CS_CURSOR_RESULT: case CS_COMPUTE_RESULT:
        m_kind = kRowResult;
        m_state = kRows;
        stop = true;
        break;
      case CS_PARAM_RESULT: m_kind = kParamResult; stop = true; break;
      case CS_STATUS_RESULT:
        ReadStatus();
        m_state = kDone;
        stop = true;
        break;
      // Only notes that a count may follow; the number is asked for at CS_CMD_DONE.
      case CS_CMD_SUCCEED: m_kind = kCountResult; break;
      case CS_CMD_DONE:
        if (m_kind == kCountResult) {
          CS_INT count = -1;
          if (ct_res_info(m_command, CS_ROW_COUNT, &count, CS_UNUSED, nullptr) != CS_SUCCEED) {
            Fail("GetMore results: ");
            count = -1;
          }
          m_updateCount = count;
          // A count of -1 means there is none, and the loop goes on. An update of 3 rows gives
          // CS_CMD_SUCCEED, then CS_CMD_DONE with 3: the loop stops with updateCount 3 and the
          // state kRows, although there are no rows to fetch.
          if (count != -1) {
            m_state = kRows;
            stop = true;
          }
        }
        break;
      case CS_CMD_FAIL: m_state = kFailed; break;
      default: break;
    }
  }
  return stop ? GX_OK : EndOfResults(rc);
}

HRESULT GXCda::executeDirect(const char* text) {
  if (!m_command || !text) return GXE_SYB_FAILED;
  Trace("Connection Execute", text);
  if (ct_command(m_command, CS_LANG_CMD, Text(text), CS_NULLTERM, CS_UNUSED) != CS_SUCCEED ||
      ct_send(m_command) != CS_SUCCEED)
    return Fail("execute Direct: ");
  if (processCmdResults() != GXE_SYB_FAILED) return GX_OK;
  // With every result consumed there is nothing to cancel; otherwise the current result is
  // discarded before the failure is reported.
  if (m_state != kFinished && ct_cancel(nullptr, m_command, CS_CANCEL_CURRENT) != CS_SUCCEED) {
    Fail("cancel: ");
    m_state = kFailed;
  }
  return Fail("execute Direct: ");
}

HRESULT GXCda::prepare(const char* text, const char* id) {
  if (!m_command || !text || !id) return GXE_SYB_FAILED;
  Trace("Connection Prepare", text);
  // The results of the prepare itself are read to the end here, so the command is free for the
  // execute that follows.
  if (ct_dynamic(m_command, CS_PREPARE, Text(id), CS_NULLTERM, Text(text), CS_NULLTERM) != CS_SUCCEED ||
      ct_send(m_command) != CS_SUCCEED || processCmdResults() != GX_OK)
    return Fail("prepare: ");
  return GX_OK;
}

// Starts the execution without sending it, which leaves room for parameters to be added before
// execute.
HRESULT GXCda::prepareExec(const char* id) {
  if (!m_command || !id) return GXE_SYB_FAILED;
  if (ct_dynamic(m_command, CS_EXECUTE, Text(id), CS_NULLTERM, nullptr, CS_UNUSED) != CS_SUCCEED)
    return Fail("PrepareExec: ");
  return GX_OK;
}

HRESULT GXCda::prepareExec(const char* cursorName, CS_INT rows, const char* id, bool useCursor) {
  if (!useCursor) return prepareExec(id);
  if (!m_command || !id || !cursorName) return GXE_SYB_FAILED;
  // Declare, options, row count and open are queued in this order and travel with one send. The
  // first call that fails ends the chain.
  if (ct_dynamic(m_command, CS_CURSOR_DECLARE, Text(id), CS_NULLTERM, Text(cursorName), CS_NULLTERM) !=
          CS_SUCCEED ||
      ct_cursor(m_command, CS_CURSOR_OPTION, nullptr, CS_UNUSED, nullptr, CS_UNUSED, CS_FOR_UPDATE) != CS_SUCCEED ||
      ct_cursor(m_command, CS_CURSOR_ROWS, nullptr, CS_UNUSED, nullptr, CS_UNUSED, rows) != CS_SUCCEED ||
      ct_cursor(m_command, CS_CURSOR_OPEN, nullptr, CS_UNUSED, nullptr, CS_UNUSED, CS_UNUSED) != CS_SUCCEED)
    return Fail("PrepareExec: ");
  return GX_OK;
}

HRESULT GXCda::prepareCall(const char* name) {
  if (!m_command || !name) return GXE_SYB_FAILED;
  Trace("Prepare Call ", name);
  if (ct_command(m_command, CS_RPC_CMD, Text(name), CS_NULLTERM, CS_NO_RECOMPILE) != CS_SUCCEED)
    return Fail("PrepareCall: ");
  return GX_OK;
}

HRESULT GXCda::cleanupStmt(const char* id) {
  if (!m_command || !id) return GXE_SYB_FAILED;
  if (ct_dynamic(m_command, CS_DEALLOC, Text(id), CS_NULLTERM, nullptr, CS_UNUSED) != CS_SUCCEED ||
      ct_send(m_command) != CS_SUCCEED || processCmdResults() != GX_OK)
    return Fail("cleanupStmt: ");
  return GX_OK;
}

HRESULT GXCda::execute() {
  if (!m_command) return GXE_SYB_FAILED;
  if (ct_send(m_command) != CS_SUCCEED) return Fail("execute: ");
  const HRESULT rc = processCmdResults();
  // A command whose results were cancelled did not run to its end: it failed.
  if (rc == GX_OK && (m_state == kFailed || m_canceled)) {
    m_state = kFinished;
    return GXE_SYB_FAILED;
  }
  if (rc != GXE_SYB_FAILED) return GX_OK;
  // All results are consumed, so a cancel would have nothing to act on.
  if (m_state == kFinished) return GXE_SYB_FAILED;
  if (ct_cancel(nullptr, m_command, CS_CANCEL_CURRENT) != CS_SUCCEED) {
    Fail("cancel: ");
    Fail("execute: ");
    m_state = kFailed;
  }
  return GXE_SYB_FAILED;
}

HRESULT GXCda::describe(CS_INT column, CS_DATAFMT* format) {
  if (!m_command || !format) return GXE_SYB_FAILED;
  if (m_state != kRows) return GX_SYB_NO_DATA;
  if (ct_describe(m_command, column, format) != CS_SUCCEED) return Fail("Describe: ");
  return GX_OK;
}

// The library keeps the addresses of buffer, copied and indicator and writes to them on each
// fetch, so they must stay valid while rows are read.
HRESULT GXCda::bind(CS_INT column, CS_DATAFMT* format, CS_VOID* buffer, CS_INT* copied, CS_SMALLINT* indicator) {
  if (!m_command) return GXE_SYB_FAILED;
  if (m_state != kRows) return GX_SYB_NO_DATA;
  if (ct_bind(m_command, column, format, buffer, copied, indicator) != CS_SUCCEED) return Fail("GXCda::bind: ");
  return GX_OK;
}

HRESULT GXCda::fetch(CS_INT* rows) {
  if (!m_command || !rows) return GXE_SYB_FAILED;
  if (m_state != kRows) return GX_SYB_NO_DATA;
  *rows = 0;
  // A new row makes its columns readable again after the previous row was read to its end.
  m_rowDataEnded = false;
  const CS_RETCODE rc = ct_fetch(m_command, CS_UNUSED, CS_UNUSED, CS_UNUSED, rows);
  if (rc == CS_FAIL) return GXE_SYB_FAILED;
  if (rc == CS_CANCELED || rc == CS_END_DATA || *rows == 0) {
    // From here on describe, bind, fetch and getData answer GX_SYB_NO_DATA until another result is
    // found.
    m_state = kDone;
    return GX_SYB_NO_DATA;
  }
  return GX_OK;
}

// Reads a column in pieces: a 10-byte value with a 4-byte buffer takes three calls with lengths 4,
// 4 and 2. Success does not tell whether the column has ended, so the caller has to go by the
// length.
HRESULT GXCda::getData(CS_INT column, CS_VOID* buffer, CS_INT size, CS_INT* length) {
  if (!m_command) return GXE_SYB_FAILED;
  if (!buffer || size <= 0 || column < 1) return GXE_SYB_ARG;
  if (m_state == kDone || m_rowDataEnded) return GX_SYB_NO_DATA;
  switch (ct_get_data(m_command, column, buffer, size, length)) {
    case CS_SUCCEED: case CS_END_ITEM: return GX_OK;
    // The end of this row's data, not of the rows: the next fetch goes on.
    case CS_END_DATA: m_rowDataEnded = true; return GX_OK;
    default: return GXE_SYB_FAILED;
  }
}

HRESULT GXCda::getNumColumns(CS_INT* out) {
  // Without a readable result the answer is success with 0 columns.
  if (!out) return GXE_SYB_FAILED;
  *out = 0;
  if (m_state == kRows && ct_res_info(m_command, CS_NUMDATA, out, CS_UNUSED, nullptr) != CS_SUCCEED)
    return GXE_SYB_FAILED;
  return GX_OK;
}

// Runs its own results loop and leaves the wrapper's state alone. Every row is bound to the same
// integer, so the last row wins, and a statement without rows succeeds with *out unchanged.
HRESULT GXCda::executeWithInteger(const char* text, CS_INT* out, CS_INT column) {
  if (!m_command || !text || !out) return GXE_SYB_FAILED;
  CS_DATAFMT format{};
  format.datatype = CS_INT_TYPE;
  format.maxlength = sizeof(CS_INT);
  format.count = 1;
  HRESULT result = GX_OK;
  if (ct_command(m_command, CS_LANG_CMD, Text(text), CS_NULLTERM, CS_UNUSED) != CS_SUCCEED ||
      ct_send(m_command) != CS_SUCCEED) {
    result = Fail("GXCda::ExecuteWithInteger");
  } else {
    CS_INT type = 0;
    CS_RETCODE rc = CS_FAIL;
    while (result == GX_OK && (rc = ct_results(m_command, &type)) == CS_SUCCEED) {
      if (type == CS_ROW_RESULT) {
        if (ct_bind(m_command, column, &format, out, nullptr, nullptr) != CS_SUCCEED) {
          result = Fail("GXCda::ExecuteWithInteger");
          break;
        }
        CS_INT rows = 0;
        // The body is empty because each fetch writes the bound integer itself.
        while (ct_fetch(m_command, CS_UNUSED, CS_UNUSED, CS_UNUSED, &rows) == CS_SUCCEED) {
        }
      } else if (type == CS_CMD_FAIL) {
        result = Fail("GXCda::ExecuteWithInteger");
      }
    }
    // Only the end of the results is success: a failed, busy or unknown
    // answer fails the statement.
    if (result == GX_OK && rc != CS_END_RESULTS) result = Fail("GXCda:ExecuteWithInteger");
  }
  // Runs after success and failure alike, so no pending result blocks the next use of the command.
  ct_cancel(nullptr, m_command, CS_CANCEL_ALL);
  return result;
}

HRESULT GXCda::cleanupResults() {
  // A command never sent, or whose results are all read, has nothing left.
  if (!m_command || m_state == kNone || m_state == kFinished) return GX_OK;
  cancel(CS_CANCEL_CURRENT);
  processCmdResults();
  return GX_OK;
}

// The tests are separate and their order matters, since a step can set the state the next one
// looks at. If the first of two selects was read to its end, the state is kDone; processing then
// finds the second and sets kRows, and the last test cancels it.
void GXCda::Finish() {
  if (!m_command) return;
  if (m_state == kFailed) cancel(CS_CANCEL_CURRENT);
  if (m_state == kDone) processCmdResults();
  if (m_state == kRows) {
    cancel(CS_CANCEL_ALL);
    processCmdResults();
  }
}

CS_COMMAND* GXCda::TakeCommand() {
  Finish();
  m_state = kNone;
  // The member becomes null, so the destructor will not drop a command that now belongs to the
  // caller.
  return std::exchange(m_command, nullptr);
}

HRESULT GXCda::cleanupCmd() {
  if (!m_command) return GX_OK;
  // Client-Library refuses to drop a command with results pending, so they are finished first.
  Finish();
  const bool dropped = ct_cmd_drop(m_command) == CS_SUCCEED;
  // Cleared even when the drop failed, so a second cleanup or the destructor does not touch the
  // handle again.
  m_command = nullptr;
  m_state = kNone;
  return dropped ? GX_OK : GXE_SYB_FAILED;
}

}  // namespace gxsyb
