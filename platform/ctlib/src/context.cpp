// Contexts: allocation, ct_init and ct_exit, ct_config and the callbacks.
#include <cstring>

#include "command.h"
#include "gxct_ext.h"

using namespace gxct;

namespace {

// Takes one connection at a time and releases the lock before dropping it, because DropConnection
// locks the same mutex. Each drop erases the connection from the set, so starting again from
// begin() reaches the end.
void DropAll(CS_CONTEXT* ctx) {
  for (;;) {
    CS_CONNECTION* con;
    {
      std::lock_guard lock(ctx->mu);
      if (ctx->connections.empty()) return;
      con = *ctx->connections.begin();
    }
    DropConnection(con);
  }
}

}  // namespace

extern "C" CS_RETCODE cs_ctx_alloc(CS_INT version, CS_CONTEXT** ctx) {
  if (!ctx) return CS_FAIL;
  *ctx = nullptr;
  if (version != CS_VERSION_100 && version != CS_VERSION_110 && version != CS_VERSION_125 &&
      version != CS_VERSION_150) {
    return CS_FAIL;
  }
  auto* c = new CS_CONTEXT;
  c->version = version;
  RegisterHandle(c, HandleKind::kContext);
  *ctx = c;
  return CS_SUCCEED;
}


extern "C" CS_RETCODE cs_ctx_drop(CS_CONTEXT* ctx) {
  if (!IsLive(ctx, HandleKind::kContext)) return CS_FAIL;
  if (ctx->initialised) return CS_FAIL;  // ct_exit first
  DropAll(ctx);
  ForgetGlobalContext(ctx);
  UnregisterHandle(ctx);
  delete ctx;
  return CS_SUCCEED;
}

extern "C" CS_RETCODE ct_init(CS_CONTEXT* ctx, CS_INT version) {
  if (!IsLive(ctx, HandleKind::kContext)) return CS_FAIL;
  if (version != CS_VERSION_100 && version != CS_VERSION_110 && version != CS_VERSION_125 &&
      version != CS_VERSION_150) {
    return CS_FAIL;
  }
  ctx->initialised = true;
  return CS_SUCCEED;
}

extern "C" CS_RETCODE ct_exit(CS_CONTEXT* ctx, CS_INT option) {
  if (!IsLive(ctx, HandleKind::kContext)) return CS_FAIL;
  // Connections that were allocated but not opened do not hold up an ordinary exit; DropAll
  // removes them too, and their handles die with them. The lock ends with this block, as DropAll
  // takes it again. The context survives and can go through ct_init once more.
  if (option != CS_FORCE_EXIT) {
    std::lock_guard lock(ctx->mu);
    if (ctx->open > 0) return CS_FAIL;  // open connections need CS_FORCE_EXIT
  }
  DropAll(ctx);
  ctx->initialised = false;
  return CS_SUCCEED;
}

extern "C" CS_RETCODE ct_config(CS_CONTEXT* ctx, CS_INT action, CS_INT property, CS_VOID* buffer, CS_INT buflen,
                                CS_INT* outlen) {
  (void)buflen;
  if (!IsLive(ctx, HandleKind::kContext) || !ctx->initialised) return CS_FAIL;
  if (action != CS_SET && action != CS_GET && action != CS_CLEAR) return CS_FAIL;
  if (action != CS_CLEAR && !buffer) return CS_FAIL;
  // Null is possible here with CS_CLEAR, so the branches below must rule that action out before
  // they read the value.
  CS_INT* value = static_cast<CS_INT*>(buffer);
  switch (property) {
    // Setting a limit below the number of open connections closes none of them; ct_connect refuses
    // new ones until the count has fallen under it.
    case CS_MAX_CONNECT:
      if (action == CS_GET) *value = ctx->max_connect;
      else if (action == CS_CLEAR) ctx->max_connect = 25;
      else if (*value < 1) return CS_FAIL;
      else ctx->max_connect = *value;
      break;
    case CS_NETIO:
      if (action == CS_GET) *value = ctx->netio;
      else if (action == CS_SET && *value != CS_SYNC_IO) return CS_FAIL;  // only synchronous I/O
      break;
    case CS_VERSION:
      if (action != CS_GET) return CS_FAIL;
      *value = ctx->version;
      break;
    case CS_LOGIN_TIMEOUT: case CS_TIMEOUT: case CS_TEXTLIMIT:
      if (action == CS_GET) *value = CS_NO_LIMIT;
      break;
    default:
      return CS_FAIL;
  }
  if (outlen) *outlen = sizeof(CS_INT);
  return CS_SUCCEED;
}

extern "C" CS_RETCODE ct_callback(CS_CONTEXT* ctx, CS_CONNECTION* con, CS_INT action, CS_INT type, CS_VOID* func) {
  // A connection, when given, decides alone and ctx is not looked at; the context's callbacks are
  // addressed with a null connection.
  if (con ? !IsLive(con, HandleKind::kConnection) : !IsLive(ctx, HandleKind::kContext)) return CS_FAIL;
  if (action != CS_SET && action != CS_GET) return CS_FAIL;
  CS_CLIENTMSG_FUNC* client = con ? &con->client_cb : &ctx->client_cb;
  CS_SERVERMSG_FUNC* server = con ? &con->server_cb : &ctx->server_cb;
  if (type == CS_CLIENTMSG_CB) {
    // func means two things. With CS_SET it is the callback itself, and null removes it; with
    // CS_GET it is the address of a variable that receives the callback, and null is passed over
    // without an error.
    if (action == CS_SET) *client = reinterpret_cast<CS_CLIENTMSG_FUNC>(func);
    else if (func) *static_cast<CS_CLIENTMSG_FUNC*>(func) = *client;
    return CS_SUCCEED;
  }
  if (type == CS_SERVERMSG_CB) {
    if (action == CS_SET) *server = reinterpret_cast<CS_SERVERMSG_FUNC>(func);
    else if (func) *static_cast<CS_SERVERMSG_FUNC*>(func) = *server;
    return CS_SUCCEED;
  }
  return CS_FAIL;
}

extern "C" CS_RETCODE cs_config(CS_CONTEXT* ctx, CS_INT action, CS_INT property, CS_VOID* buffer, CS_INT buflen,
                                CS_INT* outlen) {
  (void)buflen;
  if (!IsLive(ctx, HandleKind::kContext)) return CS_FAIL;
  if (property == CS_THREAD_RESOURCE) return ThreadResource(action, buffer, outlen) ? CS_SUCCEED : CS_FAIL;
  if (property != CS_MESSAGE_CB) return CS_FAIL;
  // As in ct_callback, the buffer is the function itself for CS_SET and the place to store it for
  // CS_GET. No ct_init is needed for this; a context that is merely allocated will do.
  if (action == CS_SET) ctx->cslib_cb = reinterpret_cast<CS_CSLIBMSG_FUNC>(buffer);
  else if (action == CS_GET && buffer) *static_cast<CS_CSLIBMSG_FUNC*>(buffer) = ctx->cslib_cb;
  else if (action == CS_CLEAR) ctx->cslib_cb = nullptr;
  else return CS_FAIL;
  return CS_SUCCEED;
}
