// The three handle kinds and the registry that tells a live handle from a
// null, dropped or foreign pointer before any call dereferences it.
#pragma once

#include <ctpublic.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <map>
#include <string>

#include "messages.h"

namespace gxct {
class AsyncSend;
class Session;
class Batch;
struct Command;
}  // namespace gxct

struct _cs_context {
  CS_INT version = 0;
  std::atomic<bool> initialised{false};  // ct_init done, ct_exit not yet (threads may ask while another sets it)
  CS_INT max_connect = 25;
  CS_INT open = 0;  // connections open
  CS_INT netio = CS_SYNC_IO;
  CS_CLIENTMSG_FUNC client_cb = nullptr;
  CS_SERVERMSG_FUNC server_cb = nullptr;
  CS_CSLIBMSG_FUNC cslib_cb = nullptr;
  std::mutex mu;  // guards connections and objects: threads allocate and drop connections of one context
  std::set<_cs_connection*> connections;
  std::map<std::string, CS_OBJDATA> objects;  // cs_objects, by type, name and thread
};

struct _cs_connection {
  _cs_context* ctx = nullptr;
  std::string user, password, appname, hostname;
  CS_INT port = 0;
  CS_INT tds_version = 0;
  CS_INT textsize = 32768;
  CS_INT login_timeout = 60;
  CS_INT timeout = CS_NO_LIMIT;
  bool inline_messages = false;
  gxct::MessageStore messages;
  CS_CLIENTMSG_FUNC client_cb = nullptr;
  CS_SERVERMSG_FUNC server_cb = nullptr;
  std::unique_ptr<gxct::Session> session;  // set while connected
  std::set<_cs_command*> commands;
  std::unique_ptr<gxct::AsyncSend> async;  // the worker of asynchronous sends
  std::mutex work_mu;  // guards running and cancel_requested
  _cs_command* running = nullptr;  // the command whose work a call is doing
  bool cancel_requested = false;   // ct_cancel reached the running or sent work
};

struct _cs_command;  // defined in command.h

namespace gxct {

enum class HandleKind { kContext, kConnection, kCommand };

// Registry of live handles. A dropped command remembers its connection, so
// that a later call on it can still leave a message where ct_diag reads it.
void RegisterHandle(const void* handle, HandleKind kind);
void UnregisterHandle(const void* handle, CS_CONNECTION* former_connection = nullptr);
bool IsLive(const void* handle, HandleKind kind);
CS_CONNECTION* FormerConnection(const void* handle);

// Delivers a message to the connection: into its store when inline
// collection is on, else to the connection's or context's callback.
void ClientMessage(CS_CONNECTION* con, ClientError error, CS_INT severity, const std::string& text);
void ServerMessage(CS_CONNECTION* con, const CS_SERVERMSG& m);

// A call on a handle that is not live: CS_FAIL, with a message on the
// connection a dropped command belonged to, when that connection still lives.
CS_RETCODE BadHandle(const void* handle, const char* call);

// Checks a scripted failure of the named call (test control); on a hit it
// leaves a client message on con and answers true.
bool ScriptedFailure(CS_CONNECTION* con, const char* call);

}  // namespace gxct
