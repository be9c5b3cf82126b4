// The administration server's message ids (database "gxadmin", facility 0x1F).
#pragma once

namespace gx::tas {

enum TasMessage : unsigned long {
  MSG_TAS_STARTING = 0x801F0001,
  MSG_TAS_NO_CONNMGR = 0x801F0002,
  MSG_TAS_NO_ROOT = 0x801F0003,
  MSG_TAS_NO_ADMIN_KEY = 0x801F0004,
  MSG_TAS_NO_INSTANCE_KEY = 0x801F0005,
  MSG_TAS_NO_SERVER_KEY = 0x801F0006,
  MSG_TAS_NO_PRODUCT_KEY = 0x801F0007,
  MSG_TAS_LOGGED_IN = 0x801F0008,          // user, client
  MSG_TAS_LOGIN_REFUSED = 0x801F000A,      // client
  MSG_TAS_EVENT_SET = 0x801F000D,          // where
  MSG_TAS_WRONG_KIND = 0x801F0013,         // kind, type
  MSG_TAS_NO_LISTENER = 0x801F001D,        // address, port, code
  MSG_TAS_LISTENING = 0x801F001E,          // address, port
  MSG_TAS_STOPPING = 0x801F001F,
  MSG_TAS_ACCEPT_ENDED = 0x801F0024,
  MSG_TAS_LOGIN_OK_TEXT = 0x801F0026,
  MSG_TAS_NO_WAKE_EVENT = 0x801F0027,      // where
  MSG_TAS_WAKE_EVENT_FAILED = 0x801F0028,  // code
  MSG_TAS_COMPLETION_EVENT = 0x801F0036,   // code
  MSG_TAS_NO_ENGINE_DIR = 0x801F0043,      // instance
  MSG_TAS_NO_THREADS = 0x801F0055,
  MSG_TAS_NO_EVENTS = 0x801F0056,
  MSG_TAS_NO_MEMORY = 0x801F0057,          // number
  MSG_TAS_DENIED = 0x801F0058,             // command name
  MSG_TAS_UNKNOWN_COMMAND = 0x801F0059,    // command name
  MSG_TAS_SHORT_REQUEST = 0x801F005A,
  MSG_TAS_VALUE_MISSING = 0x801F005B,      // value name, settings
  MSG_TAS_WORKER_THREAD = 0x801F006B,      // code
  MSG_TAS_WORKER_WAIT = 0x801F006C,        // code
  MSG_TAS_NO_REPLY = 0x801F006D,           // code
  MSG_TAS_NO_INSTANCES = 0x801F006F,
  MSG_TAS_TOO_MANY_INSTANCES = 0x801F0070, // number used
  MSG_TAS_NOT_LOCAL = 0x801F0071,          // address, port, command name
  MSG_TAS_TARGET_NO_REPLY = 0x801F0072,
  MSG_TAS_SEND_FAILED = 0x801F0078,        // code
  MSG_TAS_HOST_LOOPBACK = 0x801F008A,
  MSG_TAS_NO_TXN_KEY = 0x801F0190,         // instance
  MSG_TAS_LOGIN_BLOCKED = 0x801F0200,      // client, seconds, failures
  MSG_TAS_LOG_FILE = 0x801F0201,           // path
  MSG_TAS_BAD_HOST = 0x801F0202,           // host
  MSG_TAS_INSTANCE = 0x801F0203,           // name, address, port
  MSG_TAS_REMOTE_CLEAR_LOGIN = 0x801F0204, // client
};

// The code a worker's request ends with when its target sent no reply.
constexpr unsigned long GXE_TAS_NO_REPLY = MSG_TAS_TARGET_NO_REPLY;
// A refused or impossible operation.
constexpr unsigned long GXE_TAS_REFUSED = 0x8024000D;

}  // namespace gx::tas
