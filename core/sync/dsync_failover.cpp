// Fail-over: when the connection to the Primary breaks, the engines that
// remain choose a new one from the hot backups. The first backup waits
// FailOverDelaySeconds, then polls the other members one at a time
// (PROMOTION_POLL); a candidate agrees (PROMOTION_VOTE 1) when it cannot
// reach the old Primary either and the poller is its first backup, and the
// poller then takes over (BecomePrimary) and announces itself (NEW_PRIMARY);
// the others wait for that announcement and answer it (GOT_NEW_PRIMARY).
// With no backups every engine keeps its tree alone (LOCAL).
//
// A Primary cut off from everyone stays Primary while the others elect a
// new one, but it grants no write token from the moment it has lost its
// last member, and steps down once it reaches the other Primary again
// (dsync_isolation.cpp).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "dsync_broken.h"
#include "dsync_messages.h"
#include "dsync_module.h"
#include "dsync_node.h"
#include "gx/conn.h"
#include "gx/connmgr.h"

namespace {

std::string Pair(uint32_t host, uint32_t port, uint32_t otherHost, uint32_t otherPort) {
  return GXDSyncModule::AddressText(host, port) + ", " + GXDSyncModule::AddressText(otherHost, otherPort);
}

}  // namespace

// {own host, own port} to an engine (a poll, an announcement, its answer).
HRESULT GXDSyncModule::SendOwnAddress(uint32_t host, uint32_t port, uint32_t subtype, GXPtr<IGXConn>* conn) {
  GXDSWriter w;
  GXDSEncode(w, GXDSAddrMsg{m_ownHost, m_ownPort});
  GXPtr<IGXBuffer> message = w.ToBuffer();
  GXPtr<IGXConn> made;
  const HRESULT hr = message ? SendMsg(host, port, made.put(), message.detach(), subtype, nullptr) : GXE_OUTOFMEMORY;
  if (conn) *conn = std::move(made);
  return hr;
}

// Whether the engine answers now: a connection of its own, its key proved
// within the reply wait. A connection kept from before may look alive to a
// peer cut off meanwhile, and a connect to a cut-off peer would hold the
// receive worker for the whole connect time-out (a candidate's vote came
// after the poller had moved on, and no take-over happened).
bool GXDSyncModule::Reachable(uint32_t host, uint32_t port) {
  GXPtr<IGXConnMgr> connections = m_connMgr.Get();
  if (!connections) return false;
  const unsigned long withinMs = static_cast<unsigned long>(std::max<uint32_t>(1, m_replyTimeout)) * 1000;
  const HRESULT hr = connections->ProbeConn(host, static_cast<unsigned short>(port), withinMs);
  if (hr != GXE_NOTAVAILABLE) return hr == GX_OK;
  // A connection manager without probes.
  GXPtr<IGXConn> probe;
  return connections->MakeConn(host, static_cast<unsigned short>(port), probe.put(), nullptr) == GX_OK && probe;
}

// CONN_BROKEN on an engine that is not the Primary. Only the connection to
// the Primary starts a fail-over; while this engine polls, any broken
// connection sends it on to the next candidate.
void GXDSyncModule::OnPrimaryConnBroken(IGXConn* conn) {
  m_moduleLock.Lock(1);
  const bool polling = m_polleePort != 0;
  const bool primary = m_primaryConn && m_primaryConn == conn;
  if (primary) {
    m_primaryConn = nullptr;
    m_connected = false;
  }
  const bool failover = primary && !(m_mode.load() & GXDSYNC_MODE_LOCAL) && !m_failover.load() && m_primary;
  uint32_t oldHost = 0, oldPort = 0;
  if (failover) {
    oldHost = m_primary->host;
    oldPort = m_primary->port;
    m_failover = true;
    m_failoverSince = Now();
    m_oldPrimaryHost = oldHost;
    m_oldPrimaryPort = oldPort;
  }
  m_moduleLock.Unlock(1);
  if (primary) DropCopies(true);
  if (polling) {
    FailOverPoll(0);
    return;
  }
  if (!failover) return;
  Log(GXMSG_DSYNC_CONN_LOST, GX_SEV_WARNING, Pair(m_ownHost, m_ownPort, oldHost, oldPort).c_str());
  m_broken->InsertBrokenConn(oldHost, oldPort);
  NewPrimary();
}

void GXDSyncModule::NewPrimary() {
  enum class Next { kNone, kPoll, kAwait, kLocal } next = Next::kNone;
  unsigned long logged = 0;
  m_moduleLock.Lock(1);
  if (!m_backups.empty()) {
    if (m_primary && m_primary->port == 0) {
      m_failover = false;
    } else if (m_maxBackups != 0) {
      GXDSyncServer* first = m_backups.front();
      if (first->host == m_ownHost && first->port == m_ownPort) {
        next = Next::kPoll;
      } else {
        Debug("NewPrimary: New Primary hasn't contacted us yet\n");
        if (m_primary) m_primary->Release();
        m_primary = new GXDSyncAddr(first->host, first->port);
        next = Next::kAwait;
      }
    } else {
      logged = GXMSG_DSYNC_LOCAL_NO_BACKUPS;
    }
  } else {
    logged = m_maxBackups != 0 ? GXMSG_DSYNC_NO_BACKUP_LOCAL : GXMSG_DSYNC_LOCAL_NO_BACKUPS;
  }
  if (logged) {
    next = Next::kLocal;
    m_mode = m_mode.load() | GXDSYNC_MODE_LOCAL;
    m_failover = false;
  }
  m_moduleLock.Unlock(1);
  if (next == Next::kLocal) {
    Log(logged, GX_SEV_WARNING, AddressText(m_ownHost, m_ownPort).c_str());
    // The tree is this engine's own from now on; it needs a root.
    if (!NodeLookup("/", true)) InitRootNode();
  } else if (next == Next::kPoll) {
    FailOverPoll(m_failoverDelay);
  }
}

void GXDSyncModule::FailOverPoll(uint32_t delaySeconds) {
  Pause(delaySeconds);
  m_moduleLock.Lock(0);
  const uint32_t polleeHost = m_polleeHost, polleePort = m_polleePort;
  m_moduleLock.Unlock(0);
  if (polleePort != 0) {
    Pause(m_polleeWait);
    if (m_broken->IsConnBroken(polleeHost, polleePort)) {
      Log(GXMSG_DSYNC_PEER_BROKEN, GX_SEV_WARNING, (AddressText(polleeHost, polleePort) + " FailOverPoll()").c_str());
    } else {
      if (Reachable(polleeHost, polleePort)) return;  // alive: its vote is awaited
      m_broken->InsertBrokenConn(polleeHost, polleePort);
      Debug("FailOverPoll: can't re-connect to pollee\n");
    }
  }
  m_broken->RemoveAll();
  std::vector<Member> candidates;
  m_moduleLock.Lock(0);
  for (size_t i = 1; i < m_backups.size(); ++i) candidates.push_back({m_backups[i]->host, m_backups[i]->port, 0});
  for (GXDSyncServer* s : m_secondaries) candidates.push_back({s->host, s->port, 0});
  for (GXDSyncClient* c : m_clients) candidates.push_back({c->host, c->port, 0});
  m_moduleLock.Unlock(0);
  for (const Member& c : candidates) {
    if (c.port == 0) break;
    if (c.host == polleeHost && c.port == polleePort) continue;
    if (c.host == m_ownHost && c.port == m_ownPort) continue;
    if (SendOwnAddress(c.host, c.port, GXDSYNC_MSG_PROMOTION_POLL, nullptr) == GX_OK) {
      m_moduleLock.Lock(1);
      m_polleeHost = c.host;
      m_polleePort = c.port;
      m_pollSince = Now();
      m_moduleLock.Unlock(1);
      return;
    }
    Debug("FailOverPoll: SendMsg to host = %x, port = %u failed\n", c.host, c.port);
  }
  // Nobody to ask: this engine takes over.
  m_moduleLock.Lock(1);
  m_polleeHost = m_polleePort = 0;
  m_moduleLock.Unlock(1);
  BecomePrimary();
}

// PROMOTION_POLL at a candidate: whom it takes for the Primary.
void GXDSyncModule::OnPromotionPoll(const GXDSAddrMsg& poller) {
  m_broken->RemoveBrokenConn(poller.host, poller.port);
  Debug("backup detected Primary going away before we did\n");
  uint32_t choiceHost = 0, choicePort = 0;
  m_moduleLock.Lock(0);
  const bool self = m_primary && m_primary->port == 0;
  const uint32_t primaryHost = m_primary ? m_primary->host : 0, primaryPort = m_primary ? m_primary->port : 0;
  const uint32_t firstHost = m_backups.empty() ? 0 : m_backups.front()->host;
  const uint32_t firstPort = m_backups.empty() ? 0 : m_backups.front()->port;
  m_moduleLock.Unlock(0);
  bool reachable = false;
  if (!self && primaryPort != 0 && !m_broken->IsConnBroken(primaryHost, primaryPort)) {
    reachable = Reachable(primaryHost, primaryPort);
    if (!reachable) m_broken->InsertBrokenConn(primaryHost, primaryPort);
  }
  if (self) {
    choiceHost = m_ownHost;
    choicePort = m_ownPort;
  } else if (reachable) {
    choiceHost = primaryHost;
    choicePort = primaryPort;
  } else {
    choiceHost = firstHost;
    choicePort = firstPort;
  }
  GXDSVote vote;
  vote.agree = choiceHost == poller.host && choicePort == poller.port ? 1 : 0;
  if (!vote.agree) {
    Debug("PROMOTION: the requestor and we don't agree\n");
    vote.voterHost = m_ownHost;
    vote.voterPort = m_ownPort;
    vote.choiceHost = choiceHost;
    vote.choicePort = choicePort;
  }
  GXDSWriter w;
  GXDSEncode(w, vote);
  GXPtr<IGXBuffer> message = w.ToBuffer();
  GXPtr<IGXConn> conn;
  if (!message || SendMsg(poller.host, poller.port, conn.put(), message.detach(), GXDSYNC_MSG_PROMOTION_VOTE,
                          nullptr) != GX_OK)
    Debug("PROMOTION: SendBuffer failed\n");
}

// PROMOTION_VOTE at the poller, from its current pollee only.
void GXDSyncModule::OnPromotionVote(IGXConn* conn, const GXDSVote& vote) {
  uint32_t host = 0, port = 0;
  PeerOf(conn, &host, &port);
  m_moduleLock.Lock(0);
  const bool fromPollee = m_polleePort != 0 && m_polleeHost == host && m_polleePort == port;
  m_moduleLock.Unlock(0);
  if (!fromPollee) {
    RefuseSender(conn, GXDSYNC_MSG_PROMOTION_VOTE, "PROMOTION_VOTE from an engine this one did not poll");
    return;
  }
  if (vote.agree) {
    Debug("VOTE: our pollee concurred with us\n");
    m_moduleLock.Lock(1);
    m_polleeHost = m_polleePort = 0;
    m_moduleLock.Unlock(1);
    BecomePrimary();
    return;
  }
  Log(GXMSG_DSYNC_VOTE_AGAINST, GX_SEV_INFO,
      ("VOTE, " + Pair(vote.voterHost, vote.voterPort, vote.choiceHost, vote.choicePort)).c_str());
  // The voter still reaches a Primary this engine reaches too: it is alive,
  // and this engine joins it again instead of polling for ever.
  if (vote.choicePort != 0 && !(vote.choiceHost == m_ownHost && vote.choicePort == m_ownPort)) {
    if (Reachable(vote.choiceHost, vote.choicePort)) {
      m_broken->RemoveBrokenConn(vote.choiceHost, vote.choicePort);
      m_moduleLock.Lock(1);
      m_polleeHost = m_polleePort = 0;
      if (m_primary) m_primary->Release();
      m_primary = new GXDSyncAddr(vote.choiceHost, vote.choicePort);
      m_failover = false;
      m_moduleLock.Unlock(1);
      Debug("VOTE: the Primary %x:%u is reached again; this engine joins it\n", vote.choiceHost, vote.choicePort);
      return;
    }
  }
  bool reachable = !m_broken->IsConnBroken(host, port);
  if (!reachable && DSync_Debug) Log(GXMSG_DSYNC_PEER_BROKEN, GX_SEV_WARNING, (AddressText(host, port) + " VOTE:").c_str());
  if (reachable) {
    reachable = Reachable(host, port);
    if (!reachable) m_broken->InsertBrokenConn(host, port);
  }
  if (!reachable) {
    Log(GXMSG_DSYNC_VOTER_LOST, GX_SEV_INFO, ("VOTE(1), " + AddressText(host, port)).c_str());
    FailOverPoll(0);
    return;
  }
  Pause(m_voteRetry);
  m_moduleLock.Lock(1);
  m_pollSince = Now();
  m_moduleLock.Unlock(1);
  if (SendOwnAddress(host, port, GXDSYNC_MSG_PROMOTION_POLL, nullptr) != GX_OK) {
    Log(GXMSG_DSYNC_VOTER_LOST, GX_SEV_INFO, ("VOTE(2), " + AddressText(host, port)).c_str());
    FailOverPoll(0);
  }
}

// This engine takes over as the Primary.
void GXDSyncModule::BecomePrimary() {
  std::vector<std::pair<uint32_t, uint32_t>> lost;
  std::vector<Member> members;
  m_moduleLock.Lock(1);
  if (!m_backups.empty() && m_backups.front()->host == m_ownHost && m_backups.front()->port == m_ownPort) {
    m_backups.front()->Release();
    m_backups.erase(m_backups.begin());
    if (m_curBackups > 0) --m_curBackups;
  }
  // Each member is reached on a connection of its own record; one that
  // cannot be is lost.
  GXPtr<IGXConnMgr> connections = m_connMgr.Get();
  auto reach = [&](auto* list, const char* where) {
    for (auto it = list->begin(); it != list->end();) {
      GXDSyncClient* record = *it;
      GXPtr<IGXConn> made;
      bool ok = false;
      if (m_broken->IsConnBroken(record->host, record->port)) {
        if (DSync_Debug) Log(GXMSG_DSYNC_PEER_BROKEN, GX_SEV_WARNING, (AddressText(record->host, record->port) + " " + where).c_str());
      } else if (connections && connections->MakeConn(record->host, static_cast<unsigned short>(record->port),
                                                       made.put(), nullptr) == GX_OK && made) {
        record->conn = made;
        ok = true;
      } else {
        m_broken->InsertBrokenConn(record->host, record->port);
        Log(GXMSG_DSYNC_SEND_FAILED, GX_SEV_WARNING, (AddressText(record->host, record->port) + " " + where).c_str());
      }
      if (ok) {
        members.push_back({record->host, record->port, 0});
        ++it;
      } else {
        lost.push_back({record->host, record->port});
        record->Release();
        it = list->erase(it);
      }
    }
  };
  const size_t activeBefore = m_curBackups;
  reach(&m_backups, "BecomePrimary():1");
  m_curBackups = static_cast<uint32_t>(std::min<size_t>(activeBefore, m_backups.size()));
  reach(&m_secondaries, "BecomePrimary():2");
  reach(&m_clients, "BecomePrimary():3");
  if (m_primary) m_primary->Release();
  m_primary = new GXDSyncAddr(0, 0);
  m_mode = GXDSYNC_MODE_PRIMARY;
  m_connected = true;
  m_primaryConn = nullptr;
  if (!lost.empty()) NoteMembersLeft();
  m_moduleLock.Unlock(1);

  // The nodes: what the old Primary held is free, this engine's own entries
  // become the Primary's, and the lost members hold nothing.
  auto isLost = [&](uint32_t h, uint32_t p) {
    return p == 0 || std::find(lost.begin(), lost.end(), std::make_pair(h, p)) != lost.end();
  };
  for (const GXPtr<GXDSyncNode>& node : AllNodes()) {
    ApplyPending(node.get());
    node->NodeLock().Lock(1);
    uint32_t wh = 0, wp = 0;
    const bool hadWriter = node->Writer(&wh, &wp);
    std::vector<std::pair<uint32_t, uint32_t>> entries = node->MemberAddresses();
    node->ClearMembers();
    bool ownRead = false;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      if (it->first == m_ownHost && it->second == m_ownPort) {
        node->AddMember(0, 0);
        ownRead = true;
      } else if (!isLost(it->first, it->second)) {
        node->AddMember(it->first, it->second);
      }
    }
    const bool ownWriter = hadWriter && wh == m_ownHost && wp == m_ownPort;
    if (hadWriter && !ownWriter && !isLost(wh, wp)) node->SetWriter(wh, wp);
    node->rclmHost = node->rclmPort = 0;
    node->NodeLock().Unlock(1);
    GXDSyncOpHold entry(this, node->getPath());
    if (!entry) continue;
    std::lock_guard<std::recursive_mutex> hold(entry->lock);
    const uint16_t sticky = node->status & GXDSYNC_STATUS_STICKY;
    // A write of this engine's own thread (held by Lock) goes on as the
    // Primary's; any other token bit follows the records.
    uint16_t bits = ownRead ? GXDSYNC_STATUS_RDTOKEN : 0;
    if (sticky && (node->status & GXDSYNC_STATUS_WRTOKEN)) bits |= GXDSYNC_STATUS_WRTOKEN | GXDSYNC_STATUS_RDTOKEN;
    if (!(node->status & GXDSYNC_STATUS_DELETED)) node->status = static_cast<uint16_t>(bits | sticky);
    node->returnWriteToken = 0;
    node->flushOwed = 0;
  }
  SetupNewPersGenNumber();

  // The members learn of the new Primary before its lists reach them.
  if (members.empty()) Debug("BecomePrimary: no backups\n");
  for (const Member& m : members)
    if (SendOwnAddress(m.host, m.port, GXDSYNC_MSG_NEW_PRIMARY, nullptr) != GX_OK) Debug("BecomePrimary: SendMsg failed\n");

  m_moduleLock.Lock(1);
  if (m_curBackups < m_maxBackups && !m_secondaries.empty()) {
    NominateBackup();
  } else if (m_curBackups < m_maxBackups) {
    Debug("BecomePrimary: Not enough backups\n");
    if (GXPtr<IGXBuffer> backups = PackBackupList()) {
      for (GXDSyncServer* s : m_secondaries) SendTo(s->conn.get(), s->host, s->port, GXDSYNC_MSG_NEW_BACKUP_LIST, backups.get());
      for (GXDSyncClient* c : m_clients) SendTo(c->conn.get(), c->host, c->port, GXDSYNC_MSG_NEW_BACKUP_LIST, backups.get());
    }
  }
  m_failover = false;
  const uint32_t backupsNow = m_curBackups;
  m_moduleLock.Unlock(1);
  char text[96];
  std::snprintf(text, sizeof text, "%s, %u backup(s)", AddressText(m_ownHost, m_ownPort).c_str(), backupsNow);
  Log(GXMSG_DSYNC_BECAME_PRIMARY, GX_SEV_INFO, text);
  // The time-outs run on this engine's clock now.
  for (const GXPtr<GXDSyncNode>& node : AllNodes())
    if (node->timeout != 0 && !(node->options & GXDSYNC_OPT_LOCAL)) SetupTimeout(node.get());
}

// NEW_PRIMARY: a listed backup took over. A Primary does not take another
// one: it logs the announcement and keeps its role.
void GXDSyncModule::OnNewPrimary(IGXConn* conn, const GXDSAddrMsg& m) {
  if (OnPrimary()) {
    Log(GXMSG_DSYNC_OTHER_PRIMARY, GX_SEV_ERROR, AddressText(m.host, m.port).c_str());
    return;
  }
  m_moduleLock.Lock(1);
  // A listed backup, or the one this engine's fail-over awaits (the new
  // Primary's lists may have come first).
  bool listed = m_primary && m_primary->host == m.host && m_primary->port == m.port;
  for (GXDSyncServer* s : m_backups) listed = listed || (s->host == m.host && s->port == m.port);
  if (!listed) {
    m_moduleLock.Unlock(1);
    RefuseSender(conn, GXDSYNC_MSG_NEW_PRIMARY, "NEW_PRIMARY from an engine that is not a listed backup");
    return;
  }
  if (!m_primary)
    Debug("NEW_PRIMARY: This regular Synchronizer came up before the Primary did; strange!\n");
  else if (m_primary->host != m.host || m_primary->port != m.port)
    Debug("Switch to a new primary before actually detecting the exiting Primary becomes unavailable\n");
  if (m_primary) m_primary->Release();
  m_primary = new GXDSyncAddr(m.host, m.port);
  m_failover = false;
  m_polleeHost = m_polleePort = 0;
  m_moduleLock.Unlock(1);
  Log(GXMSG_DSYNC_NEW_PRIMARY, GX_SEV_INFO, Pair(m_ownHost, m_ownPort, m.host, m.port).c_str());
  m_broken->RemoveBrokenConn(m.host, m.port);
  // Copies that came from the old Primary are not the new one's; those
  // written here go to it (HandOverCopies) once it knows this engine's
  // connection.
  DropCopies(true);
  GXPtr<IGXConn> sent;
  if (SendOwnAddress(m.host, m.port, GXDSYNC_MSG_GOT_NEW_PRIMARY, &sent) == GX_OK) {
    m_moduleLock.Lock(1);
    m_primaryConn = sent ? static_cast<const void*>(sent.get()) : static_cast<const void*>(conn);
    m_connected = true;
    m_moduleLock.Unlock(1);
    HandOverCopies();
  } else {
    Debug("GOT_NEW_PRIMARY: SendMsg failed\n");
  }
}

// GOT_NEW_PRIMARY at the new Primary: the member's record takes the
// connection the answer came on.
void GXDSyncModule::OnGotNewPrimary(IGXConn* conn, const GXDSAddrMsg& m) {
  Debug("GOT_NEW_PRIMARY:\n");
  m_moduleLock.Lock(1);
  GXDSyncClient* record = nullptr;
  for (GXDSyncServer* s : m_backups)
    if (!record && s->host == m.host && s->port == m.port) record = s;
  for (GXDSyncServer* s : m_secondaries)
    if (!record && s->host == m.host && s->port == m.port) record = s;
  for (GXDSyncClient* c : m_clients)
    if (!record && c->host == m.host && c->port == m.port) record = c;
  if (record) record->conn = GXPtr<IGXConn>::Share(conn);
  m_moduleLock.Unlock(1);
  if (!record) Log(GXMSG_DSYNC_UNKNOWN_MEMBER, GX_SEV_INFO, AddressText(m.host, m.port).c_str());
}

// A member waiting for a new Primary's announcement waits no longer than a
// fail-over can take: then it goes back to the Primary it had (which may be
// reachable again: a broken connection alone does not mean it is gone).
void GXDSyncModule::EndStaleFailOver() {
  if (!m_failover.load()) return;
  const long bound = static_cast<long>(m_failoverDelay + m_polleeWait + m_voteRetry + 2 * m_replyTimeout);
  m_moduleLock.Lock(1);
  const bool waiting = m_failover.load() && m_polleePort == 0 && m_oldPrimaryPort != 0 && m_primary &&
                       m_primary->port != 0 && Now() - m_failoverSince > bound;
  if (waiting) {
    m_primary->Release();
    m_primary = new GXDSyncAddr(m_oldPrimaryHost, m_oldPrimaryPort);
    m_failover = false;
  }
  m_moduleLock.Unlock(1);
  if (!waiting) return;
  Debug("No new Primary announced itself; this engine tries %x:%u again\n", m_oldPrimaryHost, m_oldPrimaryPort);
  // The Primary lives, and dropped this engine when their connection
  // broke: the copies kept with the write token for a new Primary are not
  // the cluster's any more (others may have written the nodes since), and
  // a change they owe was never acknowledged.
  DropCopies();
}
