// Engine connections: one connection carries messages with a 32-bit type word
// (kind << 24 | 1 << 16 | subtype) and a request key under which answers
// find their way back to the sender.
#pragma once

#include <cstdint>

#include "gx/types.h"
#include "gx/unknown.h"
#include "gx/value.h"

struct IGXEvent;   // gx/eventmgr.h
struct IGXStream;  // gx/stream.h

// First words of a message.
enum : unsigned long {
  GXCONN_ONEWAY = 0xBABE,      // with request key 0: no answer expected
  GXCONN_LAST_REPLY = 0xBEEF,  // the last answer to the request of that key
  GXCONN_MORE_REPLY = 0xF00D,  // an answer, more follow
};

// The last answer of GetNextBuffer.
constexpr HRESULT GXCONN_S_LAST = 0x40001002;

// The sender's end of a request sent with SendBufferRequestCallback: the
// connection layer calls Execute for each answer under the request's key and
// Cancel when the request is lost.
struct IGXConnCallback : IGXObject {
  virtual HRESULT Execute(IGXBuffer* buffer, unsigned long first, unsigned long type,
                          unsigned long a, unsigned long b) = 0;
  virtual HRESULT Cancel(unsigned long reason) = 0;
  // A counter of the requests the callback answers for; each returns the
  // count after the call.
  virtual long AddReq() = 0;
  virtual long GetReq() = 0;
  virtual long RemoveReq() = 0;

 protected:
  ~IGXConnCallback() = default;
};

struct IGXConn : IGXObject {
  // Closes the connection; the last Release frees it.
  virtual HRESULT Close() = 0;
  // One message of raw bytes: first word, type word, request key, bytes.
  virtual HRESULT Send(unsigned long first, unsigned long type, unsigned long requestKey,
                       const uint8_t* data, unsigned long length, unsigned long reserved) = 0;
  // One message of a buffer's bytes.
  virtual HRESULT SendBuffer(unsigned long first, unsigned long type, unsigned long requestKey,
                             IGXBuffer* buffer, unsigned long reserved) = 0;
  // A request whose answers are collected with GetNextBuffer on *event.
  virtual HRESULT SendBufferRequest(unsigned long type, IGXBuffer* buffer, IGXEvent** event) = 0;
  // A request whose answers go to the callback.
  virtual HRESULT SendBufferRequestCallback(unsigned long type, IGXBuffer* buffer,
                                            IGXConnCallback* callback, unsigned long reserved) = 0;
  // The next answer to the request of *event: 0 while more follow,
  // GXCONN_S_LAST with the last one; wait 1 blocks until it comes.
  virtual HRESULT GetNextBuffer(IGXEvent* event, unsigned long wait, IGXBuffer** out,
                                unsigned long* value) = 0;
  // Blocks for the next incoming message; nonzero when the connection is gone.
  virtual HRESULT RecvBuffer(unsigned long* first, unsigned long* type, unsigned long* requestKey,
                             IGXBuffer** out) = 0;
  // An output stream whose writes reach the sender of `requestKey` as answers.
  virtual HRESULT CreateStream(unsigned long kind, unsigned long requestKey, IGXStream** out) = 0;
  virtual HRESULT SendBufferWithEvent(unsigned long first, unsigned long type,
                                      unsigned long requestKey, unsigned long reserved,
                                      IGXBuffer* buffer, IGXEvent** event) = 0;
  // Nonzero: a broken connection is reported to the protocol manager's
  // connection watchers.
  virtual HRESULT ConnBreakDetection(unsigned long on) = 0;
  // Gives up the request of `event` (from SendBufferRequest) before its
  // last answer: its key is forgotten and answers still coming under it are
  // dropped; a thread still waiting for it in GetNextBuffer gets
  // GXE_CONN_UNKNOWN (at the latest when its wait ends or a frame comes).
  // GXE_CONN_UNKNOWN when the connection knows no such request (its last
  // answer was taken, or it was forgotten already); GXE_NOTAVAILABLE from a
  // connection that cannot forget.
  virtual HRESULT ForgetRequest(IGXEvent* event) {
    (void)event;
    return GXE_NOTAVAILABLE;
  }
  // Messages received and not yet taken by RecvBuffer (a whole one read
  // ahead counts); GXE_NOTAVAILABLE from a connection that cannot tell.
  virtual HRESULT WaitingMessages(unsigned long* count) {
    (void)count;
    return GXE_NOTAVAILABLE;
  }
  // The engine the peer proved to be in its key proof: the IPv4 address
  // (host order) and port of its ENG\<n> entry. A protocol whose messages
  // name their sender checks the name against it. GXE_NOTAVAILABLE, with 0
  // and 0, for a process without a listener (a tool: it proved the key but
  // is no engine), and from a connection that cannot tell.
  virtual HRESULT GetPeerEngine(unsigned long* host, unsigned short* port) {
    (void)host;
    (void)port;
    return GXE_NOTAVAILABLE;
  }

 protected:
  ~IGXConn() = default;
};

// Who is at the other end of a connection (QueryInterface on an IGXConn):
// the IPv4 address (host order) and TCP port of its socket, and whether it
// proved the installation key (false for a client that opened with a client
// hello, gx/connmgr.h).
struct IGXConnPeer : IGXObject {
  virtual HRESULT GetPeer(uint32_t* address, uint16_t* port, bool* keyProven) = 0;

 protected:
  ~IGXConnPeer() = default;
};
