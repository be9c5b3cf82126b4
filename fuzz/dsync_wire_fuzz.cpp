// The synchronisers' payloads as another engine sends them: the first byte
// picks the decoder (a packed node, a tree bundle, a list, a request, the
// node data record, the two node messages, the persistence bundle ...),
// the rest is the payload. A packed node or a bundle that decodes is
// unpacked into a node, at once and lazily, and packed again: it must pack
// to the size GetNodeSize says.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "dsync_module.h"
#include "dsync_node.h"
#include "dsync_persist.h"
#include "dsync_wire.h"

namespace {

GXDSyncModule* Module() {
  static GXDSyncModule* module = new GXDSyncModule();  // kept for the process
  return module;
}

void Unpack(GXDSPackedNode&& packed, bool lazy) {
  auto node = GXPtr<GXDSyncNode>::Adopt(new GXDSyncNode(Module(), "/fuzz", nullptr, GXDSYNC_OPT_DISTRIB, 0));
  node->NodeLock().Lock(1);
  node->UnpackNode(std::move(packed), false, lazy);
  node->UnpackNodeContent(false);
  std::vector<uint8_t> again(node->GetNodeSize());
  if (node->PackNode(again.data()) != GX_OK) std::abort();
  GXDSCursor in(again.data(), again.size());
  GXDSPackedNode back;
  if (!GXDSDecode(in, &back)) std::abort();  // what is packed decodes
  node->NodeLock().Unlock(1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  GXDSCursor in(data + 1, size - 1);
  switch (data[0] % 17) {
    case 0: {
      GXDSPackedNode packed;
      if (GXDSDecode(in, &packed)) Unpack(std::move(packed), data[0] & 0x10);
      break;
    }
    case 1: {
      std::vector<GXDSPackedNode> nodes;
      if (GXDSDecodeBundle(in, &nodes))
        for (GXDSPackedNode& n : nodes) Unpack(std::move(n), true);
      break;
    }
    case 2: { GXDSBackupList m; GXDSDecode(in, &m); break; }
    case 3: { std::vector<GXDSMemberEntry> m; GXDSDecodeSecList(in, &m); break; }
    case 4: { std::vector<GXDSMemberEntry> m; GXDSDecodeClientList(in, &m); break; }
    case 5: { GXDSConnectMsg m; GXDSDecode(in, &m); break; }
    case 6: { GXDSPathRequest m; GXDSDecode(in, &m); break; }
    case 7: { GXDSRelinquish m; GXDSDecode(in, &m); break; }
    case 8: { GXDSVote m; GXDSDecode(in, &m); break; }
    case 9: { GXDSAccessTime m; GXDSDecode(in, &m); break; }
    case 10: { GXDSCreateChild m; GXDSDecode(in, &m); break; }
    case 11: { GXDSNodeData m; GXDSDecode(in, &m); break; }
    case 12: { GXDSChildMsg m; m.Unpack(in); break; }
    case 13: { GXDSAttriListMsg m; m.Unpack(in); break; }
    case 14: { GXDSAddrMsg m; GXDSDecode(in, &m); break; }
    case 15: {
      // The persistence bundle: what decodes fills its files whole.
      static GXDSyncPersistence* pers = new GXDSyncPersistence();
      GXDSPersBundle bundle;
      const char* failed = nullptr;
      if (pers->DecodeBundle(data + 1, size - 1, &bundle, &failed)) {
        size_t total = 4 + bundle.index.size();
        for (const auto& file : bundle.data) total += 4 + file.size();
        if (total != size - 1) std::abort();
      } else if (!failed) {
        std::abort();  // a refusal names its field
      }
      break;
    }
    default: { std::string path; GXDSDecodePath(in, &path); break; }
  }
  return 0;
}
