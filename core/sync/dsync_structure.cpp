// Creating and removing the nodes the cluster keeps, from any engine. A
// member asks the Primary (CREATE_CHILDNODE, REMOVE_NODE) and adjusts its
// own copy after the answer; the Primary makes the change under the write
// token of the node concerned (the parent for a creation, the node and then
// its parent for a removal), tells its backups and, for a removal, the whole
// cluster (NODE_REMOVED). A member's local child under a replicated parent
// reaches the Primary's child list as ADD_CHILD and DEL_CHILD.
#include <chrono>
#include <cstring>

#include "dsync_messages.h"
#include "dsync_module.h"
#include "dsync_node.h"
#include "gx/bigendian.h"
#include "gx/conn.h"

namespace {

uint32_t ReplyStatus(IGXBuffer* reply) {
  if (!reply || !reply->GetAddress() || reply->GetSize() < 4) return 0;
  return gx::be::get32(reply->GetAddress());
}

}  // namespace

// ---- a member's side ---------------------------------------------------------

HRESULT GXDSyncModule::MemberCreateChild(const char* path, IGXValList* attrs, long timeout, uint16_t options,
                                         IGXDSyncNode** out, const char* cbServiceName, unsigned long cbWhenFlag) {
  GXDSCreateChild m;
  m.host = m_ownHost;
  m.port = m_ownPort;
  m.path = path;
  m.options = options;
  m.timeout = static_cast<uint32_t>(timeout);
  m.cbService = cbServiceName ? cbServiceName : "";
  m.cbFlags = static_cast<uint32_t>(cbWhenFlag);
  m.attrs = GXPtr<IGXValList>::Share(attrs);
  GXDSWriter w;
  if (GXDSEncode(w, m) != GX_OK) {
    Debug("CreateChildNode: Error - Marshal failed\n");
    return GXE_NOTAVAILABLE;
  }
  GXPtr<IGXBuffer> request = w.ToBuffer();
  if (!request) {
    Debug("CreateChildNode: Error - Alloc or GetAddress failed\n");
    return GXE_NOTAVAILABLE;
  }
  // The reader admission keeps this engine's other threads off the path
  // until the copy is made.
  uint8_t gotRead = 0;
  if (ReaderStart(path, nullptr, &gotRead) != GX_OK) return GXE_NOTAVAILABLE;
  HRESULT hr = GXE_NOTAVAILABLE;
  if (NodeLookup(path, true)) {
    Debug("CreateChidNode: Node %s already exists\n", path);
  } else {
    HRESULT sent = GX_OK;
    GXPtr<IGXBuffer> reply = AskPrimary(std::move(request), GXDSYNC_MSG_CREATE_CHILDNODE, &sent);
    if (sent != GX_OK)
      Debug("CCN: SendRecvP failed(0x%x)\n", static_cast<unsigned>(sent));
    else if (ReplyStatus(reply.get()) != 1)
      Debug("CreateChildNode: failed\n");
    else
      hr = InstallCreated(path, attrs, timeout, options, out, cbServiceName, cbWhenFlag);
  }
  RdrWrFinish(path, 0, 0);
  return hr;
}

// The member's copy of a node the Primary made for it: it holds the read
// token. Its time-out is the Primary's to run.
HRESULT GXDSyncModule::InstallCreated(const char* path, IGXValList* attrs, long timeout, uint16_t options,
                                      IGXDSyncNode** out, const char* cbServiceName, unsigned long cbWhenFlag) {
  GXPtr<GXDSyncNode> node = NodeLookup(path, true);
  if (!node) {
    node = GXPtr<GXDSyncNode>::Adopt(new (std::nothrow) GXDSyncNode(this, path, attrs, options, Now()));
    if (!node) return GXE_OUTOFMEMORY;
    node->timeout = static_cast<int32_t>(timeout);
    node->setCBServiceName(cbServiceName);
    node->cbWhenFlag = static_cast<uint32_t>(cbWhenFlag);
    node->status = GXDSYNC_STATUS_RDTOKEN;
    if (InsertNode(node.get()) != GX_OK) node = NodeLookup(path, true);  // fetched meanwhile
    if (!node) return GXE_NOTAVAILABLE;
  }
  {
    GXDSyncOpHold entry(this, path);
    if (entry) {
      std::lock_guard<std::recursive_mutex> hold(entry->lock);
      node->status |= GXDSYNC_STATUS_RDTOKEN;
    }
  }
  if (out) *out = node.detach();
  return GX_OK;
}

HRESULT GXDSyncModule::MemberRemoveNode(const char* path, GXDSyncNode* node) {
  if (node->status & GXDSYNC_STATUS_DELETED) {
    Debug("Node is already deleted\n");
    return GXE_NOTAVAILABLE;
  }
  GXPtr<IGXBuffer> request = PathRequest(path);
  if (!request) {
    Debug("RemoveNode: buffer creation failed\n");
    return GXE_NOTAVAILABLE;
  }
  uint8_t gotWrite = 0;
  if (WriterStart(path, node, &gotWrite, GXDSYNC_INTENT_STICKY, 0) != GX_OK) return GXE_NOTAVAILABLE;
  // A write token held here goes back first (with any change it owes), so
  // that the Primary need not reclaim it from the remover.
  if (node->status & GXDSYNC_STATUS_WRTOKEN) SendWrToken(path);
  std::shared_ptr<RemovalWait> wait = OpenRemovalWait(path);
  HRESULT hr = GXE_NOTAVAILABLE;
  if (node->status & GXDSYNC_STATUS_DELETED) {
    Debug("RemoveNode: %s got deleted\n", path);
  } else {
    HRESULT sent = GX_OK;
    GXPtr<IGXBuffer> reply = AskPrimary(std::move(request), GXDSYNC_MSG_REMOVE_NODE, &sent);
    if (sent != GX_OK) {
      Debug("RemoveNode: SendRecvP failed(0x%x)\n", static_cast<unsigned>(sent));
    } else if (ReplyStatus(reply.get()) != 1) {
      Debug("RemoveNode: failed\n");
    } else {
      // The Primary removed it: NODE_REMOVED is on its way (mostly here
      // before the answer). The copy goes either way once it came or the
      // wait ran out: the node is no longer the cluster's.
      if (wait) {
        std::unique_lock<std::mutex> hold(wait->mutex);
        wait->signalled.wait_for(hold, std::chrono::seconds(m_replyTimeout), [&] { return wait->done; });
      }
      DropRemoved(path, node);
      hr = GX_OK;
    }
  }
  CloseRemovalWait(path);
  RdrWrFinish(path, GXDSYNC_INTENT_STICKY, 0, node);
  return hr;
}

std::shared_ptr<GXDSyncModule::RemovalWait> GXDSyncModule::OpenRemovalWait(const char* path) {
  auto wait = std::make_shared<RemovalWait>();
  std::lock_guard<std::mutex> hold(m_removalMutex);
  m_removals[path] = wait;
  return wait;
}

void GXDSyncModule::CloseRemovalWait(const char* path) {
  std::lock_guard<std::mutex> hold(m_removalMutex);
  m_removals.erase(path);
}

void GXDSyncModule::SignalRemoved(const std::string& path) {
  std::shared_ptr<RemovalWait> wait;
  {
    std::lock_guard<std::mutex> hold(m_removalMutex);
    auto it = m_removals.find(path);
    if (it == m_removals.end()) return;
    wait = it->second;
  }
  Debug("NODE_REMOVED: resuming remover Thr.\n");
  std::lock_guard<std::mutex> hold(wait->mutex);
  wait->done = true;
  wait->signalled.notify_all();
}

// The copy is deleted: the threads waiting on the path wake and find it so.
void GXDSyncModule::DropRemoved(const char* path, GXDSyncNode* node) {
  {
    GXDSyncOpHold entry(this, path);
    if (entry) {
      std::lock_guard<std::recursive_mutex> hold(entry->lock);
      node->status = GXDSYNC_STATUS_DELETED;
      ReleaseAllReqs(entry.get());
    }
  }
  GXPtr<GXDSyncNode> current = NodeLookup(path, true);
  if (current.get() == node) TakeNodeOut(path);
}

// NODE_REMOVED from the Primary. A backup drops its copy; a member drops a
// copy that holds no token and no thread's section (one that does came
// after the removal, or is in use).
void GXDSyncModule::OnNodeRemoved(const std::string& path) {
  const bool backup = (Mode() & GXDSYNC_MODE_BACKUP) != 0;
  GXPtr<GXDSyncNode> node = NodeLookup(path.c_str(), backup);
  if (!node) {
    Debug("NODE_REMOVED: can't find the node %s\n", path.c_str());
  } else if (backup) {
    RemoveTimeoutEntry(node.get());
    TakeNodeOut(path.c_str());
  } else {
    uint16_t bits = 0;
    {
      GXDSyncOpHold entry(this, path.c_str());
      if (entry) {
        std::lock_guard<std::recursive_mutex> hold(entry->lock);
        bits = node->status & (GXDSYNC_STATUS_RDTOKEN | GXDSYNC_STATUS_WRTOKEN | 4 | GXDSYNC_STATUS_STICKY);
        if (!bits) {
          node->status = GXDSYNC_STATUS_DELETED;
          ReleaseAllReqs(entry.get());
        }
      }
    }
    if (bits) {
      Debug("NODE_REMOVED: Status for %s is %x\n", path.c_str(), bits);
    } else if (NodeLookup(path.c_str(), true).get() == node.get()) {
      TakeNodeOut(path.c_str());
    }
  }
  SignalRemoved(path);
}

// ---- the Primary's side --------------------------------------------------------

// A removal's NODE_REMOVED to the backups and to every other member. A
// member it could not reach keeps a copy the cluster no longer has: its
// connection is closed, so that it gives its copies up and joins again.
void GXDSyncModule::SendNodeRemoved(const char* path) {
  GXDSWriter w;
  GXDSEncodePath(w, path);
  GXPtr<IGXBuffer> message = w.ToBuffer();
  if (!message) return;
  SendToBackups(message.get(), GXDSYNC_MSG_NODE_REMOVED);
  for (const Member& lost : SendToCluster(GXDSYNC_MSG_NODE_REMOVED, message.get())) CloseMemberConn(lost.host, lost.port);
}

void GXDSyncModule::CloseMemberConn(uint32_t host, uint32_t port) {
  GXPtr<IGXConn> conn;
  m_moduleLock.Lock(0);
  for (GXDSyncServer* s : m_secondaries)
    if (!conn && s->host == host && s->port == port) conn = s->conn;
  for (GXDSyncClient* c : m_clients)
    if (!conn && c->host == host && c->port == port) conn = c->conn;
  m_moduleLock.Unlock(0);
  if (!conn) return;
  Debug("NODE_REMOVED could not reach %x:%u; its connection is closed\n", host, port);
  conn->Close();
}

// A remote structural request at the head of the node's queue, its tokens
// back: done here, and answered.
void GXDSyncModule::FinishStructural(GXDSyncNode* node, const GXDSyncReqQNode& head, bool noQueueService,
                                     uint8_t* moreQueued) {
  const GXDSyncRequester from{head.host, head.port, head.replyId, head.buffer.get(), head.conn.get()};
  switch (head.task) {
    case GXDSYNC_TASK_CRTCN: FinishCreate(node, head, noQueueService, moreQueued); return;
    case GXDSYNC_TASK_REMVND: {
      node->NodeLock().Lock(0);
      const bool parent = node->ChildCount() > 0;
      node->NodeLock().Unlock(0);
      if (parent) {
        // A creation queued before the removal added a child.
        Debug("RemoveNode: Not a leaf node\n");
        EndStructural(node, head, 0, noQueueService, moreQueued);
        return;
      }
      SetStatusBits(node, GXDSYNC_STATUS_WRTOKEN | GXDSYNC_STATUS_STICKY, 0);
      DoRemoveNode(node->getPath(), node, from);
      return;
    }
    case GXDSYNC_TASK_REMVCN: {
      std::string name;
      if (head.buffer && head.buffer->GetAddress()) {
        GXDSCursor in(head.buffer->GetAddress(), head.buffer->GetSize());
        GXDSDecodePath(in, &name);
      }
      node->NodeLock().Lock(1);
      if (!name.empty()) node->DeleteChildName(name.c_str());
      node->NodeLock().Unlock(1);
      // The removal is answered once the backups hold the parent's list
      // (its NODE_REMOVED went before it on the same connections).
      const bool held = SendNode(node, true);
      if (!held) Log(GXMSG_DSYNC_UNCONFIRMED, GX_SEV_WARNING, node->getPath());
      EndStructural(node, head, held ? 1 : 0, noQueueService, moreQueued);
      return;
    }
    default: Debug("Invalid task for ServeRequest\n");
  }
}

// The structural request is done: the node is free again, the request
// leaves the queue with its answer, and the queue goes on.
void GXDSyncModule::EndStructural(GXDSyncNode* node, const GXDSyncReqQNode& head, uint32_t status, bool noQueueService,
                                  uint8_t* moreQueued) {
  SetQueueBusy(node, 0);
  node->NodeLock().Lock(1);
  node->ClearWriter();
  node->NodeLock().Unlock(1);
  SetStatusBits(node, 0, GXDSYNC_STATUS_WRTOKEN | GXDSYNC_STATUS_STICKY);
  const bool more = node->DequeueRequest() != 0;
  if (moreQueued) *moreQueued = more;
  if (head.conn) SendStatus(head.conn.get(), head.replyId, status);
  if (status == 0) Debug("Sending failure status to %x:%u\n", head.host, head.port);
  if (more && !noQueueService) PostRclmProcess(node->getPath());
}

void GXDSyncModule::FinishCreate(GXDSyncNode* parent, const GXDSyncReqQNode& head, bool noQueueService,
                                 uint8_t* moreQueued) {
  GXDSCreateChild m;
  bool decoded = false;
  if (head.buffer && head.buffer->GetAddress()) {
    GXDSCursor in(head.buffer->GetAddress(), head.buffer->GetSize());
    decoded = GXDSDecode(in, &m);
  }
  std::string parentPath, name;
  if (!decoded || !GXDSyncSplitPath(m.path.c_str(), &parentPath, &name) || parentPath != parent->getPath()) {
    Log(GXMSG_DSYNC_BAD_ATTRS, GX_SEV_WARNING, "Inval:CREATE_CHILDNODE");
    EndStructural(parent, head, 0, noQueueService, moreQueued);
    return;
  }
  HRESULT hr = GXE_NOTAVAILABLE;
  GXPtr<GXDSyncNode> child;
  {
    std::lock_guard<std::mutex> parentLock(parent->ParentLock());
    if (NodeLookup(m.path.c_str(), true)) {
      Debug("ServeRequest: got WRTOKEN for parent, but child already exists; sending failure to %x:%u\n", head.host,
            head.port);
    } else {
      child = GXPtr<GXDSyncNode>::Adopt(new (std::nothrow)
                                            GXDSyncNode(this, m.path.c_str(), m.attrs.get(), m.options, Now()));
      if (child) {
        child->timeout = static_cast<int32_t>(m.timeout);
        child->setCBServiceName(m.cbService.c_str());
        child->cbWhenFlag = m.cbFlags;
        // The requester holds the new node's read token.
        child->SetMembers(new GXDSyncAddr(head.host, head.port));
        hr = InsertNode(child.get());
      }
      if (hr == GX_OK) {
        parent->NodeLock().Lock(1);
        parent->AddChildName(name.c_str(), true);
        parent->NodeLock().Unlock(1);
      }
    }
  }
  if (hr != GX_OK) {
    EndStructural(parent, head, 0, noQueueService, moreQueued);
    return;
  }
  if (child->timeout != 0) SetupTimeout(child.get());
  // The creation is answered once the backups hold the parent's list and
  // the child, as a write is: unconfirmed, it fails (the node stays the
  // Primary's, and goes to the next backup with the tree).
  const bool parentHeld = SendNode(parent, true);
  const bool childHeld = SendNode(child.get(), true);
  if (!parentHeld || !childHeld) Log(GXMSG_DSYNC_UNCONFIRMED, GX_SEV_WARNING, child->getPath());
  EndStructural(parent, head, parentHeld && childHeld ? 1 : 0, noQueueService, moreQueued);
}

// CREATE_CHILDNODE from a member: the parent's write token for the
// creation; the queue service makes the child when the token is back.
HRESULT GXDSyncModule::PrimaryCreateChild(const char* parentPath, GXDSyncNode* parent, const GXDSyncRequester& from) {
  uint32_t pending = 0;
  if (GetWrToken(parentPath, parent, GXDSYNC_TASK_CRTCN, &pending, from) != GX_OK) {
    Debug("CreateChildNode: can't get WRTOKEN for the parent node\n");
    return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

// ADD_CHILD and DEL_CHILD at the Primary: a member's local child under a
// node the cluster keeps.
void GXDSyncModule::OnChildMsg(uint32_t subtype, const GXDSChildMsg& m) {
  GXPtr<GXDSyncNode> parent = NodeLookup(m.NodePath().c_str(), false);
  if (!parent || (parent->options & GXDSYNC_OPT_LOCAL)) {
    if (DSync_Debug)
      Log(GXMSG_DSYNC_UNKNOWN_PATH, GX_SEV_WARNING,
          ((subtype == GXDSYNC_MSG_ADD_CHILD ? "ADD_CHILD: " : "DEL_CHILD: ") + m.NodePath()).c_str());
    return;
  }
  parent->NodeLock().Lock(1);
  if (subtype == GXDSYNC_MSG_ADD_CHILD)
    parent->AddChildName(m.ChildName().c_str(), true);
  else
    parent->DeleteChildName(m.ChildName().c_str());
  parent->NodeLock().Unlock(1);
  SendNode(parent.get());
}

// A member's change of a replicated parent's child list for a child of its
// own, sent with retries.
void GXDSyncModule::SendChildMsg(uint32_t subtype, const char* parentPath, const char* name) {
  GXPtr<IGXBuffer> message;
  if (GXDSChildMsg(parentPath, name).Pack(message.put()) != GX_OK) return;
  if (SendMsgP(message.get(), GXDSyncMessageType(subtype)) != GX_OK)
    Log(GXMSG_DSYNC_SEND_FAILED, GX_SEV_WARNING, subtype == GXDSYNC_MSG_ADD_CHILD ? "Synch(ADD_CHILD)" : "Synch(DEL_CHILD)");
}
