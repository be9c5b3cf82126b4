// A driver connection that does nothing but keep the connection cache's
// return protocol (GXCacheUseCount): the tests and benchmarks of the shared
// cache hand these out. A derived class sees the close in its destructor.
#pragma once

#include <tuple>

#include "gx/data2.h"
#include "gx/object.h"
#include "jdbc/common/conn_cache.h"

// Gives the connection cache something to hold without a database behind it. References go through
// a GXCacheUseCount, whose answer on release decides whether the object deletes itself, while the
// SQL calls do no work and either refuse or report success. The connector below makes such
// connections from its stored arguments in Open, and Placed then passes the cache item and slot on
// to the connection's use count.
class GXCountedTestConn : public IGXDBConnection {
 public:
  GXCountedTestConn() = default;
  GXCountedTestConn(const GXCountedTestConn&) = delete;
  GXCountedTestConn& operator=(const GXCountedTestConn&) = delete;

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXDBConnection, this}});
  }
  unsigned long AddRef() override { return use.IncRef(); }
  unsigned long Release() override {
    unsigned long count = 0;
    // The branches rely on the returned outcome and the local count alone, since no member may be
    // read once the use count has let go of the connection.
    switch (use.Release(&count)) {
      case GXCacheUseCount::Released::Destroy: delete this; return 0;
      case GXCacheUseCount::Released::Returned: return 0;  // `this` may be gone
      default: return count;
    }
  }
  // A refusal leaves the out pointer unwritten, so callers must check the result before using it.
  HRESULT CreateStatement(int, int, IGXDBStatement**) override { return GXE_NOTAVAILABLE; }
  HRESULT PrepareStatement(const char*, int, int, IGXDBPreparedStatement**) override { return GXE_NOTAVAILABLE; }
  HRESULT PrepareCall(const char*, int, int, IGXDBCallableStatement**) override { return GXE_NOTAVAILABLE; }
  HRESULT NativeSQL(const char*, char*, unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT SetAutoCommit(char) override { return GX_OK; }
  HRESULT GetAutoCommit(char*) override { return GX_OK; }
  HRESULT Commit() override { return GX_OK; }
  HRESULT Rollback() override { return GX_OK; }
  HRESULT Close() override { return GX_OK; }
  HRESULT IsClosed(char*) override { return GX_OK; }
  HRESULT GetMetaData(IGXDBDatabaseMetaData**) override { return GXE_NOTAVAILABLE; }
  HRESULT SetReadOnly(char) override { return GX_OK; }
  HRESULT IsReadOnly(char*) override { return GX_OK; }
  HRESULT SetCatalog(const char*) override { return GX_OK; }
  HRESULT GetCatalog(char*, unsigned long) override { return GX_OK; }
  HRESULT SetTransactionIsolation(unsigned long) override { return GX_OK; }
  HRESULT GetTransactionIsolation(unsigned long*) override { return GX_OK; }
  HRESULT IsXaConnection(char*) override { return GX_OK; }
  unsigned long IncRef() override { return use.IncRef(); }
  unsigned long DecRef() override { return use.DecRef(); }
  unsigned long GetRef() override { return use.GetRef(); }

  // Public because the connector's Placed sets the cache item on it from outside the class.
  GXCacheUseCount use;

 protected:
  // Virtual so that the delete in Release runs the destructor of a derived class; protected so
  // that outside code cannot delete past the count.
  virtual ~GXCountedTestConn() = default;
};

// A connector whose connections are `Conn` (a GXCountedTestConn made from
// `Args`), each told where the cache keeps it.
template <class Conn, class... Args>
class GXCountedTestConnector : public GXCacheConnector {
 public:
  explicit GXCountedTestConnector(Args... args) : m_args(args...) {}
  HRESULT Open(IGXDBConnection** out) override {
    // Tested before anything is made: with an error code in refuse, no connection exists and out
    // stays unwritten.
    if (refuse) return refuse;
    *out = std::apply([](auto... a) { return new Conn(a...); }, m_args);
    return GX_OK;
  }
  void Placed(IGXDBConnection* conn, GXConnCacheItem* item, int slot) override {
    // The cast is unchecked, so conn must be one that this connector's Open made.
    static_cast<Conn*>(conn)->use.SetCacheItem(item, slot);
  }
  void Failed(const char*) override {}
  HRESULT refuse = GX_OK;

 private:
  std::tuple<Args...> m_args;
};
