// GXJDBCConnection: the front end's wrapper of every connection it hands
// out. A local wrapper takes its driver's connection at its first use
// (FindPhysConn) and holds it until auto-commit is switched back on or the
// wrapper is closed; a global one (flags 999) asks its driver for the
// connection of the calling thread's transaction on every use and holds
// none. Statements and metadata it hands out are wrapped too.
//
// Note for callers: SetAutoCommit(1) on a wrapper in manual-commit mode, and
// Close in that mode, first roll back what was not committed.
//
// One lock per wrapper around every operation but IsClosed, IsXaConnection
// and the counts.
#pragma once

#include <mutex>
#include <string>

#include "gx/basic.h"
#include "gx/data2.h"
#include "gx/eventlog.h"
#include "gx/msgdb.h"
#include "gx/ptr.h"
#include "jdbc/common/jdbc_error.h"

// The operations of IGXDBConnection in slot order, from CreateStatement to
// IsXaConnection, declared as overrides: the class body of every
// implementation (the front end's wrapper, each driver's connection, the
// tests' fakes) holds this list in place of its own copy, followed by its
// IncRef, DecRef and GetRef over its own count. What a class says of one
// operation stands above the list, under the operation's name.
#define GX_CONNECTION_OVERRIDES \
  HRESULT CreateStatement(int type, int concurrency, IGXDBStatement** out) override; \
  HRESULT PrepareStatement(const char* sql, int type, int concurrency, IGXDBPreparedStatement** out) override; \
  HRESULT PrepareCall(const char* sql, int type, int concurrency, IGXDBCallableStatement** out) override; \
  HRESULT NativeSQL(const char* sql, char* buffer, unsigned long size) override; \
  HRESULT SetAutoCommit(char on) override; \
  HRESULT GetAutoCommit(char* out) override; \
  HRESULT Commit() override; \
  HRESULT Rollback() override; \
  HRESULT Close() override; \
  HRESULT IsClosed(char* out) override; \
  HRESULT GetMetaData(IGXDBDatabaseMetaData** out) override; \
  HRESULT SetReadOnly(char on) override; \
  HRESULT IsReadOnly(char* out) override; \
  HRESULT SetCatalog(const char* catalog) override; \
  HRESULT GetCatalog(char* buffer, unsigned long size) override; \
  HRESULT SetTransactionIsolation(unsigned long level) override; \
  HRESULT GetTransactionIsolation(unsigned long* out) override; \
  HRESULT IsXaConnection(char* out) override;

class GXData2Module;

// Message ids of "gxdata" of the connections.
constexpr unsigned long GXM_DA2_UNKNOWNDRIVER = 0x80160069;  // driver NAME, data source
constexpr unsigned long GXM_DA2_NODSN = 0x8016006A;
constexpr unsigned long GXM_DA2_NOCONNECTION = 0x8016006C;
constexpr unsigned long GXM_DA2_RMDISABLED = 0x80160071;     // resource manager
constexpr unsigned long GXM_DA2_NOTRANSACTION = 0x80160072;  // empty text
constexpr unsigned long GXM_DA2_RMUNKNOWN = 0x80160073;      // resource manager
constexpr unsigned long GXM_DA2_RSTYPE = 0x80160076;         // type name, concurrency name
constexpr unsigned long GXM_DA2_BADISOLATION = 0x80160078;   // level
constexpr unsigned long GXM_DA2_ISOLATIONREFUSED = 0x80160079;  // level
constexpr unsigned long GXM_DA2_ISOLATIONUNKNOWN = 0x8016007A;

class GXJDBCConnection final : public IGXDBConnection {
 public:
  // `flags` 999 makes a global wrapper, which keeps a copy of
  // `connectionString` (may be null). "XADISABLED" of `properties` holding a
  // text marks it XA-disabled.
  GXJDBCConnection(GXData2Module* frontEnd, IGXData2Module* driver, IGXDBConnection* physical,
                   unsigned long driverId, IGXValList* properties, unsigned long flags,
                   const char* connectionString);
  GXJDBCConnection(const GXJDBCConnection&) = delete;
  GXJDBCConnection& operator=(const GXJDBCConnection&) = delete;

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  GX_CONNECTION_OVERRIDES
  unsigned long IncRef() override { return m_ref.IncrRefCount(); }
  unsigned long DecRef() override { return m_ref.DecrRefCount(); }
  unsigned long GetRef() override { return m_ref.RefCount(); }

  // Under the lock: the physical connection to use now (a reference for
  // the caller).
  HRESULT FindPhysConn(IGXDBConnection** out);
  // 0 for the pairs a wrapper serves; else 0x80160076 logged, GXE_NOTAVAILABLE.
  HRESULT CheckRSType(int type, int concurrency, char allowForwardUpdatable);

  bool Global() const { return m_global; }

 private:
  // Out of line: the members point at types this header only names.
  ~GXJDBCConnection();
  // The work of Rollback and Commit under the lock.
  HRESULT EndWork(bool commit);
  // The calling thread's transaction into "Tid"; false (logged) without one.
  bool StoreTid();
  void Log(unsigned long id, unsigned long kind);
  void LogNumber(unsigned long id, unsigned long kind, unsigned long number);

  GXBasic m_ref;
  GXPtr<GXData2Module> m_frontEnd;
  GXPtr<IGXData2Module> m_driver;
  GXPtr<IGXValList> m_properties;
  const unsigned long m_driverId;
  GXPtr<GXJDBCDataError> m_error;
  GXPtr<IGXEventLog> m_log;
  GXPtr<IGXMsgDB> m_msgdb;
  std::atomic<bool> m_closed{false};
  char m_readOnly = 0;
  char m_autoCommit = 1;
  const bool m_global;
  bool m_xaDisabled = false;
  std::mutex m_lock;
  GXPtr<IGXDBConnection> m_physical;
  unsigned long m_isolation = 0;
  std::string m_connectionString;
  bool m_hasConnectionString = false;
};
