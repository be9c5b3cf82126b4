// The packed form of a node, in which the Primary copies nodes to its
// backups: path, base time, access offset, time-out, callback service and
// condition, options, then the content: status (only the deleted mark),
// the working set, the writer, the persistence slot, the child names, the
// marshalled attribute list and the change count.
#include <cstring>

#include "dsync_messages.h"
#include "dsync_module.h"
#include "dsync_node.h"

uint32_t GXDSyncNode::GetNodeSize() {
  unsigned long attrs = 0;
  GXDSAttrsSize(getAttrList().get(), &attrs);
  size_t members = 0;
  for (const GXDSyncAddr* e = m_workSet; e; e = e->next) ++members;
  size_t size = std::strlen(getPath()) + 13 + getCBServiceName().size() + 9 + 4 + 8 * members + (m_writer ? 10 : 2) +
                8 + 4 + attrs + 4;
  m_children.ForEach([&](const std::string& name) { size += name.size() + 1; });
  return static_cast<uint32_t>(size);
}

bool GXDSyncNode::Writer(uint32_t* host, uint32_t* port) const {
  if (!m_writer) return false;
  *host = m_writer->host;
  *port = m_writer->port;
  return true;
}

void GXDSyncNode::SetWriter(uint32_t host, uint32_t port) {
  m_writer = nullptr;
  for (GXDSyncAddr* e = m_workSet; e && !m_writer; e = e->next)
    if (e->host == host && e->port == port) m_writer = e;
}

bool GXDSyncNode::AddMember(uint32_t host, uint32_t port) {
  for (const GXDSyncAddr* e = m_workSet; e; e = e->next)
    if (e->host == host && e->port == port) return false;
  auto* entry = new GXDSyncAddr(host, port);
  entry->next = m_workSet;
  m_workSet = entry;
  return true;
}

bool GXDSyncNode::FirstMemberExcept(bool skip, uint32_t host, uint32_t port, uint32_t* outHost,
                                    uint32_t* outPort) const {
  for (const GXDSyncAddr* e = m_workSet; e; e = e->next) {
    if (skip && e->host == host && e->port == port) continue;
    *outHost = e->host;
    *outPort = e->port;
    return true;
  }
  return false;
}

void GXDSyncNode::ReplaceAttrs(IGXValList* list) {
  std::lock_guard<std::mutex> hold(m_attrMutex);
  m_attrs = GXPtr<IGXValList>::Share(list);
}

void GXDSyncNode::InstallContents(GXDSNodeData&& d, long now) {
  // A pack still waiting to be unpacked left the Primary before this reply
  // (no other engine can change the node in between): unpacked later, it
  // would put older contents, and another writer, over these.
  m_pending.reset();
  m_hasPending.store(false, std::memory_order_release);
  m_children.Assign(std::move(d.children));
  {
    std::lock_guard<std::mutex> hold(m_attrMutex);
    m_attrs = std::move(d.attrs);
  }
  if (d.hasVersion) version = d.version;
  if (options != d.options) options = d.options;
  if (!(options & (GXDSYNC_OPT_TIMEOUT_ABSOLUTE | GXDSYNC_OPT_TIMEOUT_CREATE)))
    accessOffset = static_cast<uint32_t>(now - static_cast<long>(baseTime));
  timeout = static_cast<int32_t>(d.timeout);
  setCBServiceName(d.cbService.c_str());
  cbWhenFlag = d.cbFlags;
}

bool GXDSyncNode::HeadRequest(GXDSyncReqQNode* out) {
  std::lock_guard<std::mutex> hold(m_requestMutex);
  if (m_requests.empty()) return false;
  *out = m_requests.front();
  return true;
}

HRESULT GXDSyncNode::PackNode(uint8_t* dst) { return PackNode(dst, dst ? GetNodeSize() : 0); }

HRESULT GXDSyncNode::PackNode(uint8_t* dst, uint32_t size) {
  if (!dst) {
    m_module->Log(GXMSG_DSYNC_NULL_ARGUMENT, GX_SEV_WARNING, "GXDSyncNode::PackNode");
    return GXE_POINTER;
  }
  gx::be::Writer w(dst, size);
  const char* path = getPath();
  const std::string service = getCBServiceName();
  w.bytes(path, std::strlen(path) + 1);
  w.u32(baseTime);
  w.u32(accessOffset);
  w.u32(static_cast<uint32_t>(timeout));
  w.bytes(service.c_str(), service.size() + 1);
  w.u32(cbWhenFlag);
  w.u16(options);
  w.u16(static_cast<uint16_t>(status.load() & GXDSYNC_STATUS_DELETED));
  uint32_t members = 0;
  for (const GXDSyncAddr* e = m_workSet; e; e = e->next) ++members;
  w.u32(members);
  for (const GXDSyncAddr* e = m_workSet; e; e = e->next) {
    w.u32(e->host);
    w.u32(e->port);
  }
  w.u16(m_writer ? 1 : 0);
  if (m_writer) {
    w.u32(m_writer->host);
    w.u32(m_writer->port);
  }
  w.u32(static_cast<uint32_t>(persSlot));
  w.u32(static_cast<uint32_t>(m_children.Count()));
  m_children.ForEach([&](const std::string& name) { w.bytes(name.c_str(), name.size() + 1); });
  // The list is marshalled in place behind its length, in one pass; with
  // the change count it must fill the rest exactly.
  const size_t at = w.written(dst);
  if (!w.ok() || at + 8 > size) return GXE_NOTAVAILABLE;
  unsigned long length = 0;
  if (GXPtr<IGXValList> attrs = getAttrList())
    if (GXMarshalValList(attrs.get(), dst + at + 4, size - at - 8, &length) != GX_OK) return GXE_NOTAVAILABLE;
  if (at + 8 + length != size) return GXE_NOTAVAILABLE;
  gx::be::put32(dst + at, static_cast<uint32_t>(length));
  gx::be::put32(dst + at + 4 + length, version.load());
  return GX_OK;
}

HRESULT GXDSyncNode::UnpackNode(GXDSPackedNode&& packed, bool touch, bool lazy) {
  const long now = m_module->Now();
  if (touch) baseTime = static_cast<uint32_t>(now);
  // The receiver keeps its own clock: the sender's times are not taken.
  if (!(options & (GXDSYNC_OPT_TIMEOUT_ABSOLUTE | GXDSYNC_OPT_TIMEOUT_CREATE)))
    accessOffset = static_cast<uint32_t>(now - static_cast<long>(baseTime));
  timeout = packed.timeout;
  setCBServiceName(packed.cbService.c_str());
  cbWhenFlag = packed.cbWhen;
  if (options != packed.options) options = packed.options;
  m_pending = std::make_unique<GXDSNodeContent>(std::move(packed.content));
  m_hasPending.store(true, std::memory_order_release);
  if (lazy && !(options & GXDSYNC_OPT_PERSISTENT)) return GX_OK;
  return UnpackNodeContent(touch);
}

HRESULT GXDSyncNode::UnpackNodeContent(bool touch) {
  if (!m_pending) return GX_OK;
  std::unique_ptr<GXDSNodeContent> content = std::move(m_pending);
  m_hasPending.store(false, std::memory_order_release);
  GXDSyncModule::Debug("GXDSyncModule::NodeLookup(%s): start executing UnpackNodeContent()\n", getPath());
  bool writing = false;
  // The working set: each packed member at the front, so the chain holds
  // them in reverse packed order.
  ClearMembers();
  for (const auto& [host, port] : content->members) {
    auto* entry = new GXDSyncAddr(host, port);
    entry->next = m_workSet;
    m_workSet = entry;
  }
  GXDSyncModule::Debug("UnpackNode: # of members=%zu\n", content->members.size());
  if (content->hasWriter) {
    SetWriter(content->writerHost, content->writerPort);
    if (!m_writer) GXDSyncModule::Debug("UnpackNode: couldn't find the writer, in the WrkSet\n");
  }
  {
    // The status bits under the path entry: the node's own while it is in
    // the table.
    GXSerialOp* own = pathEntry;
    GXDSyncOpHold entry(m_module, own ? nullptr : getPath());
    GXSerialOp* lockOf = own ? own : entry.get();
    std::unique_lock<std::recursive_mutex> hold;
    if (lockOf) hold = std::unique_lock<std::recursive_mutex>(lockOf->lock);
    uint16_t bits = status.load();
    writing = (bits & GXDSYNC_STATUS_WRTOKEN) != 0;
    bits |= static_cast<uint16_t>(content->status & GXDSYNC_STATUS_DELETED);
    if (!m_workSet) bits &= static_cast<uint16_t>(~GXDSYNC_STATUS_RDTOKEN);
    // While this engine holds the write token its copy is the newest: a
    // pack may have left the Primary before this engine's grant (they come
    // on other connections) or before its change was taken; it does not
    // undo the copy. The token stays while the pack names a writer: were
    // this engine counted gone meanwhile, the Primary takes no flush of it
    // (a write acknowledged is one the Primary took); with none named it
    // goes, and the next write asks the Primary, which answers "held
    // already" for this copy or sends the contents.
    if (!m_writer) bits &= static_cast<uint16_t>(~GXDSYNC_STATUS_WRTOKEN);
    status = bits;
  }
  if (writing) {
    GXDSyncModule::Debug("UnpackNode: %s is written here; its contents stay\n", getPath());
    return GX_OK;
  }
  if (!touch && content->persSlot != persSlot)
    GXDSyncModule::Debug("UnpackNode: Error! backup differs w. Primary; PSlot=%d, HBSlot=%d\n", content->persSlot,
                         persSlot);
  m_children.Assign(std::move(content->children));
  {
    std::lock_guard<std::mutex> hold(m_attrMutex);
    m_attrs = std::move(content->attrs);
  }
  if (content->hasVersion) version = content->version;
  GXDSyncModule::Debug("GXDSyncModule::NodeLookup(%s): done UnpackNodeContent()\n", getPath());
  return GX_OK;
}
