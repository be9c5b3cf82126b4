// Number generators of a Sybase connection: the connection answers
// IGXSequenceMgr with a GXDSSYBSeqMgr, whose sequences are tables of their
// own: a NUMERIC(10,0) IDENTITY column holding the numbers handed out
// ("SEQVAL" unless named) and INCR, the increment in force when the row
// went in. GetNext reads the largest number under the table's exclusive
// lock and a lock of the process for the sequence, and inserts the next one
// (SET IDENTITY_INSERT around it), between "begin tran" and "commit tran"
// with a savepoint: a failed step rolls back to the savepoint only, so a
// number drawn inside the caller's transaction never ends the caller's work
// (and goes with it). Names must be identifiers; the options of CREATE are
// words, numbers and blanks.
#pragma once

#include <string>

#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"

class GXDSSYBModule;
class GXDSSYBConn;
namespace gxsyb {
class GXCda;
}

constexpr uint32_t GXM_SYB_SEQ_NONAME = 0x8031003C;

class GXDSSYBSeqMgr final : public IGXSequenceMgr {
 public:
  explicit GXDSSYBSeqMgr(GXDSSYBConn* connection);
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  // CREATE TABLE name (column NUMERIC(10,0) IDENTITY options, INCR INT); a
  // start or increment of 0 becomes 1; no column is "SEQVAL". The table
  // holds no row until the first GetNext.
  HRESULT CreateSequence(const char* name, const char* column, unsigned long start, unsigned long increment,
                         const char* options, IGXSequence** out) override;
  // The table's smallest number as the start and that row's INCR as the
  // increment; GXE_NOTAVAILABLE for a table that is missing or has no row yet.
  HRESULT GetSequence(const char* name, const char* column, IGXSequence** out) override;

 private:
  ~GXDSSYBSeqMgr();
  GXBasic m_ref;
  GXDllLock m_lock;
  GXDSSYBConn* m_connection;  // counted
};

class GXDSSYBSequence final : public IGXSequence {
 public:
  GXDSSYBSequence(GXDSSYBModule* module, GXDSSYBConn* connection, std::string name, std::string column,
                  unsigned long start, unsigned long increment);
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  // The start on an empty table, else the largest number + the increment
  // (1 for 0). 0x80240001 when a step failed (nothing inserted).
  HRESULT GetNext(unsigned long* out) override;
  // The largest number handed out; 0 on an empty table.
  HRESULT GetCurrent(unsigned long* out) override;
  // DROP TABLE: 0, or GXE_NOTAVAILABLE when the server refused it; the sequence
  // then has no connection (GXE_NOTAVAILABLE from every call).
  HRESULT Drop() override;

  unsigned long Start() const { return m_start; }
  unsigned long Increment() const { return m_increment; }

 private:
  ~GXDSSYBSequence();
  // The table's row count and largest number (0 when empty).
  HRESULT ReadMax(gxsyb::GXCda& cda, double* count, double* max);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXDSSYBModule* m_module;    // counted
  GXDSSYBConn* m_connection;  // counted; null after a Drop
  std::string m_name, m_column;
  unsigned long m_start, m_increment;
};
