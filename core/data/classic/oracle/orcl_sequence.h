// Number generators of an Oracle connection: the connection answers
// IGXSequenceMgr with a GXDSORCLSeqMgr, whose sequences are the database's
// own (CREATE SEQUENCE, NEXTVAL and CURRVAL selected from DUAL, DROP
// SEQUENCE, ALL_SEQUENCES to find one).
//
// A number is a plain select: it never commits, rolls back or switches
// auto-commit, so a number drawn inside a transaction leaves it as it was.
// CREATE and DROP are DDL, which the database commits itself. Names must be
// identifiers (owner.name taken); the dictionary lookup binds its values;
// the options of CREATE SEQUENCE are words and numbers only.
#pragma once

#include <string>

#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "orcl_error.h"

class GXDSORCLModule;
class GXDSORCLConn;

constexpr uint32_t GXM_ORCL_SEQ_NONAME = 0x8029003C;
constexpr uint32_t GXM_ORCL_SEQ_START = 0x8029003E;
constexpr uint32_t GXM_ORCL_SEQ_INCREMENT = 0x8029003F;

class GXDSORCLSeqMgr final : public IGXSequenceMgr {
 public:
  explicit GXDSORCLSeqMgr(GXDSORCLConn* connection);
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  // A name that exists already: GXE_NOTAVAILABLE with nothing run. A start or
  // increment of 0 becomes 1 (logged); no column is "SEQVAL".
  HRESULT CreateSequence(const char* name, const char* column, unsigned long start, unsigned long increment,
                         const char* options, IGXSequence** out) override;
  // The sequence of that name ("owner.name", else of the connection's
  // user); GXE_NOTAVAILABLE when there is none.
  HRESULT GetSequence(const char* name, const char* column, IGXSequence** out) override;

 private:
  ~GXDSORCLSeqMgr();
  GXBasic m_ref;
  GXDllLock m_lock;
  GXDSORCLConn* m_connection;  // counted
};

class GXDSORCLSequence final : public IGXSequence, public GXDSORCLErrorFace {
 public:
  GXDSORCLSequence(GXDSORCLModule* module, GXDSORCLConn* connection, std::string name, std::string column,
                   unsigned long start, unsigned long increment);
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  HRESULT GetNext(unsigned long* out) override;
  // CURRVAL; before any NEXTVAL of this logon GXE_NOTAVAILABLE.
  HRESULT GetCurrent(unsigned long* out) override;
  // DROP SEQUENCE; the sequence then has no connection (GXE_NOTAVAILABLE).
  HRESULT Drop() override;

  unsigned long Start() const { return m_start; }
  unsigned long Increment() const { return m_increment; }

 private:
  ~GXDSORCLSequence();
  HRESULT Take(bool next, unsigned long* out);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXDSORCLModule* m_module;    // counted
  GXDSORCLConn* m_connection;  // counted; null after a Drop
  std::string m_name, m_column;
  unsigned long m_start, m_increment;
};
