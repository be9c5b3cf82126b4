// Connections: CreateConn reads the properties whole, then runs the shared
// cache's connect (a free connection of the login, else a new connection,
// else room won from another login or a wait) with the Client-Library login
// as its step that opens one. A free connection handed out again is reset
// by SetAutoCommit(1) ("rollback tran"); when that finds the connection
// gone, its login's free connections are closed and a new one is opened.
// CreateGblConn hands out the connection the XA library opened for the
// calling thread.
#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "gx/value.h"
#include "jdbc/common/db_helpers.h"
#include "gxct_ext.h"
#include "syb2_connection.h"
#include "syb2_error.h"

namespace {

constexpr HRESULT GXE_SYB2_LOGIN = 0x80240011;
constexpr CS_INT kTextSize = 0x7ffffff8;
constexpr size_t kXaNameMax = 127;  // the longest resource manager name looked up

using Connector = GXCacheConnectorOf<GXSYB2Module, GXSYB2Connection, GXSYB2Login>;

// The cache's connect of `login`: the connection (use count 1) and whether
// it was opened new.
HRESULT Connect(GXSYB2Module* module, unsigned long flags, const GXSYB2Login& login, GXPtr<GXSYB2Connection>* conn,
                bool* opened) {
  const std::string key = login.Key();
  Connector connector(module, login);
  IGXDBConnection* made = nullptr;
  const HRESULT hr = module->ConnCache()->Connect(flags & (GX_JDBC_CONN_NOT_CACHED | GX_JDBC_CONN_NO_WAIT),
                                                  key.c_str(), login.user.c_str(), login.password.c_str(), 0,
                                                  connector, &made);
  *conn = GXPtr<GXSYB2Connection>::Adopt(static_cast<GXSYB2Connection*>(made));
  *opened = connector.opened;
  return hr;
}

}  // namespace

HRESULT SYB2ConnectInfo(IGXValList* properties, GXSYB2Login* login) {
  if (!properties || !login) return GXE_POINTER;
  std::string* fields[] = {&login->dsn, &login->db, &login->user, &login->password};
  const char* names[] = {"DSN", "DB", "USER", "PSWD"};
  for (size_t i = 0; i < 4; ++i)
    if (!GXConnectProperty(properties, names[i], GX_SYB2_PROPERTY_MAX, fields[i])) return GXE_POINTER;
  const size_t colon = login->db.find(':');
  login->server = colon == std::string::npos ? "" : login->db.substr(0, colon);
  login->database = colon == std::string::npos ? login->db : login->db.substr(colon + 1);
  return GX_OK;
}

void GXSYB2Module::ConnectError(const GXSYB2Login& login, const char* label) {
  // The password is never logged: as many 'x' as it has characters, at most 32.
  const std::string masked(std::min<size_t>(login.password.size(), 32), 'x');
  const std::string text =
      std::string(label) + ": DSN=" + login.dsn + ",DB=" + login.db + ",USER=" + login.user + ",PASS=" + masked;
  LogNonDBError(nullptr, GXM_SYB2_CONNECTFAILED, GX_SYB2_ERROR, GX_MSGARG_STRING, text.c_str(), GX_MSGARG_END);
}

HRESULT GXSYB2Module::CreateConn(unsigned long flags, unsigned long, IGXValList* properties, IGXDBConnection** out) {
  if (!out || !properties) return GXE_CF_POINTER;
  *out = nullptr;
  GXSYB2Login login;
  if (SYB2ConnectInfo(properties, &login) != GX_OK) {
    LogNonDBError(nullptr, GXM_SYB2_BADPROPERTIES, GX_SYB2_ERROR, GX_MSGARG_END);
    return GXE_POINTER;
  }
  GXPtr<GXSYB2Connection> conn;
  bool opened = false;
  HRESULT hr = Connect(this, flags, login, &conn, &opened);
  if (hr == GX_OK && !opened) {
    // A free connection handed out again: "rollback tran" ends whatever
    // its last user left open, and auto-commit is on.
    conn->ForgetSession();
    hr = conn->SetAutoCommit(1);
    if (hr == GXE_JDBC_CONNLOST) {
      // The connection is gone: it is given back and closed with the free
      // ones of its login, and a new one is opened.
      conn.reset();
      const std::string key = login.Key();
      ConnCache()->Force(key.c_str(), login.user.c_str(), login.password.c_str(), 0);
      hr = Connect(this, flags, login, &conn, &opened);
    } else if (hr != GX_OK) {
      ConnectError(login, "[cached connection]");
      return hr;
    }
  }
  if (hr != GX_OK) return hr;
  *out = conn.detach();
  return GX_OK;
}

HRESULT GXSYB2Module::CreateConnInternal(const GXSYB2Login& login, int retries, GXSYB2Connection** out) {
  *out = nullptr;
  if (!m_context) return GXE_SYB2_LOGIN;
  CS_CONNECTION* handle = nullptr;
  bool busy = true;
  for (int attempt = 0; attempt < retries && busy; ++attempt) {
    if (ct_con_alloc(m_context, &handle) != CS_SUCCEED) {
      GXLogMsgEL(EventLog().get(), MsgDB(), GXM_SYB2_CONALLOC, 4, 1, GX_MSGARG_END);
      return GXE_OUTOFMEMORY;
    }
    auto option = [&](CS_INT property, const std::string& value, const char* name) {
      if (ct_con_props(handle, CS_SET, property, const_cast<char*>(value.c_str()), CS_NULLTERM, nullptr) ==
          CS_SUCCEED)
        return true;
      GXLogMsgEL(EventLog().get(), MsgDB(), GXM_SYB2_OPTION, 4, 1, GX_MSGARG_STRING, name, GX_MSGARG_END);
      return false;
    };
    if (!option(CS_PASSWORD, login.password, "CS_PASSWORD") || !option(CS_USERNAME, login.user, "CS_USERNAME")) {
      ct_con_drop(handle);
      return GXE_JDBC_NOCACHEDCONN;
    }
    ct_diag(handle, CS_INIT, CS_UNUSED, CS_UNUSED, nullptr);
    const CS_RETCODE rc = login.server.empty()
                              ? ct_connect(handle, nullptr, CS_UNUSED)
                              : ct_connect(handle, const_cast<char*>(login.server.c_str()), CS_NULLTERM);
    if (rc == CS_SUCCEED) {
      busy = false;
      break;
    }
    // A server that answered refused the login: trying again, or taking
    // another login's connection, would change nothing. Without its answer
    // (busy, out of reach) the login is tried again at once, then the
    // cache takes its turn.
    CS_INT serverMessages = 0;
    if (rc != CS_BUSY && rc != CS_PENDING &&
        ct_diag(handle, CS_STATUS, CS_SERVERMSG_TYPE, CS_UNUSED, &serverMessages) != CS_SUCCEED)
      serverMessages = 0;
    DSSYBLogError(this, handle, "GXCda::connect()", Error());
    ct_con_drop(handle);
    handle = nullptr;
    if (serverMessages > 0) return GXE_SYB2_LOGIN;
  }
  if (busy) return GXE_JDBC_NOCACHEDCONN;
  auto* conn = new (std::nothrow) GXSYB2Connection(this, handle, login.user, false);
  if (!conn) {
    ct_close(handle, CS_FORCE_CLOSE);
    ct_con_drop(handle);
    return GXE_OUTOFMEMORY;
  }
  GXPtr<GXSYB2Connection> made = GXPtr<GXSYB2Connection>::Adopt(conn);
  CS_INT size = kTextSize;
  if (ct_options(handle, CS_SET, CS_OPT_TEXTSIZE, &size, CS_UNUSED, nullptr) != CS_SUCCEED) {
    LogNonDBError(nullptr, GXM_SYB2_OPTION, GX_SYB2_ERROR, GX_MSGARG_STRING, "CS_OPT_TEXTSIZE", GX_MSGARG_END);
    return GXE_JDBC_NOCACHEDCONN;
  }
  // On its database before the cache can hand it to anyone; a connection
  // that cannot be switched is closed, never cached.
  if (made->ChangeDb(login.database) != GX_OK) {
    DSSYBLogError(this, nullptr, ("CreateConnInternal USE " + login.database.substr(0, 64)).c_str(), Error());
    return GXE_NOTAVAILABLE;
  }
  TraceSql("GXSYB2Module::CreateConnInternal", "NEW LOCAL CONNECTION");
  *out = made.detach();
  return GX_OK;
}

// --- Global connections --------------------------------------------------------------

HRESULT GXSYB2Module::CreateGblConn(unsigned long, unsigned long, IGXValList*, const char* resource,
                                    IGXDBConnection** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  GXSYB2Connection* conn = nullptr;
  const HRESULT hr = CreateConnInternal(resource, &conn);
  *out = conn;
  return hr;
}

namespace {

// The connection the XA library registered for `name` and the calling
// thread (cs_objects of the process's global context); null when none.
CS_CONNECTION* GetConn(const char* name) {
  if (!name || strnlen(name, kXaNameMax + 1) > kXaNameMax) return nullptr;
  CS_CONTEXT* global = nullptr;
  if (cs_ctx_global(CS_VERSION_110, &global) != CS_SUCCEED || !global) return nullptr;
  CS_THREAD threads{};
  CS_INT length = 0;
  if (cs_config(global, CS_GET, CS_THREAD_RESOURCE, &threads, CS_UNUSED, &length) != CS_SUCCEED ||
      !threads.thread_id)
    return nullptr;
  uint64_t id = 0;
  CS_INT idLength = 0;
  if (threads.thread_id(&id, sizeof id, &idLength) != CS_SUCCEED) return nullptr;
  CS_OBJNAME object{};
  object.thinkexists = CS_FALSE;
  object.object_type = CS_CONNECTNAME;
  std::memcpy(object.last_name, name, std::strlen(name) + 1);
  object.lnlen = CS_NULLTERM;
  object.fnlen = CS_UNUSED;
  object.scopelen = CS_UNUSED;
  object.thread = &id;
  object.threadlen = sizeof id;
  CS_OBJDATA data{};
  if (cs_objects(global, CS_GET, &object, &data) != CS_SUCCEED || data.actuallyexists != CS_TRUE) return nullptr;
  return data.connection;
}

}  // namespace

HRESULT GXSYB2Module::CreateConnInternal(const char* name, GXSYB2Connection** out) {
  *out = nullptr;
  CS_CONNECTION* handle = GetConn(name);
  if (!handle) {
    LogNonDBError(nullptr, GXM_SYB2_NOXACONN, GX_SYB2_ERROR, GX_MSGARG_STRING,
                  name ? std::string(name, strnlen(name, 64)).c_str() : "", GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  *out = new (std::nothrow) GXSYB2Connection(this, handle, "", true);
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}
