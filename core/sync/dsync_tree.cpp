// The shape of the tree: creating a node under its parent, finding a node by
// its path, removing a leaf. This engine does the work itself in LOCAL mode
// and for nodes of its own (GXDSYNC_OPT_LOCAL); nodes the cluster keeps are
// made and removed by the Primary.
#include <cstring>

#include "dsync_callbacks.h"
#include "dsync_messages.h"
#include "dsync_module.h"
#include "dsync_node.h"

GXPtr<GXDSyncNode> GXDSyncModule::NodeLookup(const char* path, bool noUnpack) {
  if (!path) return {};
  GXPtr<GXDSyncNode> node;
  {
    std::lock_guard<std::mutex> hold(m_nodeTableMutex);
    node = GXPtr<GXDSyncNode>::Share(static_cast<GXDSyncNode*>(m_nodeTable.lookup(path)));
  }
  if (node && !noUnpack) ApplyPending(node.get());
  return node;
}

// The table keeps one reference; a node of that path already there is kept.
HRESULT GXDSyncModule::InsertNode(GXDSyncNode* node) {
  GXSerialOp* entry = GetOpNode(node->getPath());
  {
    std::lock_guard<std::mutex> hold(m_nodeTableMutex);
    if (!m_nodeTable.lookup(node->getPath())) {
      node->AddRef();
      node->pathEntry = entry;
      m_nodeTable.insert(node);
      return GX_OK;
    }
  }
  ReleaseOpNode(entry);
  return GXE_NOTAVAILABLE;
}

GXPtr<GXDSyncNode> GXDSyncModule::TakeNodeOut(const char* path) {
  GXPtr<GXDSyncNode> node;
  {
    std::lock_guard<std::mutex> hold(m_nodeTableMutex);
    node = GXPtr<GXDSyncNode>::Adopt(static_cast<GXDSyncNode*>(m_nodeTable.remove(path)));
  }
  if (node) ReleaseOpNode(std::exchange(node->pathEntry, nullptr));
  return node;
}

HRESULT GXDSyncModule::GetNode(const char* path, IGXDSyncNode** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GXPtr<GXDSyncNode> node = NodeLookup(path, false);
  if (node) {
    uint8_t gotRead = 0;
    if (ReaderStart(path, node.get(), &gotRead) != GX_OK) return GXE_NOTAVAILABLE;
    UpdateAccessTime(node.get());
    RdrWrFinish(path, 0, 0);
    *out = node.detach();
    return GX_OK;
  }
  // A member fetches a node it does not know from the Primary.
  if (!TreeLocal() && !TreePrimary() && MemberGetData(path, nullptr) == GX_OK && NodeLookup(path, true))
    return GetNode(path, out);
  if (!TreeLocal()) Debug("GetNode: couldn't find node in this cluster\n");
  return GXE_NOTAVAILABLE;
}

HRESULT GXDSyncModule::CreateChildNode(const char* path, IGXValList* attrs, long timeout, uint16_t options,
                                       IGXDSyncNode** out, const char* cbServiceName, unsigned long cbWhenFlag,
                                       const GXDSyncRequester& from) {
  if (out) *out = nullptr;
  if (!path) return GXE_POINTER;
  // Another engine's refused request is answered with status 0.
  auto refuse = [&] {
    if (from.Remote()) SendStatus(from.conn, from.replyId, 0);
    return GXE_NOTAVAILABLE;
  };
  if ((options & GXDSYNC_OPT_PERSISTENT) && (options & GXDSYNC_OPT_LOCAL)) return refuse();
  if (NodeLookup(path, true)) {
    Debug("CreateChildNode: node already exists\n");
    return refuse();
  }
  std::string parentPath, name;
  if (!GXDSyncSplitPath(path, &parentPath, &name) || std::strlen(path) > GXDSYNC_PATH_MAX) return refuse();
  GXPtr<GXDSyncNode> parent = NodeLookup(parentPath.c_str(), false);
  const bool local = TreeLocal();
  const bool localChild = (options & GXDSYNC_OPT_LOCAL) != 0;
  // A member leaves a parent it has no copy of for the Primary to check.
  const bool member = !local && !TreePrimary() && !localChild;
  if (!parent && !member) {
    Debug("CreateChildNode: can't find parent node %s\n", parentPath.c_str());
    return refuse();
  }
  if (parent) {
    if (parent->timeout != 0) {
      Debug("CreateChildNode: Parent %s has a timeout\n", parentPath.c_str());
      return refuse();
    }
    {
      GXDSyncOpHold entry(this, parentPath.c_str());
      if (!entry) return refuse();
      std::lock_guard<std::recursive_mutex> hold(entry->lock);
      if (parent->status & GXDSYNC_STATUS_DELETED) {
        Debug("Error: Child can't be created; parent node has been deleted\n");
        return refuse();
      }
    }
    const uint16_t parentType = parent->options & GXDSYNC_OPT_TYPEMASK;
    const uint16_t childType = options & GXDSYNC_OPT_TYPEMASK;
    if (parentType != childType &&
        ((parentType == GXDSYNC_OPT_LOCAL && childType != GXDSYNC_OPT_LOCAL) ||
         (parentType == GXDSYNC_OPT_CLUSTER && childType == GXDSYNC_OPT_DISTRIB))) {
      Debug("ERROR!: Parent's and child's types don't match\n");
      return refuse();
    }
  }
  if (member) return MemberCreateChild(path, attrs, timeout, options, out, cbServiceName, cbWhenFlag);
  const bool primary = !local && TreePrimary() && !localChild;
  if (from.Remote()) {
    // Only a member's creation of a node the cluster keeps comes here.
    if (!primary) return refuse();
    return PrimaryCreateChild(parentPath.c_str(), parent.get(), from);
  }

  // Made here: the parent held by Lock, the child's path by a reader admission.
  if (parent->Lock(1, nullptr, 0) != GX_OK) return GXE_NOTAVAILABLE;
  uint8_t gotRead = 0;
  if (ReaderStart(path, nullptr, &gotRead) != GX_OK) {
    parent->Unlock(1, nullptr, 0);
    return GXE_NOTAVAILABLE;
  }
  auto node = GXPtr<GXDSyncNode>::Adopt(new (std::nothrow) GXDSyncNode(this, path, attrs, options, Now()));
  HRESULT hr = node ? GX_OK : GXE_OUTOFMEMORY;
  if (node) {
    parent->NodeLock().Lock(1);
    // The Primary holds a read token of the child it makes; a write takes
    // the write token as every write does.
    node->status = primary ? GXDSYNC_STATUS_RDTOKEN : GXDSYNC_STATUS_RDTOKEN | GXDSYNC_STATUS_WRTOKEN;
    if (primary) node->SetMembers(new GXDSyncAddr(0, 0));
    node->timeout = static_cast<int32_t>(timeout);
    node->setCBServiceName(cbServiceName);
    node->cbWhenFlag = static_cast<uint32_t>(cbWhenFlag);
    hr = InsertNode(node.get());
    if (hr == GX_OK) parent->AddChildName(name.c_str(), true);
    parent->NodeLock().Unlock(1);
  }
  if (hr == GX_OK && timeout != 0) SetupTimeout(node.get());
  RdrWrFinish(path, 0, 0);
  // The Primary's backups keep copies of the nodes it keeps; a member's
  // local child under a replicated parent is named in the Primary's list.
  // The Primary's creation is done once its backups hold it, as a write is:
  // unconfirmed, it fails (the node stays the Primary's).
  const bool replicatedParent = !local && !(parent->options & GXDSYNC_OPT_LOCAL);
  bool unconfirmed = false;
  if (hr == GX_OK && replicatedParent && OnPrimary()) {
    const bool childHeld = localChild || SendNode(node.get(), true);
    const bool parentHeld = SendNode(parent.get(), true);
    unconfirmed = !childHeld || !parentHeld;
    if (unconfirmed) Log(GXMSG_DSYNC_UNCONFIRMED, GX_SEV_WARNING, path);
  } else if (hr == GX_OK && replicatedParent) {
    SendChildMsg(GXDSYNC_MSG_ADD_CHILD, parentPath.c_str(), name.c_str());
  }
  parent->Unlock(1, nullptr, 0);
  if (hr != GX_OK || unconfirmed) return GXE_NOTAVAILABLE;
  if (out) *out = node.detach();
  return GX_OK;
}

HRESULT GXDSyncModule::InvokeRemoval(GXDSyncNode* node, bool timedOut) {
  const uint32_t when = node->cbWhenFlag;
  if ((timedOut && (when & GXDSYNC_CB_WHEN_TIMEOUT)) || (!timedOut && (when & GXDSYNC_CB_WHEN_REMOVE)))
    return m_callbacks ? m_callbacks->Invoke(node, timedOut) : GXE_NOTAVAILABLE;
  return GX_OK;
}

HRESULT GXDSyncModule::RemoveNode(const char* path, GXDSyncNode* node, const GXDSyncRequester& from, bool timedOut) {
  if (!path) return GXE_POINTER;
  GXPtr<GXDSyncNode> held = node ? GXPtr<GXDSyncNode>::Share(node) : NodeLookup(path, true);
  if (!held) {
    Debug("Node is not in this cluster\n");
    if (from.Remote()) SendStatus(from.conn, from.replyId, 0);
    return GXE_NOTAVAILABLE;
  }
  HRESULT hr = RemoveNodeFromTree(path, held.get(), from);
  // A member's removal may finish later, in the queue service: its callback
  // runs there.
  if (hr != GX_OK || from.Remote()) return hr;
  if (TreeLocal() || TreePrimary() || (held->options & GXDSYNC_OPT_LOCAL)) return InvokeRemoval(held.get(), timedOut);
  return GX_OK;
}

// Whether this engine's write sections on the node are admissions (LOCAL
// mode, a node of its own, a member's copy) rather than the Primary's token.
static bool AdmitsWriters(GXDSyncModule* module, GXDSyncNode* node) {
  return module->TreeLocal() || (node->options & GXDSYNC_OPT_LOCAL) || !module->TreePrimary();
}

void GXDSyncModule::EndWrite(const char* path, GXDSyncNode* node) {
  if (AdmitsWriters(this, node)) {
    RdrWrFinish(path, 1, 0, node);
    return;
  }
  SetStatusBits(node, 0, GXDSYNC_STATUS_WRTOKEN);
  if (node->RequestsWaiting()) PostRclmProcess(path);
}

HRESULT GXDSyncModule::RemoveNodeFromTree(const char* path, GXDSyncNode* node, const GXDSyncRequester& from) {
  if (!TreeLocal() && !TreePrimary() && !(node->options & GXDSYNC_OPT_LOCAL)) {
    if (from.Remote()) {
      SendStatus(from.conn, from.replyId, 0);
      return GXE_NOTAVAILABLE;
    }
    return MemberRemoveNode(path, node);
  }
  auto refuse = [&] {
    if (from.Remote()) SendStatus(from.conn, from.replyId, 0);
    return GXE_NOTAVAILABLE;
  };
  GXDSyncOpHold entry(this, path);
  if (!entry) return refuse();
  {
    node->NodeLock().Lock(0);
    std::lock_guard<std::recursive_mutex> hold(entry->lock);
    const bool deleted = (node->status & GXDSYNC_STATUS_DELETED) != 0;
    const bool parent = node->ChildCount() > 0;
    node->NodeLock().Unlock(0);
    if (deleted) {
      Debug("RemoveNode: Node %s is already deleted\n", path);
      return refuse();
    }
    if (parent) {
      Debug("RemoveNode: Node %s, is not a leaf node\n", path);
      return refuse();
    }
  }
  uint32_t pending = 0;
  if (GetWrToken(path, node, GXDSYNC_TASK_REMVND, &pending, from) != GX_OK) {
    Debug("RemoveNode: can't get WRTOKEN for the node being deleted\n");
    return GXE_NOTAVAILABLE;
  }
  // Another engine's removal is finished by whoever serves its request.
  if (from.Remote()) return GX_OK;
  // A creation that waited for the token may have added a child meanwhile.
  node->NodeLock().Lock(1);
  const bool parent = node->ChildCount() > 0;
  node->NodeLock().Unlock(1);
  if (parent) {
    EndWrite(path, node);
    Debug("RemoveNode: Not a leaf node\n");
    return GXE_NOTAVAILABLE;
  }
  {
    GXPtr<IGXThread> self = CurrentThread();
    std::lock_guard<std::recursive_mutex> hold(entry->lock);
    node->status |= GXDSYNC_STATUS_STICKY;
    node->stickyOwner = self;
  }
  return DoRemoveNode(path, node, from);
}

HRESULT GXDSyncModule::DoRemoveNode(const char* path, GXDSyncNode* node, const GXDSyncRequester& from) {
  GXDSyncOpHold entry(this, path);
  if (!entry) return GXE_NOTAVAILABLE;
  const bool admitted = AdmitsWriters(this, node);
  const bool primary = !admitted;
  {
    std::lock_guard<std::recursive_mutex> hold(entry->lock);
    const uint16_t needed = GXDSYNC_STATUS_WRTOKEN | GXDSYNC_STATUS_STICKY;
    if ((node->status & needed) != needed) {
      Debug("DoRemoveNode: lost WRTOKEN; this shouldn't happen\n");
      node->status &= static_cast<uint16_t>(~GXDSYNC_STATUS_STICKY);
      node->stickyOwner.reset();
      if (admitted) RdrWrFinish(path, 1, 0);
      return GXE_NOTAVAILABLE;
    }
    node->status = GXDSYNC_STATUS_DELETED;
    node->stickyOwner.reset();
  }
  node->NodeLock().Lock(1);
  node->ClearMembers();
  node->NodeLock().Unlock(1);
  TakeNodeOut(path);
  RemoveTimeoutEntry(node);
  if (primary) SendNodeRemoved(path);
  {
    std::lock_guard<std::recursive_mutex> hold(entry->lock);
    ReleaseAllReqs(entry.get());
  }
  if (admitted) RdrWrFinish(path, 1, 0);
  // Requests still waiting for the node find it deleted; another engine's
  // removal at the head is answered when the parent's list has changed.
  std::deque<GXDSyncReqQNode> requests = node->TakeRequests();
  if (primary && from.Remote() && !requests.empty() && requests.front().port == from.port &&
      requests.front().host == from.host && requests.front().replyId == from.replyId)
    requests.pop_front();
  for (GXDSyncReqQNode& request : requests) {
    if (request.port == 0 && request.thread) request.thread->Post(0);
    if (request.port != 0 && request.conn) {
      Debug("Sending failure status to %x:%u, pConn=%p\n", request.host, request.port,
            static_cast<void*>(request.conn.get()));
      SendStatus(request.conn.get(), request.replyId, 0);
    }
  }
  if (primary && from.Remote()) InvokeRemoval(node, false);
  return RemoveChildName(path, from);
}

HRESULT GXDSyncModule::RemoveChildName(const char* childPath, const GXDSyncRequester& from) {
  std::string parentPath, name;
  if (!GXDSyncSplitPath(childPath, &parentPath, &name)) return GXE_NOTAVAILABLE;
  GXPtr<GXDSyncNode> parent = NodeLookup(parentPath.c_str(), false);
  if (parent && TreePrimary() && from.Remote()) {
    // The queue service removes the name and answers the remover.
    GXDSWriter w;
    GXDSEncodePath(w, name);
    GXPtr<IGXBuffer> request = w.ToBuffer();
    GXDSyncRequester named = from;
    named.request = request.get();
    uint32_t pending = 0;
    if (!request || GetWrToken(parentPath.c_str(), parent.get(), GXDSYNC_TASK_REMVCN, &pending, named) != GX_OK) {
      Debug("RemoveChildName: can't get WRTOKEN for the parent node\n");
      return GXE_NOTAVAILABLE;
    }
    return GX_OK;
  }
  uint32_t pending = 0;
  if (!parent || GetWrToken(parentPath.c_str(), parent.get(), GXDSYNC_TASK_REMVCN, &pending, from) != GX_OK) {
    Debug("RemoveChildName: can't get WRTOKEN for the parent node\n");
    if (from.Remote()) SendStatus(from.conn, from.replyId, 0);
    return GXE_NOTAVAILABLE;
  }
  GXDSyncOpHold entry(this, parentPath.c_str());
  GXPtr<IGXThread> self = CurrentThread();
  GXPtr<IGXThread> before;
  bool wasSticky;
  {
    std::lock_guard<std::recursive_mutex> hold(entry->lock);
    wasSticky = (parent->status & GXDSYNC_STATUS_STICKY) != 0;
    before = parent->stickyOwner;
    parent->status |= GXDSYNC_STATUS_STICKY;
    parent->stickyOwner = self;
  }
  parent->NodeLock().Lock(1);
  parent->DeleteChildName(name.c_str());
  parent->NodeLock().Unlock(1);
  const bool replicatedParent = !TreeLocal() && !(parent->options & GXDSYNC_OPT_LOCAL);
  // The Primary's removal is done once its backups hold the parent's list
  // (the NODE_REMOVED went before it on the same connections), as a write
  // is: unconfirmed, it fails (the node stays removed here).
  bool unconfirmed = false;
  if (replicatedParent && OnPrimary()) {
    unconfirmed = !SendNode(parent.get(), true);
    if (unconfirmed) Log(GXMSG_DSYNC_UNCONFIRMED, GX_SEV_WARNING, childPath);
  } else if (replicatedParent) {
    SendChildMsg(GXDSYNC_MSG_DEL_CHILD, parentPath.c_str(), name.c_str());
  }
  bool giveBack = false;
  {
    std::lock_guard<std::recursive_mutex> hold(entry->lock);
    // A parent this thread already held by Lock stays held.
    if (wasSticky) {
      parent->stickyOwner = before;
    } else {
      parent->status &= static_cast<uint16_t>(~GXDSYNC_STATUS_STICKY);
      parent->stickyOwner.reset();
      giveBack = parent->returnWriteToken != 0;
    }
  }
  if (!AdmitsWriters(this, parent.get())) {
    // The Primary's own write ends: the token is free for the queue.
    if (!wasSticky) EndWrite(parentPath.c_str(), parent.get());
    return unconfirmed ? GXE_NOTAVAILABLE : GX_OK;
  }
  if (giveBack) SendWrToken(parentPath.c_str());
  RdrWrFinish(parentPath.c_str(), 1, 0);
  return unconfirmed ? GXE_NOTAVAILABLE : GX_OK;
}
