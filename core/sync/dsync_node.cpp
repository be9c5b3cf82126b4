#include "dsync_node.h"

#include <cstdio>
#include <cstring>

#include "dsync_messages.h"
#include "dsync_module.h"
#include "dsync_wire.h"
#include "gx/bigendian.h"
#include "gx/iids.h"

namespace {

constexpr unsigned long kKeyBuffer = 256;

// Copies every value of `from` into `to`, walking from the start; the first
// key that cannot be read or set ends the copy with that code.
HRESULT CopyValues(IGXValList* from, IGXValList* to, const char* readFailed, const char* setFailed,
                   bool* copiedAny = nullptr) {
  from->ResetPosition();
  char key[kKeyBuffer];
  while (from->GetNextKey(key, sizeof key) == GX_OK) {
    GXVAL value{};
    HRESULT hr = from->GetValByRef(key, &value);
    if (hr != GX_OK) {
      GXDSyncModule::Debug("%s", readFailed);
      return hr;
    }
    hr = to->SetVal(key, &value);
    if (hr != GX_OK) {
      GXDSyncModule::Debug("%s", setFailed);
      return hr;
    }
    if (copiedAny) *copiedAny = true;
  }
  return GX_OK;
}

}  // namespace

bool GXDSyncChildPath(const char* parent, const char* name, std::string* out) {
  if (!parent || !name || !*name || std::strchr(name, '/')) return false;
  const size_t parentLength = std::strlen(parent);
  if (parentLength + std::strlen(name) >= GXDSYNC_NAME_ROOM) return false;
  *out = parent;
  if (!(parentLength == 1 && parent[0] == '/')) *out += '/';
  *out += name;
  return true;
}

bool GXDSyncSplitPath(const char* path, std::string* parent, std::string* name) {
  if (!path) return false;
  const char* slash = std::strrchr(path, '/');
  if (!slash || slash[1] == '\0') return false;
  *parent = slash == path ? std::string("/") : std::string(path, slash);
  *name = slash + 1;
  return true;
}

GXDSyncNode::GXDSyncNode(GXDSyncModule* module, const char* path, IGXValList* attrs, uint16_t options, long now)
    : GXHashEl(GXHashKey(path)), options(options), baseTime(static_cast<uint32_t>(now)), m_module(module) {
  m_lock.Init(nullptr);
  if (attrs) {
    m_attrs = GXPtr<IGXValList>::Adopt(GXCreateValList());
    if (m_attrs)
      CopyValues(attrs, m_attrs.get(), "GXDSyncNode: GetValByRef failed\n", "GXDSyncNode: SetVal failed\n");
  }
}

GXDSyncNode::~GXDSyncNode() {
  m_lock.Lock(1);
  m_attrs.reset();
  ClearMembers();
  m_requests.clear();
  m_children.Clear();
  m_lock.Unlock(1);
}

HRESULT GXDSyncNode::QueryInterface(const GUID& iid, void** out) {
  IGXDSyncNode* self = this;
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, self}, {&IID_IGXObject, self}, {&IID_IGXLock, self}, {&IID_IGXDSyncNode, self}},
                      GX_CFDLL_CODES);
}

unsigned long GXDSyncNode::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

GXPtr<IGXValList> GXDSyncNode::getAttrList() {
  std::lock_guard<std::mutex> hold(m_attrMutex);
  return m_attrs;
}

std::string GXDSyncNode::getCBServiceName() {
  std::lock_guard<std::mutex> hold(m_attrMutex);
  return m_cbService;
}

void GXDSyncNode::setCBServiceName(const char* name) {
  std::lock_guard<std::mutex> hold(m_attrMutex);
  m_cbService = name ? name : "";
}

void GXDSyncNode::AddChildName(const char* name, bool checkDuplicate) {
  if (!m_children.Add(name, checkDuplicate))
    GXDSyncModule::Debug("AddChildName: child %s already exists in %s\n", name, getPath());
}

void GXDSyncNode::DeleteChildName(const char* name) { m_children.Remove(name); }

int GXDSyncNode::EnqueueRequest(uint32_t host, uint32_t port, uint32_t replyId, uint32_t task, IGXBuffer* buffer,
                                IGXConn* conn, IGXThread* thread) {
  GXDSyncReqQNode request;
  request.port = port;
  request.task = task;
  request.buffer = GXPtr<IGXBuffer>::Share(buffer);
  request.conn = GXPtr<IGXConn>::Share(conn);
  if (port == 0) {
    request.thread = GXPtr<IGXThread>::Share(thread);
  } else {
    request.host = host;
    request.replyId = replyId;
  }
  std::lock_guard<std::mutex> hold(m_requestMutex);
  const bool wasEmpty = m_requests.empty();
  m_requests.push_back(std::move(request));
  return wasEmpty ? 1 : 0;
}

int GXDSyncNode::DequeueRequest() {
  std::lock_guard<std::mutex> hold(m_requestMutex);
  if (m_requests.empty()) return 0;
  m_requests.pop_front();
  return m_requests.empty() ? 0 : 1;
}

size_t GXDSyncNode::DropRequestsOf(uint32_t host, uint32_t port, uint32_t task, bool* head) {
  std::lock_guard<std::mutex> hold(m_requestMutex);
  *head = false;
  size_t dropped = 0;
  for (auto it = m_requests.begin(); it != m_requests.end();) {
    if (it->host == host && it->port == port && it->port != 0 && it->task == task) {
      if (it == m_requests.begin()) *head = true;
      it = m_requests.erase(it);
      ++dropped;
    } else {
      ++it;
    }
  }
  return dropped;
}

std::deque<GXDSyncReqQNode> GXDSyncNode::TakeRequests() {
  std::lock_guard<std::mutex> hold(m_requestMutex);
  return std::exchange(m_requests, {});
}

void GXDSyncNode::RemoveMember(uint32_t host, uint32_t port) {
  for (GXDSyncAddr** link = &m_workSet; *link; link = &(*link)->next) {
    GXDSyncAddr* entry = *link;
    if (entry->host != host || entry->port != port) continue;
    *link = entry->next;
    if (m_writer == entry) m_writer = nullptr;
    entry->Release();
    return;
  }
}

void GXDSyncNode::ClearMembers() {
  while (GXDSyncAddr* entry = m_workSet) {
    m_workSet = entry->next;
    entry->Release();
  }
  m_writer = nullptr;
}

std::vector<std::pair<uint32_t, uint32_t>> GXDSyncNode::MemberAddresses() const {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  for (const GXDSyncAddr* entry = m_workSet; entry; entry = entry->next) out.emplace_back(entry->host, entry->port);
  return out;
}

void GXDSyncNode::SetMembers(GXDSyncAddr* first) {
  ClearMembers();
  m_workSet = first;
}

bool GXDSyncNode::IsDeleted() { return (status & GXDSYNC_STATUS_DELETED) != 0; }

// Reading: admitted as a reader of the path, with a current copy. On
// success the caller reads and ends with RdrWrFinish(path, 0, 0).
HRESULT GXDSyncNode::ReadSection(bool* fetched, bool logFetch) {
  *fetched = false;
  const char* path = getPath();
  // A member that awaits a new Primary reads no copy of the cluster's until
  // the fail-over ends: a copy it kept with the write token may have gone
  // to another engine meanwhile, when only this engine was cut off.
  if (!(options & GXDSYNC_OPT_LOCAL)) m_module->AwaitFailOver();
  uint8_t gotRead = 0;
  if (m_module->ReaderStart(path, this, &gotRead) != GX_OK) return GXE_NOTAVAILABLE;
  m_module->EndReadLease(this);
  if (status & GXDSYNC_STATUS_RDTOKEN) return GX_OK;
  m_module->RdrWrFinish(path, 0, 0, this);
  uint16_t state = 0;
  HRESULT hr = m_module->GetData(path, this, &state, nullptr, 0, 0, nullptr, 0, nullptr);
  if (hr != GX_OK) {
    if (logFetch) m_module->Log(GXMSG_DSYNC_FETCH_FAILED, GX_SEV_ERROR, path);
    return hr;
  }
  *fetched = true;
  if (m_module->ReaderStart(path, this, &gotRead) != GX_OK) return GXE_NOTAVAILABLE;
  return GX_OK;
}

// Giving the token up after a change that could not be made: the copy is no
// longer known to be current.
HRESULT GXDSyncNode::GiveBackOnFailure(bool admitted) {
  const char* path = getPath();
  {
    GXDSyncOpHold entry(m_module, path);
    std::lock_guard<std::recursive_mutex> hold(entry->lock);
    status &= static_cast<uint16_t>(~(GXDSYNC_STATUS_RDTOKEN | GXDSYNC_STATUS_WRTOKEN));
    returnWriteToken = 0;
  }
  m_lock.Unlock(1);
  m_module->SendWrToken(path);
  if (admitted) m_module->RdrWrFinish(path, 1, 0, this);
  return GX_OK;
}

// Writing: the write token, the change under the node lock, the change
// passed on, the token given back when it was asked for.
template <class Change>
HRESULT GXDSyncNode::WriteSection(const char* what, Change change) {
  const char* path = getPath();
  GXDSyncOpHold entry(m_module, path);
  if (!entry) return GXE_NOTAVAILABLE;
  if (IsDeleted()) {
    if (std::strcmp(what, "SetData") == 0) GXDSyncModule::Debug("SetData: node has been deleted\n");
    return GXE_NOTAVAILABLE;
  }
  // A write under this thread's Lock whose write token went meanwhile (the
  // copy was given up: the Primary dropped this engine, a new Primary
  // refused its copy, or this Primary stepped down) fails: what the caller
  // read under the Lock may be stale, and writing it with a token asked for
  // anew would undo the changes made since (an append over an old text).
  if (LockLost(entry.get())) {
    m_module->Log(GXMSG_DSYNC_NO_WRTOKEN, GX_SEV_WARNING, what);
    return GXE_NOTAVAILABLE;
  }
  // The admission taken as a member is ended even when this engine has
  // become the Primary meanwhile (a fail-over): left behind, it would bar
  // every later reader and writer of the path.
  bool admitted = false;
  HRESULT hr = m_module->GetWrToken(path, this, GXDSYNC_TASK_WRITE, nullptr, GXDSyncRequester{}, &admitted);
  if (hr != GX_OK) {
    m_module->Log(GXMSG_DSYNC_NO_WRTOKEN, GX_SEV_WARNING, what);
    return hr;
  }
  m_lock.Lock(1);
  bool stop = false;
  hr = change(&stop);
  if (hr != GX_OK) {
    GiveBackOnFailure(admitted);
    return hr;
  }
  const bool cluster = !(options & GXDSYNC_OPT_LOCAL) && !m_module->TreeLocal();
  const bool primary = m_module->TreePrimary();
  // The Primary's own change counts at once; a member's once the Primary
  // took it.
  if (!stop && cluster && primary) ++version;
  m_lock.Unlock(1);
  // The Primary's own change is done once its backups hold it: a backup
  // that does not confirm it within the reply wait fails the write (the
  // change stays the Primary's, and goes to the next backup with the tree).
  const bool unconfirmed = !stop && cluster && primary && !m_module->SendNode(this, true);
  if (unconfirmed) m_module->Log(GXMSG_DSYNC_UNCONFIRMED, GX_SEV_WARNING, path);
  // A member's change is done once the Primary holds it and its backups do
  // (the flush is answered then). A flush that is not answered fails the
  // write; the change stays owed, and goes before the token leaves this
  // engine.
  const bool unanswered = unconfirmed || (!stop && cluster && !primary && !FlushToPrimary());
  if (unanswered && !unconfirmed) m_module->Log(GXMSG_DSYNC_FLUSH_UNANSWERED, GX_SEV_WARNING, path);
  if (!stop && !unanswered) m_module->UpdateAccessTime(this);
  bool giveBack = false;
  {
    std::lock_guard<std::recursive_mutex> hold(entry->lock);
    if (!(status & GXDSYNC_STATUS_STICKY) && (returnWriteToken || (cluster && primary))) {
      // On the Primary a thread's write ends here; requests that waited
      // for it are served.
      giveBack = returnWriteToken || RequestsWaiting();
      status &= static_cast<uint16_t>(~GXDSYNC_STATUS_WRTOKEN);
      returnWriteToken = 0;
    }
  }
  if (giveBack) {
    if (m_module->TreePrimary() || m_module->TreeLocal())
      m_module->PostRclmProcess(path);
    else
      m_module->SendWrToken(path);
  }
  if (admitted) m_module->RdrWrFinish(path, 1, 0, this);
  return unanswered ? GXE_NOTAVAILABLE : GX_OK;
}

bool GXDSyncNode::LockLost(GXSerialOp* entry) {
  std::lock_guard<std::recursive_mutex> hold(entry->lock);
  if (!(status & GXDSYNC_STATUS_STICKY) || (status & GXDSYNC_STATUS_WRTOKEN) || !stickyOwner) return false;
  GXPtr<IGXThread> self;
  if (GXPtr<IGXModuleThread> threads = m_module->Threads()) threads->GetCurrentThread(self.put());
  return self.get() == stickyOwner.get();
}

bool GXDSyncNode::RequestsWaiting() {
  std::lock_guard<std::mutex> hold(m_requestMutex);
  return !m_requests.empty();
}

bool GXDSyncNode::FlushToPrimary() {
  GXPtr<IGXBuffer> message;
  bool taken = false, refused = false;
  const uint32_t base = version.load();
  if (GXDSAttriListMsg(getPath(), getAttrList().get(), base).Pack(message.put()) == GX_OK) {
    HRESULT hr = GX_OK;
    GXPtr<IGXBuffer> reply = m_module->AskPrimary(std::move(message), GXDSYNC_MSG_NODE_FLUSH, &hr);
    const uint32_t answer =
        reply && reply->GetAddress() && reply->GetSize() >= 4 ? gx::be::get32(reply->GetAddress()) : kFlushUnanswered;
    taken = answer == kFlushHeld;
    // Taken, whether or not the backups confirmed it: this copy is the
    // Primary's value, and its next change is made on that.
    if (answer == kFlushHeld || answer == kFlushUnconfirmed) {
      uint32_t expected = base;
      version.compare_exchange_strong(expected, base + 1);
    }
    // Refused: the Primary does not take this copy's changes (another
    // engine writes the node, or the copy is older than the Primary's
    // value); the copy is no longer the cluster's, and nothing is owed.
    refused = answer == kFlushRefused;
    // This engine took over meanwhile: its copy is the cluster's, once its
    // backups have it, if the take-over left this engine the write token
    // (a pack of another writer, unpacked then, has put its contents over
    // this change).
    if (!taken && m_module->TreePrimary() && (status & GXDSYNC_STATUS_WRTOKEN)) {
      ++version;
      taken = m_module->SendNode(this, true);
      refused = false;
    }
  }
  if (!taken) GXDSyncModule::Debug("NODE_FLUSH of %s was not taken\n", getPath());
  if (refused) {
    GXDSyncOpHold entry(m_module, getPath());
    if (entry) {
      std::lock_guard<std::recursive_mutex> hold(entry->lock);
      status &= static_cast<uint16_t>(~(GXDSYNC_STATUS_RDTOKEN | GXDSYNC_STATUS_WRTOKEN));
    }
  }
  flushOwed = taken || refused ? 0 : 1;
  return taken;
}

HRESULT GXDSyncNode::Lock(unsigned long, uint8_t*, unsigned long) {
  const char* path = getPath();
  GXDSyncOpHold entry(m_module, path);
  if (!entry) return GXE_NOTAVAILABLE;
  if (IsDeleted()) {
    GXDSyncModule::Debug("Lock: node has been deleted\n");
    return GXE_NOTAVAILABLE;
  }
  HRESULT hr = m_module->GetWrToken(path, this, GXDSYNC_TASK_WRITE, nullptr, GXDSyncRequester{});
  if (hr != GX_OK) {
    m_module->Log(GXMSG_DSYNC_NO_WRTOKEN, GX_SEV_WARNING, "Lock");
    return hr;
  }
  // The owner is recorded on the Primary too: its writes under the Lock
  // need no request of their own.
  GXPtr<IGXThread> self;
  if (GXPtr<IGXModuleThread> threads = m_module->Threads()) threads->GetCurrentThread(self.put());
  std::lock_guard<std::recursive_mutex> hold(entry->lock);
  status |= GXDSYNC_STATUS_STICKY;
  stickyOwner = self;
  return GX_OK;
}

HRESULT GXDSyncNode::Unlock(unsigned long, uint8_t*, unsigned long) {
  const char* path = getPath();
  GXDSyncOpHold entry(m_module, path);
  if (!entry) return GX_OK;
  bool giveBack = false;
  {
    std::lock_guard<std::recursive_mutex> hold(entry->lock);
    // Only the thread that holds the node by Lock ends it: an Unlock without
    // a Lock must not end another thread's admission. The recorded owner
    // ends its admission even when its sticky bit went meanwhile (its copy
    // was given up): left counted, it would bar every later admission.
    GXPtr<IGXThread> self;
    if (GXPtr<IGXModuleThread> threads = m_module->Threads()) threads->GetCurrentThread(self.put());
    const bool owner = stickyOwner && self.get() == stickyOwner.get();
    if (!(status & GXDSYNC_STATUS_STICKY) && !owner) return GX_OK;
    if (stickyOwner && !owner) return GX_OK;
    status &= static_cast<uint16_t>(~GXDSYNC_STATUS_STICKY);
    stickyOwner.reset();
    const bool primaryWrite = m_module->TreePrimary() && !(options & GXDSYNC_OPT_LOCAL);
    if (returnWriteToken || primaryWrite) {
      giveBack = returnWriteToken || RequestsWaiting();
      returnWriteToken = 0;
      status &= static_cast<uint16_t>(~GXDSYNC_STATUS_WRTOKEN);
    }
  }
  if (giveBack) {
    if (m_module->TreePrimary() || m_module->TreeLocal())
      m_module->PostRclmProcess(path);
    else
      m_module->SendWrToken(path);
  }
  m_module->RdrWrFinish(path, 1, 1, this);
  return GX_OK;
}

HRESULT GXDSyncNode::ChangeMode(unsigned long, unsigned long, uint8_t*, unsigned long) { return GX_OK; }

HRESULT GXDSyncNode::ChangeMode(unsigned long, uint8_t*, unsigned long) {
  std::printf("ChangeMode is not implemented\n");
  return GX_OK;
}

HRESULT GXDSyncNode::GetNode(const char* name, uint16_t, IGXDSyncNode** out) {
  if (!name || !out) {
    m_module->Log(GXMSG_DSYNC_NULL_ARGUMENT, GX_SEV_WARNING, "GXDSyncNode::GetNode");
    return GXE_POINTER;
  }
  *out = nullptr;
  if (IsDeleted()) return GXE_NOTAVAILABLE;
  std::string childPath;
  if (!GXDSyncChildPath(getPath(), name, &childPath)) return GXE_NOTAVAILABLE;
  GXDSyncOpHold entry(m_module, childPath.c_str());
  if (!entry || IsDeleted()) return GXE_NOTAVAILABLE;
  HRESULT hr = m_module->GetNode(childPath.c_str(), out);
  if (hr == GX_OK && m_module->VerifyCopy(childPath.c_str(), static_cast<GXDSyncNode*>(*out)) != GX_OK) {
    (*out)->Release();
    hr = GXE_NOTAVAILABLE;
  }
  if (hr != GX_OK) *out = nullptr;
  return hr;
}

HRESULT GXDSyncNode::GetData(const char* const* keys, IGXValList** out) {
  if (!out) {
    m_module->Log(GXMSG_DSYNC_NULL_ARGUMENT, GX_SEV_WARNING, "GXDSyncNode::GetData");
    return GXE_POINTER;
  }
  *out = nullptr;
  bool fetched = false;
  HRESULT hr = ReadSection(&fetched, true);
  if (hr != GX_OK) return hr;
  auto copy = GXPtr<IGXValList>::Adopt(GXCreateValList());
  bool copied = false;
  m_lock.Lock(0);
  GXPtr<IGXValList> attrs = getAttrList();
  if (!copy) {
    hr = GXE_OUTOFMEMORY;
  } else if (!attrs) {
    hr = keys && keys[0] ? GXE_NOTAVAILABLE : GX_OK;
  } else if (keys && keys[0]) {
    for (const char* const* key = keys; *key && hr == GX_OK; ++key) {
      GXVAL value{};
      hr = attrs->GetValByRef(*key, &value);
      if (hr != GX_OK) {
        GXDSyncModule::Debug("GetValByRef failed in GetData\n");
        break;
      }
      hr = copy->SetVal(*key, &value);
      if (hr != GX_OK) GXDSyncModule::Debug("SetVal failed in GetData\n");
      else copied = true;
    }
  } else {
    CopyValues(attrs.get(), copy.get(), "GetValByRef failed in GetData\n", "SetVal failed in GetData\n", &copied);
  }
  m_lock.Unlock(0);
  m_module->RdrWrFinish(getPath(), 0, 0, this);
  if (hr != GX_OK || !copied) return hr;
  if (!fetched) m_module->UpdateAccessTime(this);
  *out = copy.detach();
  return GX_OK;
}

HRESULT GXDSyncNode::CreateChildNode(const char* name, IGXValList* attrs, unsigned long timeout, uint16_t options,
                                     IGXDSyncNode** out) {
  return CreateChildNodeWithCB(name, attrs, timeout, options, nullptr, 0, out);
}

HRESULT GXDSyncNode::CreateChildNodeWithCB(const char* name, IGXValList* attrs, unsigned long timeout,
                                           uint16_t childOptions, const char* cbServiceName, unsigned long cbWhenFlag,
                                           IGXDSyncNode** out) {
  if (!name || !out) {
    m_module->Log(GXMSG_DSYNC_NULL_ARGUMENT, GX_SEV_WARNING, "GXDSyncNode::CreateChildNode");
    return GXE_POINTER;
  }
  *out = nullptr;
  if (std::strlen(getPath()) + std::strlen(name) >= GXDSYNC_NAME_ROOM) {
    m_module->Log(GXMSG_DSYNC_PATH_TOO_LONG, GX_SEV_WARNING, static_cast<long>(GXDSYNC_NAME_ROOM),
                  "GXDSyncNode::CreateChildNode");
    return GXE_NOTAVAILABLE;
  }
  std::string childPath;
  if (!GXDSyncChildPath(getPath(), name, &childPath)) return GXE_NOTAVAILABLE;
  GXDSyncOpHold entry(m_module, childPath.c_str());
  if (!entry || IsDeleted()) return GXE_NOTAVAILABLE;
  return m_module->CreateChildNode(childPath.c_str(), attrs, static_cast<long>(static_cast<int32_t>(timeout)),
                                   childOptions, out, cbServiceName, cbWhenFlag, GXDSyncRequester{});
}

HRESULT GXDSyncNode::GetChildNodeByOrd(unsigned long ord, IGXDSyncNode** out) {
  if (out) *out = nullptr;
  bool fetched = false;
  HRESULT hr = ReadSection(&fetched, false);
  if (hr != GX_OK) {
    GXDSyncModule::Debug("GetChildNodeByOrd: GetData failed\n");
    return hr;
  }
  std::string name;
  m_lock.Lock(0);
  const bool inRange = ord < m_children.Count();
  if (inRange) name = m_children.At(ord);
  m_lock.Unlock(0);
  m_module->RdrWrFinish(getPath(), 0, 0, this);
  if (!inRange) {
    m_module->Log(GXMSG_DSYNC_ORDINAL, GX_SEV_WARNING, "GXDSyncNode::NodeByOrd");
    return GXE_POINTER;
  }
  return GetNode(name.c_str(), 0, out);
}

HRESULT GXDSyncNode::SetData(IGXValList* attrs, uint16_t flags) {
  if (!attrs) {
    m_module->Log(GXMSG_DSYNC_NULL_ARGUMENT, GX_SEV_WARNING, "GXDSyncNode::SetData");
    return GXMSG_DSYNC_NULL_ARGUMENT;
  }
  return WriteSection("SetData", [&](bool*) -> HRESULT {
    GXPtr<IGXValList> list = getAttrList();
    if (!list || (flags & GXDSYNC_SETDATA_REPLACE)) {
      list = GXPtr<IGXValList>::Adopt(GXCreateValList());
      if (!list) return GXE_OUTOFMEMORY;
      std::lock_guard<std::mutex> hold(m_attrMutex);
      m_attrs = list;
    }
    return CopyValues(attrs, list.get(), "GetVal failed in SetData\n", "SetVal failed in SetData\n");
  });
}

HRESULT GXDSyncNode::DeleteData(const char* const* keys) {
  m_lock.Lock(0);
  const bool empty = !getAttrList();
  m_lock.Unlock(0);
  if (empty) {
    GXDSyncModule::Debug("DeleteData: No data in the node(1)\n");
    return GX_OK;
  }
  if (keys && !keys[0]) {
    m_module->Log(GXMSG_DSYNC_NULL_ARGUMENT, GX_SEV_WARNING, "GXDSyncNode::DeleteData");
    return GXE_NOTAVAILABLE;
  }
  return WriteSection("DeleteData", [&](bool* stop) -> HRESULT {
    GXPtr<IGXValList> list = getAttrList();
    if (!list) {
      GXDSyncModule::Debug("DeleteData: No data in the node(2)\n");
      *stop = true;
      return GX_OK;
    }
    if (!keys) {
      std::lock_guard<std::mutex> hold(m_attrMutex);
      m_attrs.reset();
      return GX_OK;
    }
    for (const char* const* key = keys; *key; ++key)
      if (HRESULT hr = list->RemoveVal(*key); hr != GX_OK) {
        GXDSyncModule::Debug("RemoveVal failed in DeleteData\n");
        return hr;
      }
    return GX_OK;
  });
}

HRESULT GXDSyncNode::RemoveNode() { return m_module->RemoveNode(getPath(), this, GXDSyncRequester{}, false); }

HRESULT GXDSyncNode::GetTimeout(unsigned long* out) {
  if (!out) return GXE_NOTAVAILABLE;
  *out = static_cast<unsigned long>(static_cast<uint32_t>(timeout));
  return GX_OK;
}

HRESULT GXDSyncNode::GetOptions(unsigned long* out) {
  if (!out) return GXE_NOTAVAILABLE;
  *out = options;
  return GX_OK;
}

HRESULT GXDSyncNode::GetChildCount(unsigned long, unsigned long* out) {
  if (!out) return GXE_POINTER;
  bool fetched = false;
  HRESULT hr = ReadSection(&fetched, true);
  if (hr != GX_OK) return hr;
  m_lock.Lock(0);
  {
    GXDSyncOpHold entry(m_module, getPath());
    std::lock_guard<std::recursive_mutex> hold(entry->lock);
    if (status & GXDSYNC_STATUS_DELETED) hr = GXE_NOTAVAILABLE;
    else *out = ChildCount();
  }
  m_lock.Unlock(0);
  m_module->RdrWrFinish(getPath(), 0, 0, this);
  return hr;
}

HRESULT GXDSyncNode::GetACL(IGXObject**) {
  std::printf("GetACL is not implemented\n");
  return GX_OK;
}

HRESULT GXDSyncNode::SetACL(IGXObject*) {
  std::printf("SetACL is not implemented\n");
  return GX_OK;
}

HRESULT GXDSyncNode::SetOptions(unsigned long) {
  std::printf("SetOptions is not implemented\n");
  return GX_OK;
}

HRESULT GXDSyncNode::SwapOut() {
  std::printf("SwapOut is not implemented yet\n");
  return GX_OK;
}
