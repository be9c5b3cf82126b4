// A text report of the synchroniser's state for tools and tests in the
// engine: the role, the Primary, the member lists, the receive-queue
// monitor's counts and the nodes of the table.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dsync_module.h"
#include "dsync_monitor.h"
#include "dsync_node.h"

std::string GXDSyncModule::AddressText(uint32_t host, uint32_t port) {
  char text[32];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", host >> 24, (host >> 16) & 0xFF, (host >> 8) & 0xFF,
                host & 0xFF, port);
  return text;
}

namespace {

std::string Addr(uint32_t host, uint32_t port) { return GXDSyncModule::AddressText(host, port); }

}  // namespace

// The node lock, the path entry's lock and the request queue are read one after the other, never
// together, so on a busy node the parts of a line can stem from slightly different moments. A dash
// stands for no writer, no reclaim target or an empty queue.
std::string GXDSyncModule::NodeReport(GXDSyncNode* node) {
  char line[512];
  node->NodeLock().Lock(0);
  uint32_t wh = 0, wp = 0;
  const bool writer = node->Writer(&wh, &wp);
  const std::string target = node->rclmPort ? Addr(node->rclmHost, node->rclmPort) : std::string("-");
  node->NodeLock().Unlock(0);
  // The threads admitted on the path, readers and writers.
  uint32_t readers = 0, writers = 0;
  if (GXSerialOp* entry = node->pathEntry) {
    std::lock_guard<std::recursive_mutex> hold(entry->lock);
    readers = entry->rcnt;
    writers = entry->wcnt;
  }
  GXDSyncReqQNode head;
  const bool queued = node->HeadRequest(&head);
  // The request queue's head, as task@requester (0.0.0.0:0: a thread here).
  const std::string first = queued ? std::to_string(head.task) + "@" + Addr(head.host, head.port) : std::string("-");
  std::snprintf(line, sizeof line, "node %s status %u members %zu writer %s children %lu pending %d reclaim %s head %s admitted %u/%u\n",
                node->getPath(), static_cast<unsigned>(node->status.load()), node->MemberAddresses().size(),
                writer ? Addr(wh, wp).c_str() : "-", node->ChildCount(), node->ContentPending() ? 1 : 0,
                target.c_str(), first.c_str(), readers, writers);
  return line;
}

// The nodes are returned counted, so the caller can go through them without the table mutex, and
// one that is removed meanwhile stays valid until the list is gone.
std::vector<GXPtr<GXDSyncNode>> GXDSyncModule::AllNodes() {
  std::vector<GXPtr<GXDSyncNode>> nodes;
  std::lock_guard<std::mutex> hold(m_nodeTableMutex);
  m_nodeTable.resetPosition();
  while (GXHashEl* el = m_nodeTable.getNextElement())
    nodes.push_back(GXPtr<GXDSyncNode>::Share(static_cast<GXDSyncNode*>(el)));
  return nodes;
}

std::string GXDSyncModule::Report(const char* path) {
  // A null or empty path asks for the report on the whole engine.
  if (path && *path) {
    GXPtr<GXDSyncNode> node = NodeLookup(path, true);
    return node ? NodeReport(node.get()) : std::string("no node ") + path + "\n";
  }
  std::string text;
  char line[256];
  uint32_t host = 0, port = 0;
  GetPrimary(&host, &port);
  std::snprintf(line, sizeof line, "mode %u connected %d primary %s\n", static_cast<unsigned>(Mode()),
                m_connected.load() ? 1 : 0, Addr(host, port).c_str());
  text += line;
  auto list = [&](const char* name, const std::vector<Member>& members) {
    text += name;
    for (const Member& m : members) text += " " + Addr(m.host, m.port);
    text += "\n";
  };
  list("backups", Backups());
  list("secondaries", Secondaries());
  list("clients", Clients());
  text += "received";
  // Without a monitor the line holds just its heading. Message types not yet received are left
  // out, so three messages of type 5 alone give "received 5=3".
  if (m_monitor)
    for (unsigned long t = 0; t < GXDSRecvQmonitor::kTypes; ++t)
      if (uint32_t n = m_monitor->ReceivedOf(t)) text += " " + std::to_string(t) + "=" + std::to_string(n);
  text += "\n";
  std::vector<GXPtr<GXDSyncNode>> nodes = AllNodes();
  // Sorting by the bytes of the path makes the report independent of the order in which the table
  // is walked, so two reports can be compared line by line.
  std::sort(nodes.begin(), nodes.end(),
            [](const GXPtr<GXDSyncNode>& a, const GXPtr<GXDSyncNode>& b) { return std::strcmp(a->getPath(), b->getPath()) < 0; });
  for (const GXPtr<GXDSyncNode>& node : nodes) text += NodeReport(node.get());
  return text;
}

// The report (of one node when `path` names one) into out, cut to room;
// the length the whole report has.
extern "C" GX_EXPORT size_t DSync_Debug_Report(IGXModuleDSync* module, const char* path, char* out, size_t room) {
  if (!module) return 0;
  const std::string text = static_cast<GXDSyncModule*>(module)->Report(path);
  // Without a buffer only the length is computed. A text of 500 characters and a room of 256 gives
  // 255 characters and the NUL, and the result 500 tells the caller that the text was cut.
  if (out && room) {
    const size_t n = std::min(room - 1, text.size());
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
  }
  return text.size();
}
