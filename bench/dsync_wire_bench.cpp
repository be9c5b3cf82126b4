// The packed node form the Primary copies nodes to its backups in, beside
// the marshalling of the nodes' value lists alone (valuelist_bench's path:
// MarshalSize, Marshal, Unmarshal into a new list), in the same run.
//
//   BM_PackUnpackNode: a node of 20 attributes (mixed numbers and texts) and
//     10 children: GetNodeSize, PackNode, the decoder, UnpackNode into a
//     second node (content at once).
//   BM_MarshalList: the same 20-value list marshalled and unmarshalled.
//   BM_MemBundle: 10,000 such nodes in a module's table: BuildBundle (what
//     a nomination sends), the bundle decoded and applied on a second
//     module (ApplyNodes, then each node's content unpacked, as its first
//     use does).
//   BM_MarshalLists: the 10,000 lists marshalled and unmarshalled.
// The ratio reported in bench/README.md is marshal time / packing time
// (target: 0.7 or more).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "dsync_module.h"
#include "dsync_node.h"
#include "dsync_synchroniser.h"
#include "dsync_wire.h"
#include "gx/iids.h"
#include "gx/value.h"

namespace {

constexpr int kAttributes = 20;
constexpr int kChildren = 10;
constexpr int kBundleNodes = 10000;

GXPtr<IGXValList> Attributes(int salt) {
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  char name[32], text[32];
  for (int i = 0; i < kAttributes; ++i) {
    std::snprintf(name, sizeof name, "FIELD_%02d", i);
    if (i % 2) {
      std::snprintf(text, sizeof text, "text value %02d", i);
      GXSetValListString(list.get(), name, text);
    } else {
      GXSetValListInt(list.get(), name, i + salt);
    }
  }
  return list;
}

// A node of 20 attributes and 10 children in s's tree.
GXPtr<GXDSyncNode> MakeNode(Synchroniser& s, const std::string& name, int salt) {
  GXPtr<IGXValList> attrs = Attributes(salt);
  GXPtr<IGXDSyncNode> made = s.Make(name, 0, attrs.get());
  auto* node = static_cast<GXDSyncNode*>(made.get());
  node->NodeLock().Lock(1);
  for (int c = 0; c < kChildren; ++c) node->AddChildName(("child" + std::to_string(c)).c_str(), false);
  node->NodeLock().Unlock(1);
  return GXPtr<GXDSyncNode>::Share(node);
}

void BM_PackUnpackNode(benchmark::State& state) {
  // The node on one engine, its copy in another engine's table.
  Synchroniser s, other;
  GXPtr<GXDSyncNode> node = MakeNode(s, "n", 0);
  GXPtr<GXDSyncNode> copy = MakeNode(other, "n", 1);
  std::vector<uint8_t> bytes;
  for (auto _ : state) {
    node->NodeLock().Lock(0);
    const uint32_t size = node->GetNodeSize();
    bytes.resize(size);
    node->PackNode(bytes.data(), size);
    node->NodeLock().Unlock(0);
    GXDSCursor in(bytes.data(), bytes.size());
    GXDSPackedNode packed;
    if (!GXDSDecode(in, &packed)) state.SkipWithError("decode");
    copy->NodeLock().Lock(1);
    copy->UnpackNode(std::move(packed), false, false);
    copy->NodeLock().Unlock(1);
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

void MarshalRoundTrip(IGXValList* list, std::vector<uint8_t>* bytes) {
  GXPtr<IGXMarshal> m;
  list->QueryInterface(IID_IGXMarshal, m.put_void());
  unsigned long size = 0;
  m->MarshalSize(&size);
  bytes->resize(size);
  m->Marshal(bytes->data(), size);
  auto copy = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXPtr<IGXMarshal> cm;
  copy->QueryInterface(IID_IGXMarshal, cm.put_void());
  cm->Unmarshal(bytes->data(), size);
}

void BM_MarshalList(benchmark::State& state) {
  GXPtr<IGXValList> list = Attributes(0);
  std::vector<uint8_t> bytes;
  for (auto _ : state) MarshalRoundTrip(list.get(), &bytes);
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_MemBundle(benchmark::State& state) {
  Synchroniser primary;
  for (int i = 0; i < kBundleNodes; ++i) MakeNode(primary, "n" + std::to_string(i), i);
  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto backup = std::make_unique<Synchroniser>();
    state.ResumeTiming();
    GXDSWriter bundle;
    size_t count = 0;
    primary.module->BuildBundle(&bundle, &count);
    bytes = bundle.Data().size();
    GXDSCursor in(bundle.Data().data(), bundle.Data().size());
    std::vector<GXDSPackedNode> nodes;
    if (!GXDSDecodeBundle(in, &nodes)) state.SkipWithError("decode");
    std::vector<std::string> paths;
    paths.reserve(nodes.size());
    for (const GXDSPackedNode& n : nodes) paths.push_back(n.path);
    backup->module->ApplyNodes(&nodes, "MEM_BUNDLE");
    for (const std::string& path : paths) backup->module->NodeLookup(path.c_str(), false);
    state.PauseTiming();
    backup.reset();
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["nodes"] = kBundleNodes + 1;
}

void BM_MarshalLists(benchmark::State& state) {
  std::vector<GXPtr<IGXValList>> lists;
  for (int i = 0; i < kBundleNodes; ++i) lists.push_back(Attributes(i));
  std::vector<uint8_t> bytes;
  for (auto _ : state)
    for (const GXPtr<IGXValList>& list : lists) MarshalRoundTrip(list.get(), &bytes);
}

}  // namespace

BENCHMARK(BM_PackUnpackNode);
BENCHMARK(BM_MarshalList);
BENCHMARK(BM_MemBundle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarshalLists)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
