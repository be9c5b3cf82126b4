// GXSYB2Connection: one Client-Library connection as the family's
// IGXDBConnection. Transactions are Transact-SQL texts it sends through a
// command wrapper of its own ("begin tran", "commit tran", "rollback
// tran"); it sets the isolation level, translates JDBC SQL through the SQL
// parser, switches databases ("USE") and prepares dynamic statements. A
// cached connection returns to the module's cache when its last user lets
// go (its use count is the cache's, GXCacheUseCount); an uncached one is
// destroyed then. A global (XA) connection belongs to the XA library: it is
// never closed here and never cached.
//
// It is the host of its command wrappers (gxsyb::GXCda): their failed
// calls go through DSSYBLogError into its error object, and the number of
// the last message read is kept, so that a caller can tell a connection
// that is gone (167).
#pragma once

#include <ctpublic.h>

#include <atomic>
#include <ctime>
#include <string>

#include "gx/data2.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "jdbc/common/conn_cache.h"
#include "jdbc/common/jdbc_error.h"
#include "jdbc/front/jdbc_connection.h"
#include "syb2_module.h"
#include "syb_cda.h"
#include "syb_shared.h"

// A statement text prepared on the server: its command wrapper, its id and
// its markers ("1", "2", ... holding ":name" or "?"; null when it has none).
struct GXSYB2Prepared {
  GXPtr<gxsyb::GXCda> cda;
  std::string id;
  std::string sql;
  GXPtr<IGXValList> markers;
};

// A procedure call parsed from its escape "{[?= | :ret =] call p(args)}": a
// command wrapper for it, the procedure name, its markers and literal
// arguments ("1", "2" ... by their place in the call), each marker's place
// among the arguments, and the return value's key ("1" for "?", the marker
// for ":ret", empty without one).
struct GXSYB2Call {
  GXPtr<gxsyb::GXCda> cda;
  std::string procedure;
  GXPtr<IGXValList> markers;
  GXPtr<IGXValList> literals;
  uint16_t positions[GX_SYB_MAX_MARKERS + 1] = {};
  std::string returnKey;
};

class GXSYB2Connection final : public IGXDBConnection, public gxsyb::GXCdaHost {
 public:
  // Takes over `handle` (connected); `user` is kept for the records.
  GXSYB2Connection(GXSYB2Module* module, CS_CONNECTION* handle, std::string user, bool xa);

  // null out GXE_POINTER; IUnknown, IGXObject, IGXDBConnection the
  // connection; IGXError, IGXDBError its error object; else GXE_NOINTERFACE.
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_use.IncRef(); }
  // At count 1 a cached connection goes back to its cache entry (answering
  // 1); an uncached one is destroyed.
  unsigned long Release() override;

  // CreateStatement, PrepareStatement, GetMetaData, PrepareCall: a plain
  // statement (GXSYB2Statement), a prepared one
  // (GXSYB2PreparedStatement over the text DAEPrepareQuery prepared) and
  // the database's metadata (GXSYB2DatabaseMetaData, a new one a call);
  // a call (GXSYB2CallableStatement over the call DAEPrepareCall parsed,
  // read-only results whatever the concurrency asked). A failed preparation
  // gives GXE_NOTAVAILABLE (0x80160002 on a closed connection, GXE_POINTER for a
  // null out).
  // NativeSQL: the parser's translation for "Sybase" "11.9.2" and its result
  // (0x80240006 when it does not fit); 0 with nothing written when
  // EnableSQLParser is 0 or there is no parser; GXE_POINTER for a null
  // argument or size 0.
  // SetAutoCommit: everything pending cancelled, then 0 sends "begin tran" and 1 "rollback
  // tran" (each time: work not committed is lost when auto-commit goes on);
  // 0, 0x8024001A when the connection is gone, else GXE_NOTAVAILABLE (the flag
  // left as it was).
  // Commit, Rollback: "commit tran" / "rollback tran"; in manual mode the next transaction is
  // opened ("begin tran") after it.
  // Close: marks the connection closed (statements refused with 0x80160002); the
  // connection stays open and cached.
  // SetCatalog: nothing done, 0.
  // GetCatalog: the empty text. GXE_POINTER for a null buffer or size 0.
  // SetTransactionIsolation: 1, 2 and 8 send "SET TRANSACTION ISOLATION LEVEL 0, 1 or 3" and store
  // the level; 0 and 4 are logged (0x803100D8) and refused with nothing
  // sent; any other level GXE_NOTAVAILABLE.
  GX_CONNECTION_OVERRIDES
  unsigned long IncRef() override { return m_use.IncRef(); }
  unsigned long DecRef() override { return m_use.DecRef(); }
  unsigned long GetRef() override { return m_use.GetRef(); }

  // The text's markers numbered and made "?" (ResolveSYBParams), the text
  // prepared on a command of its own under the next statement id (see
  // NextStatementId): GXE_NOTAVAILABLE with the reason in the chain when a step
  // failed; a text over 65,535 bytes is refused before anything is sent.
  HRESULT DAEPrepareQuery(const char* sql, GXSYB2Prepared* out);
  // The call escape parsed (ResolveSYBCallableStatement) and a command
  // wrapper made for it; nothing is sent. GXE_NOTAVAILABLE when the text is no
  // call it can read; a text over 65,535 bytes is refused.
  HRESULT DAEPrepareCall(const char* sql, GXSYB2Call* out);
  // The id of the next prepared statement, nine letters: two for the whole
  // days since the connection was made, four for the connections the
  // module has made, three for the statements this connection prepared
  // (counted on).
  std::string NextStatementId();

  // "USE <database>": GXE_NOTAVAILABLE with nothing sent unless the name is an
  // identifier of 1 to 30 characters (letters, digits, '_', '$', '#', '@',
  // not a digit first).
  HRESULT ChangeDb(const std::string& database);
  // One statement run on a command of its own; 0, or GXE_NOTAVAILABLE with the
  // messages logged under `label` (LastMessage() then tells the last one).
  HRESULT Run(const char* sql, const char* label);

  // Where the cache keeps the connection (null, -1: uncached).
  void SetCacheItem(GXConnCacheItem* item, int slot) { m_use.SetCacheItem(item, slot); }
  // A free connection handed out again: its auto-commit state is unknown
  // until SetAutoCommit(1) ends whatever its last user left open.
  void ForgetSession() {
    m_autoCommit = false;
    m_readOnly = false;
  }

  GXSYB2Module* Module() const { return m_module.get(); }
  const std::string& User() const { return m_user; }
  CS_CONNECTION* Handle() const { return m_handle; }
  GXJDBCDataError* Error() const { return m_error.get(); }
  bool Closed() const { return m_closed; }
  long LastMessage() const { return m_lastMessage; }

  // The command wrappers' host.
  void CdaHold() override { AddRef(); }
  void CdaLetGo() override { Release(); }
  void CdaFailed(CS_CONNECTION* handle, const char* context) override;
  void CdaTrace(const char* label, const char* text) override { m_module->TraceSql(label, text); }

 private:
  ~GXSYB2Connection();
  // A transaction statement (auto-commit, commit, rollback) with
  // everything pending cancelled first; a failure recorded under `label`.
  HRESULT Transact(const char* sql, const char* label);
  // `sql` into `out` when it holds at most 65,535 bytes, else recorded
  // under `label` and false.
  bool TakeText(const char* sql, const char* label, std::string* out);

  GXCacheUseCount m_use;
  GXDllLock m_lock;
  GXPtr<GXSYB2Module> m_module;
  CS_CONNECTION* m_handle;
  const std::string m_user;
  GXPtr<GXJDBCDataError> m_error;
  std::atomic<bool> m_closed{false};
  bool m_readOnly = false;
  bool m_autoCommit = true;
  const bool m_xa;
  unsigned long m_isolation = GX_JDBC_TRANSACTION_READ_UNCOMMITTED;
  const std::time_t m_created;
  unsigned long m_statements = 0;  // statements prepared
  long m_lastMessage = 0;
  CS_COMMAND* m_ownCommand = nullptr;  // Run's, kept between statements
};
