// The configured sync servers: their registration at Startup, which decides
// the Primary, and the secondary and backup lists they go into.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dsync_messages.h"
#include "dsync_module.h"
#include "dsync_node.h"
#include "dsync_wire.h"
#include "gx/bigendian.h"
#include "gx/conn.h"
#include "gx/debug_print.h"
#include "gx/engine_identity.h"

namespace {

constexpr char kClustersKey[] = "SOFTWARE\\Brevanta\\Application Server\\Clusters";
constexpr size_t kHostMax = 19;

std::string Described(uint32_t host, uint32_t port, uint32_t maxBackups) {
  char text[96];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u, MaxBackups %u", host >> 24, (host >> 16) & 0xFF,
                (host >> 8) & 0xFF, host & 0xFF, port, maxBackups);
  return text;
}

// host:port with a host of at most 19 characters and a port of 1-65535.
bool ParseServer(const char* name, uint32_t* host, uint32_t* port) {
  const char* colon = std::strchr(name, ':');
  if (!colon || colon == name || static_cast<size_t>(colon - name) > kHostMax) return false;
  const std::string hostText(name, colon);
  char* end = nullptr;
  const unsigned long value = std::strtoul(colon + 1, &end, 10);
  if (end == colon + 1 || *end != '\0' || value < 1 || value > 65535) return false;
  *host = GXHostStringToINET(hostText.c_str());
  *port = static_cast<uint32_t>(value);
  return *host != 0;
}

template <class Record>
void ReleaseAll(std::vector<Record*>* list) {
  for (Record* r : *list) r->Release();
  list->clear();
}

}  // namespace

void GXDSyncModule::AddSecondary(uint32_t host, uint32_t port, IGXConn* conn, uint16_t rank, bool toSecondaries) {
  std::vector<GXDSyncServer*>& list = toSecondaries ? m_secondaries : m_backups;
  for (GXDSyncServer* s : list) {
    if (s->host == host && s->port == port) {
      s->conn = GXPtr<IGXConn>::Share(conn);
      return;
    }
  }
  auto* record = new (std::nothrow) GXDSyncServer(host, port, conn, rank);
  if (!record) return;
  // After the last record of lower or equal rank: equal ranks keep their
  // arrival order.
  auto at = list.begin();
  for (auto it = list.begin(); it != list.end(); ++it)
    if ((*it)->rank <= rank) at = it + 1;
  list.insert(at, record);
}

std::vector<GXDSyncModule::Member> GXDSyncModule::Secondaries() {
  m_moduleLock.Lock(0);
  std::vector<Member> out;
  for (GXDSyncServer* s : m_secondaries) out.push_back({s->host, s->port, s->rank});
  m_moduleLock.Unlock(0);
  return out;
}

std::vector<GXDSyncModule::Member> GXDSyncModule::Clients() {
  m_moduleLock.Lock(0);
  std::vector<Member> out;
  for (GXDSyncClient* c : m_clients) out.push_back({c->host, c->port, 0});
  m_moduleLock.Unlock(0);
  return out;
}

std::vector<GXDSyncModule::Member> GXDSyncModule::Backups() {
  m_moduleLock.Lock(0);
  std::vector<Member> out;
  for (GXDSyncServer* s : m_backups) out.push_back({s->host, s->port, s->rank});
  m_moduleLock.Unlock(0);
  return out;
}

HRESULT GXDSyncModule::RegisterServer(const char* name, uint16_t rank) {
  uint32_t host = 0, port = 0;
  if (!name || !ParseServer(name, &host, &port)) {
    Log(GXMSG_DSYNC_BAD_SERVER, GX_SEV_WARNING, name ? name : "");
    return GXE_NOTAVAILABLE;
  }
  Debug("Registering Server: host=%s, port=%u\n", name, port);
  if (host != m_ownHost || port != m_ownPort) m_syncServers.push_back({host, port, rank});
  if (host == m_ownHost && port == m_ownPort) {
    m_moduleLock.Lock(1);
    m_ownRank = rank;
    const bool first = m_primary == nullptr;
    if (first) {
      m_primary = new GXDSyncAddr(0, 0);
      m_mode |= GXDSYNC_MODE_PRIMARY;
      m_connected = true;
    } else {
      m_mode |= GXDSYNC_MODE_SECONDARY;
    }
    m_moduleLock.Unlock(1);
    if (first) Debug("making ourselves the Primary; ; max # of hot backup(s) = %u\n", m_maxBackups);
    Log(first ? GXMSG_DSYNC_PRIMARY : GXMSG_DSYNC_SECONDARY, GX_SEV_INFO,
        Described(host, port, m_maxBackups).c_str());
    return GX_OK;
  }
  auto request = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!request || request->Alloc(0) != GX_OK) {
    Log(GXMSG_DSYNC_REGISTER_FAILED, GX_SEV_WARNING, 0, "RegisterServer");
    return GXE_NOTAVAILABLE;
  }
  GXPtr<IGXConn> conn;
  GXPtr<IGXEvent> event;
  IGXBuffer* inOut = request.detach();
  HRESULT hr = SendRecv(host, port, conn.put(), &inOut, GXDSYNC_MSG_SENDSTATUS, event.put());
  auto reply = GXPtr<IGXBuffer>::Adopt(hr == GX_OK ? inOut : nullptr);
  if (hr != GX_OK && inOut) inOut->Release();
  if (hr != GX_OK || !reply || reply->GetSize() < GXDSYNC_STATUS_REPLY_SIZE) {
    Log(GXMSG_DSYNC_REGISTER_FAILED, GX_SEV_WARNING, static_cast<long>(hr), "RegisterServer");
    return GXE_NOTAVAILABLE;
  }
  const uint32_t flags = gx::be::get32(reply->GetAddress());
  Debug("RegisterServer: SendRecv succeeded\n");
  Debug("RegisterServer: got flags=%u\n", flags);
  bool demoted = false;
  m_moduleLock.Lock(1);
  if (flags & GXDSYNC_MODE_PRIMARY) {
    if (!m_primary) {
      m_primary = new GXDSyncAddr(host, port);
    } else if (m_primary->port == 0) {
      // This engine elected itself before it found the running Primary.
      demoted = true;
      m_primary->Release();
      m_primary = new GXDSyncAddr(host, port);
      m_mode &= ~GXDSYNC_MODE_PRIMARY;
      AddSecondary(m_ownHost, m_ownPort, nullptr, m_ownRank, true);
      m_mode |= GXDSYNC_MODE_SECONDARY;
      m_connected = false;
    }
  } else {
    AddSecondary(host, port, nullptr, rank, !(flags & GXDSYNC_MODE_BACKUP));
  }
  m_moduleLock.Unlock(1);
  if (demoted) Log(GXMSG_DSYNC_DEMOTED, GX_SEV_WARNING, Described(host, port, m_maxBackups).c_str());
  return GX_OK;
}

// The cluster's SyncServers, in their order, at Startup: the engines of a
// cluster listen by then, so servers that start together find each other.
void GXDSyncModule::RegisterServers() {
  if (LocalMode() || !m_gds || m_clusterName.empty()) return;
  GXPtr<IGXGDSKey> root, clusters, cluster, servers;
  if (m_gds->GetLocalRoot(root.put()) != GX_OK || !root) return;
  if (root->GetSubKey(kClustersKey, clusters.put()) != GX_OK || !clusters) return;
  if (clusters->GetSubKey(m_clusterName.c_str(), cluster.put()) != GX_OK || !cluster) return;
  if (cluster->GetSubKey("SyncServers", servers.put()) != GX_OK || !servers) return;
  HRESULT hr = GX_OK;
  for (unsigned long index = 0;; ++index) {
    char name[257];
    unsigned long size = sizeof name;
    unsigned long type = 0, data = 0, dataSize = sizeof data;
    hr = servers->EnumValues(index, name, &size, &type, &data, &dataSize);
    if (hr != GX_OK) break;
    RegisterServer(std::string(name, std::min<unsigned long>(size, sizeof name)).c_str(),
                   static_cast<uint16_t>(data & 0xFFFF));
  }
  Debug("EnumValues returned error %x\n", static_cast<unsigned>(hr));
  Debug("Init: done registering servers\n");
}

void GXDSyncModule::ReleaseMembers() {
  m_moduleLock.Lock(1);
  ReleaseAll(&m_backups);
  ReleaseAll(&m_secondaries);
  ReleaseAll(&m_clients);
  m_moduleLock.Unlock(1);
}

// A client at the head of the client list; one already listed takes the new
// connection. The caller holds the module lock exclusively.
void GXDSyncModule::AddClient(uint32_t host, uint32_t port, IGXConn* conn) {
  for (GXDSyncClient* c : m_clients) {
    if (c->host == host && c->port == port) {
      c->conn = GXPtr<IGXConn>::Share(conn);
      return;
    }
  }
  if (auto* record = new (std::nothrow) GXDSyncClient(host, port, conn)) m_clients.insert(m_clients.begin(), record);
}

// The Primary makes its first secondary a hot backup: it tells it so,
// moves it behind the active backups, sends the changed lists and gives it
// the whole tree. A backup that cannot be given the tree is dropped and the
// next secondary tried: no backup runs without the tree. The caller holds
// the module lock exclusively.
HRESULT GXDSyncModule::NominateBackup() {
  bool dropped = false;
  for (;;) {
    if (m_secondaries.empty()) {
      Debug("Nominate: Not enough secondaries\n");
      break;
    }
    Debug("Nominate:\n");
    GXDSyncServer* chosen = m_secondaries.front();
    GXDSWriter w;
    GXDSEncode(w, GXDSAddrMsg{m_ownHost, m_ownPort});
    GXPtr<IGXBuffer> message = w.ToBuffer();
    if (!message) return GXE_OUTOFMEMORY;
    const HRESULT hr = chosen->conn ? chosen->conn->SendBuffer(GXCONN_ONEWAY, GXDSyncMessageType(GXDSYNC_MSG_NOMINATE_BACKUP),
                                                               0, message.get(), 0)
                                    : GXE_NOTAVAILABLE;
    if (hr != GX_OK) {
      Debug("Nominate: SendBuffer failed; ret=%x\n", static_cast<unsigned>(hr));
      return hr;
    }
    m_secondaries.erase(m_secondaries.begin());
    const size_t active = std::min<size_t>(m_curBackups, m_backups.size());
    m_backups.insert(m_backups.begin() + static_cast<std::ptrdiff_t>(active), chosen);
    ++m_curBackups;
    SendNominationLists(chosen);
    if (SendTree(chosen) == GX_OK) return GX_OK;
    DropBackup(chosen);
    dropped = true;
  }
  // Without a new backup the cluster learns of the one dropped.
  if (dropped)
    if (GXPtr<IGXBuffer> backups = PackBackupList()) {
      for (GXDSyncServer* s : m_secondaries) SendTo(s->conn.get(), s->host, s->port, GXDSYNC_MSG_NEW_BACKUP_LIST, backups.get());
      for (GXDSyncClient* c : m_clients) SendTo(c->conn.get(), c->host, c->port, GXDSYNC_MSG_NEW_BACKUP_LIST, backups.get());
    }
  return GX_OK;
}

// Joining the cluster at Startup: the recorded Primary first, then each
// backup in turn, in at most kJoinRounds rounds 5 s apart. When none accepts
// the join, or there is nothing to try, this engine keeps its tree alone
// (LOCAL).
void GXDSyncModule::JoinCluster() {
  constexpr int kJoinRounds = 3;
  if (Mode() & (GXDSYNC_MODE_PRIMARY | GXDSYNC_MODE_LOCAL)) return;
  size_t cursor = 0;
  int round = 0;
  while (ConnectPrimary() != GX_OK) {
    m_moduleLock.Lock(1);
    const bool giveUp = m_backups.empty() || !m_primary || round >= kJoinRounds;
    bool wrapped = false;
    if (!giveUp) {
      if (cursor >= m_backups.size()) {
        cursor = 0;
        wrapped = true;
      }
      GXDSyncServer* next = m_backups[cursor++];
      m_primary->Release();
      m_primary = new GXDSyncAddr(next->host, next->port);
    }
    m_moduleLock.Unlock(1);
    if (giveUp) break;
    if (wrapped) {
      ++round;
      Pause(m_reconnectPause);
      Log(GXMSG_DSYNC_NO_PRIMARY_YET, GX_SEV_INFO, "ConnectPrimary");
    }
  }
  if (m_connected.load()) return;
  Debug("ConnectPrimary: Can't find a primary\n");
  m_moduleLock.Lock(1);
  if (m_primary) m_primary->Release();
  m_primary = nullptr;
  m_mode = GXDSYNC_MODE_LOCAL;
  m_moduleLock.Unlock(1);
  // A root copied from a Primary before the join failed is not this
  // engine's: it goes, and Startup builds a root of its own.
  if (GXPtr<GXDSyncNode> old = TakeNodeOut("/")) {
    GXDSyncOpHold entry(this, "/");
    if (entry) {
      std::lock_guard<std::recursive_mutex> hold(entry->lock);
      old->status = GXDSYNC_STATUS_DELETED;
      ReleaseAllReqs(entry.get());
    }
    std::lock_guard<std::mutex> hold(m_rootMutex);
    m_root.reset();
  }
  Log(GXMSG_DSYNC_NO_PRIMARY, GX_SEV_ERROR, "ConnectPrimary");
  if (QA_Log) GXPrintf("ConnectPrimary: no Primary, coming up in LOCAL mode\n");
}
