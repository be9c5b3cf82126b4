// The protocol manager's message ids (database "gxprot"); every message of
// this module takes numbers only.
#pragma once

enum GXProtMessage : unsigned long {
  GXMSG_PROT_RECV_FAILED = 0x800F0001,    // result
  GXMSG_PROT_FAILED = 0x800F0002,         // kind, type, result
  GXMSG_PROT_NO_PROTOCOL = 0x800F0003,    // kind, type, records held back
  GXMSG_PROT_ADDED = 0x800F0004,          // kind, cookie
  GXMSG_PROT_REMOVED = 0x800F0005,        // cookie
  GXMSG_PROT_RECV_STARTED = 0x800F0006,   //
  GXMSG_PROT_ACCEPT_STARTED = 0x800F0007, //
  GXMSG_PROT_RECV_NOT_STARTED = 0x800F0009,   // result
  GXMSG_PROT_ACCEPT_NOT_STARTED = 0x800F000A, // result
  GXMSG_PROT_LISTENER_DEAD = 0x800F000B,  // result
};
