// Number generators on the database of an ODBC connection. A connection
// answers IGXSequenceMgr with a GXDSODBCSeqMgr; its sequences are native
// ones on Oracle (NEXTVAL, CURRVAL) and sequence tables on Informix, Sybase
// and SQL Server (the number column and INCR, one row per number handed
// out). Other databases have none.
//
// A number is taken under the table's exclusive lock, and callers of one
// module take the numbers of one sequence one at a time, so no number is
// handed out twice. A connection enrolled in a transaction takes its number
// inside that transaction (committed or rolled back with it); otherwise
// each number is its own transaction, rolled back on failure, with
// autocommit on again afterwards either way.
#pragma once

#include <string>

#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "odbc_error.h"

class GXDSODBCModule;
class GXDSODBCConn;

constexpr uint32_t GXM_ODBC_SEQ_NOTFOUND = 0x801B0039;
constexpr uint32_t GXM_ODBC_SEQ_EMPTY = 0x801B003A;
constexpr uint32_t GXM_ODBC_SEQ_KIND = 0x801B003B;
constexpr uint32_t GXM_ODBC_SEQ_NONAME = 0x801B003C;
constexpr uint32_t GXM_ODBC_SEQ_START = 0x801B003E;
constexpr uint32_t GXM_ODBC_SEQ_INCREMENT = 0x801B003F;

class GXDSODBCSeqMgr final : public IGXSequenceMgr {
 public:
  explicit GXDSODBCSeqMgr(GXDSODBCConn* connection);
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  HRESULT CreateSequence(const char* name, const char* column, unsigned long start, unsigned long increment,
                         const char* options, IGXSequence** out) override;
  HRESULT GetSequence(const char* name, const char* column, IGXSequence** out) override;

 private:
  ~GXDSODBCSeqMgr();
  GXBasic m_ref;
  GXDllLock m_lock;
  GXDSODBCConn* m_connection;  // counted
};

class GXDSODBCSequence final : public IGXSequence, public GXDSODBCErrorFace {
 public:
  GXDSODBCSequence(GXDSODBCModule* module, GXDSODBCConn* connection, std::string name, std::string column,
                   unsigned long start, unsigned long increment, std::string options);
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  HRESULT GetNext(unsigned long* out) override;
  HRESULT GetCurrent(unsigned long* out) override;
  HRESULT Drop() override;

  unsigned long Start() const { return m_start; }
  unsigned long Increment() const { return m_increment; }

 private:
  ~GXDSODBCSequence();
  HRESULT Take(bool next, unsigned long* out);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXDSODBCModule* m_module;     // counted
  GXDSODBCConn* m_connection;   // counted; null after a Drop
  std::string m_name, m_column, m_options;
  unsigned long m_start, m_increment;
  int32_t m_driver;
};

// The connection's CreateSequence (create) and GetSequence.
HRESULT GXDSODBCGetVendorSeq(GXDSODBCConn* connection, bool create, const char* name, const char* column,
                             unsigned long start, unsigned long increment, const char* options, IGXSequence** out);
