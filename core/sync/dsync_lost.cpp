// A member lost (CONN_BROKEN at the Primary for the connection it joined
// over): it leaves the backups (the next secondary is nominated), the
// secondaries or the clients, and the backups get the changed list; then it
// loses what it held on the nodes: where it was the writer the token is
// free again and the queue is served, where a reclaim waited for it the
// reclaim goes on as if it had answered. Its working-set entries stay until
// a reclaim to it fails.
#include <string>
#include <vector>

#include "dsync_broken.h"
#include "dsync_messages.h"
#include "dsync_module.h"
#include "dsync_node.h"

namespace {

// The record of `list` that joined over `conn`, taken out of it.
template <class Record>
Record* TakeByConn(std::vector<Record*>* list, IGXConn* conn, size_t* index) {
  for (size_t i = 0; i < list->size(); ++i)
    if ((*list)[i]->conn.get() == conn) {
      Record* found = (*list)[i];
      list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
      *index = i;
      return found;
    }
  return nullptr;
}

}  // namespace

// A member's copies are the cluster's only while the connection they came
// over lives: once it breaks, or the member joins a Primary, every copy
// that is not local gives up its tokens and is fetched again when it is
// next used (the Primary dropped the member's records, and a node may have
// changed or gone meanwhile). With `keepWritten` (the Primary lost, a new
// one awaited) a copy that holds the write token keeps it, and owes its
// flush: no other engine could write it since, and the backup that takes
// over may lack this engine's last change (HandOverCopies sends it).
void GXDSyncModule::DropCopies(bool keepWritten) {
  for (const GXPtr<GXDSyncNode>& node : AllNodes()) {
    if (node->options & GXDSYNC_OPT_LOCAL) continue;
    GXDSyncOpHold entry(this, node->getPath());
    if (!entry) continue;
    std::lock_guard<std::recursive_mutex> hold(entry->lock);
    const bool written = (node->status & GXDSYNC_STATUS_WRTOKEN) || node->flushOwed.load();
    if (keepWritten && written && !(node->status & GXDSYNC_STATUS_DELETED)) {
      node->flushOwed = 1;
      continue;
    }
    node->status &= static_cast<uint16_t>(~(GXDSYNC_STATUS_RDTOKEN | GXDSYNC_STATUS_WRTOKEN));
    node->returnWriteToken = 0;
    node->flushOwed = 0;
  }
}

// NEW_PRIMARY came: each copy kept with the write token (or a change owed)
// goes to the new Primary before the token does. A copy it refuses (it does
// not record this engine as the writer) is given up, and logged: its
// changes since the last one a Primary took are gone. Every other copy was
// dropped already. A write held by Lock keeps its token until its Unlock.
void GXDSyncModule::HandOverCopies() {
  for (const GXPtr<GXDSyncNode>& node : AllNodes()) {
    if ((node->options & GXDSYNC_OPT_LOCAL) || !node->flushOwed.load()) continue;
    const char* path = node->getPath();
    const bool taken = node->FlushToPrimary();
    bool sticky = false;
    {
      GXDSyncOpHold entry(this, path);
      if (!entry) continue;
      std::lock_guard<std::recursive_mutex> hold(entry->lock);
      sticky = (node->status & GXDSYNC_STATUS_STICKY) != 0;
      if (!taken) {
        node->status &= static_cast<uint16_t>(~(GXDSYNC_STATUS_RDTOKEN | GXDSYNC_STATUS_WRTOKEN));
        node->returnWriteToken = 0;
        node->flushOwed = 0;
      } else if (sticky) {
        node->returnWriteToken = 1;
      }
    }
    if (!taken)
      Log(GXMSG_DSYNC_COPY_REFUSED, GX_SEV_ERROR, path);
    else if (!sticky)
      SendWrToken(path);
  }
}

void GXDSyncModule::OnConnBroken(IGXConn* conn) {
  if (!conn) return;
  if (!OnPrimary()) {
    // The connection to the Primary: the copies go and the survivors
    // choose a new Primary (dsync_failover.cpp).
    OnPrimaryConnBroken(conn);
    return;
  }
  uint32_t host = 0, port = 0;
  bool lost = false;
  m_moduleLock.Lock(1);
  // The record goes; the lost member's address stays for the nodes.
  auto drop = [&](GXDSyncClient* record, unsigned long logged) {
    host = record->host;
    port = record->port;
    Log(logged, GX_SEV_WARNING, AddressText(host, port).c_str());
    record->Release();
    lost = true;
  };
  // The backups learn the changed list.
  auto tell = [&](GXPtr<IGXBuffer> list, uint32_t subtype, unsigned long failed) {
    if (list)
      SendToBackupsLocked(list.get(), subtype);
    else
      Log(failed, GX_SEV_WARNING, "BROKEN");
  };
  size_t index = 0;
  if (GXDSyncServer* backup = TakeByConn(&m_backups, conn, &index)) {
    if (index < m_curBackups) {
      --m_curBackups;
      m_backupLost = true;
    }
    drop(backup, GXMSG_DSYNC_BACKUP_DROPPED);
    if (m_curBackups < m_maxBackups) NominateBackup();
  } else if (GXDSyncServer* secondary = TakeByConn(&m_secondaries, conn, &index)) {
    Debug("BROKEN: found the Server, it's a secondary\n");
    drop(secondary, GXMSG_DSYNC_SECONDARY_LOST);
    tell(PackSecList(), GXDSYNC_MSG_NEW_SEC_LIST, GXMSG_DSYNC_SEC_LIST_FAILED);
  } else if (GXDSyncClient* client = TakeByConn(&m_clients, conn, &index)) {
    Debug("BROKEN: found the Client\n");
    drop(client, GXMSG_DSYNC_CLIENT_LOST);
    tell(PackClientList(), GXDSYNC_MSG_NEW_CLIENT_LIST, GXMSG_DSYNC_CLIENT_LIST_FAILED);
  }
  if (lost) NoteMembersLeft();
  m_moduleLock.Unlock(1);
  if (!lost) {
    Debug("CONN_BROKEN: couldn't find the Conn\n");
    return;
  }
  m_broken->InsertBrokenConn(host, port);
  for (const GXPtr<GXDSyncNode>& node : AllNodes()) {
    node->NodeLock().Lock(1);
    uint32_t wh = 0, wp = 0;
    const bool writer = node->Writer(&wh, &wp) && wh == host && wp == port;
    const bool target = node->rclmPort == port && node->rclmHost == host && port != 0;
    const uint32_t seq = node->rclmSeq;
    if (writer) node->ClearWriter();
    if (writer || target) node->rclmHost = node->rclmPort = 0;
    node->NodeLock().Unlock(1);
    if (target) EndReclaimWatch(node->getPath(), seq);
    if (writer) {
      SendNode(node.get());
      PostRclmProcess(node->getPath());
    } else if (target) {
      ContinueReclaim(node.get());
    }
  }
}
