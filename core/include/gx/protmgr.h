// The protocol manager, registered as "IID_IGXProtMgr" by libprotocols: it
// runs a receive thread per engine connection and hands each message to the
// protocols registered for the message's kind (the top byte of its type word).
#pragma once

#include "gx/conn.h"
#include "gx/module.h"
#include "gx/types.h"
#include "gx/unknown.h"

// {6904C100-5062-11CF-96F4-0020AFED9A65}: libprotocols.
inline constexpr GUID CLSID_GXModuleProtMgr_Basic =
    GX_GUID(0x6904C100, 0x5062, 0x11CF, 0x96, 0xF4, 0x00, 0x20, 0xAF, 0xED, 0x9A, 0x65);

// Kinds of message between engines.
enum : unsigned long {
  GXPROT_KIND_ADMIN = 4,
  GXPROT_KIND_LOADB = 5,
  GXPROT_KIND_REQ = 6,
  GXPROT_KIND_DSYNC = 8,
  GXPROT_KIND_APPEVENT = 9,
  GXPROT_KIND_TRANS = 10,
  GXPROT_KIND_APPEVENT2 = 11,
};

constexpr unsigned long GXProtKindOf(unsigned long type) { return (type >> 24) & 0xFFu; }
constexpr unsigned long GXProtType(unsigned long kind, unsigned long subtype) {
  return (kind << 24) | (1u << 16) | (subtype & 0xFFFFu);
}

// The notice every kind-8 protocol gets when receiving on a connection failed.
constexpr unsigned long GXPROT_CONN_BROKEN = 0x08010003;

// A protocol declines a message that is not its own with this result.
constexpr HRESULT GXE_PROT_NOTMINE = 0x800F0008;

struct IGXProt : IGXObject {
  // One received message: 0 when handled, GXE_PROT_NOTMINE when not this
  // protocol's, any other code when it failed. `first` and `requestKey` are
  // the connection's; answers go back under `requestKey`.
  virtual HRESULT OnRecvBuffer(IGXConn* connection, unsigned long first, unsigned long type,
                               unsigned long requestKey, IGXBuffer* buffer, unsigned long reserved) = 0;

 protected:
  ~IGXProt() = default;
};

struct IGXProtMgr : IGXObject {
  // Adds a protocol for a kind (newest first); *cookie gets its cookie.
  virtual HRESULT AddProt(IGXProt* protocol, unsigned long kind, unsigned long unused,
                          unsigned long value, unsigned long* cookie) = 0;
  // Removes the protocols of the cookie; 0 also when none has it.
  virtual HRESULT DelProt(unsigned long cookie) = 0;

 protected:
  ~IGXProtMgr() = default;
};

// Asked of the protocol manager by a protocol that wants to run long work
// on the receive thread that handed it a message (say, a request until its
// end) without holding up the connection's later messages.
struct IGXProtHandOff : IGXObject {
  // Called from inside OnRecvBuffer for `connection`: another thread takes
  // over receiving on it, in order, and the calling thread is free until
  // OnRecvBuffer returns. GXE_NOTAVAILABLE when that cannot be (not called
  // from that connection's receive thread, handed off already, the
  // connection's thread limit reached): the caller must then not block.
  virtual HRESULT HandOff(IGXConn* connection) = 0;

 protected:
  ~IGXProtHandOff() = default;
};

struct IGXModuleProtMgr : IGXModule {
  virtual HRESULT CreateProtMgr(IGXObject** out) = 0;

 protected:
  ~IGXModuleProtMgr() = default;
};

inline constexpr char GX_PROTMGR_NAME[] = "IID_IGXProtMgr";
inline constexpr char GX_MODULEPROTMGR_NAME[] = "IID_IGXModuleProtMgr";
