// Group messaging (libgroupmsg, "IID_IGXModuleGMS"): short datagrams between
// the engines of a cluster (and the administration server) over UDP.
//
// A process joins a named group once. The group has a multicast address and
// port for datagrams to all members, a unicast port on which every member
// listens for datagrams addressed to it alone, and an echo port that answers
// the administration server's probe. Each member keeps a table of the
// servers heard from; components of the process register as clients for a
// set of message classes (bits of a 32-bit mask) and pull the datagrams of
// those classes from a queue of their own.
//
// The datagram (numbers big-endian):
//   0  u32 class mask   4  u32 message type   8  u16 sender's own port
//   10 u16 sum of the bytes of header and payload, with bytes 8-15 taken as 0
//   12 u32 0            16 payload, at most GX_GMS_MAX_PAYLOAD bytes
//   then the trailer: u64 send time (ms since 1970), and the first 16 bytes
//   of HMAC-SHA256 under the installation's key over everything before it.
// A receiver drops datagrams that are short, badly summed, unproven, sent
// more than "MaxClockSkewSeconds" away from its own clock, or not newer than
// the last proven one of their sender. The echo alone is plain: "BAS_ECHO"
// in, "BAS_ECHO" and a zero byte back.
//
// Addresses are IPv4 addresses in host order (gx/engine_identity.h).
#pragma once

#include <cstdint>

#include "gx/context.h"
#include "gx/module.h"
#include "gx/results.h"
#include "gx/types.h"
#include "gx/unknown.h"
#include "gx/value.h"

// {44E98FC0-A440-11CF-AA69-524153480000}: libgroupmsg.
inline constexpr GUID CLSID_GXModuleGMS_Basic =
    GX_GUID(0x44E98FC0, 0xA440, 0x11CF, 0xAA, 0x69, 0x52, 0x41, 0x53, 0x48, 0x00, 0x00);

inline constexpr char GX_MODULEGMS_NAME[] = "IID_IGXModuleGMS";

inline constexpr uint32_t GX_GMS_HEADER_BYTES = 16;
inline constexpr uint32_t GX_GMS_TRAILER_BYTES = 24;  // send time and digest
inline constexpr uint32_t GX_GMS_DATAGRAM_BYTES = 1024;
inline constexpr uint32_t GX_GMS_MAX_PAYLOAD = GX_GMS_DATAGRAM_BYTES - GX_GMS_HEADER_BYTES - GX_GMS_TRAILER_BYTES;

// GetNextBuffer flags.
enum : uint32_t {
  GX_GMS_WAIT = 1,    // wait for a message
  GX_GMS_NOWAIT = 2,  // give GX_GMS_EMPTY at once when nothing is queued
};

// Server entry states (LookupServer).
enum : uint32_t {
  GX_GMS_AVAILABLE = 1,  // heard from (or configured) and not left
  GX_GMS_LEARNT = 2,     // first known from a datagram
};

// Results and message ids (facility 0x0A, messages "gxgms").
constexpr HRESULT GX_GMS_EMPTY = 0x40001001;  // nothing queued (not a failure), or no such client
enum : unsigned long {
  GXMSG_GMS_SENDSOCKET = 0x800A0002,
  GXMSG_GMS_NOBUFFER = 0x800A0003,
  GXMSG_GMS_NOPACKET = 0x800A0004,
  GXMSG_GMS_NULLOUT = 0x800A0005,
  GXMSG_GMS_NOCLIENT = 0x800A0006,
  GXMSG_GMS_WAITFAILED = 0x800A0007,
  GXMSG_GMS_OTHERVALUES = 0x800A0008,
  GXMSG_GMS_SOCKET = 0x800A0009,
  GXMSG_GMS_BIND = 0x800A000A,
  GXMSG_GMS_MEMBERSHIP = 0x800A000B,
  GXMSG_GMS_DAEMONENDED = 0x800A000C,
  GXMSG_GMS_LEAVEMEMBERSHIP = 0x800A000D,
  GXMSG_GMS_RECEIVE = 0x800A000E,
  GXMSG_GMS_CHECKSUM = 0x800A000F,
  GXMSG_GMS_LEARNT = 0x800A0010,
  GXMSG_GMS_LEAVING = 0x800A0011,
  GXMSG_GMS_CLIENTMISSING = 0x800A0012,
  GXMSG_GMS_SECONDWAITER = 0x800A0014,
  GXMSG_GMS_NOWAITEVENT = 0x800A0015,
  GXMSG_GMS_UNPROVEN = 0x800A0016,    // no or a wrong digest, too old or new, replayed, too short
  GXMSG_GMS_TOOLONG = 0x800A0017,     // a payload over GX_GMS_MAX_PAYLOAD refused
  GXMSG_GMS_NOKEY = 0x800A0018,       // no usable installation key: nothing sent or taken
  GXMSG_GMS_QUEUEFULL = 0x800A0019,   // a client's queue is full: the datagram is dropped for it
};

// Configuration below the instance key, "GMS\<group>": "MulticastAddress"
// (text, a dotted address), "MulticastPort", "UnicastPort", "UDPEchoPort"
// (9610, written back when missing), "MaxClockSkewSeconds" (30); its subkey
// "SERVERS" holds one value "<host>:<port>" per known server.
inline constexpr char GX_GMS_SETTINGS[] = "GMS";
inline constexpr uint32_t GX_GMS_DEFAULT_ECHO_PORT = 9610;
inline constexpr uint32_t GX_GMS_DEFAULT_SKEW_SECONDS = 30;

struct IGXGMSGroup : IGXObject {
  // Copies the bytes and sends them as SendBuffer does.
  virtual HRESULT Send(uint32_t classMask, uint32_t type, const uint8_t* bytes, uint32_t length,
                       const uint32_t* hosts, uint32_t count) = 0;
  // One datagram: to each host of the list at the unicast port (last first),
  // or without a list to the multicast address and port. No buffer sends
  // the header alone. GXE_NOTAVAILABLE without the port or address the send
  // needs, and for a payload over GX_GMS_MAX_PAYLOAD; a send that fails on
  // the network is not reported.
  virtual HRESULT SendBuffer(uint32_t classMask, uint32_t type, IGXBuffer* buffer, const uint32_t* hosts,
                             uint32_t count) = 0;
  // A new client for the classes of the mask; its id in *clientId.
  virtual HRESULT RegisterClient(uint32_t classMask, uint32_t* clientId) = 0;
  // Takes the client off those classes; a client left with none is
  // destroyed with what is queued for it.
  virtual HRESULT RemoveClient(uint32_t classMask, uint32_t clientId) = 0;
  // The client's oldest message: its payload (the caller's reference),
  // sender, class mask and type. Nothing queued: GX_GMS_EMPTY, or with
  // GX_GMS_WAIT a wait for the next one (GXMSG_GMS_SECONDWAITER when another
  // reader waits already). An unknown client: GX_GMS_EMPTY.
  virtual HRESULT GetNextBuffer(uint32_t clientId, uint32_t flags, IGXBuffer** buffer, uint32_t* host,
                                uint32_t* port, uint32_t* classMask, uint32_t* type) = 0;
  // A server's state (GX_GMS_AVAILABLE, GX_GMS_LEARNT) and the time it was
  // last heard (seconds since 1970; 0 for configured servers).
  // GXE_NOTAVAILABLE for a server not in the table.
  virtual HRESULT LookupServer(uint32_t host, uint32_t port, uint32_t* state, uint32_t* lastHeard) = 0;
  // The server table in order: a cursor of 0 starts over; the next server,
  // or host and port 0 after the last; the cursor counts up.
  virtual HRESULT EnumServers(uint32_t* cursor, uint32_t* host, uint32_t* port) = 0;

 protected:
  ~IGXGMSGroup() = default;
};

struct IGXModuleGMS : IGXModule {
  // The group of that name with a new reference; GXE_NOTAVAILABLE when this
  // process has not joined it.
  virtual HRESULT LookupGMSGroup(const char* name, IGXGMSGroup** out) = 0;
  // Joins a group: name, multicast address and port, unicast port, a fourth
  // value compared between joins, a fifth the group does not use, this
  // member's host and own port. A second join with the same values gives
  // the same group; other values give GXE_NOTAVAILABLE.
  virtual HRESULT JoinGMSGroup(const char* name, uint32_t multicastAddress, uint32_t multicastPort,
                               uint32_t unicastPort, uint32_t fourth, uint32_t fifth, uint32_t ownHost,
                               uint32_t ownPort, IGXGMSGroup** out) = 0;

 protected:
  ~IGXModuleGMS() = default;
};

struct IGXGDSKey;
// The group's key, <instance>\GMS\<group>, made when missing, with one
// reference for the caller. GXE_POINTER, GXE_NOTAVAILABLE without the
// instance key or for a name that cannot be a key name.
HRESULT GXGetGMSGroupRegKeyCTX(IGXContext* context, const char* group, IGXGDSKey** out);
// Joins the group "TES" of the server instance from its key's values, as
// this engine's host and port, through "IID_IGXModuleGMS". GXE_NOTAVAILABLE
// without the module or without "MulticastAddress"; else the join's result.
HRESULT GXJoinTESGMSGroup(IGXContext* context, IGXGMSGroup** out);
// Joins the group `name` through "IID_IGXModuleGMS" as the member at
// ownHost and ownPort (host order), which is also its unicast port: the
// multicast address (dotted text) and port given, unless the group's key
// holds "MulticastAddress" or "MulticastPort" of its own; `fourth` and
// `fifth` go to JoinGMSGroup as they are (`unused` is not read).
// GXE_POINTER, GXE_NOTAVAILABLE without the module or for an address that
// is no dotted IPv4 address; else the join's result.
HRESULT GXJoinGMSGroup(IGXContext* context, const char* name, uint32_t unused, uint32_t ownHost, uint32_t ownPort,
                       const char* multicastAddress, uint32_t multicastPort, uint32_t fourth, uint32_t fifth,
                       IGXGMSGroup** out);
