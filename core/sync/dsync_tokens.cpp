// Path entries and admissions: the threads of this engine take turns on a
// path (one reader or one writer at a time, the holder of a sticky write
// re-entering freely), and the tokens that let this engine read or change a
// node.
#include <algorithm>

#include "dsync_messages.h"
#include "dsync_module.h"
#include "dsync_node.h"

namespace {

bool SameThread(const GXPtr<IGXThread>& a, const GXPtr<IGXThread>& b) { return a && a.get() == b.get(); }

}  // namespace

GXSerialOp* GXDSyncModule::GetOpNode(const char* path) {
  if (!path) return nullptr;
  std::lock_guard<std::mutex> hold(m_opTableMutex);
  if (auto* entry = static_cast<GXSerialOp*>(m_opTable.lookup(path))) {
    ++entry->users;
    return entry;
  }
  auto* entry = new (std::nothrow) GXSerialOp(path);
  if (entry) m_opTable.insert(entry);
  return entry;
}

void GXDSyncModule::ReleaseOpNode(GXSerialOp* entry) {
  if (!entry) return;
  std::lock_guard<std::mutex> hold(m_opTableMutex);
  if (entry->users > 0) --entry->users;
  bool idle;
  {
    std::lock_guard<std::recursive_mutex> state(entry->lock);
    idle = entry->users == 0 && entry->rcnt == 0 && entry->wcnt == 0;
  }
  if (!idle) return;
  m_opTable.remove(entry->getKey());
  delete entry;
}

GXPtr<IGXThread> GXDSyncModule::CurrentThread() {
  GXPtr<IGXThread> self;
  if (GXPtr<IGXModuleThread> threads = m_threads.Get()) threads->GetCurrentThread(self.put());
  return self;
}

HRESULT GXDSyncModule::Block(GXSerialOp* entry, std::unique_lock<std::recursive_mutex>& held, uint16_t mode,
                             bool high) {
  GXPtr<IGXEventMgr> events = m_eventMgr.Get();
  GXPtr<IGXThread> self = CurrentThread();
  if (!events || !self) return GXE_NOTAVAILABLE;  // nothing could wake it
  (high ? entry->high : entry->normal).push_back({self, mode});
  held.unlock();
  HRESULT result = GX_OK;
  for (;;) {
    unsigned long got = 0;
    if (events->GetEvent(1, GXDSYNC_WAKE_BIT, &got) != GX_OK) {
      result = GXE_NOTAVAILABLE;
      break;
    }
    if (got & GXDSYNC_WAKE_BIT) break;
  }
  held.lock();
  std::vector<GXDSyncWaiter>& queue = high ? entry->high : entry->normal;
  auto still = std::find_if(queue.begin(), queue.end(),
                            [&](const GXDSyncWaiter& w) { return w.thread.get() == self.get(); });
  if (still != queue.end()) {
    queue.erase(still);  // not woken: the wait failed
  } else if (high && entry->highWoken > 0) {
    --entry->highWoken;  // back at the admission test
    // A waiter that gives up passes its turn on.
    if (result != GX_OK) WakeOne(entry);
  }
  return result;
}

bool GXDSyncModule::HighTurn(const GXSerialOp* entry) { return !entry->high.empty() || entry->highWoken > 0; }

void GXDSyncModule::WakeOne(GXSerialOp* entry) {
  GXDSyncWaiter next;
  if (!entry->high.empty() && entry->rcnt == 0) {
    next = std::move(entry->high.front());
    entry->high.erase(entry->high.begin());
    ++entry->highWoken;
  } else if (!entry->normal.empty() && entry->rcnt == 0 && entry->wcnt == 0 && entry->highWoken == 0) {
    next = std::move(entry->normal.front());
    entry->normal.erase(entry->normal.begin());
  } else {
    return;
  }
  if (GXPtr<IGXEventMgr> events = m_eventMgr.Get()) events->SetEvent(next.thread.get(), GXDSYNC_WAKE_BIT);
}

void GXDSyncModule::ReleaseAllReqs(GXSerialOp* entry) {
  GXPtr<IGXEventMgr> events = m_eventMgr.Get();
  entry->highWoken += static_cast<uint32_t>(entry->high.size());
  for (auto* queue : {&entry->high, &entry->normal}) {
    for (GXDSyncWaiter& waiter : *queue)
      if (events) events->SetEvent(waiter.thread.get(), GXDSYNC_WAKE_BIT);
    queue->clear();
  }
}

HRESULT GXDSyncModule::ReaderStart(const char* path, GXDSyncNode* node, uint8_t* gotRead) {
  if (!path || !gotRead) {
    Debug("ReaderIn: invalid arg(s). path=%p, gotRdToken=%p", static_cast<const void*>(path),
          static_cast<void*>(gotRead));
    return GXE_POINTER;
  }
  *gotRead = 0;
  GXDSyncOpHold entry(this, path);
  if (!entry) return GXE_NOTAVAILABLE;
  GXPtr<GXDSyncNode> known = GXPtr<GXDSyncNode>::Share(node);
  ApplyPending(node);
  const bool local = TreeLocal();
  std::unique_lock<std::recursive_mutex> held(entry->lock);
  for (;;) {
    if (!known) {
      held.unlock();  // the node table's mutex comes before a path's lock
      known = NodeLookup(path, false);
      held.lock();
    }
    if (known && (known->status & GXDSYNC_STATUS_DELETED)) return GXE_NOTAVAILABLE;
    // The sticky owner reads uncounted, as its finish does not count: a
    // count taken here (no admission held, as on the Primary) would stay.
    if (known && (known->status & GXDSYNC_STATUS_STICKY) && SameThread(CurrentThread(), known->stickyOwner)) {
      if (known->status & GXDSYNC_STATUS_RDTOKEN) *gotRead = 1;
      return GX_OK;
    }
    if (entry->rcnt == 0 && entry->wcnt == 0 && !HighTurn(entry.get())) break;
    if (Block(entry.get(), held, 0, false) != GX_OK) return GXE_NOTAVAILABLE;
  }
  if (local && known) known->status |= GXDSYNC_STATUS_RDTOKEN | GXDSYNC_STATUS_WRTOKEN;
  ++entry->rcnt;
  if (known && (known->status & GXDSYNC_STATUS_RDTOKEN)) *gotRead = 1;
  return GX_OK;
}

HRESULT GXDSyncModule::WriterStart(const char* path, GXDSyncNode* node, uint8_t* gotWrite, uint32_t intent,
                                   uint8_t high) {
  if (!path || !gotWrite) return GXE_POINTER;
  *gotWrite = 0;
  GXDSyncOpHold entry(this, path);
  if (!entry) return GXE_NOTAVAILABLE;
  ApplyPending(node);
  const bool local = TreeLocal();
  std::unique_lock<std::recursive_mutex> held(entry->lock);
  GXPtr<IGXThread> self;
  for (;;) {
    if (!node || (node->status & GXDSYNC_STATUS_DELETED)) return GXE_NOTAVAILABLE;
    if (!self && (node->status & GXDSYNC_STATUS_STICKY)) self = CurrentThread();
    const bool owner = (node->status & GXDSYNC_STATUS_STICKY) && SameThread(self, node->stickyOwner);
    bool admit = false;
    // A high-priority admission may go before waiting ones; an ordinary
    // one waits while a high-priority waiter has its turn.
    if (entry->rcnt == 0 && entry->wcnt == 0 && (high || !HighTurn(entry.get()))) {
      admit = true;
    } else if (high && intent == GXDSYNC_INTENT_RECLAIM && entry->sticky) {
      if (!(node->status & GXDSYNC_STATUS_WRTOKEN))
        Debug("got RECLAIM_WRTOKEN msg for %s, but we don't have the token\n", path);
      admit = true;
    } else if (high && intent != GXDSYNC_INTENT_RECLAIM && entry->rcnt == 0 &&
               ((node->status & GXDSYNC_STATUS_RDTOKEN) || node->status == 0)) {
      *gotWrite = 1;
      admit = true;
    } else if (owner) {
      *gotWrite = 1;
      admit = true;
    }
    if (!admit) {
      Debug("WriterStart(1): Thr. 0x%p blocking for %s; rcnt=%x, wcnt=%x\n", static_cast<void*>(self.get()), path,
            entry->rcnt, entry->wcnt);
      if (Block(entry.get(), held, static_cast<uint16_t>(intent | 1), high != 0) != GX_OK) return GXE_NOTAVAILABLE;
      continue;
    }
    if (local) node->status |= GXDSYNC_STATUS_RDTOKEN | GXDSYNC_STATUS_WRTOKEN;
    // The sticky owner's inner sections are not counted (their finish does
    // not count either), and it holds the write token only while bit 2 says
    // so: a copy given up under its Lock asks the Primary again.
    if (owner) {
      *gotWrite = (node->status & GXDSYNC_STATUS_WRTOKEN) ? 1 : 0;
      return GX_OK;
    }
    if (!(node->status & GXDSYNC_STATUS_WRTOKEN) || !(node->status & GXDSYNC_STATUS_STICKY)) {
      if (node->status & GXDSYNC_STATUS_WRTOKEN) *gotWrite = 1;
      ++entry->wcnt;
      if (intent == GXDSYNC_INTENT_STICKY) entry->sticky = 1;
      return GX_OK;
    }
    Debug("WriterStart(2): Thr. 0x%p blocking for %s; rcnt=%x, wcnt=%x\n", static_cast<void*>(self.get()), path,
          entry->rcnt, entry->wcnt);
    if (Block(entry.get(), held, static_cast<uint16_t>(intent | 1), high != 0) != GX_OK) return GXE_NOTAVAILABLE;
  }
}

HRESULT GXDSyncModule::RdrWrFinish(const char* path, uint32_t mode, uint8_t unlock, GXDSyncNode* known) {
  GXDSyncOpHold entry(this, path);
  if (!entry) return GX_OK;
  GXPtr<GXDSyncNode> node = known ? GXPtr<GXDSyncNode>::Share(known) : NodeLookup(path, true);
  std::lock_guard<std::recursive_mutex> held(entry->lock);
  if (node && (node->status & GXDSYNC_STATUS_STICKY)) {
    if (SameThread(CurrentThread(), node->stickyOwner)) {
      if (!unlock) return GX_OK;  // the sticky owner's inner sections are not counted
    } else {
      Debug("While Sticky write is held, a non-owner was let in(%s)\n", path);
    }
  }
  if (mode == 0) {
    if (entry->rcnt > 0) --entry->rcnt;
  } else {
    if (entry->wcnt > 0) --entry->wcnt;
    if (mode == GXDSYNC_INTENT_STICKY) entry->sticky = 0;
  }
  WakeOne(entry.get());
  return GX_OK;
}

HRESULT GXDSyncModule::GetWrToken(const char* path, GXDSyncNode* node, uint32_t task, uint32_t* pending,
                                  const GXDSyncRequester& from, bool* admitted) {
  if (admitted) *admitted = false;
  if (!path) {
    Log(GXMSG_DSYNC_NULL_ARGUMENT, GX_SEV_WARNING, "GXDSyncModule::GetWrToken");
    return GXE_POINTER;
  }
  if (TreePrimary() && from.Remote()) return PrimaryGetWrToken(path, node, task, pending, from);
  if (!node) return GXE_NOTAVAILABLE;
  if (node->status & GXDSYNC_STATUS_DELETED) {
    Debug("GetWrToken: node found deleted\n");
    return GXE_NOTAVAILABLE;
  }
  if (TreeLocal() || (node->options & GXDSYNC_OPT_LOCAL)) {
    uint8_t gotWrite = 0;
    if (WriterStart(path, node, &gotWrite, GXDSYNC_INTENT_WRITE, 0) != GX_OK) {
      Debug("WriterStart failed for LOCAL node %s; shouldn't\n", path);
      return GXE_NOTAVAILABLE;
    }
    if (admitted) *admitted = true;
    return GX_OK;  // the admission stays for the caller to end
  }
  if (TreePrimary()) {
    // A thread of the Primary that holds the node by Lock has the token: a
    // request of its own would queue behind the requests that wait for
    // its Unlock, and never be served.
    if (task == GXDSYNC_TASK_WRITE && LockedByCaller(path, node)) return GX_OK;
    return PrimaryGetWrToken(path, node, task, pending, from);
  }
  const HRESULT hr = MemberGetWrToken(path, node);
  if (admitted) *admitted = hr == GX_OK;
  return hr;
}

bool GXDSyncModule::LockedByCaller(const char* path, GXDSyncNode* node) {
  const uint16_t held = GXDSYNC_STATUS_STICKY | GXDSYNC_STATUS_WRTOKEN;
  if ((node->status.load() & held) != held) return false;
  GXPtr<IGXThread> self = CurrentThread();
  GXDSyncOpHold entry(this, path);
  if (!entry) return false;
  std::lock_guard<std::recursive_mutex> hold(entry->lock);
  return (node->status.load() & held) == held && SameThread(self, node->stickyOwner);
}

HRESULT GXDSyncModule::GetData(const char* path, IGXDSyncNode* node, uint16_t* status, uint32_t* pending,
                               unsigned long host, unsigned long port, IGXBuffer* request, unsigned long replyId,
                               IGXConn* connection) {
  if (!path || !status) {
    Log(GXMSG_DSYNC_NULL_ARGUMENT, GX_SEV_WARNING, "GXDSyncModule::GetData");
    return GXE_POINTER;
  }
  if (TreeLocal()) {
    Debug("GetData failed(LOCAL)\n");  // a LOCAL copy is complete
    return GXE_NOTAVAILABLE;
  }
  auto* known = static_cast<GXDSyncNode*>(node);
  if (TreePrimary()) {
    GXDSyncRequester from{static_cast<uint32_t>(host), static_cast<uint32_t>(port), static_cast<uint32_t>(replyId),
                          request, connection};
    return PrimaryGetData(path, known, pending, from);
  }
  uint32_t primaryHost = 0, primaryPort = 0;
  GetPrimary(&primaryHost, &primaryPort);
  if (primaryPort == 0) {
    Debug("This client DSync has not registered a Primary yet\n");
    return GXE_NOTAVAILABLE;
  }
  return MemberGetData(path, known);
}
