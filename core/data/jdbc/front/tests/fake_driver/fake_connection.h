// The fake driver's connection and statement: a statement's ExecuteQuery
// serves the table the script gives for the SQL text, as a result set of the
// statement's type and concurrency; the fetch size and maximum rows are the
// statement's (10 and 0 unless set). Operations the script fails answer its
// code and record an error in the object's chain.
#pragma once

#include <memory>

#include "fake_table.h"
#include "gx/basic.h"
#include "gx/data2.h"
#include "gx/module_glue.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "jdbc/common/jdbc_error.h"
#include "jdbc/front/jdbc_connection.h"
#include "jdbc/front/jdbc_statement.h"

class GXFakeStatement final : public IGXDBStatement {
 public:
  GXFakeStatement(int type, int concurrency, std::shared_ptr<GXFakeDriverActivity> activity);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  GX_STATEMENT_OVERRIDES

 private:
  ~GXFakeStatement() = default;
  HRESULT Scripted(const char* operation);

  GXBasic m_ref;
  GXDllLock m_lock;
  std::shared_ptr<GXFakeDriverActivity> m_activity;
  GXPtr<GXJDBCDataError> m_error;
  int m_type, m_concurrency;
  int m_fetchSize = 10;
  int m_maxRows = 0;
  unsigned long m_timeout = 0;
  GXPtr<IGXDBResultSet> m_last;
};

class GXFakeConnection final : public IGXDBConnection {
 public:
  explicit GXFakeConnection(std::shared_ptr<GXFakeDriverActivity> activity);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override {
    unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }

  GX_CONNECTION_OVERRIDES
  unsigned long IncRef() override { return m_ref.IncrRefCount(); }
  unsigned long DecRef() override { return m_ref.DecrRefCount(); }
  unsigned long GetRef() override { return m_ref.RefCount(); }

 private:
  ~GXFakeConnection() = default;
  HRESULT Scripted(const char* operation);

  GXBasic m_ref;
  GXDllLock m_lock;
  std::shared_ptr<GXFakeDriverActivity> m_activity;
  GXPtr<GXJDBCDataError> m_error;
  bool m_closed = false;
  char m_autoCommit = 1, m_readOnly = 0;
  unsigned long m_isolation = GX_JDBC_TRANSACTION_READ_COMMITTED;
};
