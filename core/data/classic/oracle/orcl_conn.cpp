/*
 * Runs statements over one Oracle logon and turns their cursors into result sets. ExecuteQuery
 * joins the caller's transaction, builds the text with QueryToString, passes it to Execute and
 * wraps the open cursor in a result set that has already fetched once. Failed OCI calls go through
 * Log, which fills the connection's error object and marks the cache entry dead when the code
 * means a lost logon. m_loggedOn records whether a log-off is still due, so that CloseConn and the
 * destructor do not both issue one.
 */
#include "orcl_conn.h"

#include "driver_kit/cached_release.h"
#include "driver_kit/cache_props.h"
#include "driver_kit/conn_health.h"
#include "driver_kit/query_text.h"
#include "gx/object.h"
#include "gx/value.h"
#include "orcl_cursor.h"
#include "orcl_module.h"
#include "orcl_result_set.h"
#include "orcl_sql_text.h"
#include "orcl_sequence.h"
#include "orcl_statement.h"

GXDSORCLConn::GXDSORCLConn(GXDSORCLModule* module, std::unique_ptr<lda_def> lda, std::unique_ptr<hda_def> hda,
                           const GXCacheLogin& login)
    : GXDriverConn(module, login), m_lda(std::move(lda)), m_hda(std::move(hda)) {}

template class GXDriverConn<GXDSORCLConn, GXDSORCLModule, GXDSORCLErrorFace, kOrclConnSpec>;

IGXSequenceMgr* GXDSORCLConn::NewSeqMgr() { return new (std::nothrow) GXDSORCLSeqMgr(this); }

GXDSORCLConn::~GXDSORCLConn() {
  if (m_loggedOn && ologof(m_lda.get()) != 0)
    DSORCLLogError(m_module, m_lda.get(), m_hda.get(), nullptr, "Connection destructor ologof()", nullptr);
}

HRESULT GXDSORCLConn::CloseConn(unsigned long) {
  if (!m_loggedOn) return GX_OK;
  // Cleared before ologof, so after a failed log-off the destructor does not try again and a
  // second CloseConn returns GX_OK at once.
  m_loggedOn = false;
  m_entry.MarkDead();  // logged off: never handed out of the cache again
  if (ologof(m_lda.get()) != 0) {
    DSORCLLogError(m_module, m_lda.get(), m_hda.get(), nullptr, "CloseConn ologof()", Error());
    return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

void GXDSORCLConn::Log(cda_def* cursor, const char* context) {
  DSORCLLogError(m_module, m_lda.get(), m_hda.get(), cursor, context, Error());
  // Without a cursor the code is read from the login data area, the same choice DSORCLLogError
  // makes for the logged text.
  CheckHealth(cursor ? cursor->rc : m_lda->rc);
}

void GXDSORCLConn::LogContext(const char* context) {
  DSORCLLogError(m_module, nullptr, nullptr, nullptr, context, Error());
}

void GXDSORCLConn::CheckHealth(int code) {
  if (GXIsOracleLogonLost(code)) m_entry.MarkDead();
}

void GXDSORCLConn::Debug(const char* label, const std::string& sql) {
  if (m_module->Config().sqlDebugMsgs) m_module->Log(GXM_ORCL_SQLDEBUG, 1, label, sql);
}

// --- Statements --------------------------------------------------------------------

HRESULT GXDSORCLConn::QueryToString(IGXQuery* query, std::string* out) {
  if (!query || !out) return GXE_POINTER;
  out->clear();
  if (HRESULT hr = GXBuildQueryText(query, out); hr != GX_OK) return hr;
  // A text of 14999 bytes passes; one of 15000 is refused whole, and `out` is emptied so that no
  // partial statement can be run.
  if (out->size() >= GX_ORCL_QUERY_TEXT_SIZE) {
    const std::string what = "query text of " + std::to_string(out->size()) + " bytes, over its " +
                             std::to_string(GX_ORCL_QUERY_TEXT_SIZE - 1);
    m_module->Log(GXM_ORCL_STATEMENT, 2, what);
    Error()->SetErrorMessage(0, what.c_str(), static_cast<unsigned long>(what.size()));
    out->clear();
    return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

HRESULT GXDSORCLConn::Execute(GXDSORCLTable* table, const std::string& sql, std::unique_ptr<cda_def>* out) {
  out->reset();
  Error()->Set("", "");
  GXOrclCursor cursor(this);
  cursor.CloseWith("Execute oclose()");
  // Only a lack of memory keeps its own code; a failed oopen reaches the caller as GXE_CF_FAIL,
  // like the later steps.
  if (HRESULT hr = cursor.Open("Execute alloc cda", "Execute oopen()"); hr != GX_OK)
    return hr == GXE_OUTOFMEMORY ? hr : GXE_CF_FAIL;
  // The parse is deferred (1), so an error in the SQL may show up only at oexec and be logged
  // under that context.
  bool good = cursor.Parse("Connection Execute", sql.c_str(), 1, "Execute oparse()") == GX_OK;
  // A table's write: its values bound, its LONG pieces handed while oexec
  // asks for them; their failures are in the table's error object.
  bool tableFailed = false;
  if (good && table) tableFailed = !(good = table->BindValues(cursor.get()) == GX_OK);
  if (good) {
    const int rc = oexec(cursor.get());
    // The client's request for the next LONG piece is accepted with either sign; with a table it
    // is no failure but the cue for PutLongData.
    const bool wantsPiece = rc == -GXOCI_NEED_PIECE || rc == GXOCI_NEED_PIECE;
    if (wantsPiece && table) {
      tableFailed = !(good = table->PutLongData(cursor.get()) == GX_OK);
    } else {
      good = rc == 0 || wantsPiece;
      if (!good) Log(cursor.get(), "Execute oexec()");
    }
  }
  // Binding and piece failures were recorded on the table, so they are copied to the connection,
  // where callers of Execute look.
  if (tableFailed) Error()->CopyFrom(table->Error());
  if (!good) {
    cursor.Close("Execute oclose()");
    m_module->Log(GXM_ORCL_STATEMENT, 2, sql);
    return GXE_CF_FAIL;
  }
  *out = cursor.Take();
  return GX_OK;
}

HRESULT GXDSORCLConn::ExecuteQuery(unsigned long flags, IGXQuery* query, IGXTrans* trans, IGXValList* properties,
                                   IGXResultSet** out) {
  if (!query || !out) return GXE_POINTER;
  *out = nullptr;
  GXRowBufferProps rows = GXParseRowBufferProps(properties);
  // The flag can only switch buffering on; buffering asked for in the properties stays on without
  // it.
  if (flags & GX_DA_BUFFER_ROWS) rows.buffering = true;
  if (RegisterTrans(trans, "ExecuteQuery") != GX_OK) return GXE_NOTAVAILABLE;
  std::string sql;
  if (HRESULT hr = QueryToString(query, &sql); hr != GX_OK) return hr;
  // A call escape becomes a PL/SQL block; any other text stays as it is.
  ODBCToORCLQuery(&sql);
  std::unique_ptr<cda_def> cursor;
  if (HRESULT hr = Execute(nullptr, sql, &cursor); hr != GX_OK) return hr;
  // Read before the first fetch below, so the count is the one the execution left.
  if (properties) GXSetValListInt(properties, "UPDATE_COUNT", static_cast<int32_t>(cursor->rows_processed));
  auto wrapper = GXPtr<GXCda>::Adopt(new (std::nothrow) GXCda(std::move(cursor), this));
  if (!wrapper) return GXE_OUTOFMEMORY;
  auto rs = GXPtr<GXDSORCLResultSet>::Adopt(new (std::nothrow) GXDSORCLResultSet(this, m_module, wrapper.get(), rows, true));
  if (!rs) return GXE_OUTOFMEMORY;
  wrapper.reset();
  m_module->Stats().queriesRun++;
  // Fetching here brings errors of the first row back from ExecuteQuery itself. GX_DA_NOMOREROWS
  // counts as success: an empty result is still a result set.
  const HRESULT hr = rs->FetchNext();
  if (hr != GX_OK && hr != GX_DA_NOMOREROWS) {
    Error()->CopyFrom(rs->Error());
    return GXE_NOTAVAILABLE;
  }
  *out = rs.detach();
  return GX_OK;
}

HRESULT GXDSORCLConn::ResetConn() {
  // Skipped after a log-off. A failed ocon is logged, and may mark the connection dead, but the
  // caller still gets GX_OK.
  if (m_loggedOn && ocon(m_lda.get()) != 0) Log(nullptr, "ResetConn");
  return GX_OK;
}

HRESULT GXDSORCLConn::PrepareQuery(unsigned long, IGXQuery* query, IGXTrans* trans, IGXValList*,
                                   IGXPreparedQuery** out) {
  if (out) *out = nullptr;
  GXPtr<IGXObject> made;
  HRESULT hr = GXDSORCLPrepare(this, query, trans, false, made.put());
  if (hr == GX_OK && out) *out = static_cast<IGXPreparedQuery*>(made.detach());
  return hr;
}
HRESULT GXDSORCLConn::PrepareCall(unsigned long, IGXQuery* query, IGXTrans* trans, IGXValList*,
                                  IGXCallableStmt** out) {
  if (out) *out = nullptr;
  GXPtr<IGXObject> made;
  HRESULT hr = GXDSORCLPrepare(this, query, trans, true, made.put());
  // detach passes the reference to the caller; with a null `out` the prepared object is released
  // when `made` goes out of scope.
  if (hr == GX_OK && out) *out = static_cast<IGXCallableStmt*>(static_cast<IGXPreparedQuery*>(made.detach()));
  return hr;
}
