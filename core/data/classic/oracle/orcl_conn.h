// GXDSORCLConn: one Oracle logon, the driver's IGXDataConn. The connect
// cascade makes it after a good logon (it takes the login and host data
// areas) and registers it in the connection cache; its last Release hands
// it back to its cache item, and its end logs off. A connection does not
// hold the module: the module clears its cache before it goes.
//
// It runs queries (a query object's text, no SQL parser step) into result
// sets, describes tables and lists them from the data dictionary, and runs
// trigger DDL. Values from callers reach dictionary queries as bound
// values; names that stand in SQL as identifiers (a table in a describe, a
// table or trigger in DDL) must be identifiers (GXIsIdentifier), or the
// operation answers GXE_POINTER with nothing run.
#pragma once

#include <memory>
#include <string>

#include "driver_kit/driver_conn.h"
#include "gx/dataaccess.h"
#include "oci7.h"
#include "orcl_error.h"

class GXDSORCLModule;
class GXDSORCLTable;

// Messages of the connection.
constexpr uint32_t GXM_ORCL_NOTRANS = 0x80290020;
constexpr uint32_t GXM_ORCL_STATEMENT = 0x8029002F;
constexpr uint32_t GXM_ORCL_NOTABLELIST = 0x80290043;
constexpr uint32_t GXM_ORCL_NOTRIGGERTABLE = 0x80290044;
constexpr uint32_t GXM_ORCL_NOTRIGGERNAME = 0x80290045;
constexpr uint32_t GXM_ORCL_SQLDEBUG = 0x8029004E;

// The room of a query text.
constexpr size_t GX_ORCL_QUERY_TEXT_SIZE = 15000;

inline constexpr GXDriverConnSpec kOrclConnSpec{
    .driver = GX_DA_DRIVER_ORACLE_OCI,
    .vendor = "Oracle OCI",
    .noTriggerTable = GXM_ORCL_NOTRIGGERTABLE,
    .noTriggerName = GXM_ORCL_NOTRIGGERNAME,
};

class GXDSORCLConn final : public GXDriverConn<GXDSORCLConn, GXDSORCLModule, GXDSORCLErrorFace, kOrclConnSpec> {
 public:
  GXDSORCLConn(GXDSORCLModule* module, std::unique_ptr<lda_def> lda, std::unique_ptr<hda_def> hda,
               const GXCacheLogin& login);

  // A new sequence manager that holds the connection; null without memory.
  IGXSequenceMgr* NewSeqMgr();

  HRESULT GetTable(const char* name, IGXTable** out) override;
  HRESULT GetTables(const char* qualifier, const char* owner, const char* pattern, IGXValList** out) override;
  HRESULT ExecuteQuery(unsigned long flags, IGXQuery* query, IGXTrans* trans, IGXValList* parameters,
                       IGXResultSet** out) override;
  HRESULT PrepareQuery(unsigned long flags, IGXQuery* query, IGXTrans* trans, IGXValList* parameters,
                       IGXPreparedQuery** out) override;
  HRESULT CloseConn(unsigned long flags) override;
  HRESULT PrepareCall(unsigned long flags, IGXQuery* query, IGXTrans* trans, IGXValList* parameters,
                      IGXCallableStmt** out) override;
  HRESULT CreateTrigger(const char* table, const char* name, const char* rowClause, const char* eventClause,
                        const char* body) override;
  HRESULT EnableTrigger(const char* table, const char* name) override;
  HRESULT DisableTrigger(const char* table, const char* name) override;
  HRESULT DropTrigger(const char* table, const char* name) override;

  // The statement of a query object (its SQL text with the join merged in,
  // or its clauses); GXE_NOTAVAILABLE (logged) for a text of 15000 bytes or more.
  HRESULT QueryToString(IGXQuery* query, std::string* out);
  // Runs one statement on a new cursor and hands the open cursor out. The
  // error object is cleared first; a failure leaves the database's code and
  // text in it, logs the SQL text (0x8029002F) and gives 0x80240011.
  HRESULT Execute(GXDSORCLTable* table, const std::string& sql, std::unique_ptr<cda_def>* out);
  // Auto-commit on again; always 0.
  HRESULT ResetConn();
  // The table and status ("ENABLED", "DISABLED") of a trigger, each cut to
  // its buffer; two empty texts for a trigger that does not exist.
  HRESULT GetTriggerInfo(const char* trigger, char* table, unsigned long tableSize, char* status,
                         unsigned long statusSize);

  // A failed OCI call of this connection logged with `context`, its code
  // and text put into the error object; a code that says the logon is gone
  // marks the connection dead for the cache.
  void Log(cda_def* cursor, const char* context);
  // A failure without a database code.
  void LogContext(const char* context);
  // A transaction to take part in (orcl_trans.cpp): none is 0; a refusal
  // is logged with the operation (0x80290020) and gives GXE_NOTAVAILABLE.
  HRESULT RegisterTrans(IGXTrans* trans, const char* operation);
  // The SQL debug record (SQLDebugMsgs on).
  void Debug(const char* label, const std::string& sql);
  // Marks the connection dead when `code` says the logon is gone.
  void CheckHealth(int code);

  // What the base asks of its connection: a name that is no identifier
  // (0x80290050), no list for the properties.
  void BadName(const char* text);
  void NoPropsList() { LogContext("GetConnProps GXCreateValList()"); }

  lda_def* Lda() const { return m_lda.get(); }
  hda_def* Hda() const { return m_hda.get(); }
  GXDSORCLModule* Module() const { return m_module; }

 private:
  ~GXDSORCLConn() override;
  // Runs one DDL statement; the contexts are "<operation> alloc cda" ...
  HRESULT RunDdl(const char* operation, const std::string& sql);
  // Enable or disable: the trigger must belong to `table`.
  HRESULT SwitchTriggers(const char* table, const char* name, bool enable);

  std::unique_ptr<lda_def> m_lda;
  std::unique_ptr<hda_def> m_hda;
  bool m_loggedOn = true;
};

// Made in orcl_conn.cpp, where the module is known.
extern template class GXDriverConn<GXDSORCLConn, GXDSORCLModule, GXDSORCLErrorFace, kOrclConnSpec>;
