// Connections: properties, connect (server lookup, login), close, the
// text size option and the inline message store read through ct_diag.
#include <cstring>

#include "command.h"
#include "gxct_test.h"
#include "login.h"
#include "server_config.h"
#include "test_control.h"

using namespace gxct;

namespace gxct {

// Longest string property or server name, in bytes. Lengths are measured up to one past it, so 255
// bytes are accepted and a count of 256 is enough to tell that a value is too long.
constexpr size_t kPropertyMax = 255;

CS_RETCODE ApiError(CS_CONNECTION* con, ClientError error, const std::string& text) {
  ClientMessage(con, error, CS_SV_API_FAIL, text);
  return CS_FAIL;
}

// The commands let go of their batches before the session is reset, because a batch such as the
// cursor one holds a reference to that session. canceled_all is cleared again after CancelAll, so
// no command answers CS_CANCELED for results that went with the connection. Without a session the
// context's count is left alone, which keeps one decrement for one successful ct_connect.
void CloseConnection(CS_CONNECTION* con) {
  for (CS_COMMAND* cmd : con->commands) cmd->CancelAll(), cmd->canceled_all = false;
  if (!con->session) return;
  con->session.reset();
  std::lock_guard lock(con->ctx->mu);
  --con->ctx->open;
}

// Takes the command out of its connection's set and the handle registry before the memory goes. A
// caller walking con->commands loses its iterator here, which is why DropConnection starts again
// from begin() each time.
void DropCommand(CS_COMMAND* cmd) {
  cmd->CancelAll();
  CS_CONNECTION* con = cmd->con;
  con->commands.erase(cmd);
  UnregisterHandle(cmd, con);
  delete cmd;
}

// The session closes first, the commands follow, then whatever cs_objects keeps for the
// connection, and the handle goes last. The context lock is held just for the erase, since
// CloseConnection locks the same mutex.
void DropConnection(CS_CONNECTION* con) {
  CloseConnection(con);
  while (!con->commands.empty()) DropCommand(*con->commands.begin());
  ForgetObjectsOf(con);
  {
    std::lock_guard lock(con->ctx->mu);
    con->ctx->connections.erase(con);
  }
  UnregisterHandle(con);
  delete con;
}

}  // namespace gxct

// Forgets the current result but not the command: the batch, the state, the parameters and the
// cursor stay, so that cursor code can call this and keep its open rows.
void _cs_command::ResetResult() {
  current = gxct::Event{};
  binds.clear();
  row_ready = false;
  data_cache.clear();
  data_loaded.clear();
  data_offset.clear();
}

void _cs_command::CancelAll() {
  // Tested before the state goes idle. A command that was sent owes its caller a CS_CANCELED from
  // ct_results; one that was idle or still being built leaves the flag as it was.
  if (state == State::kSent) canceled_all = true;
  ResetResult();
  batch.reset();
  params.clear();
  state = State::kIdle;
}

#define GXCT_CONNECTION(con)                           \
  if (!IsLive((con), HandleKind::kConnection)) return CS_FAIL;

extern "C" CS_RETCODE ct_con_alloc(CS_CONTEXT* ctx, CS_CONNECTION** con) {
  if (!con) return CS_FAIL;
  *con = nullptr;
  // *con is null by now, so a refused call leaves the caller no stale handle. The context must
  // have passed ct_init, and ct_exit takes that right away again.
  if (!IsLive(ctx, HandleKind::kContext) || !ctx->initialised) return CS_FAIL;
  auto* c = new CS_CONNECTION;
  c->async = std::make_unique<AsyncSend>();
  c->ctx = ctx;
  {
    std::lock_guard lock(ctx->mu);
    ctx->connections.insert(c);
  }
  RegisterHandle(c, HandleKind::kConnection);
  *con = c;
  return CS_SUCCEED;
}

extern "C" CS_RETCODE ct_con_drop(CS_CONNECTION* con) {
  GXCT_CONNECTION(con);
  WaitIdle(con);
  DropConnection(con);
  return CS_SUCCEED;
}

static CS_RETCODE StringProperty(CS_CONNECTION* con, CS_INT action, std::string& field, CS_VOID* buffer,
                                 CS_INT buflen, CS_INT* outlen) {
  if (action == CS_CLEAR) {
    field.clear();
    return CS_SUCCEED;
  }
  if (!buffer) return ApiError(con, ClientError::kBadArgument, "ct_con_props: no buffer");
  if (action == CS_SET) {
    // CS_NULLTERM is itself a negative number, so it is compared before the test for negative
    // lengths. Any other negative length is turned into 256 and fails the same limit check as a
    // value that is too long.
    size_t n = buflen == CS_NULLTERM ? strnlen(static_cast<const char*>(buffer), kPropertyMax + 1)
                                     : static_cast<size_t>(buflen < 0 ? kPropertyMax + 1 : buflen);
    if (n > kPropertyMax) return ApiError(con, ClientError::kBadArgument, "ct_con_props: value too long");
    field.assign(static_cast<const char*>(buffer), n);
    return CS_SUCCEED;
  }
  if (buflen < 1) return ApiError(con, ClientError::kBadArgument, "ct_con_props: buffer too small");
  // One byte is kept for the terminator. A 12 byte value read into a buffer of 10 copies 9 bytes
  // and a null, reports 12 through outlen and answers CS_FAIL; a buffer of 13 holds it whole.
  size_t n = std::min(field.size(), static_cast<size_t>(buflen - 1));
  std::memcpy(buffer, field.data(), n);
  static_cast<char*>(buffer)[n] = '\0';
  if (outlen) *outlen = static_cast<CS_INT>(field.size());
  return n < field.size() ? CS_FAIL : CS_SUCCEED;
}

// CS_CLEAR puts back the default that the caller passes in, for example 60 for the login timeout.
// A value being set is stored as given, with no range check here.
static CS_RETCODE IntProperty(CS_CONNECTION* con, CS_INT action, CS_INT& field, CS_INT reset, CS_VOID* buffer,
                              CS_INT* outlen) {
  if (action == CS_CLEAR) {
    field = reset;
    return CS_SUCCEED;
  }
  if (!buffer) return ApiError(con, ClientError::kBadArgument, "ct_con_props: no buffer");
  if (action == CS_SET) field = *static_cast<CS_INT*>(buffer);
  else *static_cast<CS_INT*>(buffer) = field;
  if (outlen) *outlen = sizeof(CS_INT);
  return CS_SUCCEED;
}

extern "C" CS_RETCODE ct_con_props(CS_CONNECTION* con, CS_INT action, CS_INT property, CS_VOID* buffer,
                                   CS_INT buflen, CS_INT* outlen) {
  GXCT_CONNECTION(con);
  if (action != CS_SET && action != CS_GET && action != CS_CLEAR) {
    return ApiError(con, ClientError::kBadArgument, "ct_con_props: action must be CS_SET, CS_GET or CS_CLEAR");
  }
  // These values describe the login, so they are frozen while a session exists. Reading them is
  // not blocked by that, and the two timeouts may change at any time.
  bool login_property = property == CS_USERNAME || property == CS_PASSWORD || property == CS_APPNAME ||
                        property == CS_HOSTNAME || property == CS_PORT || property == CS_TDS_VERSION;
  if (login_property && action != CS_GET && con->session) {
    return ApiError(con, ClientError::kOutOfOrder, "ct_con_props: the connection is open");
  }
  switch (property) {
    case CS_USERNAME: return StringProperty(con, action, con->user, buffer, buflen, outlen);
    case CS_APPNAME: return StringProperty(con, action, con->appname, buffer, buflen, outlen);
    case CS_HOSTNAME: return StringProperty(con, action, con->hostname, buffer, buflen, outlen);
    case CS_PASSWORD:
      if (action == CS_GET) return ApiError(con, ClientError::kUnsupported, "ct_con_props: the password is not readable");
      return StringProperty(con, action, con->password, buffer, buflen, outlen);
    case CS_PORT: return IntProperty(con, action, con->port, 0, buffer, outlen);
    case CS_TDS_VERSION: return IntProperty(con, action, con->tds_version, 0, buffer, outlen);
    case CS_LOGIN_TIMEOUT: return IntProperty(con, action, con->login_timeout, 60, buffer, outlen);
    case CS_TIMEOUT: return IntProperty(con, action, con->timeout, CS_NO_LIMIT, buffer, outlen);
    case CS_PARENT_HANDLE:
      if (action != CS_GET || !buffer) return ApiError(con, ClientError::kBadArgument, "ct_con_props: CS_PARENT_HANDLE is read only");
      *static_cast<CS_CONTEXT**>(buffer) = con->ctx;
      if (outlen) *outlen = sizeof(CS_CONTEXT*);
      return CS_SUCCEED;
    case CS_CON_STATUS:
      if (action != CS_GET || !buffer) return ApiError(con, ClientError::kBadArgument, "ct_con_props: CS_CON_STATUS is read only");
      *static_cast<CS_INT*>(buffer) = con->session ? CS_CONSTAT_CONNECTED : 0;
      if (outlen) *outlen = sizeof(CS_INT);
      return CS_SUCCEED;
    default:
      return ApiError(con, ClientError::kUnsupported, "ct_con_props: property " + std::to_string(property) + " is not provided");
  }
}

extern "C" CS_RETCODE ct_connect(CS_CONNECTION* con, CS_CHAR* servername, CS_INT snamelen) {
  GXCT_CONNECTION(con);
  if (con->session) return ApiError(con, ClientError::kOutOfOrder, "ct_connect: the connection is already open");
  if (!con->ctx->initialised) return ApiError(con, ClientError::kOutOfOrder, "ct_connect: ct_init was not called");
  if (ScriptedFailure(con, "ct_connect")) return CS_FAIL;
  std::string name;
  if (servername) {
    size_t n;
    if (snamelen == CS_NULLTERM || snamelen == CS_UNUSED) n = strnlen(servername, kPropertyMax + 1);
    else if (snamelen < 0) return ApiError(con, ClientError::kBadArgument, "ct_connect: bad server name length");
    else n = static_cast<size_t>(snamelen);
    if (n > kPropertyMax) return ApiError(con, ClientError::kBadArgument, "ct_connect: server name too long");
    name.assign(servername, n);
  }
  {
    std::lock_guard lock(con->ctx->mu);
    if (con->ctx->open >= con->ctx->max_connect) {
      return ApiError(con, ClientError::kLimit, "ct_connect: CS_MAX_CONNECT connections are open");
    }
    ++con->ctx->open;  // taken now, so that threads connecting at once keep to the limit
  }
  // Gives the count taken above back on every return that follows, unless keep is set. With a
  // limit of 25 and 24 open, the first of two threads raises the count to 25 and the second is
  // refused; if the first then fails to log in, its place is free again.
  struct Slot {
    CS_CONNECTION* con;
    bool keep = false;
    ~Slot() {
      if (keep) return;
      std::lock_guard lock(con->ctx->mu);
      --con->ctx->open;
    }
  } slot{con};
  std::string resolved, directory, error;
  bool unknown = false;
  if (!ResolveServer(name, resolved, directory, unknown, error)) {
    ClientMessage(con, unknown ? ClientError::kUnknownServer : ClientError::kConfiguration, CS_SV_CONFIG_FAIL,
                  "ct_connect(): " + error);
    return CS_FAIL;
  }
  // Shared by the refused answer below, the failed credential check and a session that does not
  // open, so that the caller sees message 4002 in all three cases.
  auto refuse = [&]() {
    ServerMessage(con, MakeServerMessage(4002, 14, "Login failed.", resolved));
    return CS_FAIL;
  };
  switch (TakeLoginAnswer(resolved, con->user)) {
    case GXCT_LOGIN_REFUSED: return refuse();
    case GXCT_LOGIN_BUSY:
      ClientMessage(con, ClientError::kServerBusy, CS_SV_COMM_FAIL, "ct_connect(): the server is busy");
      return CS_FAIL;
    default: break;
  }
  std::string database;
  LoginAnswer answer = CheckLogin(directory, con->user, con->password, database, error);
  // A check that could not be made is a configuration error on the client side and must not look
  // like a wrong password.
  if (answer == LoginAnswer::kUnavailable) {
    ClientMessage(con, ClientError::kConfiguration, CS_SV_CONFIG_FAIL, "ct_connect(): " + error);
    return CS_FAIL;
  }
  if (answer == LoginAnswer::kRefused) return refuse();
  ServerError server_error;
  con->session = Session::Open(resolved, directory, database, server_error);
  // Two messages go out here: the reason why the session did not open, then the 4002 of refuse().
  if (!con->session) {
    ServerMessage(con, MakeServerMessage(server_error.number, server_error.severity, server_error.text, resolved));
    return refuse();
  }
  slot.keep = true;
  return CS_SUCCEED;
}

extern "C" CS_RETCODE ct_close(CS_CONNECTION* con, CS_INT option) {
  GXCT_CONNECTION(con);
  WaitIdle(con);
  if (!con->session) return ApiError(con, ClientError::kNotConnected, "ct_close: the connection is not open");
  // Any option but CS_FORCE_CLOSE gets the careful close. A command that is merely being built
  // does not stop it; one in the sent state does.
  if (option != CS_FORCE_CLOSE) {
    for (CS_COMMAND* cmd : con->commands) {
      if (cmd->state == _cs_command::State::kSent) {
        return ApiError(con, ClientError::kOutOfOrder, "ct_close: results are pending; cancel them or use CS_FORCE_CLOSE");
      }
    }
  }
  CloseConnection(con);
  return CS_SUCCEED;
}

extern "C" CS_RETCODE ct_options(CS_CONNECTION* con, CS_INT action, CS_INT option, CS_VOID* param, CS_INT paramlen,
                                 CS_INT* outlen) {
  (void)paramlen;
  GXCT_CONNECTION(con);
  if (!con->session) return ApiError(con, ClientError::kNotConnected, "ct_options: the connection is not open");
  if (option != CS_OPT_TEXTSIZE) {
    return ApiError(con, ClientError::kUnsupported, "ct_options: option " + std::to_string(option) + " is not provided");
  }
  // CS_CLEAR comes first because it needs no value. A new size counts for cursors opened
  // afterwards, since the cursor batch passes textsize along when it opens the rows.
  if (action == CS_CLEAR) {
    con->textsize = 32768;
    return CS_SUCCEED;
  }
  if (!param) return ApiError(con, ClientError::kBadArgument, "ct_options: no value");
  CS_INT* value = static_cast<CS_INT*>(param);
  if (action == CS_GET) {
    *value = con->textsize;
    if (outlen) *outlen = sizeof(CS_INT);
    return CS_SUCCEED;
  }
  if (action != CS_SET || *value < 1) return ApiError(con, ClientError::kBadArgument, "ct_options: bad text size");
  con->textsize = *value;
  return CS_SUCCEED;
}

extern "C" CS_RETCODE ct_diag(CS_CONNECTION* con, CS_INT operation, CS_INT type, CS_INT idx, CS_VOID* buffer) {
  GXCT_CONNECTION(con);
  WaitIdle(con);
  if (operation == CS_INIT) {
    con->inline_messages = true;
    return CS_SUCCEED;
  }
  if (!con->inline_messages) return CS_FAIL;
  bool known_type = type == CS_CLIENTMSG_TYPE || type == CS_SERVERMSG_TYPE || type == CS_ALLMSG_TYPE;
  switch (operation) {
    case CS_STATUS:
      if (!buffer || !known_type) return CS_FAIL;
      *static_cast<CS_INT*>(buffer) = con->messages.Count(type);
      return CS_SUCCEED;
    case CS_GET:
      // A record is read as one kind, so CS_ALLMSG_TYPE is refused here although counting and
      // clearing accept it.
      if (!buffer || (type != CS_CLIENTMSG_TYPE && type != CS_SERVERMSG_TYPE)) return CS_FAIL;
      return con->messages.Get(type, idx, buffer);
    case CS_CLEAR:
      if (!known_type) return CS_FAIL;
      con->messages.Clear(type);
      return CS_SUCCEED;
    case CS_MSGLIMIT:
      return CS_SUCCEED;
    default:
      return CS_FAIL;
  }
}
