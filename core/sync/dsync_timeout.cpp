// Node time-outs and access times: the expiry set of the nodes this engine
// keeps, the periodic check that removes what is due, and the access that
// moves an access-timed node's expiry.
#include "dsync_messages.h"
#include "dsync_module.h"
#include "dsync_wire.h"
#include "dsync_node.h"

void GXDSyncModule::GetTimes(GXDSyncNode* node, long* expiry, long* now) {
  *now = Now();
  const long t = node->timeout;
  if (node->options & GXDSYNC_OPT_TIMEOUT_ABSOLUTE)
    *expiry = t;
  else if (node->options & GXDSYNC_OPT_TIMEOUT_CREATE)
    *expiry = static_cast<long>(node->baseTime) + t;
  else
    *expiry = static_cast<long>(node->baseTime) + static_cast<long>(node->accessOffset) + t;
}

void GXDSyncModule::SetupTimeout(GXDSyncNode* node) {
  if (!node || node->timeout == 0) return;
  long expiry = 0, now = 0;
  GetTimes(node, &expiry, &now);
  Debug("SetupTimeout: path=%s, timeout=%d, curtime=%ld\n", node->getPath(), node->timeout, now);
  if (expiry <= now)
    Debug("SetupTimeout: %s already timed out; tmout=%d, curTm=%ld\n", node->getPath(), node->timeout, now);
  std::lock_guard<std::mutex> hold(m_timeoutMutex);
  if (node->timeoutEntry) return;  // already placed: keep the place it has
  // The set holds a counted reference to the node while it is placed.
  node->expiryEntry.node = GXPtr<GXDSyncNode>::Share(node);
  m_expiry.Place(&node->expiryEntry, expiry);
  node->timeoutEntry = &node->expiryEntry;
}

HRESULT GXDSyncModule::RemoveTimeoutEntry(GXDSyncNode* node) {
  GXPtr<GXDSyncNode> held;
  {
    std::lock_guard<std::mutex> hold(m_timeoutMutex);
    GXDSyncTimeoutEntry* entry = node ? node->timeoutEntry : nullptr;
    if (!entry || !entry->placed) return GXE_NOTAVAILABLE;
    m_expiry.Remove(entry);
    node->timeoutEntry = nullptr;
    held = std::move(entry->node);
  }
  return GX_OK;  // the set's reference is released outside the mutex
}

// Only later: two touches that race may arrive in either order.
HRESULT GXDSyncModule::UpdateTimeoutEntry(GXDSyncNode* node, long expiry) {
  std::lock_guard<std::mutex> hold(m_timeoutMutex);
  GXDSyncTimeoutEntry* entry = node ? node->timeoutEntry : nullptr;
  if (entry && entry->placed && entry->expiry < expiry) m_expiry.Move(entry, expiry);
  return GX_OK;
}

size_t GXDSyncModule::TimeoutEntries() {
  std::lock_guard<std::mutex> hold(m_timeoutMutex);
  return m_expiry.Size();
}

HRESULT GXDSyncModule::CheckTimeout() {
  std::unique_lock<std::mutex> hold(m_timeoutMutex);
  const long now = Now();
  if (DSync_Debug)
    for (const GXDSyncExpiryKey& key : m_expiry.Entries())
      Debug("CheckTimeout: node=%p; path=%s, exptime=%lld, curtime=%ld\n", static_cast<void*>(key.entry->node.get()),
            key.entry->node->getPath(), static_cast<long long>(key.expiry), now);
  while (GXDSyncTimeoutEntry* entry = m_expiry.TakeDue(now)) {
    entry->node->timeoutEntry = nullptr;
    GXPtr<GXDSyncNode> node = std::move(entry->node);
    hold.unlock();
    RemoveNode(node->getPath(), node.get(), GXDSyncRequester{}, true);
    node.reset();
    hold.lock();
  }
  return GX_OK;
}

// An access moves an access-timed node's expiry, at most once a second. On
// this engine's own nodes (LOCAL mode, GXDSYNC_OPT_LOCAL) the expiry set is
// moved here; a cluster member reports the access to the Primary instead.
void GXDSyncModule::UpdateAccessTime(GXDSyncNode* node) {
  if (DSync_Debug) Debug("UpdateAccessTime() invoked for node %s\n", node->getPath());
  // Options and time-out are fixed once the node is in the table: a node
  // that no access moves costs nothing here.
  if (node->timeout == 0 || (node->options & (GXDSYNC_OPT_TIMEOUT_ABSOLUTE | GXDSYNC_OPT_TIMEOUT_CREATE))) return;
  const bool primary = TreePrimary();
  const bool here = TreeLocal() || (node->options & GXDSYNC_OPT_LOCAL) || primary;
  // Shared: touches of one node do not wait for each other. The access time
  // is taken by compare-and-swap, so that of the touches in one second one
  // moves the entry (here) or tells the Primary (on a member).
  node->NodeLock().Lock(0);
  const long now = Now();
  bool move = false;
  if (!(node->status & GXDSYNC_STATUS_DELETED)) {
    uint32_t last = node->lastAccessPush.load(std::memory_order_relaxed);
    while (now > static_cast<long>(last) && !move)
      move = node->lastAccessPush.compare_exchange_weak(last, static_cast<uint32_t>(now), std::memory_order_relaxed);
  }
  if (move && here) UpdateTimeoutEntry(node, now + node->timeout);
  if (move && primary) UpdatePersistentAccessTime(node);
  const uint32_t offset = node->accessOffset;
  node->NodeLock().Unlock(0);
  if (!move) {
    if (DSync_Debug) Debug("GXDSYNC_MSG_UPDATE_ACCSTIME skipped based on m_prev_call_of_UpdateAccessTime\n");
    return;
  }
  if (here && !primary) return;
  // A member tells the Primary, whose clock times the node; the Primary
  // tells its backups, which keep the access for a take-over.
  GXDSWriter w;
  GXDSEncode(w, GXDSAccessTime{node->getPath(), primary, offset});
  GXPtr<IGXBuffer> message = w.ToBuffer();
  if (!message) return;
  if (primary) {
    SendToBackups(message.get(), GXDSYNC_MSG_UPDATE_ACCSTIME);
    return;
  }
  uint32_t host = 0, port = 0;
  GetPrimary(&host, &port);
  GXPtr<IGXConn> conn;
  if (port == 0 || SendMsg(host, port, conn.put(), message.detach(), GXDSYNC_MSG_UPDATE_ACCSTIME, nullptr) != GX_OK)
    Log(GXMSG_DSYNC_SEND_FAILED, GX_SEV_WARNING, "Synch(UpdateAccessTime)");
}

// UPDATE_ACCSTIME at a backup: the access is timed by this engine's clock
// (the offset in the message is not used); a backup keeps no expiry entries.
void GXDSyncModule::UpdateAccessTimeOnBackup(GXDSyncNode* node) {
  if (DSync_Debug) Debug("Got an access time update, time=%ld\n", Now());
  node->NodeLock().Lock(1);
  if (node->timeout != 0 && !(node->options & (GXDSYNC_OPT_TIMEOUT_ABSOLUTE | GXDSYNC_OPT_TIMEOUT_CREATE)))
    node->accessOffset = static_cast<uint32_t>(Now() - static_cast<long>(node->baseTime));
  node->NodeLock().Unlock(1);
  UpdatePersistentAccessTime(node);
}
