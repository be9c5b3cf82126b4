// The credentials module's message ids (facility 0x42, database "gxauth")
// and the log they go to.
#pragma once

#include "gx/eventlog.h"
#include "gx/log_args.h"
#include "gx/msgdb.h"
#include "gx/ptr.h"

namespace gx::auth {

enum AuthMessage : unsigned long {
  MSG_AUTH_FILE_REFUSED = 0x80420001,  // path, reason
  MSG_AUTH_LINE_SKIPPED = 0x80420002,  // path, line number, reason (never the line's text)
  MSG_AUTH_FILE_READ = 0x80420003,     // path, users
  MSG_AUTH_FILE_MISSING = 0x80420004,  // path, reason
  MSG_AUTH_LDAP_REFUSED = 0x80420005,  // user, reason (never the password)
  MSG_AUTH_BACKEND = 0x80420006,       // the backend's name
  MSG_AUTH_BAD_BACKEND = 0x80420007,   // the setting's text
};

// A login the authenticator refuses, whatever the reason.
constexpr HRESULT GXE_AUTH_REFUSED = 0x80420010;

struct AuthLog {
  GXPtr<IGXEventLog> log;  // null: the process default log
  GXPtr<IGXMsgDB> messages;

  template <class... Args>
  void Log(unsigned long id, unsigned long severity, const Args&... args) const {
    GXLogMsg(log.get(), messages.get(), id, severity, 0, args...);
  }
};

}  // namespace gx::auth
