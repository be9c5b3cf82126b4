#include "odbc_conn.h"

#include "odbc_module.h"

GXDSODBCConn::GXDSODBCConn(GXDSODBCModule* module, int32_t driver, SQLHDBC hdbc)
    : m_module(module), m_driver(driver), m_hdbc(hdbc) {
  m_module->Stats().connectionsMade++;
  m_module->Stats().connectionsOpen++;
}

GXDSODBCConn::~GXDSODBCConn() {
  if (m_hdbc) {
    if (const odbc_vector_t* v = m_module->Vector(m_driver)) {
      v->SQLDisconnect(m_hdbc);
      v->SQLFreeConnect(m_hdbc);
    }
  }
  m_module->Stats().connectionsOpen--;
}

unsigned long GXDSODBCConn::Release() {
  // A cached connection's count changes under the cache lock (taking a free
  // entry does too); the last user's release goes to its item while the
  // count is still 1.
  if (m_entry.item) {
    auto hold = m_module->ConnCache().Hold();
    if (m_ref.RefCount() == 1) {
      static_cast<GXDSODBCModule::CacheItem*>(m_entry.item)->RemoveEntry(m_entry.slot);
      return 0;
    }
    return m_ref.DecrRefCount();
  }
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}
