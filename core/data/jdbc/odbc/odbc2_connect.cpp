// CreateConn: the login read and checked, then the shared connection
// cache's connect (a free connection of the login, else a new one, else room
// won from another login or a wait), with the ODBC connect as the step that
// opens a connection.
#include <cstdio>
#include <cstring>
#include <string>

#include "gx/value.h"
#include "odbc2_connection.h"
#include "odbc2_error.h"

namespace {

constexpr size_t kLoginChars = 255;  // the longest DSN, DB, user or password taken

// A property's text ("" when missing or not a text); false when longer
// than the driver takes (a cut value could name another login).
bool Property(IGXValList* properties, const char* name, std::string* out) {
  const char* text = nullptr;
  *out = GXGetValListString(properties, name, &text) == GX_OK && text ? text : "";
  return out->size() <= kLoginChars;
}

// A data source name that could carry further connect attributes is refused:
// it could make a driver open another database than the one configured.
bool IsPlainName(const std::string& text) { return text.find_first_of(";{}=") == std::string::npos; }

class Connector final : public GXCacheConnector {
 public:
  Connector(GXODBC2Module* module, const std::string& dsn, const std::string& db, const GXODBC2Login& login,
            long index)
      : m_module(module), m_dsn(dsn), m_db(db), m_login(login), m_index(index) {}
  HRESULT Open(IGXDBConnection** out) override {
    GXODBC2Connection* conn = nullptr;
    const HRESULT hr = m_module->OpenConnection(m_dsn, m_login, 2, m_index, &conn);
    *out = conn;
    opened = opened || conn;
    return hr;
  }
  void Placed(IGXDBConnection* conn, GXConnCacheItem* item, int slot) override {
    static_cast<GXODBC2Connection*>(conn)->SetCacheItem(item, slot);
  }
  void Failed(const char* label) override {
    m_module->ConnectError(m_dsn, m_db, m_login.user, m_login.password, label, m_index);
  }
  bool opened = false;

 private:
  GXODBC2Module* m_module;
  const std::string& m_dsn;
  const std::string& m_db;
  const GXODBC2Login& m_login;
  long m_index;
};

}  // namespace

void GXODBC2Module::ConnectError(const std::string& dsn, const std::string& db, const std::string& user,
                                 const std::string& password, const char* label, long driverIndex) {
  // The password is never logged: as many 'x' as it has characters, at most 32.
  const std::string masked(std::min<size_t>(password.size(), 32), 'x');
  const std::string text = std::string(label) + ": DSN=" + dsn + ",DB=" + db + ",USER=" + user + ",PASS=" + masked;
  (void)driverIndex;
  LogNonDBError(nullptr, GXM_ODBC2_CONNECTFAILED, GX_ODBC2_WARNING, GX_MSGARG_STRING, text.c_str(), GX_MSGARG_END);
}

HRESULT GXODBC2Module::CreateConn(unsigned long flags, unsigned long driverId, IGXValList* properties,
                                  IGXDBConnection** out) {
  if (!out || !properties) return GXE_CF_POINTER;
  *out = nullptr;
  const long index = LoadedIndexOf(driverId);
  if (index < 0) return GXE_NOTAVAILABLE;
  std::string dsn, db;
  GXODBC2Login login;
  if (!Property(properties, "DSN", &dsn) || !Property(properties, "DB", &db) ||
      !Property(properties, "USER", &login.user) || !Property(properties, "PSWD", &login.password) ||
      !IsPlainName(dsn)) {
    LogNonDBError(nullptr, GXM_ODBC2_BADPROPERTIES, GX_ODBC2_WARNING, GX_MSGARG_END);
    ConnectError(dsn.substr(0, kLoginChars), db.substr(0, kLoginChars), login.user.substr(0, kLoginChars),
                 login.password, "[new connection]", index);
    return GXE_POINTER;
  }
  // The driver index is part of the key: the three drivers share the cache,
  // and a connection is never handed out for another driver's data source.
  login.key = std::to_string(index) + "|" + dsn + "/" + db;
  GXConnCache* cache = ConnCache(index);
  const unsigned long cascade = flags & (GX_JDBC_CONN_NOT_CACHED | GX_JDBC_CONN_NO_WAIT);
  auto connect = [&](unsigned long cascadeFlags, GXPtr<GXODBC2Connection>* conn, bool* opened) {
    // A connection lost before: the free ones of the login are closed, and
    // a new one is opened.
    char dead = 0;
    cache->IsConnectionDead(login.key.c_str(), login.user.c_str(), login.password.c_str(), index, &dead);
    if (dead) {
      cache->Force(login.key.c_str(), login.user.c_str(), login.password.c_str(), index);
      cascadeFlags |= GX_JDBC_CONN_NOT_CACHED;
    }
    Connector connector(this, dsn, db, login, index);
    IGXDBConnection* made = nullptr;
    const HRESULT hr = cache->Connect(cascadeFlags, login.key.c_str(), login.user.c_str(), login.password.c_str(),
                                      index, connector, &made);
    *conn = GXPtr<GXODBC2Connection>::Adopt(static_cast<GXODBC2Connection*>(made));
    *opened = connector.opened;
    return hr;
  };
  GXPtr<GXODBC2Connection> conn;
  bool opened = false;
  HRESULT hr = connect(cascade, &conn, &opened);
  if (hr == GX_OK && !opened) {
    // A free connection handed out again starts in auto-commit.
    conn->ForgetAutoCommit();
    hr = conn->SetAutoCommit(1);
    if (hr == GXE_JDBC_CONNLOST) {
      conn.reset();  // given back before its entry's free connections are closed
      hr = connect(cascade | GX_JDBC_CONN_NOT_CACHED, &conn, &opened);
    } else if (hr != GX_OK) {
      ConnectError(dsn, db, login.user, login.password, "[cached connection]", index);
      return hr;
    }
  }
  if (hr != GX_OK) return hr;
  if (opened) cache->SetConnectionDead(login.key.c_str(), login.user.c_str(), login.password.c_str(), index, 0);
  *out = conn.detach();
  return GX_OK;
}

HRESULT GXODBC2Module::OpenConnection(const std::string& dsn, const GXODBC2Login& login, int retries, long index,
                                      GXODBC2Connection** out) {
  *out = nullptr;
  const odbc2_vector_t* v = Vector(index);
  if (!v || ValidateODBCEnvironment(index) != GX_OK) return GXE_NOTAVAILABLE;
  SQLHDBC hdbc = SQL_NULL_HDBC;
  if (!GXOdbcOk(v->SQLAllocConnect(Environment(index), &hdbc))) {
    DSODBCLogError(this, SQL_NULL_HDBC, SQL_NULL_HSTMT, index, "AllocConnect", nullptr);
    return GXE_CF_FAIL;
  }
  HRESULT result = GXE_CF_FAIL;
  for (int attempt = 0; attempt < retries; ++attempt) {
    // The login goes as the call's arguments, never spliced into a connect string.
    const SQLRETURN rc = v->SQLConnect(hdbc, (SQLCHAR*)dsn.c_str(), SQL_NTS, (SQLCHAR*)login.user.c_str(), SQL_NTS,
                                       (SQLCHAR*)login.password.c_str(), SQL_NTS);
    if (GXOdbcOk(rc)) {
      result = GX_OK;
      break;
    }
    if (rc != SQL_ERROR) break;
    SQLCHAR state[6] = "";
    SQLINTEGER native = 0;
    SQLCHAR message[512] = "";
    SQLSMALLINT length = 0;
    v->SQLError(Environment(index), hdbc, SQL_NULL_HSTMT, state, &native, message, sizeof message, &length);
    state[sizeof state - 1] = 0;
    message[sizeof message - 1] = 0;
    if (native == 20 || native == 568) {  // the data source is busy: tried again, then the cascade goes on
      result = GXE_JDBC_NOCACHEDCONN;
      continue;
    }
    char text[700];
    std::snprintf(text, sizeof text, "%s: (%s): %s (DB Error: %ld)", "DriverConnect", reinterpret_cast<char*>(state),
                  reinterpret_cast<char*>(message), static_cast<long>(native));
    LogNonDBError(nullptr, GXM_ODBC2_RECORD, GX_ODBC2_WARNING, GX_MSGARG_STRING, DriverName(index).c_str(),
                  GX_MSGARG_STRING, "002", GX_MSGARG_STRING, text, GX_MSGARG_END);
    break;
  }
  if (result != GX_OK) {
    if (!GXOdbcOk(v->SQLFreeConnect(hdbc))) DSODBCLogError(this, hdbc, SQL_NULL_HSTMT, index, "FreeConnect", nullptr);
    return result;
  }
  auto* conn = new (std::nothrow) GXODBC2Connection(this, hdbc, login, index);
  if (!conn) {
    v->SQLDisconnect(hdbc);
    v->SQLFreeConnect(hdbc);
    return GXE_OUTOFMEMORY;
  }
  *out = conn;
  return GX_OK;
}
