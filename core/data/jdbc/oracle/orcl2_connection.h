// GXORCL2Connection: one Oracle login (its login and host data areas) as the
// family's IGXDBConnection. It switches auto-commit (ocon/ocof, sent only on
// a change), commits and rolls back, sets read-only transactions and the
// isolation level with SET TRANSACTION on a cursor of its own, opens and
// parses the cursors of prepared statements, and keeps the cursor names that
// positioned updates look up. A cached connection returns to the module's
// cache when its last user lets go (its use count is the cache's,
// GXCacheUseCount); an uncached one is destroyed then. A global (XA)
// connection's login belongs to the client library's XA switch: it is never
// logged off here and never cached.
//
// GXCda: one open cursor, shared by the statement and result-set objects of
// a prepared statement; the last holder closes it.
#pragma once

#include <atomic>
#include <forward_list>
#include <memory>
#include <string>

#include "gx/data2.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "jdbc/common/conn_cache.h"
#include "jdbc/common/jdbc_error.h"
#include "jdbc/front/jdbc_connection.h"
#include "oci7.h"
#include "orcl2_module.h"

class GXORCL2Connection;

class GXCda final : public IGXObject {
 public:
  // Takes over `cursor` (open); holds `conn` (may be null).
  GXCda(std::unique_ptr<cda_def> cursor, GXORCL2Connection* conn);

  // IUnknown and IGXObject: the wrapper; GXE_CF_POINTER for a null out,
  // GXE_CF_NOINTERFACE for any other interface.
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  cda_def* Cursor() const { return m_cursor.get(); }
  GXORCL2Connection* Connection() const { return m_conn.get(); }
  // Closes the cursor now (its statement closed); the holders find it closed.
  void Close();

 private:
  ~GXCda();
  GXBasic m_ref;
  GXDllLock m_lock;
  std::unique_ptr<cda_def> m_cursor;
  bool m_closed = false;
  GXPtr<GXORCL2Connection> m_conn;
};

class GXORCL2Connection final : public IGXDBConnection {
 public:
  // Takes over `lda` and `hda` (logged on, or filled by sqlld2 for `xa`).
  GXORCL2Connection(GXORCL2Module* module, std::unique_ptr<lda_def> lda, std::unique_ptr<hda_def> hda,
                    GXORCL2Login login, bool xa);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_use.IncRef(); }
  // At count 1 a cached connection goes back to its cache entry (answering
  // 1); an uncached one is destroyed.
  unsigned long Release() override;

  // CreateStatement: a plain statement (orcl2_statement.h). A closed connection refuses
  // with 0x80160002.
  // PrepareStatement: the text parsed on a cursor of its own (DAEPrepareQuery); a text the
  // server refuses gives GXE_NOTAVAILABLE with its reason in the chain and no
  // cursor left open.
  // PrepareCall: a "{[?=] call p(...)}" text as an anonymous block, parsed as
  // PrepareStatement parses (orcl2_callable.h).
  // NativeSQL: the text's JDBC escapes in Oracle's SQL (orcl2_escape.h), terminated:
  // 0; 0x80240006 when it does not fit `size`; GXE_POINTER for a null
  // argument or size 0; GXE_NOTAVAILABLE for an outer-join escape it cannot read.
  // SetAutoCommit: sent only on a change: 0; 0x8024001A when the server is gone (codes 1092,
  // 3113); GXE_NOTAVAILABLE for another refusal (the flag left as it was).
  // Close: marks the connection closed (statements refused with 0x80160002); the
  // login stays open and cached.
  // GetMetaData: a new GXORCL2DatabaseMetaData (orcl2_db_metadata.h) each call.
  // SetReadOnly: the flag stored; a set flag runs SET TRANSACTION READ ONLY (a refusal:
  // GXE_NOTAVAILABLE). A cleared flag sends nothing: the read-only transaction
  // ends with its commit or rollback.
  // SetCatalog: nothing done, 0.
  // GetCatalog: `size` zero bytes. GXE_POINTER for a null buffer or size 0.
  // SetTransactionIsolation: 2 and 8 run SET TRANSACTION ISOLATION LEVEL READ COMMITTED or
  // SERIALIZABLE and store the level; 0, 1 and 4 are logged (0x802900D8) and
  // refused with no call; any other level GXE_NOTAVAILABLE.
  GX_CONNECTION_OVERRIDES
  unsigned long IncRef() override { return m_use.IncRef(); }
  unsigned long DecRef() override { return m_use.DecRef(); }
  unsigned long GetRef() override { return m_use.GetRef(); }

  // The text's markers numbered (orcl2::ResolveORCLParams), a call escape
  // rewritten into a block when `call`, and the text parsed on a new cursor:
  // the cursor in *cda, the parsed text and the markers' list. GXE_NOTAVAILABLE
  // with the reason in the chain (and no cursor left open) when any step
  // failed; a text over 65,535 bytes is refused before any call.
  HRESULT DAEPrepare(const char* sql, bool call, GXPtr<GXCda>* cda, std::string* text, GXPtr<IGXValList>* params);

  // Where the cache keeps the connection (null, -1: uncached).
  void SetCacheItem(GXConnCacheItem* item, int slot) { m_use.SetCacheItem(item, slot); }
  // A free connection handed out again: its auto-commit state is taken as
  // unknown (so that SetAutoCommit(1) sends ocon, which also ends any
  // transaction it was left in), and the SET TRANSACTION modes of the last
  // user ended with it.
  void ForgetSession() {
    m_autoCommit = false;
    m_readOnly = false;
    m_isolation = GX_JDBC_TRANSACTION_READ_COMMITTED;
  }

  // Cursor names of positioned updates: the newest first; a name added
  // twice is found at its second cursor.
  void AddCursorName(const std::string& name, cda_def* cursor) { m_cursorNames.push_front({name, cursor}); }
  cda_def* FindCursorName(const std::string& name) const;
  void ModifyCursorName(const std::string& name, cda_def* cursor);
  void DeleteCursorList() { m_cursorNames.clear(); }

  GXORCL2Module* Module() const { return m_module.get(); }
  lda_def* Lda() const { return m_lda.get(); }
  hda_def* Hda() const { return m_hda.get(); }
  const GXORCL2Login& Login() const { return m_login; }
  GXJDBCDataError* Error() const { return m_error.get(); }
  bool Closed() const { return m_closed; }
  // A failed call on this login (or on `cursor` of it) logged and chained.
  void LogError(cda_def* cursor, const char* label) const;

 private:
  ~GXORCL2Connection();
  // `sql` run on a cursor of its own; the labels are `prefix` and the call.
  HRESULT RunOwn(const char* sql, const char* prefix, const char* trace);

  struct CursorName {
    std::string name;
    cda_def* cursor;
  };

  GXCacheUseCount m_use;
  GXDllLock m_lock;
  GXPtr<GXORCL2Module> m_module;
  std::unique_ptr<lda_def> m_lda;
  std::unique_ptr<hda_def> m_hda;
  GXORCL2Login m_login;
  GXPtr<GXJDBCDataError> m_error;
  std::atomic<bool> m_closed{false};
  bool m_readOnly = false;
  bool m_autoCommit = false;
  const bool m_xa;
  unsigned long m_isolation = GX_JDBC_TRANSACTION_READ_COMMITTED;
  std::forward_list<CursorName> m_cursorNames;
};
