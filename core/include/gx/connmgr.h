// The connection manager, registered in the context as "IID_IGXConnMgr":
// listeners and connections between the engines of one installation (and
// its administration server).
//
// Every connection proves the installation's key in both directions before
// any message passes; a peer that fails the proof is closed. Messages are
// frames {first word, type word, request key, length, bytes}, every field
// big-endian.
//
// Notices to the clients registered through the manager's IGXNotifySource:
//   GXCONN_NOTIFY_CONN      a new connection, accepted or made; the object is
//                           the IGXConn, and each client is handed one
//                           reference it must release
//   GXCONN_NOTIFY_LISTENER  a new listener; the object is the IGXConnAccept
//                           (no reference handed over)
#pragma once

#include <cstdint>

#include "gx/conn.h"
#include "gx/module.h"
#include "gx/results.h"
#include "gx/types.h"
#include "gx/unknown.h"

// {91F29700-16E1-11CF-96C8-0020AFED9A65}: libgxconn.
inline constexpr GUID CLSID_GXModuleConn_Basic =
    GX_GUID(0x91F29700, 0x16E1, 0x11CF, 0x96, 0xC8, 0x00, 0x20, 0xAF, 0xED, 0x9A, 0x65);

inline constexpr char GX_CONNMGR_NAME[] = "IID_IGXConnMgr";

enum : unsigned long {
  GXCONN_NOTIFY_CONN = 0x30001,
  GXCONN_NOTIFY_LISTENER = 0x30002,
};

// Failures to reach or keep a peer (facility 0x0E, messages "gxconn").
constexpr uint8_t GX_FAC_CONN = 0x0E;
constexpr HRESULT GXE_CONN_UNREACHABLE = 0x800E0001;  // the peer cannot be reached
constexpr HRESULT GXE_CONN_TIMEOUT = 0x800E0002;      // connect or key proof took too long
constexpr HRESULT GXE_CONN_PROOF = 0x800E0003;        // the peer did not prove the key
constexpr HRESULT GXE_CONN_CLOSED = 0x800E0004;       // the connection is closed or broken
constexpr HRESULT GXE_CONN_NOKEY = 0x800E0005;        // no usable installation key
constexpr HRESULT GXE_CONN_TOOBIG = 0x800E0006;       // a message over CONN\MaxMessageBytes
constexpr HRESULT GXE_CONN_LISTEN = 0x800E0007;       // the port cannot be listened on
constexpr HRESULT GXE_CONN_NOREPLY = 0x800E0008;      // GetNextBuffer without wait: no answer yet
constexpr HRESULT GXE_CONN_UNKNOWN = 0x800E0009;      // no request of that event (or it ended)

// Where a listener of MakeClientAccept hands the connections that open with
// a client hello once IGXConnAccept::HandClientSockets named it: a server
// that serves its clients from a poll loop of its own then spends no thread
// on each of them.
struct IGXClientSocketSink {
  // Takes over the client's socket: non-blocking, the hello answered, the
  // client's first frame (if any came) unread. The sink closes it. Called on
  // the listener's thread, so it returns at once.
  virtual void TakeClientSocket(int fd) = 0;

 protected:
  ~IGXClientSocketSink() = default;
};

// A listener. Connections are accepted and their key proofs run on the
// listener's own threads; Accept hands out the next connection that passed.
struct IGXConnAccept : IGXObject {
  // Stops listening; a blocked Accept returns GXE_CONN_CLOSED.
  virtual HRESULT Close() = 0;
  // Blocks for the next connection and gives it with one reference.
  // GXE_CONN_CLOSED after Close, GXE_CONN_LISTEN when the listening socket
  // failed for good (transient failures are logged and retried inside).
  virtual HRESULT Accept(IGXConn** out) = 0;
  // A listener of MakeClientAccept: from now on each connection that opens
  // with a client hello goes to `sink` as its socket, without a connection
  // object, a thread or a notice of its own; key holders still come through
  // Accept. The sink must outlive the listener. GXE_NOTAVAILABLE from a
  // listener that takes no clients.
  virtual HRESULT HandClientSockets(IGXClientSocketSink* sink) {
    (void)sink;
    return GXE_NOTAVAILABLE;
  }

 protected:
  ~IGXConnAccept() = default;
};

struct IGXConnMgr : IGXObject {
  // Closes every listener and connection of the manager.
  virtual HRESULT Shutdown() = 0;
  // A listener on the TCP port (0: any free port, see GXConnAcceptPort).
  virtual HRESULT MakeConnAccept(unsigned short port, IGXConnAccept** out) = 0;
  // A connection to the engine at address (IPv4, host order) and port. One
  // connection per peer is kept and handed out again while it lives. On
  // success *out holds one reference and *made (when not null) is nonzero.
  virtual HRESULT MakeConn(unsigned long address, unsigned short port, IGXConn** out,
                           unsigned short* made) = 0;
  // A connection to the same engine for one request (SendBufferRequest or
  // SendBufferRequestCallback) and its answers: of the connections to the
  // peer that requests share, MakeConn's among them, one with the fewest
  // requests in flight (the calling thread's last one while it is idle); a
  // new one is made while every one has a request in
  // flight and there are fewer than CONN\MaxRequestConnections. The peer
  // handles the messages of one connection in order and those of different
  // connections side by side, so only a request that depends on the order of
  // no other message may use it. Otherwise as MakeConn.
  virtual HRESULT MakeRequestConn(unsigned long address, unsigned short port, IGXConn** out,
                                  unsigned short* made) {
    return MakeConn(address, port, out, made);
  }
  // As MakeRequestConn, but a connection it has to make (connect and key
  // proof) is given up after `withinMs` milliseconds when that comes before
  // CONN\ConnectTimeoutSeconds: a request with a reply deadline does not
  // wait longer for its connection than for its answer.
  virtual HRESULT MakeRequestConnWithin(unsigned long address, unsigned short port, unsigned long withinMs,
                                        IGXConn** out, unsigned short* made) {
    (void)withinMs;
    return MakeRequestConn(address, port, out, made);
  }
  // Makes a new connection to the peer, proves the key both ways within
  // `withinMs` milliseconds (or CONN\ConnectTimeoutSeconds, whichever is
  // shorter) and closes it: whether the engine there answers now. Unlike
  // MakeConn it never takes a connection made before, which a peer that
  // stopped answering keeps open.
  virtual HRESULT ProbeConn(unsigned long address, unsigned short port, unsigned long withinMs) {
    (void)address;
    (void)port;
    (void)withinMs;
    return GXE_NOTAVAILABLE;
  }
  // A listener for the clients of an administration server on the IPv4
  // address (host order; that address only, never every interface) and TCP
  // port (0: any free one). It takes a connection that proves the
  // installation key, as every listener does, and one that opens with a
  // client hello instead: such a connection proves nothing, its frames go
  // in clear, and IGXConnPeer tells the two apart. Without a usable key it
  // takes client hellos only.
  virtual HRESULT MakeClientAccept(unsigned long address, unsigned short port, IGXConnAccept** out) {
    (void)address;
    (void)port;
    if (out) *out = nullptr;
    return GXE_NOTAVAILABLE;
  }
  // As MakeClientAccept, but its hellos to key holders name nameAddress and
  // namePort (host order), the address and port the connectors dial: for a
  // listener that a front on another address hands its connections to.
  virtual HRESULT MakeClientAcceptNamed(unsigned long address, unsigned short port, unsigned long nameAddress,
                                        unsigned short namePort, IGXConnAccept** out) {
    (void)address;
    (void)port;
    (void)nameAddress;
    (void)namePort;
    if (out) *out = nullptr;
    return GXE_NOTAVAILABLE;
  }
  // A new connection of a client that holds no key to a listener of
  // MakeClientAccept: it sends the client hello and waits, within
  // CONN\ConnectTimeoutSeconds, for the listener to take it. Every call
  // makes a connection of its own, which only the caller holds (no notice
  // goes out). GXE_CONN_PROOF when the listener refuses a client (an
  // engine's listener does), GXE_CONN_UNREACHABLE or GXE_CONN_TIMEOUT as for
  // MakeConn.
  virtual HRESULT MakeClientConn(unsigned long address, unsigned short port, IGXConn** out) {
    (void)address;
    (void)port;
    if (out) *out = nullptr;
    return GXE_NOTAVAILABLE;
  }

 protected:
  ~IGXConnMgr() = default;
};

// The engine's connection module: a new connection manager with one
// reference for the caller.
struct IGXModuleConn : IGXModule {
  virtual HRESULT CreateConnMgr(IGXObject** out) = 0;

 protected:
  ~IGXModuleConn() = default;
};
