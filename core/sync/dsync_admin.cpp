/*
 * Answers administration commands that read or change a cluster's settings in the configuration
 * directory. A query takes an operation code from "inbuf" and writes a length word and the reply
 * to "outbuf"; a change parses its arguments from "inbuf" and writes keys and values. Numbers
 * travel as big-endian 16-bit words and texts end in NUL. The name of this instance's cluster
 * comes from the instance's own key, while cluster settings sit below the local root, so some
 * operations need both.
 */
#include "dsync_admin.h"

#include <cstring>
#include <string>
#include <vector>

#include "dsync_module.h"
#include "gx/admin_codec.h"
#include "gx/debug_print.h"
#include "gx/gds.h"
#include "gx/iids.h"

namespace {

constexpr char kClustersKey[] = "SOFTWARE\\Brevanta\\Application Server\\Clusters";
constexpr size_t kNameMax = 256;

// Reads big-endian u16s and NUL-terminated texts, never past the buffer.
class Reader {
 public:
  // The start may lie past the end of a short buffer; both reads check the position first and then
  // fail. A failed read leaves the position and the output unchanged.
  Reader(const uint8_t* bytes, size_t size, size_t at) : m_bytes(bytes), m_size(size), m_at(at) {}
  bool U16(uint16_t* out) {
    if (m_at + 2 > m_size) return false;
    *out = static_cast<uint16_t>(m_bytes[m_at] << 8 | m_bytes[m_at + 1]);
    m_at += 2;
    return true;
  }
  bool Text(std::string* out) {
    if (m_at >= m_size) return false;
    // The search stops at the buffer's end, so a text without its NUL is refused. For "ab" at
    // position 6 the length is 2 and the next read starts at 9.
    const void* end = std::memchr(m_bytes + m_at, 0, m_size - m_at);
    if (!end) return false;
    const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - (m_bytes + m_at));
    out->assign(reinterpret_cast<const char*>(m_bytes + m_at), length);
    m_at += length + 1;
    return true;
  }

 private:
  const uint8_t* m_bytes;
  size_t m_size;
  size_t m_at;
};

void PutU16(std::vector<uint8_t>* out, uint16_t v) {
  // High byte first, as Reader::U16 expects: 300 goes out as 01 2C.
  out->push_back(static_cast<uint8_t>(v >> 8));
  out->push_back(static_cast<uint8_t>(v));
}
void PutText(std::vector<uint8_t>* out, const std::string& text) {
  out->insert(out->end(), text.begin(), text.end());
  out->push_back(0);
}

// A key or value name that stays one name of the directory.
bool PlainName(const std::string& name) {
  // Names are joined into paths with a backslash, so a separator inside one would reach a
  // different key, and an empty one would leave a level out.
  return !name.empty() && name.size() < kNameMax && name.find_first_of("\\/") == std::string::npos;
}

// The name of the first value of the instance's ClusterName key. False
// when the key is missing; *name is empty when only the value is.
bool ClusterName(std::string* name, GXPtr<IGXGDSKey>* keyOut = nullptr) {
  name->clear();
  auto instance = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrent(nullptr));
  GXPtr<IGXGDSKey> key;
  if (!instance || instance->GetSubKey("ClusterName", key.put()) != GX_OK || !key) return false;
  char text[kNameMax + 1];
  unsigned long size = sizeof text;
  // The cluster name is stored as the name of a value, not as its data; size comes back as the
  // length used here.
  if (key->EnumValues(0, text, &size, nullptr, nullptr, nullptr) == GX_OK) name->assign(text, size);
  if (keyOut) *keyOut = key;
  return true;
}

GXPtr<IGXGDSKey> SubKey(IGXGDSKey* parent, const std::string& path) {
  GXPtr<IGXGDSKey> key;
  if (!parent || parent->GetSubKey(path.c_str(), key.put()) != GX_OK) return {};
  return key;
}

// Command 110: the reply after its length word, or a failure.
HRESULT Query(IGXGDSKey* root, uint16_t operation, std::vector<uint8_t>* reply) {
  std::string cluster;
  const bool haveKey = ClusterName(&cluster);
  if (operation == GXADMIN_DSYNC_CLUSTER_NAME) {
    if (!haveKey) return GXE_NOTAVAILABLE;
    PutText(reply, cluster.empty() ? "UNDEFINED" : cluster);
    return GX_OK;
  }
  if (operation == GXADMIN_DSYNC_NUM_BACKUPS) {
    GXPrintf("GXADMIN_DSYNC_NUM_BACKUPS\n");
    return GX_OK;
  }
  // An operation not handled here succeeds with an empty reply, which RunQuery reports as length
  // 0.
  if (operation != GXADMIN_DSYNC_SYNC_SERVERS && operation != GXADMIN_DSYNC_MAX_BACKUPS) return GX_OK;
  if (!haveKey || cluster.empty()) return GXE_NOTAVAILABLE;
  GXPtr<IGXGDSKey> clusters = SubKey(root, kClustersKey);
  if (!clusters) {
    GXDSyncModule::Debug("WARNING: Cluster root not found in the registry\n");
    return GXE_NOTAVAILABLE;
  }
  GXPtr<IGXGDSKey> clusterKey = SubKey(clusters.get(), cluster);
  if (!clusterKey) return GXE_NOTAVAILABLE;
  if (operation == GXADMIN_DSYNC_MAX_BACKUPS) {
    unsigned long value = 0;
    GXGDSGetKeyValueLong(clusterKey.get(), "MaxBackups", &value);
    PutU16(reply, static_cast<uint16_t>(value));
    return GX_OK;
  }
  GXPtr<IGXGDSKey> servers = SubKey(clusterKey.get(), "SyncServers");
  if (!servers) return GXE_NOTAVAILABLE;
  std::vector<uint8_t> entries;
  uint16_t count = 0;
  HRESULT hr = GX_OK;
  // The count travels as 16 bits, so the list stops at 65535 entries; otherwise the first failing
  // EnumValues ends it.
  for (unsigned long index = 0; count < UINT16_MAX; ++index) {
    char name[kNameMax + 1];
    unsigned long size = sizeof name;
    unsigned long type = 0, data = 0, dataSize = sizeof data;
    hr = servers->EnumValues(index, name, &size, &type, &data, &dataSize);
    if (hr != GX_OK) break;
    PutText(&entries, std::string(name, size));
    PutU16(&entries, static_cast<uint16_t>(data));
    ++count;
  }
  GXDSyncModule::Debug("EnumValues returned error %x\n", static_cast<unsigned>(hr));
  // The count comes before the entries, so those were gathered separately. Cluster "c1" with
  // server "s" and number 5 gives 00 01, c1 and NUL, s and NUL, 00 05: 9 bytes.
  PutU16(reply, count);
  PutText(reply, cluster);
  reply->insert(reply->end(), entries.begin(), entries.end());
  return GX_OK;
}

// Command 100.
HRESULT Change(IGXGDSKey* root, uint16_t count, uint16_t operation, Reader args) {
  std::string cluster;
  GXPtr<IGXGDSKey> nameKey;
  if (operation == GXADMIN_DSYNC_CLUSTER_NAME) {
    std::string next;
    if (!args.Text(&next) || !PlainName(next)) return GXE_NOTAVAILABLE;
    if (!ClusterName(&cluster, &nameKey)) return GXE_NOTAVAILABLE;
    // ClusterName reads the first value, so the old one has to go or it could still be found in
    // place of the new.
    if (!cluster.empty()) nameKey->DeleteValue(cluster.c_str());
    const uint32_t zero = 0;
    return nameKey->SetValue(next.c_str(), 4, &zero, sizeof zero) == GX_OK ? GX_OK : GXE_NOTAVAILABLE;
  }
  if (operation == GXADMIN_DSYNC_SYNC_SERVERS) {
    // The whole request is parsed and checked before the directory is touched, so a short or
    // malformed one leaves the old list intact. Each entry is read from the buffer, so a count
    // that is too large fails at the buffer's end.
    std::vector<std::pair<std::string, uint16_t>> servers;
    if (!args.Text(&cluster) || !PlainName(cluster)) return GXE_NOTAVAILABLE;
    for (uint16_t i = 0; i < count; ++i) {
      std::string name;
      uint16_t number = 0;
      if (!args.Text(&name) || !args.U16(&number) || !PlainName(name)) return GXE_NOTAVAILABLE;
      servers.emplace_back(std::move(name), number);
    }
    GXPtr<IGXGDSKey> list;
    if (root->CreateSubKey((std::string(kClustersKey) + "\\" + cluster + "\\SyncServers").c_str(), nullptr, 0,
                           list.put()) != GX_OK || !list)
      return GXE_NOTAVAILABLE;
    for (;;) {
      char name[kNameMax + 1];
      unsigned long size = sizeof name;
      // Index 0 every time: after a deletion the next value moves to the front, and a rising index
      // would skip it.
      if (list->EnumValues(0, name, &size, nullptr, nullptr, nullptr) != GX_OK) break;
      // Going on after a failed deletion would meet the same value again without end.
      if (list->DeleteValue(std::string(name, size).c_str()) != GX_OK) return GXE_NOTAVAILABLE;
    }
    for (const auto& [name, number] : servers) {
      const uint32_t value = number;
      if (list->SetValue(name.c_str(), 4, &value, sizeof value) != GX_OK) {
        GXPrintf("Couldn't set %s\n", name.c_str());
        return GXE_NOTAVAILABLE;
      }
    }
    return GX_OK;
  }
  if (operation == GXADMIN_DSYNC_MAX_BACKUPS) {
    uint16_t value = 0;
    if (!args.U16(&value)) return GXE_NOTAVAILABLE;
    // Unlike the server operations, this one takes the cluster from the instance and not from the
    // request.
    if (!ClusterName(&cluster) || cluster.empty()) return GXE_NOTAVAILABLE;
    GXPtr<IGXGDSKey> clusters = SubKey(root, kClustersKey);
    if (!clusters) {
      GXDSyncModule::Debug("WARNING: Cluster root not found in the registry\n");
      return GXE_NOTAVAILABLE;
    }
    GXPtr<IGXGDSKey> clusterKey = SubKey(clusters.get(), cluster);
    const uint32_t stored = value;
    if (!clusterKey || clusterKey->SetValue("MaxBackups", 4, &stored, sizeof stored) != GX_OK) return GXE_NOTAVAILABLE;
    return GX_OK;
  }
  if (operation == GXADMIN_DSYNC_DEL_SYNC_SERVER) {
    std::string server;
    if (!args.Text(&cluster) || !args.Text(&server) || !PlainName(cluster) || !PlainName(server))
      return GXE_NOTAVAILABLE;
    // Only opens the list; a cluster that has none is an error and gets no new key.
    GXPtr<IGXGDSKey> list = SubKey(root, std::string(kClustersKey) + "\\" + cluster + "\\SyncServers");
    if (!list) return GXE_NOTAVAILABLE;
    list->DeleteValue(server.c_str());  // an unlisted server changes nothing
    return GX_OK;
  }
  return GX_OK;
}

GXPtr<IGXGDSKey> LocalRoot(GXDSyncModule& module) {
  GXPtr<IGXModuleGDS> gds = module.Gds();
  GXPtr<IGXGDSKey> root;
  if (gds) gds->GetLocalRoot(root.put());
  return root;
}

HRESULT RunQuery(GXDSyncModule& module, IGXValList* in, IGXValList*, IGXContext*) {
  if (!module.Gds()) return GXE_NOTAVAILABLE;
  GXPtr<IGXBuffer> input, output;
  if (HRESULT hr = GXAdminGetBuffer(in, "inbuf", input.put()); hr != GX_OK) return hr;
  if (HRESULT hr = GXAdminGetBuffer(in, "outbuf", output.put()); hr != GX_OK) return hr;
  uint8_t* out = output->GetAddress();
  const size_t room = output->GetSize();
  if (room < 2 || !out) return GXE_NOTAVAILABLE;
  // Cleared early, so that from here on a failure leaves length 0 in the buffer.
  out[0] = out[1] = 0;
  uint16_t operation = 0;
  if (!Reader(input->GetAddress(), input->GetSize(), 1).U16(&operation)) return GXE_NOTAVAILABLE;
  GXPtr<IGXGDSKey> root = LocalRoot(module);
  // Without a root only the server list counts as a failure; other operations return GX_OK with
  // length 0.
  if (!root) return operation == GXADMIN_DSYNC_SYNC_SERVERS ? GXE_NOTAVAILABLE : GX_OK;
  std::vector<uint8_t> reply;
  if (HRESULT hr = Query(root.get(), operation, &reply); hr != GX_OK) return hr;
  // The length word does not count itself: a 9-byte reply needs 11 bytes of room.
  if (reply.size() > UINT16_MAX || reply.size() + 2 > room) return GXE_NOTAVAILABLE;  // nothing past "outbuf"
  out[0] = static_cast<uint8_t>(reply.size() >> 8);
  out[1] = static_cast<uint8_t>(reply.size());
  if (!reply.empty()) std::memcpy(out + 2, reply.data(), reply.size());
  return GX_OK;
}

HRESULT RunChange(GXDSyncModule& module, IGXValList* in, IGXValList*, IGXContext*) {
  if (!module.Gds()) return GXE_NOTAVAILABLE;
  GXPtr<IGXBuffer> input;
  if (HRESULT hr = GXAdminGetBuffer(in, "inbuf", input.put()); hr != GX_OK) return hr;
  const uint8_t* bytes = input->GetAddress();
  const size_t size = input->GetSize();
  uint16_t count = 0, operation = 0;
  // The count is at 0 and the operation at 3, with the arguments from 6; in a query the operation
  // is at 1. A request that ends before 6 can still pass here, and then the first read of an
  // argument fails.
  if (!Reader(bytes, size, 0).U16(&count) || !Reader(bytes, size, 3).U16(&operation)) return GXE_NOTAVAILABLE;
  GXPtr<IGXGDSKey> root = LocalRoot(module);
  if (!root) return GX_OK;
  return Change(root.get(), count, operation, Reader(bytes, size, 6));
}

using Admin = GXCommandAdmin<GXDSyncModule>;
constexpr Admin::Command kCommands[] = {
    // command          specific  pass on  handler
    {GXADMIN_CMD_GET, false, true, &RunQuery},
    {GXADMIN_CMD_GET, true, true, &RunQuery},
    {GXADMIN_CMD_SET, false, true, &RunChange},
    {GXADMIN_CMD_SET, true, true, &RunChange},
};

}  // namespace

GXAdmin* GXCreateDSyncAdmin(GXDSyncModule* module) {
  return new (std::nothrow)
      Admin("Synchronizer Basic", "provides synchronizer, failure recovery and I/O mgmt. services",
            static_cast<IGXModuleDSync*>(module), module, {kDSyncCommands, kCommands});
}
