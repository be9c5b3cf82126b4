// The Primary's side of the tokens: per node a working set of the engines
// holding a read token, the writer, a queue of the requests waiting for the
// node, and the reclaim target. A request is served when it reaches the head
// of the queue and every token that conflicts with it came back; threads of
// the Primary wait (IGXThread::Suspend) until whoever serves their request
// resumes them (Post).
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dsync_messages.h"
#include "dsync_module.h"
#include "dsync_node.h"
#include "gx/conn.h"
#include "gx/eventmgr.h"
#include "gx/iids.h"

namespace {

bool Structural(uint32_t task) {
  return task == GXDSYNC_TASK_CRTCN || task == GXDSYNC_TASK_REMVND || task == GXDSYNC_TASK_REMVCN;
}

}  // namespace

HRESULT GXDSyncModule::SendNodeData(GXDSyncNode* node, IGXConn* conn, unsigned long replyId, uint32_t kind) {
  if (!node || !conn) return GXE_POINTER;
  GXDSNodeData d;
  d.status = kind;
  d.hasContents = true;
  d.path = node->getPath();
  node->NodeLock().Lock(0);
  node->Children().ForEach([&](const std::string& name) { d.children.push_back(name); });
  d.attrs = node->getAttrList();
  d.options = node->options;
  d.accessOffset = node->accessOffset;
  d.timeout = static_cast<uint32_t>(node->timeout);
  d.cbService = node->getCBServiceName();
  d.cbFlags = node->cbWhenFlag;
  d.hasVersion = true;
  d.version = node->version.load();
  GXDSWriter w;
  HRESULT hr = GXDSEncode(w, d);
  node->NodeLock().Unlock(0);
  if (hr != GX_OK) return hr;
  return conn->Send(GXCONN_LAST_REPLY, 0, replyId, w.Data().data(), static_cast<unsigned long>(w.Data().size()), 0);
}

void GXDSyncModule::SetQueueBusy(GXDSyncNode* node, uint8_t busy) {
  m_bundleLock.Lock(0);
  node->queueBusy = busy;
  m_bundleLock.Unlock(0);
}

// The token bits are set here only by the Primary, for its own threads. A
// grant begun before this engine stepped down may end after the step down
// dropped its copies (the mode changes first, the copies go under the same
// lock): its bits are not set then, or the old, discarded value would pass
// for current, be read here and be written back over the other Primary's.
void GXDSyncModule::SetStatusBits(GXDSyncNode* node, uint16_t set, uint16_t clear) {
  GXDSyncOpHold entry(this, node->getPath());
  if (!entry) return;
  std::lock_guard<std::recursive_mutex> hold(entry->lock);
  constexpr uint16_t kTokens = GXDSYNC_STATUS_RDTOKEN | GXDSYNC_STATUS_WRTOKEN;
  if ((set & kTokens) && !TreePrimary() && !TreeLocal() && !(node->options & GXDSYNC_OPT_LOCAL)) {
    Debug("SetStatusBits: %s: a grant ended after this engine stepped down; no token is taken\n", node->getPath());
    set = static_cast<uint16_t>(set & ~kTokens);
  }
  node->status = static_cast<uint16_t>((node->status | set) & ~clear);
}

// A request that waited is done: its remote requester has its answer, a
// thread of the Primary is resumed.
void GXDSyncModule::Resume(const GXDSyncReqQNode& request) {
  if (request.port == 0 && request.thread) request.thread->Post(0);
}

void GXDSyncModule::GrantRdToken(GXDSyncNode* node, uint32_t host, uint32_t port, uint32_t task) {
  if (port == 0 || Structural(task)) host = port = 0;
  node->NodeLock().Lock(1);
  const bool added = node->AddMember(host, port);
  node->NodeLock().Unlock(1);
  if (!added) Debug("GrantRdToken: info: requestor already in WrkSet\n");
  if (port == 0) SetStatusBits(node, GXDSYNC_STATUS_RDTOKEN, 0);
  // A structural request's own entry lives only until its reclaims are
  // done: the backups get the node when the change is made.
  if (added && !Structural(task)) SendNode(node);
}

HRESULT GXDSyncModule::InvalRdrs(GXDSyncNode* node, const GXDSyncReqQNode& request, uint32_t* pending,
                                 bool noQueueService, uint8_t* moreQueued) {
  if (moreQueued) *moreQueued = 0;
  const char* path = node->getPath();
  // The requester's own read token does not conflict with its request, nor
  // with another engine's removal: its copy goes when the removal is done.
  const bool structural = Structural(request.task);
  const bool excludeSelf = !structural || (request.task == GXDSYNC_TASK_REMVND && request.port != 0);
  for (;;) {
    node->NodeLock().Lock(1);
    uint32_t host = 0, port = 0;
    const bool found = node->FirstMemberExcept(excludeSelf, request.host, request.port, &host, &port);
    if (!found) {
      node->NodeLock().Unlock(1);
      break;
    }
    node->RemoveMember(host, port);
    if (port == 0) {
      node->NodeLock().Unlock(1);
      SetStatusBits(node, 0, GXDSYNC_STATUS_RDTOKEN);
      if (!structural) SendNode(node);
      continue;
    }
    node->rclmHost = host;
    node->rclmPort = port;
    node->NodeLock().Unlock(1);
    SendNode(node);
    Debug("IR: sending msg to %x:%u; path=%s, task=%u\n", host, port, path, request.task);
    GXPtr<IGXBuffer> message = PathRequest(path);
    GXPtr<IGXConn> conn;
    if (message && SendMsg(host, port, conn.put(), message.detach(), GXDSYNC_MSG_RECLAIM_RDTOKEN, nullptr) == GX_OK) {
      Debug("InvalRdrs: SendMsg succeeded\n");
      WatchReclaim(node, host, port);
      // The answer continues the request; a thread of the Primary waits
      // for it here.
      const bool wait = request.port == 0 && pending && *pending == 0;
      if (pending) *pending |= 1;
      if (wait && request.thread) {
        request.thread->Suspend();
        return (node->status & GXDSYNC_STATUS_DELETED) ? GXE_NOTAVAILABLE : GX_OK;
      }
      return GX_OK;
    }
    Debug("InvalRdrs: SendMsg to %x:%u failed; path=%s & task=%u\n", host, port, path, request.task);
    node->NodeLock().Lock(1);
    node->rclmHost = node->rclmPort = 0;
    node->NodeLock().Unlock(1);
  }
  Debug("Inval(before ServeRequest): %x:%u, path=%s & task=%u\n", request.host, request.port, path, request.task);
  ServeRequest(node, pending, noQueueService, moreQueued);
  return GX_OK;
}

HRESULT GXDSyncModule::ReclaimWrToken(GXDSyncNode* node, const GXDSyncReqQNode& request, uint32_t* pending) {
  const char* path = node->getPath();
  const bool wait = request.port == 0 && pending && *pending == 0;
  if (pending) *pending = 2;
  if (node->status & GXDSYNC_STATUS_DELETED) return GXE_NOTAVAILABLE;
  node->NodeLock().Lock(1);
  uint32_t host = 0, port = 0;
  if (!node->Writer(&host, &port)) {
    node->NodeLock().Unlock(1);
    PostRclmProcess(path);
    return GX_OK;
  }
  node->rclmHost = host;
  node->rclmPort = port;
  node->NodeLock().Unlock(1);
  Debug("RWT: sending msg to %x:%u; path=%s, task=%u\n", host, port, path, request.task);
  GXPtr<IGXBuffer> message = PathRequest(path);
  if (!message) return GXE_NOTAVAILABLE;
  GXPtr<IGXConn> conn;
  if (SendMsg(host, port, conn.put(), message.detach(), GXDSYNC_MSG_RECLAIM_WRTOKEN, nullptr) == GX_OK) {
    WatchReclaim(node, host, port);
    if (wait && request.thread) request.thread->Suspend();
    return GX_OK;
  }
  // The holder counts as gone.
  Debug("RclmWrTkn: SendMsg to %x:%u failed; path=%s\n", host, port, path);
  node->NodeLock().Lock(1);
  node->ClearWriter();
  node->RemoveMember(host, port);
  node->rclmHost = node->rclmPort = 0;
  node->NodeLock().Unlock(1);
  PostRclmProcess(path);
  if (wait && request.thread) request.thread->Suspend();
  return GX_OK;
}

void GXDSyncModule::ServeRequest(GXDSyncNode* node, uint32_t* pending, bool noQueueService, uint8_t* moreQueued) {
  GXDSyncReqQNode head;
  if (!node->HeadRequest(&head)) {
    Debug("ServeRequest: ERROR! Req. node not found\n");
    return;
  }
  const bool blocked = head.port == 0 ? (pending && *pending != 0) : (!pending || *pending != 0);
  // A thread of the Primary gets the write token for a write or for a
  // change of the tree's shape it makes itself.
  if (head.port == 0) {
    node->NodeLock().Lock(1);
    node->ClearWriter();
    node->NodeLock().Unlock(1);
    SetStatusBits(node, GXDSYNC_STATUS_WRTOKEN, 0);
    const bool more = node->DequeueRequest() != 0;
    if (moreQueued) *moreQueued = more;
    SetQueueBusy(node, 0);
    if (blocked) Resume(head);
    return;
  }
  // Another engine's change of the tree's shape is made here, whichever
  // thread got the tokens back.
  if (Structural(head.task)) {
    FinishStructural(node, head, noQueueService, moreQueued);
    return;
  }
  if (head.task != GXDSYNC_TASK_WRITE) {
    Debug("Invalid task for ServeRequest\n");
    return;
  }
  node->NodeLock().Lock(1);
  node->AddMember(head.host, head.port);
  node->SetWriter(head.host, head.port);
  node->rclmHost = node->rclmPort = 0;
  node->NodeLock().Unlock(1);
  SendNode(node);
  const bool more = node->DequeueRequest() != 0;
  if (moreQueued) *moreQueued = more;
  SetQueueBusy(node, 0);
  Debug("GetWrToken: granting token for %s, to %x:%u\n", node->getPath(), head.host, head.port);
  if (SendNodeData(node, head.conn.get(), head.replyId, more ? 2 : 1) != GX_OK) {
    node->NodeLock().Lock(1);
    node->ClearWriter();
    node->NodeLock().Unlock(1);
    SendNode(node);
    if (more && !noQueueService) PostRclmProcess(node->getPath());
  }
}

HRESULT GXDSyncModule::PostRclmProcess(const char* path) {
  GXPtr<GXDSyncNode> node = NodeLookup(path, true);
  if (!node || !TreePrimary()) return GX_OK;
  for (;;) {
    GXDSyncReqQNode head;
    if (!node->HeadRequest(&head)) {
      Debug("PostRclmProcess: empty ReqQ\n");
      return GX_OK;
    }
    // A thread of the Primary that writes keeps the queue waiting until its
    // write ends (it serves the queue then).
    if (node->status & GXDSYNC_STATUS_WRTOKEN) {
      uint32_t h = 0, p = 0;
      node->NodeLock().Lock(0);
      const bool lent = node->Writer(&h, &p);
      node->NodeLock().Unlock(0);
      if (!lent) return GX_OK;
    }
    if (head.task == GXDSYNC_TASK_READ) {
      GrantRdToken(node.get(), head.host, head.port, head.task);
      SetQueueBusy(node.get(), 0);
      if (head.port != 0) SendNodeData(node.get(), head.conn.get(), head.replyId, 1);
      node->DequeueRequest();
      Resume(head);
      continue;
    }
    if (head.task != GXDSYNC_TASK_WRITE && !Structural(head.task) && head.port != 0) {
      Debug("Error: Unknown request type\n");
      return GX_OK;
    }
    GrantRdToken(node.get(), head.host, head.port, head.task);
    // Another engine may hold the write token still: it is reclaimed first.
    uint32_t h = 0, p = 0;
    node->NodeLock().Lock(0);
    const bool lent = node->Writer(&h, &p);
    node->NodeLock().Unlock(0);
    uint32_t pending = 2;
    if (lent) return ReclaimWrToken(node.get(), head, &pending);
    Debug("PostRec: %x:%u, path=%s & task=%u\n", head.host, head.port, path, head.task);
    uint8_t more = 0;
    InvalRdrs(node.get(), head, &pending, true, &more);
    if (!more) return GX_OK;
    GXDSyncReqQNode next;
    if (!node->HeadRequest(&next) || (next.port == head.port && next.host == head.host && next.replyId == head.replyId &&
                                      next.thread.get() == head.thread.get()))
      return GX_OK;
    node->NodeLock().Lock(0);
    const bool held = node->Writer(&h, &p);
    node->NodeLock().Unlock(0);
    if (held || (node->status & GXDSYNC_STATUS_WRTOKEN)) return GX_OK;
  }
}

// The Primary's branch of GetWrToken: the request is queued and served as
// soon as the tokens that conflict with it came back.
HRESULT GXDSyncModule::PrimaryGetWrToken(const char* path, GXDSyncNode* known, uint32_t task, uint32_t* pending,
                                         const GXDSyncRequester& from) {
  GXPtr<GXDSyncNode> node = known ? GXPtr<GXDSyncNode>::Share(known) : NodeLookup(path, false);
  auto refuse = [&] {
    if (from.Remote()) SendStatus(from.conn, from.replyId, 0);
    return GXE_NOTAVAILABLE;
  };
  if (!node) {
    Debug("Node is not in this cluster\n");
    return refuse();
  }
  if (node->status & GXDSYNC_STATUS_DELETED) {
    Debug("GetWrToken: node found deleted\n");
    return refuse();
  }
  if (node->options & GXDSYNC_OPT_LOCAL) return refuse();
  // Cut off from every member, this Primary's writes would reach no one.
  if (CutOff()) {
    Debug("GetWrToken: this Primary is cut off; no write token for %s\n", path);
    return refuse();
  }
  GXDSyncReqQNode request;
  request.host = from.host;
  request.port = from.port;
  request.replyId = from.replyId;
  request.task = task;
  request.conn = GXPtr<IGXConn>::Share(from.conn);
  if (!from.Remote()) request.thread = CurrentThread();
  node->NodeLock().Lock(1);
  uint32_t wh = 0, wp = 0;
  const bool lent = node->Writer(&wh, &wp);
  if (from.Remote() && lent && wh == from.host && wp == from.port && !Structural(task)) {
    node->NodeLock().Unlock(1);
    Debug("GetWrToken: %x:%u already has the token for %s\n", from.host, from.port, path);
    SendStatus(from.conn, from.replyId, 3);
    return GX_OK;
  }
  SetQueueBusy(node.get(), 1);
  request.buffer = GXPtr<IGXBuffer>::Share(from.request);
  const bool alone = node->EnqueueRequest(request.host, request.port, request.replyId, task, from.request, from.conn,
                                          request.thread.get()) == 1;
  // A write of a thread of the Primary counts as a writer: the request
  // waits until it ends.
  const bool primaryWrites = !lent && (node->status & GXDSYNC_STATUS_WRTOKEN) && from.Remote();
  node->NodeLock().Unlock(1);
  uint32_t own = 0;
  uint32_t* flags = pending ? pending : &own;
  if (!alone || primaryWrites) {
    const bool wait = !from.Remote() && *flags == 0;
    *flags |= 1;
    if (wait && request.thread) request.thread->Suspend();
    return (node->status & GXDSYNC_STATUS_DELETED) ? GXE_NOTAVAILABLE : GX_OK;
  }
  if (!lent) {
    GrantRdToken(node.get(), from.host, from.port, task);
    Debug("GetWT(no writer, NORECL): %x:%u, path=%s & task=%u\n", from.host, from.port, path, task);
    return InvalRdrs(node.get(), request, flags, false, nullptr);
  }
  HRESULT hr = ReclaimWrToken(node.get(), request, flags);
  if (hr != GX_OK) Debug("GetWrToken: reclamation failed\n");
  return hr;
}

HRESULT GXDSyncModule::PrimaryGetData(const char* path, GXDSyncNode* known, uint32_t* pending,
                                      const GXDSyncRequester& from) {
  GXPtr<GXDSyncNode> node = known ? GXPtr<GXDSyncNode>::Share(known) : NodeLookup(path, false);
  if (!node || (node->status & GXDSYNC_STATUS_DELETED)) {
    Debug("GetData: node has been deleted\n");
    return GXE_NOTAVAILABLE;
  }
  GXDSyncReqQNode request;
  request.host = from.host;
  request.port = from.port;
  request.replyId = from.replyId;
  request.task = GXDSYNC_TASK_READ;
  request.conn = GXPtr<IGXConn>::Share(from.conn);
  if (!from.Remote()) request.thread = CurrentThread();
  node->NodeLock().Lock(1);
  uint32_t wh = 0, wp = 0;
  const bool lent = node->Writer(&wh, &wp);
  SetQueueBusy(node.get(), 1);
  const bool alone = node->EnqueueRequest(request.host, request.port, request.replyId, GXDSYNC_TASK_READ, nullptr,
                                          from.conn, request.thread.get()) == 1;
  const bool primaryWrites = !lent && (node->status & GXDSYNC_STATUS_WRTOKEN) && from.Remote();
  node->NodeLock().Unlock(1);
  uint32_t own = 0;
  uint32_t* flags = pending ? pending : &own;
  HRESULT hr = GX_OK;
  if (!alone || primaryWrites) {
    const bool wait = !from.Remote() && *flags == 0;
    *flags |= 2;
    if (wait && request.thread) request.thread->Suspend();
  } else if (lent) {
    hr = ReclaimWrToken(node.get(), request, flags);
    if (hr != GX_OK) {
      Debug("GetData: error: could not reclaim WRTOKEN\n");
      SetQueueBusy(node.get(), 0);
    }
  } else {
    GrantRdToken(node.get(), from.host, from.port, GXDSYNC_TASK_READ);
    if (from.Remote()) SendNodeData(node.get(), from.conn, from.replyId, 1);
    const bool more = node->DequeueRequest() != 0;
    SetQueueBusy(node.get(), 0);
    if (more) PostRclmProcess(path);
  }
  UpdateAccessTime(node.get());
  if (node->status & GXDSYNC_STATUS_DELETED) return GXE_NOTAVAILABLE;
  return hr;
}

// WRTOKEN_RLNQSHD at the Primary: the writer gave the token back.
void GXDSyncModule::OnWriteReturned(IGXConn* conn, const GXDSRelinquish& m) {
  Debug("Got WR_RLNQSHD msg for %s\n", m.path.c_str());
  GXPtr<GXDSyncNode> node = NodeLookup(m.path.c_str(), true);
  if (!node) return;
  uint32_t host = 0, port = 0;
  PeerOf(conn, &host, &port);
  node->NodeLock().Lock(1);
  uint32_t wh = 0, wp = 0;
  const bool writer = node->Writer(&wh, &wp) && wh == host && wp == port;
  // A token returned for a missed grant answers no reclaim.
  const bool target = node->rclmPort != 0 && node->rclmHost == host && node->rclmPort == port &&
                      m.status != kDSyncMissedGrant;
  const uint32_t seq = node->rclmSeq;
  if (writer || target) {
    node->ClearWriter();
    node->rclmHost = node->rclmPort = 0;
  }
  node->NodeLock().Unlock(1);
  if (target) EndReclaimWatch(m.path, seq);
  // The engine gave up waiting for the token: its requests still queued
  // (a retry left one behind the other) would be granted to no one who
  // listens, and the queue would wait for that token for ever.
  bool headDropped = false;
  const size_t dropped =
      m.status == kDSyncMissedGrant && port != 0 ? node->DropRequestsOf(host, port, GXDSYNC_TASK_WRITE, &headDropped) : 0;
  if (dropped) {
    Debug("WR_RLNQSHD: %zu request(s) of %x:%u for %s given up\n", dropped, host, port, m.path.c_str());
    if (!node->RequestsWaiting()) SetQueueBusy(node.get(), 0);
  }
  if (!writer && !target) {
    if (m.status != kDSyncMissedGrant)
      RefuseSender(conn, GXDSYNC_MSG_WRTOKEN_RLNQSHD, "WRTOKEN_RLNQSHD from an engine that neither holds nor was asked for the token");
    // With the head gone and no token out, the next request is served.
    if (headDropped) {
      node->NodeLock().Lock(0);
      uint32_t h = 0, p = 0;
      const bool out = node->Writer(&h, &p) || node->rclmPort != 0;
      node->NodeLock().Unlock(0);
      if (!out) PostRclmProcess(m.path.c_str());
    }
    return;
  }
  SendNode(node.get());
  PostRclmProcess(m.path.c_str());
}

// RDTOKEN_RLNQSHD at the Primary: a reader gave its token back; the
// request at the head goes on with the next reader.
void GXDSyncModule::OnReadReturned(IGXConn* conn, const GXDSRelinquish& m) {
  if (m.status != 1) Log(GXMSG_DSYNC_BAD_RELINQUISH, GX_SEV_WARNING, m.path.c_str());
  Debug("Got RD_RLNQSHD msg for %s\n", m.path.c_str());
  GXPtr<GXDSyncNode> node = NodeLookup(m.path.c_str(), true);
  if (!node) {
    Log(GXMSG_DSYNC_RELINQUISH_UNKNOWN, GX_SEV_WARNING, m.path.c_str());
    return;
  }
  uint32_t host = 0, port = 0;
  PeerOf(conn, &host, &port);
  node->NodeLock().Lock(1);
  const bool target = node->rclmPort != 0 && node->rclmHost == host && node->rclmPort == port;
  const uint32_t seq = node->rclmSeq;
  if (target) node->rclmHost = node->rclmPort = 0;
  node->NodeLock().Unlock(1);
  if (target) EndReclaimWatch(m.path, seq);
  if (!target) {
    RefuseSender(conn, GXDSYNC_MSG_RDTOKEN_RLNQSHD, "RDTOKEN_RLNQSHD from an engine that was not asked for its token");
    return;
  }
  ContinueReclaim(node.get());
}

void GXDSyncModule::ContinueReclaim(GXDSyncNode* node) {
  GXDSyncReqQNode head;
  if (!node->HeadRequest(&head)) {
    Log(GXMSG_DSYNC_QUEUE_EMPTY, GX_SEV_WARNING, node->getPath());
    return;
  }
  uint32_t pending = 1;
  InvalRdrs(node, head, &pending, false, nullptr);
}

// NODE_FLUSH at the Primary: the writer's changed list, taken only from the
// node's current writer (a late flush would overwrite newer data), and only
// when it was made on the Primary's current value: a flush carries the whole
// list, so one made on an older copy (the writer's token was taken from it
// while it did not answer, or it sends a change packed before a fail-over)
// would undo the changes taken since. A list without a change count (an
// engine of an earlier build) is taken from the writer as it was.
uint32_t GXDSyncModule::OnFlush(IGXConn* conn, GXDSAttriListMsg* m) {
  GXPtr<GXDSyncNode> node = NodeLookup(m->NodePath().c_str(), false);
  if (!node) return kFlushRefused;
  uint32_t host = 0, port = 0;
  PeerOf(conn, &host, &port);
  node->NodeLock().Lock(1);
  uint32_t wh = 0, wp = 0;
  const bool writer = node->Writer(&wh, &wp) && wh == host && wp == port;
  const bool current = !m->HasVersion() || m->Version() == node->version.load();
  if (writer && current) {
    node->ReplaceAttrs(m->AttriList());
    ++node->version;
  }
  node->NodeLock().Unlock(1);
  if (!writer) {
    RefuseSender(conn, GXDSYNC_MSG_NODE_FLUSH, "NODE_FLUSH from an engine that does not hold the write token");
    return kFlushRefused;
  }
  if (!current) {
    char text[GXDSYNC_NAME_ROOM + 64];
    std::snprintf(text, sizeof text, "%s, %u, %u", node->getPath(), m->Version(), node->version.load());
    Log(GXMSG_DSYNC_STALE_FLUSH, GX_SEV_WARNING, text);
    return kFlushRefused;
  }
  // Answered once the backups hold the change.
  const bool held = SendNode(node.get(), true);
  UpdateAccessTime(node.get());
  return held ? kFlushHeld : kFlushUnconfirmed;
}

void GXDSyncModule::PeerOf(IGXConn* conn, uint32_t* host, uint32_t* port) {
  unsigned long h = 0;
  unsigned short p = 0;
  if (conn && conn->GetPeerEngine(&h, &p) == GX_OK) {
    *host = static_cast<uint32_t>(h);
    *port = p;
  } else {
    *host = *port = 0;
  }
}

// ---- reclaims that get no answer -------------------------------------------

// The one-shot timer of a reclaim: when it comes due it puts a check on the
// receive queue, so that the check runs in order with the answers.
class GXDSyncReclaimWatch final : public IGXEventTimerCallback {
 public:
  GXDSyncReclaimWatch(GXDSyncModule* module, std::string path, uint32_t host, uint32_t port, uint32_t seq)
      : m_module(module), m_path(std::move(path)), m_host(host), m_port(port), m_seq(seq) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (!out) return GXE_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IGXObject && iid != IID_IGXEventTimerCallback) return GXE_NOINTERFACE;
    AddRef();
    *out = this;
    return GX_OK;
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Execute() override {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_module) m_module->QueueReclaimCheck(m_path, m_host, m_port, m_seq);
    m_module = nullptr;
    return GX_OK;
  }
  void Detach() {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_module = nullptr;
  }
  bool Fired() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_module == nullptr;
  }

 private:
  ~GXDSyncReclaimWatch() = default;
  GXBasic m_ref;
  std::mutex m_mutex;
  GXDSyncModule* m_module;
  std::string m_path;
  uint32_t m_host, m_port, m_seq;
};

// The check on the receive queue.
struct GXDSyncReclaimCheck final : GXMsg {
  std::string path;
  uint32_t host = 0, port = 0, seq = 0;
};

void GXDSyncModule::WatchReclaim(GXDSyncNode* node, uint32_t host, uint32_t port) {
  GXPtr<IGXEventMgr> events = m_eventMgr.Get();
  if (!events || !m_recvQueue) return;
  node->NodeLock().Lock(1);
  const uint32_t seq = ++node->rclmSeq;
  node->NodeLock().Unlock(1);
  auto watch = GXPtr<GXDSyncReclaimWatch>::Adopt(new (std::nothrow)
                                                     GXDSyncReclaimWatch(this, node->getPath(), host, port, seq));
  if (!watch) return;
  GXPtr<IGXEvent> timer;
  if (events->CreateTimer(GX_TIMER_ONCE, m_replyTimeout, watch.get(), timer.put()) != GX_OK) return;
  ReclaimWatch replaced;
  {
    std::lock_guard<std::mutex> hold(m_watchMutex);
    ReclaimWatch& slot = m_watches[node->getPath()];
    replaced = std::move(slot);
    slot = {GXPtr<IGXEventTimerCallback>::Share(watch.get()), std::move(timer), seq};
  }
  // The node's earlier reclaim was answered or has fired; its timer goes
  // outside the lock (a cancel waits for a callback that runs).
  if (replaced.callback) static_cast<GXDSyncReclaimWatch*>(replaced.callback.get())->Detach();
  if (replaced.timer) static_cast<IGXEventTimer*>(replaced.timer.get())->Cancel();
}

void GXDSyncModule::EndReclaimWatch(const std::string& path, uint32_t seq) {
  ReclaimWatch ended;
  {
    std::lock_guard<std::mutex> hold(m_watchMutex);
    auto it = m_watches.find(path);
    if (it == m_watches.end() || it->second.seq != seq) return;
    ended = std::move(it->second);
    m_watches.erase(it);
  }
  if (ended.callback) static_cast<GXDSyncReclaimWatch*>(ended.callback.get())->Detach();
  if (ended.timer) static_cast<IGXEventTimer*>(ended.timer.get())->Cancel();
}

void GXDSyncModule::QueueReclaimCheck(const std::string& path, uint32_t host, uint32_t port, uint32_t seq) {
  auto* check = new (std::nothrow) GXDSyncReclaimCheck();
  if (!check) return;
  check->path = path;
  check->host = host;
  check->port = port;
  check->seq = seq;
  if (!m_recvQueue || m_recvQueue->Put(check) != GX_OK) delete check;
}

void GXDSyncModule::StopReclaimWatches() {
  std::unordered_map<std::string, ReclaimWatch> watches;
  {
    std::lock_guard<std::mutex> hold(m_watchMutex);
    watches.swap(m_watches);
  }
  for (auto& [path, watch] : watches) {
    static_cast<GXDSyncReclaimWatch*>(watch.callback.get())->Detach();
    if (watch.timer) static_cast<IGXEventTimer*>(watch.timer.get())->Cancel();
  }
}

bool GXDSyncModule::HandleInternal(GXMsg* message) {
  auto* check = dynamic_cast<GXDSyncReclaimCheck*>(message);
  if (!check) return false;
  OnReclaimTimedOut(check->path, check->host, check->port, check->seq);
  return true;
}

// No answer came: the target counts as gone, as after a failed send.
void GXDSyncModule::OnReclaimTimedOut(const std::string& path, uint32_t host, uint32_t port, uint32_t seq) {
  EndReclaimWatch(path, seq);
  GXPtr<GXDSyncNode> node = NodeLookup(path.c_str(), true);
  if (!node) return;
  node->NodeLock().Lock(1);
  const bool outstanding = node->rclmPort == port && node->rclmHost == host && node->rclmSeq == seq && port != 0;
  uint32_t wh = 0, wp = 0;
  const bool writer = outstanding && node->Writer(&wh, &wp) && wh == host && wp == port;
  if (outstanding) {
    node->rclmHost = node->rclmPort = 0;
    if (writer) {
      node->ClearWriter();
      node->RemoveMember(host, port);
    }
  }
  node->NodeLock().Unlock(1);
  if (!outstanding) return;
  char text[128];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u, %s", host >> 24, (host >> 16) & 0xFF, (host >> 8) & 0xFF,
                host & 0xFF, port, path.c_str());
  Log(GXMSG_DSYNC_RECLAIM_TIMED_OUT, GX_SEV_WARNING, text);
  SendNode(node.get());
  if (writer)
    PostRclmProcess(path.c_str());
  else
    ContinueReclaim(node.get());
}
