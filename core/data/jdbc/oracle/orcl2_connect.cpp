// Connections: CreateConn reads the properties whole, then runs the shared
// cache's connect (a free connection of the login, else a new logon, else
// room won from another login or a wait) with the Oracle logon as its step
// that opens one. A free connection handed out again gets auto-commit on
// again; when that finds the server gone, its login's free connections are
// closed and the request goes to the fail-over data source ("FODSN",
// "FODB", "FOUSER", "FOPSWD"). CreateGblConn hands out the login the XA
// switch opened for the calling thread.
#include <cstring>
#include <string>

#include "gx/value.h"
#include "jdbc/common/db_helpers.h"
#include "orcl2_connection.h"
#include "orcl2_error.h"

namespace {

constexpr HRESULT GXE_ORCL2_LOGON = 0x80240011;

// The four properties of one data source, "DSN", "DB", "USER", "PSWD" (or
// the fail-over ones). 0; GXE_POINTER when one cannot be read.
using PropertyNames = const char* const[4];
constexpr PropertyNames kPrimary = {"DSN", "DB", "USER", "PSWD"};
constexpr PropertyNames kFailOver = {"FODSN", "FODB", "FOUSER", "FOPSWD"};
HRESULT ConnectInfo(IGXValList* properties, const PropertyNames& names, GXORCL2Login* login) {
  if (!properties || !login) return GXE_POINTER;
  std::string* fields[] = {&login->dsn, &login->db, &login->user, &login->password};
  for (size_t i = 0; i < 4; ++i)
    if (!GXConnectProperty(properties, names[i], GX_ORCL2_PROPERTY_MAX, fields[i])) return GXE_POINTER;
  return GX_OK;
}

// The first new connection's own failure (a refused logon, a busy server
// under flag 1 or 8) is its record: no cascade record.
using Connector = GXCacheConnectorOf<GXORCL2Module, GXORCL2Connection, GXORCL2Login>;

}  // namespace

HRESULT ORCLConnectInfo(IGXValList* properties, GXORCL2Login* login) {
  return ConnectInfo(properties, kPrimary, login);
}
HRESULT ORCLFOConnectInfo(IGXValList* properties, GXORCL2Login* login) {
  return ConnectInfo(properties, kFailOver, login);
}

void GXORCL2Module::ConnectError(const GXORCL2Login& login, const char* label) {
  // The password is never logged: as many 'x' as it has characters, at most 32.
  const std::string masked(std::min<size_t>(login.password.size(), 32), 'x');
  const std::string text =
      std::string(label) + ": DSN=" + login.dsn + ",DB=" + login.db + ",USER=" + login.user + ",PASS=" + masked;
  LogNonDBError(nullptr, GXM_ORCL2_CONNECTFAILED, GX_ORCL2_ERROR, GX_MSGARG_STRING, text.c_str(), GX_MSGARG_END);
}

HRESULT GXORCL2Module::Connect(unsigned long flags, const GXORCL2Login& login, GXPtr<GXORCL2Connection>* conn,
                               bool* opened) {
  const std::string key = login.Key();
  Connector connector(this, login, true);
  IGXDBConnection* made = nullptr;
  const HRESULT hr = ConnCache()->Connect(flags & (GX_JDBC_CONN_NOT_CACHED | GX_JDBC_CONN_NO_WAIT), key.c_str(),
                                          login.user.c_str(), login.password.c_str(), 0, connector, &made);
  *conn = GXPtr<GXORCL2Connection>::Adopt(static_cast<GXORCL2Connection*>(made));
  *opened = connector.opened;
  return hr;
}

HRESULT GXORCL2Module::CreateConn(unsigned long flags, unsigned long, IGXValList* properties,
                                  IGXDBConnection** out) {
  if (!out || !properties) return GXE_CF_POINTER;
  *out = nullptr;
  GXORCL2Login login;
  if (ORCLConnectInfo(properties, &login) != GX_OK) {
    LogNonDBError(nullptr, GXM_ORCL2_BADPROPERTIES, GX_ORCL2_ERROR, GX_MSGARG_END);
    return GXE_POINTER;
  }
  GXPtr<GXORCL2Connection> conn;
  bool opened = false;
  HRESULT hr = Connect(flags, login, &conn, &opened);
  for (bool failedOver = false; hr == GX_OK && !opened;) {
    // A free connection handed out again starts in auto-commit, its last
    // user's transaction modes ended.
    conn->ForgetSession();
    hr = conn->SetAutoCommit(1);
    if (hr == GX_OK) break;
    if (hr != GXE_JDBC_CONNLOST || failedOver) {
      ConnectError(login, "[cached connection]");
      return hr;
    }
    // The server is gone: the dead connection is given back and closed with
    // the free ones of its login, and the request goes to the fail-over
    // data source.
    conn.reset();
    const std::string key = login.Key();
    ConnCache()->Force(key.c_str(), login.user.c_str(), login.password.c_str(), 0);
    if (ORCLFOConnectInfo(properties, &login) != GX_OK) {
      LogNonDBError(nullptr, GXM_ORCL2_BADPROPERTIES, GX_ORCL2_ERROR, GX_MSGARG_END);
      return GXE_POINTER;
    }
    failedOver = true;
    hr = Connect(flags, login, &conn, &opened);
  }
  if (hr != GX_OK) return hr;
  *out = conn.detach();
  return GX_OK;
}

HRESULT GXORCL2Module::CreateConnInternal(const GXORCL2Login& login, int retries, GXORCL2Connection** out) {
  *out = nullptr;
  auto lda = std::unique_ptr<lda_def>(new (std::nothrow) lda_def{});
  auto hda = std::unique_ptr<hda_def>(new (std::nothrow) hda_def{});
  if (!lda || !hda) {
    DSORCL2LogError(this, nullptr, nullptr, nullptr,
                    !lda ? "CreateConnInternal alloc lda" : "CreateConnInternal alloc hda", Error());
    return GXE_OUTOFMEMORY;
  }
  bool busy = true;
  for (int attempt = 0; attempt < retries && busy; ++attempt) {
    *lda = {};
    *hda = {};
    // User, password and connect string go as three texts, never joined:
    // a '/' or '@' in a password would pick another user or database.
    if (olog(lda.get(), hda.get(), login.user.c_str(), -1, login.password.c_str(), -1, login.db.c_str(), -1, 0) ==
        0) {
      busy = false;
      break;
    }
    const int code = lda->rc;
    if (code == 20 || code == 568) continue;  // the server is busy: at once again, then the cache's turn
    char text[512] = "";
    oerhms(lda.get(), static_cast<int16_t>(code), text, sizeof text);
    const std::string line = std::string("CreateConnInternal olog(): ") + text;
    LogNonDBError(nullptr, GXM_ORCL2_RECORD, GX_ORCL2_ERROR, GX_MSGARG_STRING, line.c_str(), GX_MSGARG_END);
    return GXE_ORCL2_LOGON;
  }
  if (busy) return GXE_JDBC_NOCACHEDCONN;
  auto* conn = new (std::nothrow) GXORCL2Connection(this, std::move(lda), std::move(hda), login, false);
  if (!conn) {
    ologof(lda.get());
    return GXE_OUTOFMEMORY;
  }
  conn->SetAutoCommit(1);
  TraceSql("GXORCL2Module::CreateConnInternal", "NEW LOCAL CONNECTION");
  *out = conn;
  return GX_OK;
}

// --- Global connections --------------------------------------------------------------

HRESULT GXORCL2Module::CreateGblConn(unsigned long, unsigned long, IGXValList*, const char* resource,
                                     IGXDBConnection** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  GXORCL2Connection* conn = nullptr;
  const HRESULT hr = CreateConnInternal(resource, &conn);
  *out = conn;
  return hr;
}

HRESULT GXORCL2Module::CreateConnInternal(const char* name, GXORCL2Connection** out) {
  *out = nullptr;
  auto lda = std::unique_ptr<lda_def>(new (std::nothrow) lda_def{});
  auto hda = std::unique_ptr<hda_def>(new (std::nothrow) hda_def{});
  if (!lda || !hda) {
    DSORCL2LogError(this, nullptr, nullptr, nullptr,
                    !lda ? "CreateConnInternal alloc lda" : "CreateConnInternal alloc hda", Error());
    return GXE_OUTOFMEMORY;
  }
  TraceSql("GXORCL2Module::CreateConnInternal", "BEFORE NEW GLOBAL CONNECTION", name ? name : "");
  int32_t length = name ? static_cast<int32_t>(strnlen(name, GX_ORCL2_PROPERTY_MAX)) : 0;
  // A thread that opened no login for this name gets none: handing out an
  // empty login area would fail later, far from the cause.
  if (!name || sqlld2(lda.get(), name, &length) != 0) {
    DSORCL2LogError(this, lda.get(), hda.get(), nullptr, "CreateConnInternal sqlld2()", Error());
    return GXE_NOTAVAILABLE;
  }
  GXORCL2Login login;
  login.db = name;
  auto* conn = new (std::nothrow) GXORCL2Connection(this, std::move(lda), std::move(hda), std::move(login), true);
  if (!conn) return GXE_OUTOFMEMORY;
  TraceSql("GXORCL2Module::CreateConnInternal", "AFTER NEW GLOBAL CONNECTION");
  *out = conn;
  return GX_OK;
}
