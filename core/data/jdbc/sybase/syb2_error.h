// The one path of every failed Client-Library call of the driver: each
// client and server message collected on the connection is logged
// (0x80310002, with the call's label) and appended to the failing object's
// chain, then the connection's messages are cleared. Client messages 55,
// 155 and 171 and the server's informational messages 5701, 5703 and 5704
// are passed over (but still counted). Without a connection only the label
// is logged and appended.
#pragma once

#include <ctpublic.h>

class GXSYB2Module;
class GXJDBCDataError;

// A connection that is gone reports this client message number.
constexpr long GX_SYB2_CONNECTION_DEAD = 167;

// The number of the last message read (client: its low 8 bits; server: its
// message number), 0 when none; 4 without a module; 167 whenever one of the
// messages says the connection is lost.
long DSSYBLogError(GXSYB2Module* module, CS_CONNECTION* connection, const char* label, GXJDBCDataError* error);
