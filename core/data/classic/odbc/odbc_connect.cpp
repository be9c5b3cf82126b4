// CreateConn: the properties read and checked, then the kit's connect
// cascade (driver_kit/connect_cascade.h) with the ODBC connect as its step
// that opens a connection.
#include <cstring>
#include <string>

#include "driver_kit/connect_cascade.h"
#include "gx/log_args.h"
#include "gx/value.h"
#include "odbc_module.h"

namespace {


struct Credentials {
  std::string dsn, db, user, password;
};

// A property's text, or empty when it is missing or carries no text.
std::string Property(IGXValList* properties, const char* name) {
  const char* text = nullptr;
  return GXGetValListString(properties, name, &text) == GX_OK && text ? text : "";
}

// The SQLSTATE and native error pairs of a data source that is busy: the
// connect is tried again, then the cascade goes on to steal or wait.
bool IsBusy(const char* state, SQLINTEGER native) {
  if (!std::strcmp(state, "S1000")) return native == 20 || native == 568;
  if (!std::strcmp(state, "08000")) return native == 6;
  if (!std::strcmp(state, "S1001")) return native == -1036;
  return !std::strcmp(state, "S1T00") || !std::strcmp(state, "08004") || !std::strcmp(state, "00000");
}

// A data source name that could carry further connect attributes is refused:
// it could make a driver open another database than the one configured.
bool IsPlainName(const std::string& text) { return text.find_first_of(";{}=") == std::string::npos; }

}  // namespace

void GXDSODBCModule::ConnectError(const std::string& dsn, const std::string& db, const std::string& user,
                                  const std::string& password, const char* label, int32_t driver) {
  const std::string masked(std::min<size_t>(password.size(), 32), 'x');
  const std::string text =
      "connect failed: " + std::string(label) + ": DSN=" + dsn + ",DB=" + db + ",USER=" + user + ",PASS=" + masked;
  DSODBCLogNonODBCError(this, driver, 0x801B001B, 2, nullptr, GX_MSGARG_STRING, text.c_str(), GX_MSGARG_END);
}

HRESULT GXDSODBCModule::CreateConn(unsigned long flags, unsigned long driverId, IGXValList* properties,
                                   IGXDataConn** out) {
  if (!out || !properties) return GXE_CF_POINTER;
  *out = nullptr;
  const int32_t id = GetInternalDriverId(driverId);
  if (id < 0) {
    DSODBCLogNonODBCError(this, -1, 0x801B0052, 2, nullptr, GX_MSGARG_NUMBER, static_cast<long>(driverId),
                          GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  const Credentials c{Property(properties, "DSN"), Property(properties, "DB"), Property(properties, "USER"),
                      Property(properties, "PSWD")};
  if (!IsPlainName(c.dsn)) {
    DSODBCLogNonODBCError(this, id, 0x801B001E, 2, Error(), GX_MSGARG_END);
    ConnectError(c.dsn, c.db, c.user, c.password, "[new connection]", id);
    return GXE_POINTER;
  }
  // The driver is part of the key: a connection is never handed out for another driver.
  const GXCacheKey key(std::to_string(id) + "|" + GXConnCacheKey(c.dsn, c.db));
  const GXCacheLogin login(c.user, c.password);
  GXDSODBCConn* conn = nullptr;
  const HRESULT hr = GXConnectCascade<GXDSODBCModule, GXDSODBCConn>(this, key, login, id).Run(
      flags, [&](GXDSODBCConn** made) { return OpenConnection(c.dsn, login, 2, id, made); },
      [&](const char* label) { ConnectError(c.dsn, c.db, c.user, c.password, label, id); }, &conn);
  *out = conn;
  return hr;
}

void GXDSODBCModule::CascadeWaitLog(int32_t driver, bool noEvent, uint32_t giveUp) {
  if (noEvent) {
    GXLogMsg(EventLog().get(), MsgDB(), 0x801B001D, 1, 1);
    return;
  }
  DSODBCLogNonODBCError(this, driver, 0x801B001C, 1, nullptr, GX_MSGARG_NUMBER, static_cast<long>(giveUp),
                        GX_MSGARG_NUMBER, 0L, GX_MSGARG_END);
}

GXCacheItemSizes GXDSODBCModule::CascadeItemSizes(int32_t driver) const {
  const GXDSODBCConfigBlock& config = Config(driver);
  return {config.cacheInitSlots, static_cast<int32_t>(config.cacheFreeSlots), config.usersPerDataSource};
}

HRESULT GXDSODBCModule::OpenConnection(const std::string& dsn, const GXCacheLogin& login, int retries, int32_t id,
                                       GXDSODBCConn** out) {
  const std::string& user = login.user;
  const std::string& password = login.password;
  *out = nullptr;
  const odbc_vector_t* v = Vector(id);
  if (ValidateODBCEnvironment(id) != GX_OK) return GXE_NOTAVAILABLE;
  SQLHDBC hdbc = SQL_NULL_HDBC;
  if (!GXOdbcOk(v->SQLAllocConnect(Environment(id), &hdbc))) {
    DSODBCLogError(this, SQL_NULL_HDBC, SQL_NULL_HSTMT, id, "AllocConnect", Error());
    return GXE_CF_FAIL;
  }
  HRESULT result = GXE_CF_FAIL;
  for (int attempt = 0; attempt < retries; ++attempt) {
    // The credentials go as arguments, never spliced into a connect string.
    const SQLRETURN rc = v->SQLConnect(hdbc, (SQLCHAR*)dsn.c_str(), SQL_NTS, (SQLCHAR*)user.c_str(), SQL_NTS,
                                       (SQLCHAR*)password.c_str(), SQL_NTS);
    if (GXOdbcOk(rc)) {
      result = GX_OK;
      break;
    }
    if (rc != SQL_ERROR) break;
    SQLCHAR state[6] = "";
    SQLINTEGER native = 0;
    SQLCHAR message[512] = "";
    SQLSMALLINT length = 0;
    v->SQLError(Environment(id), hdbc, SQL_NULL_HSTMT, state, &native, message, sizeof message, &length);
    message[sizeof message - 1] = 0;
    if (!IsBusy(reinterpret_cast<char*>(state), native)) {
      DSODBCLogError2(this, id, "DriverConnect", reinterpret_cast<char*>(state), native,
                      reinterpret_cast<char*>(message), rc, Error());
      break;
    }
    result = GXE_CONNECT_NOTHING;
  }
  if (result != GX_OK) {
    if (!GXOdbcOk(v->SQLFreeConnect(hdbc))) DSODBCLogError(this, hdbc, SQL_NULL_HSTMT, id, "FreeConnect", Error());
    return result;
  }
  auto* conn = new (std::nothrow) GXDSODBCConn(this, hdbc, login, id);
  if (!conn) {
    v->SQLDisconnect(hdbc);
    v->SQLFreeConnect(hdbc);
    return GXE_OUTOFMEMORY;
  }
  conn->SetDBInfo(id);
  *out = conn;
  return GX_OK;
}
