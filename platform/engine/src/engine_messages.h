// The engine host's own message ids (facility 0x40, message database
// "gxengine", texts in gxengine.msg) and the call that logs them.
#pragma once

#include <cstdint>
#include <string>

#include "gx/eventlog.h"
#include "gx/log_args.h"
#include "gx/msgdb.h"

namespace gx::engine {

inline constexpr uint8_t kEngineFacility = 0x40;
inline constexpr char kEngineMsgDBName[] = "gxengine";

enum EngineMessage : unsigned long {
  MSG_ENGINE_STARTING = 0x80400001,     // engine number, instance, configuration file
  MSG_NO_INSTANCE_KEY = 0x80400002,     // instance, configuration file
  MSG_MODULE_LOADED = 0x80400003,       // class id, library
  MSG_MODULE_NOT_LOADED = 0x80400004,   // class id, library, reason
  MSG_MODULE_NO_LIBRARY = 0x80400005,   // class id, registry file
  MSG_MODULE_LIST_ENTRY = 0x80400006,   // value name, value, reason
  MSG_REQMGR_STARTED = 0x80400007,      //
  MSG_REQMGR_FAILED = 0x80400008,       // result code
  MSG_STOPPING = 0x80400009,            // signal number
  MSG_STOPPED = 0x8040000A,             // engine number, instance
  MSG_LOG_FILE_FAILED = 0x8040000B,     // path, result code
  MSG_REGISTRY_PROBLEM = 0x8040000C,    // registry file, problem
  MSG_BIND_LIBRARY_FAILED = 0x8040000D, // class id, library, reason
  MSG_SERVICE_FAILED = 0x8040000E,      // context name, result code
  MSG_ENGINE_RUNNING = 0x8040000F,      // engine number, instance, modules started, modules configured
  MSG_CONFIG_PROBLEM = 0x80400010,      // the directory's report
  MSG_NO_MODULES = 0x80400011,          //
  MSG_NLS_ON = 0x80400012,              // locale
  MSG_NLS_FAILED = 0x80400013,          // locale, result code
  MSG_HTTP_LISTENING = 0x80400014,      // address, port
  MSG_HTTP_LISTEN_FAILED = 0x80400015,  // address, port, reason
  MSG_HTTP_NOT_STARTED = 0x80400016,    // reason
  MSG_HTTP_STOPPED = 0x80400017,        // address, port
  MSG_HTTP_SETTING = 0x80400018,        // value name, problem, default used
  MSG_HTTP_CONN_LIMIT = 0x80400019,     // limit
  MSG_HTTP_REQUEST_FAILED = 0x8040001A, // class id, what failed, result code
  MSG_HTTP_ACCEPT_FAILED = 0x8040001B,  // reason
  MSG_HTTP_NO_STEP_LIST = 0x8040001C,   // step list name
  MSG_LOG_REOPENED = 0x8040001D,        // path
  MSG_LOG_REOPEN_FAILED = 0x8040001E,   // path, result code
  MSG_HTTP_CANNOT_SERVE = 0x8040001F,   // engine number, instance
  MSG_ENGINE_LISTENING = 0x80400020,    // port
  MSG_ENGINE_LISTEN_FAILED = 0x80400021,// port, result code
  MSG_ENGINE_NO_LISTENER = 0x80400022,  // engine number
  MSG_STOP_ASKED = 0x80400023,          // exit status
  MSG_LOG_LEVEL_UNKNOWN = 0x80400024,   // the LogLevel text
  MSG_CONFIG_DAMAGED = 0x80400025,      // configuration file, the directory's message
  MSG_STOPPED_STARTING = 0x80400026,    // signal number
  MSG_HTTP_ADDRESS_LIMIT = 0x80400027,  // peer address, limit
  MSG_HTTP_REDIRECT_FAILED = 0x80400028,// the load balancer's redirect text
  MSG_MODULE_LISTED_AGAIN = 0x80400029, // class id
  MSG_CONFIG_MISSING = 0x8040002A,      // configuration file
  MSG_MODULE_START_FAILED = 0x8040002C, // class id, library, result
  MSG_DSYNC_FAILED = 0x8040002D,        // result
  MSG_BIND_NO_JAVA = 0x8040002E,        // class id, Java class
};

// The database, loaded on first use and kept for the life of the process
// (never released: records are written until the very end, after static
// destruction may have begun in other libraries). Null when it is missing;
// records then carry the "message 0x..." text.
IGXMsgDB* EngineMsgDB();

// Writes one record of the engine's database to the process default log.
// Arguments are texts (const char*, std::string) and integers.
template <class... Args>
void EngineLog(unsigned long id, unsigned long severity, const Args&... args) {
  GXLogMsg(nullptr, EngineMsgDB(), id, severity, 0, args...);
}

}  // namespace gx::engine
