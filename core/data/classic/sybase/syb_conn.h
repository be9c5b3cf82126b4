// GXDSSYBConn: one Client-Library connection, the driver's IGXDataConn. The
// connect cascade makes it after a good connect and registers it in the
// connection cache; its last Release hands it back to its cache item, and
// its end closes and drops the connection. A connection does not hold the
// module: the module clears its cache before it goes.
//
// Queries run through a command wrapper (GXCda) and come back as result
// sets (GXDSSYBResultSet); GetTable describes a table through a query of no
// rows; PrepareQuery prepares a dynamic statement (GXDSSYBPreparedQuery),
// PrepareCall a procedure call (GXDSSYBCallableStmt). Transactions are not
// provided yet (GXE_NOTAVAILABLE).
#pragma once

#include <ctpublic.h>

#include <ctime>
#include <functional>
#include <initializer_list>
#include <atomic>
#include <string>
#include <unordered_map>

#include "driver_kit/driver_conn.h"
#include "gx/dataaccess.h"
#include "syb_cda.h"
#include "syb_error.h"

class GXDSSYBModule;

// Queries are built in at most this many bytes (the terminator included).
constexpr size_t kQueryTextSize = 15000;
constexpr uint32_t GXM_SYB_NOTRANS = 0x80310020;
constexpr uint32_t GXM_SYB_PREPARE = 0x80310097;
// Statement texts a connection keeps prepared for its table writes.
constexpr size_t kKeptStatements = 64;

inline constexpr GXDriverConnSpec kSybConnSpec{
    .driver = GX_DA_DRIVER_SYBASE_CTLIB,
    .vendor = "Sybase CTLIB",
    .noTriggerTable = 0x80310044,
    .noTriggerName = 0x80310045,
};

class GXDSSYBConn final : public GXDriverConn<GXDSSYBConn, GXDSSYBModule, GXDSSYBErrorFace, kSybConnSpec>,
                          public gxsyb::GXCdaHost {
 public:
  GXDSSYBConn(GXDSSYBModule* module, CS_CONNECTION* handle, const GXCacheLogin& login);

  // A new sequence manager that holds the connection; null without memory.
  IGXSequenceMgr* NewSeqMgr();

  HRESULT GetTable(const char* name, IGXTable** out) override;
  HRESULT GetTables(const char* qualifier, const char* owner, const char* pattern, IGXValList** out) override;
  HRESULT ExecuteQuery(unsigned long flags, IGXQuery* query, IGXTrans* trans, IGXValList* parameters,
                       IGXResultSet** out) override;
  HRESULT PrepareQuery(unsigned long flags, IGXQuery* query, IGXTrans* trans, IGXValList* parameters,
                       IGXPreparedQuery** out) override;
  // Closes the connection and marks it dead for the cache.
  HRESULT CloseConn(unsigned long flags) override;
  HRESULT PrepareCall(unsigned long flags, IGXQuery* query, IGXTrans* trans, IGXValList* parameters,
                      IGXCallableStmt** out) override;
  HRESULT CreateTrigger(const char* table, const char* name, const char* rowClause, const char* eventClause,
                        const char* body) override;
  HRESULT EnableTrigger(const char* table, const char* name) override;
  HRESULT DisableTrigger(const char* table, const char* name) override;
  HRESULT DropTrigger(const char* table, const char* name) override;

  // Runs one statement that returns no rows, reading every result; 0, or
  // GXE_NOTAVAILABLE with the messages logged under `context`.
  HRESULT ExecuteDirect(const std::string& sql, const char* context);
  // The statement text of a query (the kit's), refused over 15,000 bytes.
  HRESULT QueryToString(IGXQuery* query, std::string* out);
  // Rows of one text column of a catalogue statement whose `?` are bound to
  // `values` (a dynamic statement); `row` gets each value ("" for NULL).
  HRESULT CatalogueRows(const std::string& sql, std::initializer_list<const char*> values,
                        const std::function<void(const char*)>& row);
  // Joins the caller's transaction (the module's RegisterTrans); refused:
  // GXE_NOTAVAILABLE, logged 0x80310020 with the operation.
  HRESULT RegisterTrans(IGXTrans* trans, const char* operation);
  // Whether a coordinated transaction's "begin tran" is open on the
  // connection.
  bool ServerTran() const { return m_serverTran; }
  void SetServerTran(bool open) { m_serverTran = open; }
  HRESULT ResetConn();
  // What the base asks of its connection: a name that is no identifier.
  void BadName(const char* text);
  // One statement through a command wrapper; a failure logged under
  // `context`.
  HRESULT RunStatement(const std::string& sql, const char* context);
  // The id of this connection's dynamic statement of `sql`, prepared at its
  // first use and kept for the connection's life (at most 64 texts: past
  // them a statement is prepared for the one run and *kept is false, the
  // caller deallocates it). 0, or the prepare's failure (logged).
  HRESULT KeptStatement(const std::string& sql, std::string* id, bool* kept);
  // The command of the table writes, kept from one write to the next:
  // taken for one write (null when none is kept or another write holds it)
  // and given back with its results finished (a second one is dropped).
  CS_COMMAND* TakeWriteCommand() { return m_writeCommand.exchange(nullptr); }
  void KeepWriteCommand(CS_COMMAND* command);
  // "USE database"; the name must be an identifier (GXE_NOTAVAILABLE, nothing
  // sent, otherwise).
  HRESULT ChangeDb(const std::string& database);

  CS_CONNECTION* Handle() const { return m_handle; }
  GXDSSYBModule* Module() const { return m_module; }

  // What the command wrappers ask of their connection.
  void CdaHold() override { AddRef(); }
  void CdaLetGo() override { Release(); }
  void CdaFailed(CS_CONNECTION* handle, const char* context) override;
  void CdaTrace(const char* label, const char* text) override;

 private:
  ~GXDSSYBConn() override;

  CS_CONNECTION* m_handle;
  bool m_open = true;
  const std::time_t m_created;     // for the statement ids
  unsigned long m_statements = 0;  // statements prepared
  std::unordered_map<std::string, std::string> m_kept;  // statement text -> id
  std::atomic<CS_COMMAND*> m_writeCommand{nullptr};
  bool m_serverTran = false;
  void DropWriteCommand();
};

// Made in syb_conn.cpp, where the module is known.
extern template class GXDriverConn<GXDSSYBConn, GXDSSYBModule, GXDSSYBErrorFace, kSybConnSpec>;
