/*
 * Keeps a process-wide table of live handles, looked up by address alone, and routes messages to
 * the connection they concern. Creating a handle registers it and dropping it unregisters it; a
 * dropped command leaves a trail to its connection, which BadHandle follows to report a late call.
 * One mutex guards both maps of the registry, and message delivery runs without it.
 */
#include "handles.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "test_control.h"

namespace gxct {
namespace {

struct Registry {
  std::mutex mu;
  std::unordered_map<const void*, HandleKind> live;
  std::unordered_map<const void*, CS_CONNECTION*> dropped_commands;
};

Registry& Handles() {
  static Registry* r = new Registry;  // outlives every static destructor
  return *r;
}

}  // namespace

void RegisterHandle(const void* handle, HandleKind kind) {
  auto& r = Handles();
  std::lock_guard lock(r.mu);
  // Overwrites an older entry, so the address takes the kind registered last.
  r.live[handle] = kind;
  r.dropped_commands.erase(handle);  // the address is in use again
}

void UnregisterHandle(const void* handle, CS_CONNECTION* former_connection) {
  auto& r = Handles();
  std::lock_guard lock(r.mu);
  auto it = r.live.find(handle);
  if (it == r.live.end()) return;
  // Copied out first, because the erase below invalidates the iterator.
  HandleKind kind = it->second;
  r.live.erase(it);
  if (kind == HandleKind::kCommand && former_connection) {
    r.dropped_commands[handle] = former_connection;
  } else if (kind == HandleKind::kConnection) {
    // Commands of a dropped connection have nowhere left to report.
    for (auto d = r.dropped_commands.begin(); d != r.dropped_commands.end();) {
      // Without this sweep, a new connection allocated at the same address would pass the check in
      // FormerConnection and receive messages for commands it never had.
      d = d->second == handle ? r.dropped_commands.erase(d) : std::next(d);
    }
  }
}

bool IsLive(const void* handle, HandleKind kind) {
  if (!handle) return false;
  auto& r = Handles();
  std::lock_guard lock(r.mu);
  auto it = r.live.find(handle);
  // The kind must match too: a live connection passed where a command is expected is not live as a
  // command.
  return it != r.live.end() && it->second == kind;
}

CS_CONNECTION* FormerConnection(const void* handle) {
  auto& r = Handles();
  std::lock_guard lock(r.mu);
  auto it = r.dropped_commands.find(handle);
  if (it == r.dropped_commands.end()) return nullptr;
  CS_CONNECTION* con = it->second;
  auto live = r.live.find(con);
  return live != r.live.end() && live->second == HandleKind::kConnection ? con : nullptr;
}

void ClientMessage(CS_CONNECTION* con, ClientError error, CS_INT severity, const std::string& text) {
  if (!con) return;
  CS_CLIENTMSG m = MakeClientMessage(error, severity, text);
  if (con->inline_messages) {
    con->messages.AddClient(m);
    // An inline store takes the message instead of the callbacks, not in addition to them.
    return;
  }
  // The connection's own callback wins over the context's; with neither set the message is
  // dropped.
  CS_CLIENTMSG_FUNC cb = con->client_cb ? con->client_cb : (con->ctx ? con->ctx->client_cb : nullptr);
  if (cb) cb(con->ctx, con, &m);
}

void ServerMessage(CS_CONNECTION* con, const CS_SERVERMSG& m) {
  if (!con) return;
  if (con->inline_messages) {
    con->messages.AddServer(m);
    return;
  }
  CS_SERVERMSG_FUNC cb = con->server_cb ? con->server_cb : (con->ctx ? con->ctx->server_cb : nullptr);
  // The callback takes a writable pointer, so it gets a local copy that lives only for the call.
  CS_SERVERMSG copy = m;
  if (cb) cb(con->ctx, con, &copy);
}

CS_RETCODE BadHandle(const void* handle, const char* call) {
  if (CS_CONNECTION* con = handle ? FormerConnection(handle) : nullptr) {
    ClientMessage(con, ClientError::kBadHandle, CS_SV_API_FAIL,
                  std::string(call) + ": the command handle was dropped");
  }
  return CS_FAIL;
}

bool ScriptedFailure(CS_CONNECTION* con, const char* call) {
  // The outcome does not depend on con: with a null connection the failure still counts, only
  // without a message.
  if (!TakeScriptedFailure(call)) return false;
  ClientMessage(con, ClientError::kScriptedFailure, CS_SV_API_FAIL,
                std::string(call) + ": scripted failure");
  return true;
}

}  // namespace gxct
