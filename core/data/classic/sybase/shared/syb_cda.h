// GXCda: one Client-Library command on one connection, with the result
// handling the driver's objects share: language commands, dynamic SQL
// (prepare, execute, deallocate), remote procedure calls, describe, bind,
// fetch, piece reads, and the draining and cancelling of results.
//
// Calls answer 0, 1403 (no rows, or no readable result) or GXE_NOTAVAILABLE (a
// failed call, logged through DSSYBLogError into the connection's error
// object). Every results loop ends on every answer of ct_results: a busy,
// out-of-memory or unknown answer fails the command, never loops.
//
// A wrapper made on the heap ends with its last Release, a local one with
// its scope; either way a command still open is finished and dropped.
//
// Both Sybase drivers run their commands through it; each driver's
// connection object is its host (GXCdaHost), which records failed calls
// and traces the SQL sent.
#pragma once
#include <ctpublic.h>

#include "gx/basic.h"
#include "gx/object.h"

constexpr HRESULT GX_SYB_NO_DATA = 1403;

// In a namespace of its own: the Oracle drivers have command wrappers of
// the same name, and a process may hold several drivers.
namespace gxsyb {

// The connection object a command wrapper runs for; held while the
// wrapper lives.
class GXCdaHost {
 public:
  virtual void CdaHold() = 0;
  virtual void CdaLetGo() = 0;
  // A failed call on `handle`: its messages logged under `context` and
  // recorded in the connection's error object.
  virtual void CdaFailed(CS_CONNECTION* handle, const char* context) = 0;
  // The SQL trace line of `text` under `label` (when the driver traces).
  virtual void CdaTrace(const char* label, const char* text) = 0;

 protected:
  ~GXCdaHost() = default;
};

class GXCda final : public IGXObject {
 public:
  // States: none (never sent), a readable result, the command failed, the
  // current result done, every result consumed.
  enum State : int32_t { kNone = 0, kRows = 1, kFailed = 2, kDone = 4, kFinished = 5 };
  // Kinds of the current result.
  enum Kind : int32_t { kNoResult = -1, kRowResult = 0, kParamResult = 1, kCountResult = 2 };

  // Takes `command` (owned from now on) or allocates one (Valid() tells).
  GXCda(CS_CONNECTION* handle, CS_COMMAND* command, GXCdaHost* host);
  GXCda(CS_CONNECTION* handle, GXCdaHost* host);
  ~GXCda();
  GXCda(const GXCda&) = delete;
  GXCda& operator=(const GXCda&) = delete;

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT allocCmd();
  HRESULT cancel(CS_INT type);
  HRESULT cleanupCmd();
  HRESULT cleanupResults();
  HRESULT processCmdResults();
  HRESULT getMoreResult();
  HRESULT executeDirect(const char* text);
  HRESULT prepare(const char* text, const char* id);
  HRESULT prepareExec(const char* id);
  // With `useCursor`: the prepared statement `id` declared as the
  // updatable cursor `cursorName` reading `rows` rows a fetch, and opened
  // (sent by execute); without it the plain prepareExec.
  HRESULT prepareExec(const char* cursorName, CS_INT rows, const char* id, bool useCursor);
  HRESULT prepareCall(const char* name);
  HRESULT cleanupStmt(const char* id);
  HRESULT execute();
  HRESULT describe(CS_INT column, CS_DATAFMT* format);
  HRESULT bind(CS_INT column, CS_DATAFMT* format, CS_VOID* buffer, CS_INT* copied, CS_SMALLINT* indicator);
  HRESULT fetch(CS_INT* rows);
  HRESULT getData(CS_INT column, CS_VOID* buffer, CS_INT size, CS_INT* length);
  HRESULT getNumColumns(CS_INT* out);
  // One statement answering one integer (column `column` of its rows).
  HRESULT executeWithInteger(const char* text, CS_INT* out, CS_INT column);

  bool Valid() const { return m_command != nullptr; }
  // The command with its results finished, no longer the wrapper's (null
  // when it has none).
  CS_COMMAND* TakeCommand();
  // A result set that gave its rows up leaves the wrapper with every result
  // consumed.
  void SetState(State state) { m_state = state; }
  CS_COMMAND* Command() const { return m_command; }
  int32_t state() const { return m_state; }
  int32_t returnStatus() const { return m_returnStatus; }
  int32_t resultKind() const { return m_kind; }
  int32_t updateCount() const { return m_updateCount; }
  int32_t rowCount() const { return m_rowCount; }

 private:
  HRESULT Fail(const char* context);
  // The state and answer of a results loop that ended on `rc`.
  HRESULT EndOfResults(CS_RETCODE rc);
  void Trace(const char* label, const char* text);
  // Reads the rows of a status result into the return status.
  void ReadStatus();
  void Finish();

  CS_CONNECTION* m_handle;
  CS_COMMAND* m_command = nullptr;
  int32_t m_state = kNone;
  GXBasic m_ref;
  GXCdaHost* m_host;  // held
  int32_t m_returnStatus = 0;
  int32_t m_kind = kNoResult;
  int32_t m_updateCount = 0;
  int32_t m_rowCount = 0;
  bool m_rowDataEnded = false;  // the fetched row's last column read to its end
  bool m_canceled = false;      // the last results loop ended cancelled
};

}  // namespace gxsyb
