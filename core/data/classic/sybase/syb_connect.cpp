// CreateConn: the properties read, then the kit's connect cascade with the
// Client-Library connect as its step that opens a connection. A login the
// server refuses ends the cascade at once; only a failure on the client's
// side (the server busy or out of reach) lets it steal and wait.
#include <algorithm>

#include "gx/log_args.h"
#include "gx/value.h"
#include "syb_module.h"
#include "syb_shared.h"

namespace {

constexpr HRESULT GXE_SYB_CONNECT = 0x80240011;
constexpr CS_INT kTextSize = 0x7FFFFFFF;

}  // namespace

HRESULT GXDSSYBModule::CreateConn(unsigned long flags, unsigned long, IGXValList* properties, IGXDataConn** out) {
  if (!out || !properties) return GXE_CF_POINTER;
  *out = nullptr;
  GXSYBConnectInfo info;
  if (SYBConnectInfo(properties, &info) != GX_OK) {
    Log(GXM_SYB_BADPROPS, 2);
    return GXE_POINTER;
  }
  // The key holds the server too: one DSN and database on two servers are
  // two items. "server:database" is the DB text itself when it names a
  // server (split at its first colon), else ":database".
  const GXCacheKey key(GXConnCacheKey(info.dsn, info.db.find(':') == std::string::npos ? ":" + info.db : info.db));
  const GXCacheLogin login(info.user, info.password);
  GXDSSYBConn* conn = nullptr;
  const HRESULT hr = GXConnectCascade<GXDSSYBModule, GXDSSYBConn>(this, key, login, 0).Run(
      flags, [&](GXDSSYBConn** made) { return OpenConnection(info.server, info.database, login, 2, made); },
      [&](const char* label) { ConnectError(info.dsn, info.db, info.user, info.password, label); }, &conn);
  *out = conn;
  return hr;
}

HRESULT GXDSSYBModule::OpenConnection(const std::string& server, const std::string& database,
                                      const GXCacheLogin& login, int tries, GXDSSYBConn** out) {
  *out = nullptr;
  if (!m_context) return GXE_SYB_CONNECT;
  CS_CONNECTION* handle = nullptr;
  HRESULT result = GXE_CONNECT_NOTHING;
  for (int attempt = 0; attempt < tries; ++attempt) {
    if (ct_con_alloc(m_context, &handle) != CS_SUCCEED) {
      DSSYBLogError(this, nullptr, "CreateConnInternal ct_con_alloc()", Error());
      return GXE_SYB_CONNECT;
    }
    ct_diag(handle, CS_INIT, CS_UNUSED, CS_UNUSED, nullptr);
    ct_con_props(handle, CS_SET, CS_USERNAME, const_cast<char*>(login.user.c_str()), CS_NULLTERM, nullptr);
    ct_con_props(handle, CS_SET, CS_PASSWORD, const_cast<char*>(login.password.c_str()), CS_NULLTERM, nullptr);
    const CS_RETCODE rc = server.empty() ? ct_connect(handle, nullptr, CS_UNUSED)
                                         : ct_connect(handle, const_cast<char*>(server.c_str()), CS_NULLTERM);
    if (rc == CS_SUCCEED) {
      result = GX_OK;
      break;
    }
    const GXSYBDiag diag = DSSYBLogError(this, handle, "CreateConnInternal ct_connect()", Error());
    ct_con_drop(handle);
    handle = nullptr;
    // The server answered: the login is refused, trying again changes nothing.
    if (diag.serverMessages > 0) return GXE_SYB_CONNECT;
  }
  if (result != GX_OK) return result;
  CS_INT size = kTextSize;
  if (ct_options(handle, CS_SET, CS_OPT_TEXTSIZE, &size, CS_UNUSED, nullptr) != CS_SUCCEED) {
    Log(GXM_SYB_OPTION, 4, "CS_OPT_TEXTSIZE");
    DSSYBLogError(this, handle, "CreateConnInternal ct_options()", Error());
    ct_close(handle, CS_FORCE_CLOSE);
    ct_con_drop(handle);
    return GXE_NOTAVAILABLE;
  }
  auto* conn = new (std::nothrow) GXDSSYBConn(this, handle, login);
  if (!conn) {
    ct_close(handle, CS_FORCE_CLOSE);
    ct_con_drop(handle);
    return GXE_OUTOFMEMORY;
  }
  // On its database before anyone else can have it; never cached elsewhere.
  if (conn->ChangeDb(database) != GX_OK) {
    Error()->CopyFrom(conn->Error());
    conn->Release();
    return GXE_NOTAVAILABLE;
  }
  *out = conn;
  return GX_OK;
}

void GXDSSYBModule::ConnectError(const std::string& dsn, const std::string& db, const std::string& user,
                                 const std::string& password, const char* label) {
  const std::string masked(std::min<size_t>(password.size(), 32), 'x');
  std::string text = std::string(label) + ": DSN=" + dsn + ",DB=" + db + ",USER=" + user + ",PASS=" + masked;
  if (text.size() > 255) text.resize(255);
  Log(GXM_SYB_CONNECT, 2, text);
  if (GXDSSYBError* error = Error()) error->SetErrorMessage(27, text.c_str(), static_cast<unsigned long>(text.size()));
}
