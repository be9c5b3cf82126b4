// The protocol manager's message ids (database "gxprot") and its one way of
// logging them: numbers only, as every message of this module takes.
#pragma once

#include <initializer_list>

#include "gx/eventlog.h"
#include "gx/msgdb.h"

enum GXProtMessage : unsigned long {
  GXMSG_PROT_RECV_FAILED = 0x800F0001,    // result
  GXMSG_PROT_FAILED = 0x800F0002,         // kind, type, result
  GXMSG_PROT_NO_PROTOCOL = 0x800F0003,    // kind, type
  GXMSG_PROT_ADDED = 0x800F0004,          // kind, cookie
  GXMSG_PROT_REMOVED = 0x800F0005,        // cookie
  GXMSG_PROT_RECV_STARTED = 0x800F0006,   //
  GXMSG_PROT_ACCEPT_STARTED = 0x800F0007, //
  GXMSG_PROT_RECV_NOT_STARTED = 0x800F0009,   // result
  GXMSG_PROT_ACCEPT_NOT_STARTED = 0x800F000A, // result
  GXMSG_PROT_LISTENER_DEAD = 0x800F000B,  // result
};

// One record with up to three numbers.
inline void GXProtLog(IGXEventLog* log, IGXMsgDB* messages, unsigned long id, unsigned long severity,
                      std::initializer_list<long> numbers = {}) {
  long n[3] = {0, 0, 0};
  size_t i = 0;
  for (long v : numbers)
    if (i < 3) n[i++] = v;
  GXLogMsgEL(log, messages, id, severity, 1, GX_MSGARG_NUMBER, n[0], GX_MSGARG_NUMBER, n[1], GX_MSGARG_NUMBER,
             n[2], GX_MSGARG_END);
}
