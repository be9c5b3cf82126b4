// GXDSODBCConn: one physical ODBC connection of a loaded driver, as the
// connection cache keeps it. Its last Release hands it back to its cache
// item (which keeps it, gives it to a waiter or closes it); a connection
// outside the cache closes when its count reaches 0.
#pragma once

#include <string>

#include "gx/basic.h"
#include "gx/module_glue.h"
#include "kit/conn_cache.h"
#include "odbc_api.h"

class GXDSODBCModule;

class GXDSODBCConn {
 public:
  GXDSODBCConn(GXDSODBCModule* module, int32_t driver, SQLHDBC hdbc);
  GXDSODBCConn(const GXDSODBCConn&) = delete;
  GXDSODBCConn& operator=(const GXDSODBCConn&) = delete;
  virtual ~GXDSODBCConn();

  unsigned long AddRef() { return m_ref.IncrRefCount(); }
  unsigned long Release();

  // What the connection cache asks of its connections.
  GXCacheEntry& CacheEntry() { return m_entry; }
  unsigned long CacheRefCount() const { return m_ref.RefCount(); }
  void CacheDropToFree() { m_ref.DecrRefCount(); }
  static void CacheDestroy(GXDSODBCConn* conn) { delete conn; }

  SQLHDBC Handle() const { return m_hdbc; }
  int32_t Driver() const { return m_driver; }

 private:
  GXBasic m_ref;
  GXDllLock m_lock;
  GXDSODBCModule* const m_module;
  const int32_t m_driver;
  SQLHDBC m_hdbc;
  GXCacheEntry m_entry;
};
