// A Primary cut off from its cluster. Once the last of its members is lost
// it grants no write token (its own threads read their copies still), so
// that it acknowledges no write that the other side, which elects a Primary
// of its own, would never see. It asks its SyncServers for their status
// every ReconnectPauseSeconds; when one answers as a Primary that is not cut
// off itself (or, both cut off, one listed before it), it steps down: the
// nodes it changed since it last heard from a member are logged as
// discarded, its tree becomes a member's copies without tokens, and it
// joins that Primary. When every other sync server answers and none is a
// Primary, it grants write tokens again. A Primary that dropped its hot
// backups (and has no new one confirming its changes) asks the same way:
// meanwhile it acknowledges no change, since a dropped backup may be cut
// off and take over.
//
// Also here: the check that ends a poll whose candidate never votes (it was
// stopped without its connection breaking).
#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "dsync_broken.h"
#include "dsync_messages.h"
#include "dsync_module.h"
#include "dsync_node.h"
#include "gx/bigendian.h"
#include "gx/conn.h"
#include "gx/connmgr.h"

namespace {

// Put on the receive queue by the timer, so that the checks run in order
// with the messages.
struct GXDSyncRoleCheck final : GXMsg {};

constexpr unsigned long kSendStatusType = 0x08010000 | GXDSYNC_MSG_SENDSTATUS;

}  // namespace

void GXDSyncModule::QueueRoleCheck() {
  if (LocalMode() || !m_failover.load()) return;
  auto* check = new (std::nothrow) GXDSyncRoleCheck();
  if (check && (!m_recvQueue || m_recvQueue->Put(check) != GX_OK)) delete check;
}

bool GXDSyncModule::HandleRoleCheck(GXMsg* message) {
  if (!dynamic_cast<GXDSyncRoleCheck*>(message)) return false;
  EndSilentPoll();
  return true;
}

// A member of the Primary was lost (the caller holds the module lock): with
// none left, the Primary is cut off.
void GXDSyncModule::NoteMembersLeft() {
  if (!m_backups.empty() || !m_secondaries.empty() || !m_clients.empty()) return;
  if (m_isolated.exchange(true)) return;
  m_lastSeek = 0;
  Log(GXMSG_DSYNC_ISOLATED, GX_SEV_ERROR, AddressText(m_ownHost, m_ownPort).c_str());
}

// On the timer worker. The servers are asked at once, each from a thread
// of its own: a connect begun during the cut may wait out its time-out,
// and the step down must not wait for each server's in turn.
bool GXDSyncModule::NoBackupSinceLoss() {
  if (!m_backupLost.load()) return false;
  m_moduleLock.Lock(0);
  const bool none = m_curBackups == 0;
  m_moduleLock.Unlock(0);
  return none;
}

// A Primary without a backup since it lost one asks the same way: another
// Primary found, it steps down; none, its changes are acknowledged again.
void GXDSyncModule::SeekOtherPrimary() {
  if (!OnPrimary() || !(m_isolated.load() || NoBackupSinceLoss())) return;
  const long now = Now();
  if (now - m_lastSeek < static_cast<long>(std::max<uint32_t>(1, m_reconnectPause))) return;
  m_lastSeek = now;
  struct Answer {
    uint32_t mode = 0;
    uint16_t rank = 0;
    bool answered = false;
  };
  std::vector<Answer> answers(m_syncServers.size());
  std::vector<std::thread> asking;
  for (size_t i = 0; i < m_syncServers.size(); ++i)
    asking.emplace_back([this, i, &answers] {
      auto request = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
      GXPtr<IGXConnMgr> connections = m_connMgr.Get();
      if (!request || request->Alloc(0) != GX_OK || !connections) return;
      const Member& server = m_syncServers[i];
      GXPtr<IGXConn> conn;
      if (connections->MakeConn(server.host, static_cast<unsigned short>(server.port), conn.put(), nullptr) != GX_OK ||
          !conn)
        return;
      // A connection kept from before the cut may still be open with its
      // data waiting out TCP's backed-off retransmissions, long after the
      // heal: one that does not answer is closed, and the next ask makes
      // a new one.
      GXPtr<IGXEvent> event;
      GXPtr<IGXBuffer> reply;
      if (conn->SendBufferRequest(kSendStatusType, request.get(), event.put()) != GX_OK || !event ||
          AwaitReply(conn.get(), event.get(), reply.put()) != GX_OK) {
        conn->Close();
        return;
      }
      if (!reply || !reply->GetAddress() || reply->GetSize() < GXDSYNC_STATUS_REPLY_SIZE) return;
      answers[i] = {gx::be::get32(reply->GetAddress()), gx::be::get16(reply->GetAddress() + 4), true};
    });
  for (std::thread& t : asking) t.join();
  size_t answered = 0;
  for (size_t i = 0; i < answers.size(); ++i) {
    const Answer& a = answers[i];
    if (!a.answered) continue;
    ++answered;
    if (!(a.mode & GXDSYNC_MODE_PRIMARY)) continue;
    if (!(a.mode & kDSyncModeCutOff) || a.rank < m_ownRank) {
      StepDown(m_syncServers[i].host, m_syncServers[i].port);
      return;
    }
  }
  // Every other sync server answered and none is another Primary: the
  // cluster is this one's again. (Members that join meanwhile do not end
  // the cut-off: they may have come back from the side that elected
  // another Primary, which may not answer yet.)
  if (answered == m_syncServers.size()) {
    m_isolated = false;
    m_backupLost = false;
    Debug("SeekOtherPrimary: no other Primary; write tokens are granted again\n");
  }
}

void GXDSyncModule::StepDown(uint32_t host, uint32_t port) {
  char text[96];
  std::snprintf(text, sizeof text, "%s, %s", AddressText(m_ownHost, m_ownPort).c_str(), AddressText(host, port).c_str());
  Log(GXMSG_DSYNC_STEPS_DOWN, GX_SEV_ERROR, text);
  m_moduleLock.Lock(1);
  if (!m_primary || m_primary->port != 0) {
    m_moduleLock.Unlock(1);
    return;
  }
  if (m_primary) m_primary->Release();
  m_primary = new GXDSyncAddr(host, port);
  m_mode = GXDSYNC_MODE_SECONDARY;
  m_connected = false;
  m_primaryConn = nullptr;
  m_curBackups = 0;
  m_isolated = false;
  m_backupLost = false;
  const long heard = m_lastHeard.load();
  m_moduleLock.Unlock(1);
  ReleaseMembers();
  StopReclaimWatches();
  // The Primary's records go; what waits on a node fails.
  for (const GXPtr<GXDSyncNode>& node : AllNodes()) {
    if (node->options & GXDSYNC_OPT_LOCAL) continue;
    ApplyPending(node.get());
    if (static_cast<long>(node->changedAt.load()) >= heard)
      Log(GXMSG_DSYNC_CHANGES_DISCARDED, GX_SEV_ERROR, node->getPath());
    node->NodeLock().Lock(1);
    node->ClearMembers();
    node->rclmHost = node->rclmPort = 0;
    node->NodeLock().Unlock(1);
    RemoveTimeoutEntry(node.get());
    for (GXDSyncReqQNode& request : node->TakeRequests()) {
      if (request.port == 0 && request.thread) request.thread->Post(0);
      if (request.port != 0 && request.conn) SendStatus(request.conn.get(), request.replyId, 0);
    }
  }
  // No copy is the cluster's any more: each is fetched from the other
  // Primary when next used, even while the join below has not gone
  // through (a copy left with its read token was read as it was, the
  // discarded value, and no read asked the Primary, so none joined it).
  DropCopies();
  if (ConnectPrimary() != GX_OK) Debug("StepDown: the join failed; the next request tries again\n");
}

// A candidate that took the poll but never votes (stopped, its connection
// alive) counts as gone once a vote could have come.
void GXDSyncModule::EndSilentPoll() {
  m_moduleLock.Lock(0);
  const uint32_t host = m_polleeHost, port = m_polleePort;
  const long since = m_pollSince;
  m_moduleLock.Unlock(0);
  const long bound = static_cast<long>(m_polleeWait + m_voteRetry + 2 * m_replyTimeout);
  if (port == 0 || Now() - since <= bound) return;
  Debug("FailOverPoll: %x:%u did not vote; the next candidate is polled\n", host, port);
  m_broken->InsertBrokenConn(host, port);
  FailOverPoll(0);
}
