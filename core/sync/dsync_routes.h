// A kind-8 message that passed the dispatcher's checks, as its handler sees
// it: the connection it came on, its subtype, the request id to answer
// (0 for a one-way message) and the payload.
#pragma once

#include <cstddef>
#include <cstdint>

struct IGXConn;

struct GXDSIncoming {
  IGXConn* conn;
  uint32_t subtype;
  unsigned long requestId;
  const uint8_t* payload;
  size_t length;
  bool awaited;  // the sender waits for a reply: a refusal answers status 0
};
