// The administration servers of one cluster: this server joins the group
// "TAS" of group messaging, announces itself when it starts and then every
// HeartbeatInterval minutes, and announces its departure when it stops. It
// keeps its peers in a table of 50 slots; a request for an instance of
// another server reaches the peer that runs it (FindTAS), and a request
// for the whole cluster reaches every peer that can be reached (EnumTAS).
//
// An announcement is only a hint: datagrams of the group are proven under
// the installation key, and every peer is reached over a connection that
// proves the key both ways before any request passes. A forged departure
// drops a peer until its next announcement.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "gx/gms.h"
#include "tas_peer.h"

namespace gx::tas {

inline constexpr size_t kPeerSlots = 50;
// The group's messages (kind 7, 1, the subtype), sent to class mask 3 so
// that both the administration servers and class bit 0 hear them.
inline constexpr uint32_t kClusterAnnouncement = 0x07010002;
inline constexpr uint32_t kClusterDeparture = 0x07010001;
inline constexpr uint32_t kClusterSendMask = 3;
inline constexpr uint32_t kClusterReceiveMask = 2;
inline constexpr char kClusterGroup[] = "TAS";
inline constexpr char kClusterMulticastAddress[] = "228.8.18.71";
inline constexpr uint32_t kClusterMulticastPort = 9608;

// Loads the group messaging module, joins the group and starts the
// receiver and the heartbeat. False (logged) when the module is missing or
// the join fails.
bool InitGlobal(int argc, char** argv);
// The part of InitGlobal behind the join, on a group already joined (one
// reference taken): the table, the first announcement, the receiver, the
// heartbeat every `heartbeatMinutes` (0: none).
bool JoinCluster(IGXGMSGroup* group, uint32_t heartbeatMinutes);
// Leaves the cluster: the peers released, the departure sent, the receiver
// ended and waited for, the heartbeat stopped. Nothing touches the table
// afterwards.
void ShutGlobal();

// The lock of the peer table (recursive): a request's lock comes first,
// a peer's own lock after it.
RankedLock& TASListLock();
// Brings the peer table in line with the group's table of servers: peers
// the group lists as present are added (or enabled), the others released.
// This server's own entry is never added. 0.
HRESULT LoadTASDB();
// Under TASListLock: the peer at host and port is enabled, or a new one
// takes the first free slot (none free: nothing happens); released.
void AddTAS(uint32_t host, uint32_t port);
void DelTAS(uint32_t host, uint32_t port);
// Appends every peer that can be reached at peers[*count] while *count is
// below capacity, each with a reference. GXE_POINTER without an array or
// count.
HRESULT EnumTAS(GXTAS** peers, uint16_t* count, uint16_t capacity);
// The peer that runs the instance whose main engine is at that address and
// port, with a reference; null when none does.
GXTAS* FindTAS(uint32_t address, uint32_t port);

// What the table holds, slot by slot (the diagnostics and the tests).
struct PeerState {
  uint32_t address = 0, port = 0;
  bool disabled = false;
};
std::vector<PeerState> ListPeers();

}  // namespace gx::tas
