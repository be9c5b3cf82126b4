// The synchronisers' transport: kind-8 messages on the engines'
// connections, one-way or with a reply awaited for at most
// SyncReplyTimeoutSeconds; the sends to the Primary that wait out a
// fail-over and retry; the sends to the cluster's members.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "dsync_broken.h"
#include "dsync_messages.h"
#include "dsync_module.h"
#include "dsync_node.h"
#include "dsync_wire.h"
#include "gx/bigendian.h"
#include "gx/conn.h"
#include "gx/eventmgr.h"

namespace {

// Or-ed with the low 16 bits of the subtype to make the type word of a message: subtype 0x12 goes
// out as 0x08010012.
constexpr unsigned long kTypeBase = 0x08010000;
// Seconds. The pause between tries grows by one second a try and stops growing here.
constexpr unsigned long kMaxPause = 30;

// The host is a number whose top byte is printed first. A text longer than the buffer is cut, not
// overrun.
std::string PeerText(uint32_t host, uint32_t port, const char* where) {
  char text[128];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u %s", host >> 24, (host >> 16) & 0xFF, (host >> 8) & 0xFF,
                host & 0xFF, port, where);
  return text;
}

// Where("SendMsg", 0x12) gives "Synch(SendMsg), prot=0x12", which the callers pass to PeerText as
// the tail of the log line.
std::string Where(const char* operation, uint32_t subtype) {
  char text[64];
  std::snprintf(text, sizeof text, "Synch(%s), prot=0x%x", operation, subtype);
  return text;
}

}  // namespace

// A request waits for the fail-over in short steps, so that it goes on
// soon after the new Primary announced itself.
void GXDSyncModule::AwaitFailOver() {
  while (m_failover.load() && !LocalMode()) {
    EndStaleFailOver();
    // The flag is read again after EndStaleFailOver, so a fail-over that has ended by then costs
    // no further sleep.
    if (m_failover.load()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void GXDSyncModule::Pause(unsigned long seconds) {
  if (seconds == 0) return;
  if (GXPtr<IGXModuleThread> threads = Threads()) {
    threads->Sleep(seconds, 0);
    return;
  }
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

// Takes over the caller's reference to the buffer once the arguments pass the check; a caller that
// wants to send again must AddRef first. With an event slot the message is a request, and
// connection and event come back together for RecvMsg. Without one it is one-way and *conn stays
// null even on success.
HRESULT GXDSyncModule::SendMsg(uint32_t host, uint32_t port, IGXConn** conn, IGXBuffer* buffer, uint32_t subtype,
                               IGXEvent** event) {
  if (!conn || !buffer || !subtype || !host || !port) {
    Debug("SendMsg: invalid arg(s); %x:%u conn=%p, buf=%p, prot=%x\n", host, port, static_cast<void*>(conn),
          static_cast<void*>(buffer), subtype);
    return GXE_POINTER;
  }
  // Adopted only after the argument check: when that check returns GXE_POINTER, the reference is
  // still the caller's.
  GXPtr<IGXBuffer> held = GXPtr<IGXBuffer>::Adopt(buffer);
  *conn = nullptr;
  if (event) *event = nullptr;
  // A peer marked as broken fails at once, without the cost of a new connection attempt.
  if (m_broken->IsConnBroken(host, port)) {
    if (DSync_Debug) Log(GXMSG_DSYNC_PEER_BROKEN, GX_SEV_WARNING, PeerText(host, port, Where("SendMsg", subtype).c_str()).c_str());
    return GXE_NOTAVAILABLE;
  }
  GXPtr<IGXConnMgr> connections = m_connMgr.Get();
  GXPtr<IGXConn> made;
  if (!connections ||
      connections->MakeConn(host, static_cast<unsigned short>(port & 0xFFFF), made.put(), nullptr) != GX_OK || !made) {
    // The mark makes the next sends to this peer stop at the test above.
    m_broken->InsertBrokenConn(host, port);
    Log(GXMSG_DSYNC_SEND_FAILED, GX_SEV_WARNING, PeerText(host, port, Where("SendMsg", subtype).c_str()).c_str());
    return GXE_NOTAVAILABLE;
  }
  // Reached again after its mark lapsed.
  if (m_broken->Count()) m_broken->RemoveBrokenConn(host, port);
  // A connection this engine only sends on (a reclaim, a status ask) breaks
  // too when the peer goes silent: left open across a partition, its data
  // waited out TCP's backed-off retransmissions long after the heal (a
  // reclaim unanswered for that, and a live writer counted gone).
  made->ConnBreakDetection(1);
  Debug("SendMsg: %x:%u conn=%p, buf=%p, prot=%u\n", host, port, static_cast<void*>(made.get()),
        static_cast<void*>(buffer), subtype);
  const unsigned long type = kTypeBase | (subtype & 0xFFFF);
  HRESULT hr;
  if (event) {
    GXPtr<IGXEvent> waiting;
    hr = made->SendBufferRequest(type, held.get(), waiting.put());
    if (hr == GX_OK && waiting) {
      *conn = made.detach();
      *event = waiting.detach();
    } else if (hr == GX_OK) {
      // Without an event no reply could be awaited, so an accepted request that yields none counts
      // as failed.
      hr = GXE_NOTAVAILABLE;
    }
  } else {
    hr = made->SendBuffer(GXCONN_ONEWAY, type, 0, held.get(), 0);
  }
  return hr;
}

// Borrows the connection and the event; RecvMsg holds the references during the wait. Only
// GXCONN_S_LAST, a complete reply, is a success; on any other result *reply is left as it was.
HRESULT GXDSyncModule::AwaitReply(IGXConn* conn, IGXEvent* event, IGXBuffer** reply) {
  unsigned long value = 0;
  GXPtr<IGXBuffer> got;
  // Configured in seconds, awaited in milliseconds: 5 becomes 5000.
  const unsigned long waitMs = static_cast<unsigned long>(m_replyTimeout) * 1000;
  HRESULT hr = conn->GetNextBuffer(event, waitMs, got.put(), &value);
  if (hr == GXCONN_S_LAST) {
    *reply = got.detach();
    return GX_OK;
  }
  // A reply that comes later finds no one waiting for it.
  if (hr == GXE_CONN_TIMEOUT) conn->ForgetRequest(event);
  Log(GXMSG_DSYNC_NO_REPLY, GX_SEV_WARNING, static_cast<long>(hr), "RecvMsg");
  return GXE_NOTAVAILABLE;
}

HRESULT GXDSyncModule::RecvMsg(IGXConn* conn, IGXEvent* event, IGXBuffer** reply) {
  // Both references are adopted before any check, so they are released on every return, the early
  // ones included.
  GXPtr<IGXConn> heldConn = GXPtr<IGXConn>::Adopt(conn);
  GXPtr<IGXEvent> heldEvent = GXPtr<IGXEvent>::Adopt(event);
  if (!reply) return GXE_POINTER;
  *reply = nullptr;
  if (!conn || !event) return GXE_NOTAVAILABLE;
  return AwaitReply(conn, event, reply);
}

// *inOut carries the request in and the reply out. The request is used up whatever the result, and
// on failure the slot is null.
HRESULT GXDSyncModule::SendRecv(uint32_t host, uint32_t port, IGXConn** conn, IGXBuffer** inOut, uint32_t subtype,
                                IGXEvent** event) {
  if (!inOut || !conn || !event) return GXE_POINTER;
  IGXBuffer* request = *inOut;
  *inOut = nullptr;
  HRESULT hr = SendMsg(host, port, conn, request, subtype, event);
  if (hr != GX_OK) {
    // SendMsg's argument check returns before it adopts the buffer, so the request is still ours
    // to release here.
    if (hr == GXE_POINTER && request) request->Release();
    return hr;
  }
  // RecvMsg takes over both references. The caller's slots are emptied first, or its smart
  // pointers would release the same objects a second time.
  IGXConn* c = *conn;
  IGXEvent* e = *event;
  *conn = nullptr;
  *event = nullptr;
  return RecvMsg(c, e, inOut);
}

// Takes over the request and keeps one reference for the whole loop, since each try uses one up.
// With m_retryLimit 0 it goes on until a try succeeds or the mode changes.
HRESULT GXDSyncModule::SendRecvP(IGXConn** conn, IGXBuffer** inOut, uint32_t subtype, IGXEvent** event) {
  if (!inOut || !conn || !event) return GXE_POINTER;
  GXPtr<IGXBuffer> request = GXPtr<IGXBuffer>::Adopt(*inOut);
  *inOut = nullptr;
  unsigned long attempt = 2, paused = 0;
  for (;;) {
    AwaitFailOver();
    // Tested on every turn: a fail-over may have left this engine as the Primary or LOCAL, with no
    // one to ask.
    if (Mode() & (GXDSYNC_MODE_LOCAL | GXDSYNC_MODE_PRIMARY)) return GXE_NOTAVAILABLE;
    // Read again on every turn, because the Primary may have changed during the pause.
    uint32_t host = 0, port = 0;
    GetPrimary(&host, &port);
    if (ConnectPrimary() == GX_OK && request) {
      request->AddRef();
      IGXBuffer* in = request.get();
      if (SendRecv(host, port, conn, &in, subtype, event) == GX_OK) {
        *inOut = in;
        return GX_OK;
      }
      if (in) in->Release();
    }
    // The limit counts seconds paused, not tries or time spent sending. With a limit of 10 the
    // pauses are 2, 3, 4 and then 1, cut to what is left; a fifth try follows, and its failure
    // ends the loop.
    if (m_retryLimit && paused >= m_retryLimit) return GXE_NOTAVAILABLE;
    unsigned long pause = std::min(attempt, kMaxPause);
    if (m_retryLimit) pause = std::min<unsigned long>(pause, m_retryLimit - paused);
    Pause(pause);
    paused += pause;
    ++attempt;
  }
}

// Unlike SendRecvP, this leaves the caller's reference alone: each try adds one for SendMsg to use
// up. GX_OK means that the connection accepted the message, not that the Primary acted on it.
HRESULT GXDSyncModule::SendMsgP(IGXBuffer* buffer, unsigned long typeWord) {
  if (!buffer) return GXE_POINTER;
  unsigned long n = 1, paused = 0;
  for (;;) {
    AwaitFailOver();
    // The Primary sends nothing to itself: it would retry for ever.
    if (Mode() & (GXDSYNC_MODE_LOCAL | GXDSYNC_MODE_PRIMARY)) return GXE_NOTAVAILABLE;
    uint32_t host = 0, port = 0;
    GetPrimary(&host, &port);
    if (ConnectPrimary() == GX_OK) {
      buffer->AddRef();
      GXPtr<IGXConn> conn;
      if (SendMsg(host, port, conn.put(), buffer, typeWord & 0xFFFF, nullptr) == GX_OK) return GX_OK;
    }
    if (m_retryLimit && paused >= m_retryLimit) return GXE_NOTAVAILABLE;
    // Starts at one second: a limit of 10 gives pauses of 1, 2, 3 and 4, then a last try.
    unsigned long pause = std::min(n, kMaxPause);
    if (m_retryLimit) pause = std::min<unsigned long>(pause, m_retryLimit - paused);
    Pause(pause);
    paused += pause;
    Debug("SendMsgP: SendMsg() failed, sleep for %lu sec & retry\n", pause);
    ++n;
  }
}

// Answers a request with four big-endian bytes, the form in which ConnectPrimary reads its reply.
// The request id ties the answer to the waiting request.
HRESULT GXDSyncModule::SendStatus(IGXConn* conn, unsigned long requestId, uint32_t status) {
  if (!conn) return GXE_POINTER;
  uint8_t bytes[4];
  gx::be::put32(bytes, status);
  return conn->Send(GXCONN_LAST_REPLY, 0, requestId, bytes, sizeof bytes, 0);
}

void GXDSyncModule::SendFailure(uint32_t host, uint32_t port, IGXConn* conn, unsigned long requestId) {
  Debug("Sending failure status to %x:%u, pConn=%p\n", host, port, static_cast<void*>(conn));
  // Status 0 is what ConnectPrimary takes as a refusal.
  SendStatus(conn, requestId, 0);
}

// Returns the members whose send failed, for the caller to deal with; one failure does not stop
// the rest. The caller keeps its own reference to the buffer.
std::vector<GXDSyncModule::Member> GXDSyncModule::SendToCluster(uint32_t subtype, IGXBuffer* buffer) {
  std::vector<Member> failed;
  if (!buffer) return failed;
  std::vector<std::pair<Member, const char*>> targets;
  // The addresses are copied under the shared lock and the sends come after it, so a slow peer
  // does not hold up those who need to change the lists.
  m_moduleLock.Lock(0);
  for (GXDSyncServer* s : m_secondaries) targets.push_back({{s->host, s->port, s->rank}, "Synch(SendToCluster)"});
  for (GXDSyncClient* c : m_clients) targets.push_back({{c->host, c->port, 0}, "Synch(SendToCluster2)"});
  m_moduleLock.Unlock(0);
  for (const auto& [member, where] : targets) {
    buffer->AddRef();
    GXPtr<IGXConn> conn;
    if (SendMsg(member.host, member.port, conn.put(), buffer, subtype, nullptr) != GX_OK) {
      Log(GXMSG_DSYNC_SEND_FAILED, GX_SEV_WARNING, PeerText(member.host, member.port, where).c_str());
      failed.push_back(member);
    }
  }
  return failed;
}

void GXDSyncModule::SendToBackups(IGXBuffer* buffer, uint32_t subtype) {
  if (!buffer) return;
  // Counted references keep the connections alive once the lock is released, even if a backup
  // leaves the list meanwhile.
  std::vector<GXPtr<IGXConn>> conns;
  m_moduleLock.Lock(0);
  // Only the first m_maxBackups places count. With three backups and a maximum of two, a missing
  // connection in the first two is passed over, not replaced by the third.
  const size_t count = std::min<size_t>(m_backups.size(), m_maxBackups);
  for (size_t i = 0; i < count; ++i)
    if (m_backups[i]->conn) conns.push_back(m_backups[i]->conn);
  m_moduleLock.Unlock(0);
  // Goes straight to the connection, not through SendMsg: no reference is used up, no peer is
  // marked as broken, and a failed send is not reported.
  for (const GXPtr<IGXConn>& conn : conns) conn->SendBuffer(GXCONN_ONEWAY, kTypeBase | subtype, 0, buffer, 0);
}

void GXDSyncModule::SendToMembers(const char* path, uint32_t subtype) {
  if (!path || !OnPrimary()) return;
  GXPtr<GXDSyncNode> node = NodeLookup(path, false);
  if (!node) return;
  std::vector<std::pair<uint32_t, uint32_t>> members;
  const size_t length = std::strlen(path);
  auto message = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  // Path, its terminating zero and a four-byte offset: "/a" needs 2 + 5 = 7 bytes.
  if (!message || message->Alloc(static_cast<unsigned long>(length + 5)) != GX_OK) return;
  // Addresses and access offset are read under one hold of the node's lock, so they belong to the
  // same state; the sends wait until it is released.
  node->NodeLock().Lock(0);
  members = node->MemberAddresses();
  std::memcpy(message->GetAddress(), path, length + 1);
  gx::be::put32(message->GetAddress() + length + 1, node->accessOffset);
  node->NodeLock().Unlock(0);
  for (const auto& [host, port] : members) {
    if (port == 0) continue;
    // One buffer serves all the members, and each SendMsg uses up one reference.
    message->AddRef();
    GXPtr<IGXConn> conn;
    if (SendMsg(host, port, conn.put(), message.get(), subtype, nullptr) != GX_OK)
      Log(GXMSG_DSYNC_SEND_FAILED, GX_SEV_WARNING, PeerText(host, port, "Synch(SendToMembers)").c_str());
  }
}

// Tells whether the address is in one of the three member lists, not whether a connection to it
// works now.
int GXDSyncModule::IsConnected(uint32_t host, uint32_t port) {
  m_moduleLock.Lock(0);
  bool found = false;
  for (GXDSyncServer* s : m_backups) found = found || (s->host == host && s->port == port);
  for (GXDSyncServer* s : m_secondaries) found = found || (s->host == host && s->port == port);
  for (GXDSyncClient* c : m_clients) found = found || (c->host == host && c->port == port);
  m_moduleLock.Unlock(0);
  return found ? 1 : 0;
}

// Joining the Primary: CONNECT with this engine's address, mode and rank;
// a status other than 0 makes this engine connected. The walk over the
// backups and the fall-back to LOCAL when none answers come with the
// cluster's membership: here a refused or failed join is reported to the
// caller, which retries.
HRESULT GXDSyncModule::ConnectPrimary() {
  if (m_connected.load()) return GX_OK;
  // The Primary has no one to join and counts as connected.
  if (Mode() & GXDSYNC_MODE_PRIMARY) return GX_OK;
  Debug("ConnectPrimary: about to connect to the Primary\n");
  uint32_t host = 0, port = 0;
  GetPrimary(&host, &port);
  const uint32_t mode = Mode();
  const bool secondary = (mode & GXDSYNC_MODE_SECONDARY) != 0;
  auto message = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  // Three 32-bit fields make 12 bytes; a secondary adds its 16-bit rank, which makes 14.
  if (!message || message->Alloc(secondary ? 14 : 12) != GX_OK) return GXE_NOTAVAILABLE;
  uint8_t* p = message->GetAddress();
  gx::be::put32(p, m_ownHost);
  gx::be::put32(p + 4, m_ownPort);
  gx::be::put32(p + 8, mode);
  if (secondary) gx::be::put16(p + 12, m_ownRank);
  GXPtr<IGXConn> conn;
  GXPtr<IGXEvent> event;
  IGXBuffer* inOut = message.detach();
  // SendRecv rather than SendRecvP, which itself calls ConnectPrimary: the retry loop stays with
  // the caller and the two do not recurse.
  HRESULT hr = port ? SendRecv(host, port, conn.put(), &inOut, GXDSYNC_MSG_CONNECT, event.put()) : GXE_NOTAVAILABLE;
  auto reply = GXPtr<IGXBuffer>::Adopt(hr == GX_OK ? inOut : nullptr);
  // With no port known nothing was sent, and the slot still holds the request.
  if (hr != GX_OK && inOut) inOut->Release();
  uint32_t status = 0;
  // A missing or short reply leaves the status at 0 and so counts as a refusal.
  if (reply && reply->GetSize() >= 4) status = gx::be::get32(reply->GetAddress());
  else if (hr == GX_OK) Debug("ConnectPrimary: strange; recv succeeded, but buf=0\n");
  if (status != 0) {
    GXPtr<IGXConn> primaryConn;
    if (GXPtr<IGXConnMgr> connections = m_connMgr.Get())
      connections->MakeConn(host, static_cast<unsigned short>(port), primaryConn.put(), nullptr);
    // Exclusive, so that those who read under this lock see the connection and the connected flag
    // change together. The connection is made before it, to keep that wait out of the lock.
    m_moduleLock.Lock(1);
    m_primaryConn = primaryConn.get();
    m_connected = true;
    m_moduleLock.Unlock(1);
    // Copies held from before this join are fetched again.
    DropCopies();
    Debug("Successfully connected to the Primary(%x:%u)\n", host, port);
    return GX_OK;
  }
  Debug("ConnectPrimary: SendRecv failed(0x%x); try next server\n", static_cast<unsigned>(hr));
  return GXE_NOTAVAILABLE;
}
