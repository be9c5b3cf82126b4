// The Primary's copies on its backups: a changed node goes to every backup
// as NODE_BUNDLE, a new backup receives the whole tree as MEM_BUNDLE, and
// the member lists go to the engines that keep them.
#include <algorithm>
#include <cstring>

#include "dsync_messages.h"
#include "dsync_module.h"
#include "dsync_node.h"
#include "gx/bigendian.h"
#include "gx/conn.h"

namespace {

// The top byte is 8, the kind that GXDSyncProt tests with type >> 24, and the low 16 bits are left
// clear for the subtype that is ORed in.
constexpr unsigned long kTypeBase = 0x08010000;

}  // namespace

// Sends one way. A known connection is used directly and its result returned; without one SendMsg
// is given the address, and the connection it hands back is let go on return. The reference added
// for SendMsg leaves the caller's own untouched, so one buffer can go to several engines in a row.
HRESULT GXDSyncModule::SendTo(IGXConn* conn, uint32_t host, uint32_t port, uint32_t subtype, IGXBuffer* buffer) {
  if (!buffer) return GXE_POINTER;
  if (conn) return conn->SendBuffer(GXCONN_ONEWAY, kTypeBase | subtype, 0, buffer, 0);
  buffer->AddRef();
  GXPtr<IGXConn> made;
  return SendMsg(host, port, made.put(), buffer, subtype, nullptr);
}

// The results of the sends are dropped, so one backup that cannot be reached does not keep the
// message from the next. Connect calls this with the module lock held, which keeps m_backups still
// during the walk.
void GXDSyncModule::SendToBackupsLocked(IGXBuffer* buffer, uint32_t subtype) {
  const size_t count = std::min<size_t>(m_backups.size(), m_maxBackups);
  for (size_t i = 0; i < count; ++i)
    SendTo(m_backups[i]->conn.get(), m_backups[i]->host, m_backups[i]->port, subtype, buffer);
}

// Brings content that was taken in packed, and not yet unpacked, into the node. It takes the
// node's write lock itself, so SendNode and BuildBundle call it before they lock the node.
void GXDSyncModule::ApplyPending(GXDSyncNode* node) {
  if (!node || !node->ContentPending()) return;
  node->NodeLock().Lock(1);
  node->UnpackNodeContent(false);
  node->NodeLock().Unlock(1);
}

// True means that every active backup was sent the node and, with `confirmed`, that each answered
// status 1. A false result does not undo anything: the backups that could be reached still got the
// node.
bool GXDSyncModule::SendNode(GXDSyncNode* node, bool confirmed) {
  if (!node) return false;
  node->changedAt = static_cast<uint32_t>(Now());
  std::vector<GXPtr<IGXConn>> conns;
  bool unreached = false;
  // Only the connections are copied out, each with its own count, so the module lock is free
  // during the sends and the waiting, and a record released meanwhile does not take its connection
  // along.
  m_moduleLock.Lock(0);
  const size_t count = std::min<size_t>(m_curBackups, m_backups.size());
  for (size_t i = 0; i < count; ++i) {
    if (m_backups[i]->conn)
      conns.push_back(m_backups[i]->conn);
    else
      unreached = true;
  }
  m_moduleLock.Unlock(0);
  // With nothing to send on, the result is true only if there is no active backup at all and none
  // was lost before; an engine that simply has no backups is not held up.
  if (conns.empty()) return !unreached && !m_backupLost.load();
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  ApplyPending(node);
  // The size is taken and the node packed under one hold of the lock, so the buffer fits the
  // content that goes into it.
  node->NodeLock().Lock(1);
  const uint32_t size = node->GetNodeSize();
  HRESULT hr = buffer ? buffer->Alloc(size) : GXE_OUTOFMEMORY;
  if (hr == GX_OK) hr = node->PackNode(buffer->GetAddress(), size);
  if (hr != GX_OK) {
    node->NodeLock().Unlock(1);
    Log(GXMSG_DSYNC_PACK_FAILED, GX_SEV_WARNING, "SendNode");
    return false;
  }
  // The node lock stays held over the sends: the backups get the node's
  // changes in the order they were made. The answers are awaited after it.
  const unsigned long type = kTypeBase | GXDSYNC_MSG_NODE_BUNDLE;
  std::vector<std::pair<GXPtr<IGXConn>, GXPtr<IGXEvent>>> asked;
  // One active backup without a connection already settles the result as false, but the others are
  // still sent the node.
  bool held = !unreached;
  for (const GXPtr<IGXConn>& conn : conns) {
    GXPtr<IGXEvent> event;
    hr = confirmed ? conn->SendBufferRequest(type, buffer.get(), event.put())
                   : conn->SendBuffer(GXCONN_ONEWAY, type, 0, buffer.get(), 0);
    // A request that gave no event cannot be waited for, so it counts as a failed send.
    if (hr != GX_OK || (confirmed && !event)) {
      Debug("Update of the node %s, to a backup, failed\n", node->getPath());
      held = false;
    } else if (confirmed) {
      asked.emplace_back(conn, std::move(event));
    }
  }
  node->NodeLock().Unlock(1);
  for (auto& [conn, event] : asked) {
    GXPtr<IGXBuffer> reply;
    // Only a reply whose first four bytes are 00 00 00 01 counts. The status 0 that ConfirmBundle
    // gives to a sender it does not take for its Primary fails here, as does a reply shorter than
    // four bytes.
    const bool ok = AwaitReply(conn.get(), event.get(), reply.put()) == GX_OK && reply && reply->GetAddress() &&
                    reply->GetSize() >= 4 && gx::be::get32(reply->GetAddress()) == 1;
    if (!ok) {
      Debug("A backup did not confirm the node %s\n", node->getPath());
      held = false;
    }
  }
  // Only a confirmed round that every active backup answered clears the mark; a one-way send
  // proves nothing about what arrived.
  if (confirmed && held) m_backupLost = false;
  return held;
}

// Called as soon as the bundle is queued, before it is applied. Status 1 goes only to the engine
// this one holds as its Primary; while the known Primary has port 0 no sender matches and the
// answer is 0.
void GXDSyncModule::ConfirmBundle(IGXConn* conn, unsigned long requestId) {
  if (!conn || !requestId) return;
  uint32_t host = 0, port = 0, primaryHost = 0, primaryPort = 0;
  PeerOf(conn, &host, &port);
  GetPrimary(&primaryHost, &primaryPort);
  const bool fromPrimary = primaryPort != 0 && host == primaryHost && port == primaryPort;
  SendStatus(conn, requestId, fromPrimary ? 1 : 0);
}

// Each node is written as a 4-byte link and then its packed form; the link holds the offset of the
// next node, 0 at the last. With packed sizes 100 and 60 in an empty writer, the first node is at
// 0 and the second at 104, so the link at 0 becomes 104, the link at 104 stays 0, and the bundle
// is 168 bytes long.
HRESULT GXDSyncModule::BuildBundle(GXDSWriter* out, size_t* count) {
  *count = 0;
  std::vector<GXPtr<GXDSyncNode>> nodes;
  {
    std::lock_guard<std::mutex> hold(m_nodeTableMutex);
    // The position of the walk is kept in the table itself, so the mutex must cover it from the
    // reset to the last element. The packing waits until it is released and works on counted
    // nodes.
    m_nodeTable.resetPosition();
    while (GXHashEl* el = m_nodeTable.getNextElement()) {
      auto* node = static_cast<GXDSyncNode*>(el);
      if (!node->queueBusy) nodes.push_back(GXPtr<GXDSyncNode>::Share(node));
    }
  }
  std::vector<uint8_t>& bytes = out->Data();
  // SIZE_MAX stands for no node written yet; 0 would not do, being the offset of the first node.
  size_t previous = SIZE_MAX;
  for (const GXPtr<GXDSyncNode>& node : nodes) {
    ApplyPending(node.get());
    node->NodeLock().Lock(0);
    const uint32_t size = node->GetNodeSize();
    const size_t at = bytes.size();
    bytes.resize(at + 4 + size);
    const HRESULT hr = node->PackNode(bytes.data() + at + 4, size);
    node->NodeLock().Unlock(0);
    if (hr != GX_OK) {
      // The bytes of a node that does not pack are cut off again. The link of the node before it
      // is set only after a successful pack, so the chain runs on to the next good node.
      bytes.resize(at);
      continue;
    }
    if (previous != SIZE_MAX) gx::be::put32(bytes.data() + previous, static_cast<uint32_t>(at));
    gx::be::put32(bytes.data() + at, 0);
    previous = at;
    ++*count;
  }
  // Links are 32 bits wide, so a longer bundle could not be chained; the caller gets an error and
  // sends nothing.
  if (bytes.size() > UINT32_MAX) return GXE_OUTOFMEMORY;
  return GX_OK;
}

// Updates the nodes that exist and makes those that do not. When memory runs out the nodes already
// applied stay and the rest of the list is left.
void GXDSyncModule::ApplyNodes(std::vector<GXDSPackedNode>* nodes, const char* where) {
  for (GXDSPackedNode& packed : *nodes) {
    GXPtr<GXDSyncNode> node = NodeLookup(packed.path.c_str(), true);
    const bool made = !node;
    if (made) {
      node = GXPtr<GXDSyncNode>::Adopt(new (std::nothrow)
                                           GXDSyncNode(this, packed.path.c_str(), nullptr, packed.options, Now()));
      if (!node) {
        Log(GXMSG_DSYNC_UNPACK_FAILED, GX_SEV_ERROR, where);
        return;
      }
    }
    Debug("%s: path=%s\n", where, packed.path.c_str());
    // UnpackNode is given `packed` by move, so the path needed further down is copied first.
    const std::string path = packed.path;
    node->NodeLock().Lock(1);
    node->UnpackNode(std::move(packed), made, true);
    node->NodeLock().Unlock(1);
    // A new node enters the table only after it was unpacked, so no other thread can find it there
    // empty.
    if (made && InsertNode(node.get()) != GX_OK) {
      // A node made for the path meanwhile gives way to the Primary's.
      TakeNodeOut(path.c_str());
      InsertNode(node.get());
    }
  }
}

GXPtr<IGXBuffer> GXDSyncModule::PackBackupList() {
  if (m_maxBackups == 0) {
    Debug("No backups configured\n");
    return {};
  }
  GXDSBackupList list;
  const size_t count = std::min<size_t>(m_curBackups, m_backups.size());
  for (size_t i = 0; i < count; ++i) list.entries.push_back({m_backups[i]->host, m_backups[i]->port, m_backups[i]->rank});
  list.maxBackups = m_maxBackups;
  // The number sent is that of the entries packed, not m_curBackups: with m_curBackups 3 and only
  // two records, the receiver is told 2.
  list.curBackups = static_cast<uint32_t>(count);
  GXDSWriter w;
  GXDSEncode(w, list);
  return w.ToBuffer();
}

GXPtr<IGXBuffer> GXDSyncModule::PackSecList() {
  std::vector<GXDSMemberEntry> entries;
  for (const GXDSyncServer* s : m_secondaries) entries.push_back({s->host, s->port, s->rank});
  GXDSWriter w;
  GXDSEncodeSecList(w, entries);
  return w.ToBuffer();
}

GXPtr<IGXBuffer> GXDSyncModule::PackClientList() {
  std::vector<GXDSMemberEntry> entries;
  // Clients have no rank; the entry type is shared with the server lists, so 0 fills the field.
  for (const GXDSyncClient* c : m_clients) entries.push_back({c->host, c->port, 0});
  GXDSWriter w;
  GXDSEncodeClientList(w, entries);
  return w.ToBuffer();
}

// Replaces the whole list under the module's write lock. The new records have no connection, so
// SendTo reaches these engines by address, and SendNode counts them as unreached.
void GXDSyncModule::UnpackBackupList(const GXDSBackupList& list) {
  m_moduleLock.Lock(1);
  for (GXDSyncServer* s : m_backups) s->Release();
  m_backups.clear();
  for (const GXDSMemberEntry& e : list.entries) AddSecondary(e.host, e.port, nullptr, e.rank, false);
  m_maxBackups = list.maxBackups;
  m_curBackups = list.curBackups;
  m_moduleLock.Unlock(1);
  Debug("UnpackBackupList: maxBackups=%u, curBackups=%u\n", list.maxBackups, list.curBackups);
}

void GXDSyncModule::UnpackSecList(const std::vector<GXDSMemberEntry>& list) {
  Debug("NEW_SEC_LIST:\n");
  m_moduleLock.Lock(1);
  for (GXDSyncServer* s : m_secondaries) s->Release();
  m_secondaries.clear();
  for (const GXDSMemberEntry& e : list) AddSecondary(e.host, e.port, nullptr, e.rank, true);
  m_moduleLock.Unlock(1);
}

void GXDSyncModule::UnpackClntList(const std::vector<GXDSMemberEntry>& list) {
  m_moduleLock.Lock(1);
  // Releasing a record also lets go of its connection; the records made below start without one.
  // Each goes in at the head, so entries A, B, C end up as C, B, A.
  for (GXDSyncClient* c : m_clients) c->Release();
  m_clients.clear();
  for (const GXDSMemberEntry& e : list)
    if (auto* record = new (std::nothrow) GXDSyncClient(e.host, e.port, nullptr))
      m_clients.insert(m_clients.begin(), record);
  m_moduleLock.Unlock(1);
}

// Steps after a secondary was made a backup: the backup list to every
// secondary and client, the secondary and backup lists to the backups, the
// client list to the new backup.
void GXDSyncModule::SendNominationLists(GXDSyncServer* chosen) {
  // One packed buffer serves all the receivers of a list. If the backup list cannot be packed, the
  // secondary and client lists are still sent.
  GXPtr<IGXBuffer> backups = PackBackupList();
  if (!backups) Debug("Nominate: PackBackupList failed\n");
  if (backups) {
    Debug("Nominate: about to send BACKUP_LIST\n");
    for (GXDSyncServer* s : m_secondaries) SendTo(s->conn.get(), s->host, s->port, GXDSYNC_MSG_NEW_BACKUP_LIST, backups.get());
    for (GXDSyncClient* c : m_clients) SendTo(c->conn.get(), c->host, c->port, GXDSYNC_MSG_NEW_BACKUP_LIST, backups.get());
  }
  // A lowered maximum can leave more records than may be active; only the first m_maxBackups of
  // them are written to.
  const size_t active = std::min<size_t>(m_backups.size(), m_maxBackups);
  if (GXPtr<IGXBuffer> secondaries = PackSecList()) {
    Debug("Nominate: about to send SEC_LIST\n");
    for (size_t i = 0; i < active; ++i)
      SendTo(m_backups[i]->conn.get(), m_backups[i]->host, m_backups[i]->port, GXDSYNC_MSG_NEW_SEC_LIST,
             secondaries.get());
    if (backups) {
      Debug("Nominate: about to send BACKUP_LIST to backups\n");
      for (size_t i = 0; i < active; ++i)
        SendTo(m_backups[i]->conn.get(), m_backups[i]->host, m_backups[i]->port, GXDSYNC_MSG_NEW_BACKUP_LIST,
               backups.get());
    }
  } else {
    Log(GXMSG_DSYNC_SEC_LIST_FAILED, GX_SEV_WARNING, "Nominate");
  }
  if (GXPtr<IGXBuffer> clients = PackClientList())
    SendTo(chosen->conn.get(), chosen->host, chosen->port, GXDSYNC_MSG_NEW_CLIENT_LIST, clients.get());
  else
    Log(GXMSG_DSYNC_CLIENT_LIST_FAILED, GX_SEV_WARNING, "Nominate");
}

HRESULT GXDSyncModule::SendTree(GXDSyncServer* chosen) {
  // The lock and the m_bundling mark cover the building as well as the sending, up to and
  // including the persistent files.
  m_bundleLock.Lock(1);
  m_bundling = true;
  GXDSWriter bundle;
  size_t count = 0;
  HRESULT hr = BuildBundle(&bundle, &count);
  GXPtr<IGXBuffer> buffer = hr == GX_OK ? bundle.ToBuffer() : GXPtr<IGXBuffer>();
  // Any failure to build the bundle is reported as out of memory, whatever BuildBundle returned.
  if (!buffer) hr = GXE_OUTOFMEMORY;
  if (hr == GX_OK) hr = SendTo(chosen->conn.get(), chosen->host, chosen->port, GXDSYNC_MSG_MEM_BUNDLE, buffer.get());
  if (hr != GX_OK) Debug("NominateBackup: MEM_BUNDLE send failed\n");
  else Debug("NominateBackup: MEM_BUNDLE of %zu nodes sent\n", count);
  // The persistent files follow the tree.
  if (hr == GX_OK) SendPersBundle(chosen);
  m_bundling = false;
  m_bundleLock.Unlock(1);
  return hr;
}

// A backup that could not be given the tree is dropped as a broken one is:
// its connection closed, its record unlinked.
void GXDSyncModule::DropBackup(GXDSyncServer* backup) {
  auto it = std::find(m_backups.begin(), m_backups.end(), backup);
  if (it == m_backups.end()) return;
  // The position is needed before the erase, to tell whether an active backup goes: with
  // m_curBackups 2, dropping index 1 leaves 1, while dropping index 2 leaves 2.
  const size_t index = static_cast<size_t>(it - m_backups.begin());
  m_backups.erase(it);
  if (index < m_curBackups) --m_curBackups;
  if (backup->conn) backup->conn->Close();
  char text[64];
  std::snprintf(text, sizeof text, "%x:%u", backup->host, backup->port);
  Log(GXMSG_DSYNC_BACKUP_DROPPED, GX_SEV_WARNING, text);
  // The release comes last because the log text and the close still read the record, which may be
  // deleted here.
  backup->Release();
}

// ---- the persistent files on the backups -------------------------------------

HRESULT GXDSyncModule::SendPersBundle(GXDSyncServer* server) {
  std::vector<uint8_t> bundle;
  if (!m_pers.PackBundle(&bundle)) {
    Debug("SendPersBundle: read of data file failed\n");
    return GXE_NOTAVAILABLE;
  }
  if (bundle.empty()) return GX_OK;  // no index file here
  GXDSWriter w;
  w.Bytes(bundle.data(), bundle.size());
  GXPtr<IGXBuffer> buffer = w.ToBuffer();
  if (!buffer) return GXE_OUTOFMEMORY;
  HRESULT hr = SendTo(server->conn.get(), server->host, server->port, GXDSYNC_MSG_PERS_BUNDLE, buffer.get());
  if (hr != GX_OK) Debug("SendPersBundle: SendBuffer failed\n");
  return hr;
}

// The number is written to this engine's own index first, and the backups are told only if that
// succeeded.
HRESULT GXDSyncModule::SetupNewPersGenNumber() {
  uint16_t generation = 0;
  HRESULT hr = GX_OK;
  if (!m_pers.NextGeneration(&generation, &hr)) return GX_OK;  // no index image
  if (hr != GX_OK) return hr;
  GXDSWriter w;
  w.U16(generation);
  if (GXPtr<IGXBuffer> message = w.ToBuffer()) SendToBackups(message.get(), GXDSYNC_MSG_NEW_PERS_GEN_NUM);
  return GX_OK;
}

void GXDSyncModule::UpdatePersistentAccessTime(GXDSyncNode* node) {
  if (node && (node->options & GXDSYNC_OPT_PERSISTENT)) m_pers.UpdateAccessTime(node->persSlot, node->accessOffset);
}
