/*
 * Carries one Client-Library connection through its queries, prepared statements, procedure calls
 * and close. The query methods share a path: register the transaction, build the text with
 * QueryToString, resolve its markers or call escape, set up a GXCda and hand that to a result set
 * or statement object. The creation time, the module's connection count and a statement counter
 * feed the statement ids. KeptStatement remembers ids by SQL text, and one spare command is held
 * in m_writeCommand, which must be dropped before the connection is closed.
 */
#include "syb_conn.h"

#include <ctime>

#include "driver_kit/cached_release.h"
#include "driver_kit/cache_props.h"
#include "driver_kit/query_text.h"
#include "gx/object.h"
#include "gx/value.h"
#include "syb_call_text.h"
#include "syb_sequence.h"
#include "syb_cda.h"
#include "syb_module.h"
#include "syb_result_set.h"
#include "syb_statement.h"

using gxsyb::GXCda;

// Takes over the handle, which the destructor drops. The creation time is the zero point of the
// day count in statement ids.
GXDSSYBConn::GXDSSYBConn(GXDSSYBModule* module, CS_CONNECTION* handle, const GXCacheLogin& login)
    : GXDriverConn(module, login), m_handle(handle), m_created(std::time(nullptr)) {}

template class GXDriverConn<GXDSSYBConn, GXDSSYBModule, GXDSSYBErrorFace, kSybConnSpec>;

IGXSequenceMgr* GXDSSYBConn::NewSeqMgr() { return new (std::nothrow) GXDSSYBSeqMgr(this); }

GXDSSYBConn::~GXDSSYBConn() {
  // The order matters: a command belongs to its connection and goes first, then the connection is
  // closed, by force if the normal close is refused, and only a closed connection can be dropped.
  // After CloseConn the middle step is skipped.
  DropWriteCommand();
  if (m_open && ct_close(m_handle, CS_UNUSED) != CS_SUCCEED) ct_close(m_handle, CS_FORCE_CLOSE);
  ct_con_drop(m_handle);
}

void GXDSSYBConn::CdaFailed(CS_CONNECTION* handle, const char* context) {
  DSSYBLogError(m_module, handle, context, Error());
}

void GXDSSYBConn::CdaTrace(const char* label, const char* text) {
  constexpr uint32_t GXM_SYB_SQLDEBUG = 0x8031004E;
  if (m_module->Config().sqlDebugMsgs) m_module->Log(GXM_SYB_SQLDEBUG, 1, label, text);
}

HRESULT GXDSSYBConn::CloseConn(unsigned long) {
  if (!m_open) return GX_OK;
  // Cleared before anything else, so that a command offered later is dropped instead of kept and
  // neither a second call nor the destructor closes again.
  m_open = false;
  m_entry.MarkDead();  // closed: never handed out of the cache again
  DropWriteCommand();
  // A refused close is logged before the forced one and still returned as an error, though the
  // connection counts as closed from here on. The handle itself lives until the destructor.
  if (ct_close(m_handle, CS_UNUSED) != CS_SUCCEED) {
    DSSYBLogError(m_module, m_handle, "CloseConn ct_close()", Error());
    ct_close(m_handle, CS_FORCE_CLOSE);
    return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

// Sends a statement for its effect alone and discards any rows. All results are read to the end or
// cancelled, because the connection takes no new command while some are pending.
HRESULT GXDSSYBConn::ExecuteDirect(const std::string& sql, const char* context) {
  CS_COMMAND* command = nullptr;
  if (ct_cmd_alloc(m_handle, &command) != CS_SUCCEED) {
    DSSYBLogError(m_module, m_handle, context, Error());
    return GXE_NOTAVAILABLE;
  }
  bool good = ct_command(command, CS_LANG_CMD, const_cast<char*>(sql.c_str()), CS_NULLTERM, CS_UNUSED) == CS_SUCCEED &&
              ct_send(command) == CS_SUCCEED;
  CS_INT type = 0;
  CS_RETCODE rc;
  // Only results that hold rows or values need cancelling; the other result types just report
  // progress. A failed command ends the loop.
  while (good && (rc = ct_results(command, &type)) == CS_SUCCEED)
    if (type == CS_CMD_FAIL) good = false;
    else if (type == CS_ROW_RESULT || type == CS_STATUS_RESULT || type == CS_PARAM_RESULT)
      ct_cancel(nullptr, command, CS_CANCEL_CURRENT);
  // rc has a value only if the loop condition was evaluated, which is certain while good still
  // holds; the order of this test protects the read.
  if (good && rc != CS_END_RESULTS) good = false;
  if (!good) {
    // Clears what is still pending, since a command with open results cannot be dropped.
    ct_cancel(nullptr, command, CS_CANCEL_ALL);
    DSSYBLogError(m_module, m_handle, context, Error());
  }
  ct_cmd_drop(command);
  return good ? GX_OK : GXE_NOTAVAILABLE;
}

HRESULT GXDSSYBConn::ChangeDb(const std::string& database) {
  // The name is pasted after USE, so nothing but an identifier may pass.
  if (database.empty() || !GXIsIdentifier(database.c_str())) {
    m_module->Log(GXM_SYB_RECORD, 2, "ChangeDb: no database name: " + database.substr(0, 64));
    return GXE_NOTAVAILABLE;
  }
  return ExecuteDirect("USE " + database, "ChangeDb");
}

// --- Queries ---------------------------------------------------------------------------

HRESULT GXDSSYBConn::QueryToString(IGXQuery* query, std::string* out) {
  out->clear();
  if (HRESULT hr = GXBuildQueryText(query, out); hr != GX_OK) return hr;
  // A text of kQueryTextSize bytes is already too long. The limit is reported both in the log and
  // in the error object, and the text is cleared so that no caller can send it.
  if (out->size() >= kQueryTextSize) {
    const std::string what = "query text of " + std::to_string(out->size()) + " bytes, over its " +
                             std::to_string(kQueryTextSize - 1);
    m_module->Log(GXM_SYB_RECORD, 2, what);
    Error()->SetErrorMessage(0, what.c_str(), static_cast<unsigned long>(what.size()));
    out->clear();
    return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

HRESULT GXDSSYBConn::ExecuteQuery(unsigned long flags, IGXQuery* query, IGXTrans* trans, IGXValList* properties,
                                  IGXResultSet** out) {
  if (!query || !out) return GXE_POINTER;
  *out = nullptr;
  // Wipes the error of an earlier call, so that what is logged below belongs to this one.
  Error()->Set("", "");
  GXRowBufferProps rows = GXParseRowBufferProps(properties);
  // The flag can only turn buffering on; without it the properties decide.
  if (flags & GX_DA_BUFFER_ROWS) rows.buffering = true;
  if (RegisterTrans(trans, "ExecuteQuery") != GX_OK) return GXE_NOTAVAILABLE;
  std::string sql;
  if (HRESULT hr = QueryToString(query, &sql); hr != GX_OK) return hr;
  // A call escape is sent as "exec name arguments"; any other text as it is.
  ResolveSYBCallableStatement(&sql, nullptr, nullptr, true, nullptr, nullptr);
  auto cda = GXPtr<GXCda>::Adopt(new (std::nothrow) GXCda(m_handle, this));
  if (!cda || !cda->Valid()) return GXE_OUTOFMEMORY;
  if (cda->executeDirect(sql.c_str()) != GX_OK) {
    DSSYBLogError(m_module, m_handle, "ExecuteQuery ", Error());
    return GXE_NOTAVAILABLE;
  }
  if (properties) {
    // A negative count is left out, while 0 is reported as a real count.
    if (cda->rowCount() >= 0) GXSetValListInt(properties, "UPDATE_COUNT", cda->rowCount());
  } else {
    DSSYBLogError(m_module, m_handle, "GXDSSYBConn::ExecuteQuery ", Error());
  }
  auto rs = GXPtr<GXDSSYBResultSet>::Adopt(new (std::nothrow)
                                               GXDSSYBResultSet(this, m_module, cda.get(), rows, true, false));
  if (!rs) return GXE_OUTOFMEMORY;
  // Gives up this method's reference; the result set must hold its own by now.
  cda.reset();
  m_module->Stats().queriesRun++;
  // The first row is fetched before the result set is handed out, so an error on it fails the
  // query itself. Having no rows is still a success.
  const HRESULT hr = rs->FetchNext();
  if (hr != GX_OK && hr != GX_DA_NOMOREROWS) {
    DSSYBLogError(m_module, m_handle, "GXDSSYBConn::ExecuteQuery ", Error());
    return hr;
  }
  *out = rs.detach();
  return GX_OK;
}

HRESULT GXDSSYBConn::ResetConn() { return GX_OK; }

// Takes ownership of the command in any case: it is stored if the connection is open and the slot
// is empty, and dropped otherwise. The compare and exchange keeps two callers from filling the
// slot at once.
void GXDSSYBConn::KeepWriteCommand(CS_COMMAND* command) {
  if (!command) return;
  CS_COMMAND* none = nullptr;
  if (!m_open || !m_writeCommand.compare_exchange_strong(none, command)) ct_cmd_drop(command);
}

void GXDSSYBConn::DropWriteCommand() {
  // The exchange empties the slot in one step, so no two callers can drop the same command.
  if (CS_COMMAND* command = m_writeCommand.exchange(nullptr)) ct_cmd_drop(command);
}

HRESULT GXDSSYBConn::KeptStatement(const std::string& sql, std::string* id, bool* kept) {
  // The text must match exactly; even a different blank makes it another statement.
  if (auto it = m_kept.find(sql); it != m_kept.end()) {
    *id = it->second;
    *kept = true;
    return GX_OK;
  }
  // Whole days since creation: 90000 seconds give 1. On the first day, with one connection made
  // and the statement counter at 0, the id is "AAAAABAAA". The counter moves on even when the
  // prepare then fails.
  const unsigned long days = static_cast<unsigned long>(std::time(nullptr) - m_created) / 86400;
  *id = GXSYBGenPrepId(days, m_module->Stats().connectionsMade, m_statements++);
  GXCda cda(m_handle, this);
  if (!cda.Valid()) return GXE_OUTOFMEMORY;
  if (cda.prepare(sql.c_str(), id->c_str()) != GX_OK) {
    m_module->Log(GXM_SYB_PREPARE, 4, sql);
    return GXE_NOTAVAILABLE;
  }
  *kept = m_kept.size() < kKeptStatements;
  // Once the map is full the statement is still prepared, but *kept is false and the next call
  // with the same text prepares it again under a new id.
  if (*kept) m_kept.emplace(sql, *id);
  return GX_OK;
}

HRESULT GXDSSYBConn::PrepareQuery(unsigned long, IGXQuery* query, IGXTrans* trans, IGXValList*,
                                  IGXPreparedQuery** out) {
  if (!query || !out) return GXE_POINTER;
  *out = nullptr;
  if (RegisterTrans(trans, "PrepareQuery") != GX_OK) return GXE_CF_FAIL;
  std::string sql;
  if (HRESULT hr = QueryToString(query, &sql); hr != GX_OK) return hr;
  GXPtr<IGXValList> markers;
  // Works on the text itself, so it has to run before the prepare; the text prepared and logged
  // below is the resolved one.
  if (HRESULT hr = ResolveSYBParams(&sql, markers.put()); hr != GX_OK) return hr;
  auto cda = GXPtr<GXCda>::Adopt(new (std::nothrow) GXCda(m_handle, this));
  if (!cda || !cda->Valid()) return GXE_OUTOFMEMORY;
  // Days since the connection was made, connections made, statements of
  // this connection: an id no other statement of the connection has.
  const unsigned long days = static_cast<unsigned long>(std::time(nullptr) - m_created) / 86400;
  const std::string id = GXSYBGenPrepId(days, m_module->Stats().connectionsMade, m_statements++);
  if (cda->prepare(sql.c_str(), id.c_str()) != GX_OK) {
    DSSYBLogError(m_module, m_handle, "GXDSSYBConn::PrepareQuery ", Error());
    m_module->Log(GXM_SYB_PREPARE, 4, sql);
    return GXE_NOTAVAILABLE;
  }
  auto* prepared = new (std::nothrow) GXDSSYBPreparedQuery(m_module, this, cda.get(), sql, markers.get(), id);
  if (!prepared) {
    // The server already holds the statement here, and with no object to carry its id it must be
    // released at once.
    cda->cleanupStmt(id.c_str());
    return GXE_OUTOFMEMORY;
  }
  *out = prepared;
  return GX_OK;
}
HRESULT GXDSSYBConn::PrepareCall(unsigned long, IGXQuery* query, IGXTrans* trans, IGXValList*,
                                 IGXCallableStmt** out) {
  if (!query || !out) return GXE_POINTER;
  *out = nullptr;
  if (RegisterTrans(trans, "PrepareQuery") != GX_OK) return GXE_CF_FAIL;
  std::string sql;
  if (HRESULT hr = QueryToString(query, &sql); hr != GX_OK) return hr;
  GXPtr<IGXValList> markers, literals;
  // Markers count from 1, so entry 0 stays unused and the array has one entry more than the marker
  // limit.
  uint16_t positions[GX_SYB_MAX_MARKERS + 1] = {};
  std::string returnName;
  // Unlike in ExecuteQuery, the escape must resolve here and leave just the procedure name in sql,
  // which the identifier check enforces. Arguments travel apart from it, in the two lists and the
  // positions.
  if (ResolveSYBCallableStatement(&sql, markers.put(), literals.put(), false, positions, &returnName) != GX_OK ||
      !GXIsIdentifier(sql.c_str())) {
    m_module->Log(GXM_SYB_RECORD, 2, "not a procedure call: " + sql.substr(0, 64));
    return GXE_NOTAVAILABLE;
  }
  auto cda = GXPtr<GXCda>::Adopt(new (std::nothrow) GXCda(m_handle, this));
  if (!cda || !cda->Valid()) return GXE_OUTOFMEMORY;
  // The positions are a local array, so the statement object has to copy them while it is built.
  auto* call = new (std::nothrow) GXDSSYBCallableStmt(m_module, this, cda.get(), sql, markers.get(), literals.get(),
                                                      positions, returnName);
  if (!call) return GXE_OUTOFMEMORY;
  *out = call;
  return GX_OK;
}
