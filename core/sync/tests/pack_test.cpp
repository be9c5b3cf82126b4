// The packed node and the payloads of the synchronisers' messages, byte by
// byte: sizes, what unpacking keeps and clears, the list layouts, the
// bundle, and payloads that must be refused without a change.
#include <gtest/gtest.h>

#include "dsync_fake_peers.h"
#include "dsync_test_support.h"
#include "dsync_wire.h"

namespace dsynctest {
namespace {

using Bytes = std::vector<uint8_t>;

struct Packing : DSyncFixture {
  GXPtr<GXDSyncNode> Node(const char* path, uint16_t options = GXDSYNC_OPT_DISTRIB) {
    return GXPtr<GXDSyncNode>::Adopt(new GXDSyncNode(module.get(), path, nullptr, options, module->Now()));
  }
  static Bytes Pack(GXDSyncNode* node) {
    node->NodeLock().Lock(1);
    Bytes out(node->GetNodeSize());
    EXPECT_EQ(node->PackNode(out.data()), GX_OK);
    node->NodeLock().Unlock(1);
    return out;
  }
  static GXDSPackedNode Decode(const Bytes& bytes) {
    GXDSCursor in(bytes.data(), bytes.size());
    GXDSPackedNode packed;
    EXPECT_TRUE(GXDSDecode(in, &packed)) << in.Failed();
    return packed;
  }
  void Unpack(GXDSyncNode* node, GXDSPackedNode packed, bool lazy = false) {
    node->NodeLock().Lock(1);
    EXPECT_EQ(node->UnpackNode(std::move(packed), false, lazy), GX_OK);
    node->NodeLock().Unlock(1);
  }
  // /n with the callback service svc, two members, the second the writer,
  // the children a and bc and one attribute.
  GXPtr<GXDSyncNode> Full() {
    GXPtr<GXDSyncNode> n = Node("/n");
    n->setCBServiceName("svc");
    auto* first = new GXDSyncAddr(0x0A000001, 9000);
    first->next = new GXDSyncAddr(0x0A000002, 9001);
    n->SetMembers(first);
    n->SetWriter(0x0A000002, 9001);
    n->AddChildName("a", true);
    n->AddChildName("bc", true);
    GXPtr<IGXValList> attrs = List({{"k", "v"}});
    n->SetData(attrs.get(), 0);
    return n;
  }
};

unsigned long MarshalLength(IGXValList* list) {
  unsigned long size = 0;
  EXPECT_TRUE(GXDSAttrsSize(list, &size));
  return size;
}

TEST_F(Packing, TheRootAndAFullNodePackToTheSizesGetNodeSizeGives) {
  GXPtr<GXDSyncNode> root = Node("/");
  const Bytes packed = Pack(root.get());
  EXPECT_EQ(packed.size(), 45u);
  const Bytes expected = {'/', 0,                     // path
                          0, 0, 0, 0, 0, 0, 0, 0,     // base time, access offset (zeroed below)
                          0, 0, 0, 0,                 // time-out
                          0,                          // no callback service
                          0, 0, 0, 0,                 // callback condition
                          0, 4,                       // options
                          0, 0,                       // status
                          0, 0, 0, 0,                 // no members
                          0, 0,                       // no writer
                          0xFF, 0xFF, 0xFF, 0xFF,     // no persistence slot
                          0, 0, 0, 0,                 // no children
                          0, 0, 0, 0,                 // no attributes
                          0, 0, 0, 0};                // change count
  // base time and access offset are the sender's clock: compared apart.
  Bytes rest = packed;
  std::fill(rest.begin() + 2, rest.begin() + 10, 0);
  EXPECT_EQ(rest, expected);

  GXPtr<GXDSyncNode> n = Full();
  const unsigned long length = MarshalLength(n->getAttrList().get());
  ASSERT_GT(length, 0u);
  n->NodeLock().Lock(1);
  EXPECT_EQ(n->GetNodeSize(), 78u + length);
  n->NodeLock().Unlock(1);
  n->version = 0x01020304;
  const Bytes full = Pack(n.get());
  EXPECT_EQ(full.size(), 78u + length);
  EXPECT_EQ(Bytes(full.end() - 4, full.end()), (Bytes{1, 2, 3, 4})) << "the change count ends it";
  GXDSPackedNode d = Decode(full);
  EXPECT_EQ(d.path, "/n");
  EXPECT_EQ(d.cbService, "svc");
  EXPECT_EQ(d.content.members, (std::vector<std::pair<uint32_t, uint32_t>>{{0x0A000001, 9000}, {0x0A000002, 9001}}));
  EXPECT_TRUE(d.content.hasWriter);
  EXPECT_EQ(d.content.writerPort, 9001u);
  EXPECT_EQ(d.content.children, (std::vector<std::string>{"a", "bc"}));
  EXPECT_EQ(Text(d.content.attrs.get(), "k"), "v");

  // Unpacked into another node and packed again: the same node, with the
  // working set in reverse order.
  GXPtr<GXDSyncNode> copy = Node("/n");
  Unpack(copy.get(), d);
  EXPECT_EQ(copy->MemberAddresses(), (std::vector<std::pair<uint32_t, uint32_t>>{{0x0A000002, 9001}, {0x0A000001, 9000}}));
  uint32_t wh = 0, wp = 0;
  ASSERT_TRUE(copy->Writer(&wh, &wp));
  EXPECT_EQ(wp, 9001u);
  EXPECT_EQ(copy->ChildCount(), 2u);
  EXPECT_EQ(copy->getCBServiceName(), "svc");
  EXPECT_EQ(Text(copy->getAttrList().get(), "k"), "v");
  EXPECT_EQ(copy->version.load(), 0x01020304u);
  EXPECT_EQ(Pack(copy.get()).size(), full.size());
  // A pack of an earlier build ends with the list: it decodes, and leaves
  // the copy's change count as it was.
  GXDSPackedNode earlier = Decode(Bytes(full.begin(), full.end() - 4));
  EXPECT_FALSE(earlier.content.hasVersion);
  EXPECT_EQ(Text(earlier.content.attrs.get(), "k"), "v");
  Unpack(copy.get(), earlier);
  EXPECT_EQ(copy->version.load(), 0x01020304u);
}

TEST_F(Packing, UnpackingKeepsTheDeletedMarkAndClearsTokensItCannotBack) {
  using Change = void (*)(GXDSPackedNode*);
  struct Case {
    const char* name;
    uint16_t before;  // the receiving node's status
    Change change;    // to the packed full node
    uint16_t after;
    bool writer;
  };
  const uint16_t both = GXDSYNC_STATUS_RDTOKEN | GXDSYNC_STATUS_WRTOKEN;
  const Case cases[] = {
      {"a packed 16 marks the node deleted", both, [](GXDSPackedNode* p) { p->content.status = 16; },
       static_cast<uint16_t>(both | GXDSYNC_STATUS_DELETED), true},
      {"a packed 0 never clears the mark", GXDSYNC_STATUS_DELETED | both, [](GXDSPackedNode*) {},
       static_cast<uint16_t>(both | GXDSYNC_STATUS_DELETED), true},
      {"bits other than 16 are not taken", 0, [](GXDSPackedNode* p) { p->content.status = 0xFFEF; }, 0, true},
      {"another engine named the writer: the copy holding the token keeps it", both, [](GXDSPackedNode*) {}, both,
       true},
      {"a writer not among the members: none, bit 2 clear", both,
       [](GXDSPackedNode* p) { p->content.writerHost = 0x0A0000FF; }, GXDSYNC_STATUS_RDTOKEN, false},
      {"no writer present: bit 2 clear", both, [](GXDSPackedNode* p) { p->content.hasWriter = false; },
       GXDSYNC_STATUS_RDTOKEN, false},
      {"no members: bits 1 and 2 clear", both, [](GXDSPackedNode* p) { p->content.members.clear(); }, 0, false},
  };
  GXPtr<GXDSyncNode> source = Full();
  const Bytes full = Pack(source.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GXPtr<GXDSyncNode> node = Node("/n");
    node->status = c.before;
    GXDSPackedNode packed = Decode(full);
    c.change(&packed);
    Unpack(node.get(), std::move(packed));
    EXPECT_EQ(node->status.load(), c.after);
    uint32_t h = 0, p = 0;
    EXPECT_EQ(node->Writer(&h, &p), c.writer);
  }
}

// A pack that left the Primary before this engine's grant or before its
// change was taken: while this engine holds the write token its copy is the
// newest, and the pack's contents do not undo its change. Without the token
// the pack's contents are taken.
TEST_F(Packing, APackDoesNotUndoAChangeOfTheEngineThatWritesTheNode) {
  GXPtr<GXDSyncNode> source = Full();
  const Bytes full = Pack(source.get());
  const struct {
    const char* name;
    uint16_t before;
    const char* after;
  } cases[] = {
      {"written here", GXDSYNC_STATUS_RDTOKEN | GXDSYNC_STATUS_WRTOKEN, "mine"},
      {"read here", GXDSYNC_STATUS_RDTOKEN, "v"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GXPtr<GXDSyncNode> node = Node("/n");
    node->SetData(List({{"k", "mine"}}).get(), 0);
    node->status = c.before;
    Unpack(node.get(), Decode(full));
    EXPECT_EQ(Text(node->getAttrList().get(), "k"), c.after);
    EXPECT_EQ(node->status.load(), c.before);
  }
}

TEST_F(Packing, LazyContentWaitsForFirstUseUnlessTheNodeIsPersistent) {
  GXPtr<GXDSyncNode> source = Full();
  const Bytes full = Pack(source.get());
  for (uint16_t options : {static_cast<uint16_t>(GXDSYNC_OPT_DISTRIB), static_cast<uint16_t>(GXDSYNC_OPT_DISTRIB | GXDSYNC_OPT_PERSISTENT)}) {
    SCOPED_TRACE(options);
    GXPtr<GXDSyncNode> node = Node("/n");
    node->AddChildName("old", true);
    GXDSPackedNode packed = Decode(full);
    packed.options = options;
    Unpack(node.get(), std::move(packed), true);
    const bool persistent = options & GXDSYNC_OPT_PERSISTENT;
    EXPECT_EQ(node->ContentPending(), !persistent);
    EXPECT_EQ(node->ChildCount(), persistent ? 2u : 1u);
    EXPECT_EQ(static_cast<bool>(node->getAttrList()), persistent);
    EXPECT_EQ(node->options, options) << "the head is taken at once";
    module->ApplyPending(node.get());  // what a look-up or an admission does
    EXPECT_FALSE(node->ContentPending());
    EXPECT_EQ(node->ChildCount(), 2u);
    EXPECT_EQ(Text(node->getAttrList().get(), "k"), "v");
  }
}

Bytes Packed(GXDSWriter& w) { return w.Data(); }

TEST(Wire, TheNodeMessagesAndTheListsHaveTheirLayouts) {
  GXPtr<IGXBuffer> out;
  ASSERT_EQ(GXDSChildMsg("/p", "").Pack(out.put()), GX_OK);
  EXPECT_EQ(Bytes(out->GetAddress(), out->GetAddress() + out->GetSize()), (Bytes{'/', 'p', 0, 0}));
  GXDSChildMsg child;
  GXDSCursor childIn(out->GetAddress(), out->GetSize());
  ASSERT_TRUE(child.Unpack(childIn));
  EXPECT_EQ(child.NodePath(), "/p");
  EXPECT_TRUE(child.HasChild());
  EXPECT_EQ(child.ChildName(), "");
  EXPECT_EQ(GXDSChildMsg("/p", nullptr).Pack(out.put()), GXE_NOTAVAILABLE) << "no child name";

  ASSERT_EQ(GXDSAttriListMsg("/p", nullptr).Pack(out.put()), GX_OK);
  EXPECT_EQ(Bytes(out->GetAddress(), out->GetAddress() + out->GetSize()), (Bytes{'/', 'p', 0, 0, 0, 0, 0}));
  GXDSAttriListMsg flush("/x", List({{"a", "b"}}).get());
  GXDSCursor flushIn(out->GetAddress(), out->GetSize());
  ASSERT_TRUE(flush.Unpack(flushIn));
  EXPECT_EQ(flush.NodePath(), "/p");
  EXPECT_EQ(flush.AttriList(), nullptr);
  EXPECT_FALSE(flush.HasVersion()) << "an earlier build's flush has no change count";
  // With the change count of the copy it was made on, after the list.
  ASSERT_EQ(GXDSAttriListMsg("/p", nullptr, 0x01020304).Pack(out.put()), GX_OK);
  EXPECT_EQ(Bytes(out->GetAddress(), out->GetAddress() + out->GetSize()), (Bytes{'/', 'p', 0, 0, 0, 0, 0, 1, 2, 3, 4}));
  GXDSCursor countedIn(out->GetAddress(), out->GetSize());
  ASSERT_TRUE(flush.Unpack(countedIn));
  EXPECT_TRUE(flush.HasVersion());
  EXPECT_EQ(flush.Version(), 0x01020304u);

  GXDSWriter backups;
  GXDSEncode(backups, GXDSBackupList{{{0x0A000001, 9000, 1}, {0x0A000002, 9001, 2}}, 3, 2});
  EXPECT_EQ(Packed(backups), (Bytes{0, 0, 0, 2, 10, 0, 0, 1, 0, 0, 0x23, 0x28, 0, 1, 10, 0, 0, 2, 0, 0, 0x23, 0x29,
                                    0, 2, 0, 0, 0, 3, 0, 0, 0, 2}));
  GXDSWriter secondaries, clients;
  GXDSEncodeSecList(secondaries, {{0x0A000001, 9000, 7}});
  EXPECT_EQ(Packed(secondaries), (Bytes{0, 0, 0, 1, 10, 0, 0, 1, 0, 0, 0x23, 0x28, 0, 7}));
  GXDSEncodeClientList(clients, {{0x0A000001, 9000, 7}, {0x0A000003, 1, 0}});
  EXPECT_EQ(Packed(clients), (Bytes{0, 0, 0, 2, 10, 0, 0, 1, 0, 0, 0x23, 0x28, 10, 0, 0, 3, 0, 0, 0, 1}));
  Bytes kept = Packed(backups);
  GXDSCursor back(kept.data(), kept.size());
  GXDSBackupList decoded;
  ASSERT_TRUE(GXDSDecode(back, &decoded));
  EXPECT_EQ(decoded.entries.size(), 2u);
  EXPECT_EQ(decoded.entries[1].rank, 2);
  EXPECT_EQ(decoded.maxBackups, 3u);
}

TEST_F(Packing, ABundleChainsItsRecordsByOffset) {
  GXPtr<GXDSyncNode> root = Node("/");
  GXPtr<GXDSyncNode> n = Full();
  const Bytes a = Pack(root.get()), b = Pack(n.get());
  auto record = [](uint32_t next, const Bytes& node) {
    Bytes out(4);
    gx::be::put32(out.data(), next);
    out.insert(out.end(), node.begin(), node.end());
    return out;
  };
  Bytes two = record(static_cast<uint32_t>(4 + a.size()), a);
  Bytes second = record(0, b);
  two.insert(two.end(), second.begin(), second.end());
  std::vector<GXDSPackedNode> nodes;
  GXDSCursor in(two.data(), two.size());
  ASSERT_TRUE(GXDSDecodeBundle(in, &nodes)) << in.Failed();
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[1].path, "/n");

  // A first offset of 0: the one record is the whole bundle.
  Bytes one = record(0, a);
  GXDSCursor oneIn(one.data(), one.size());
  ASSERT_TRUE(GXDSDecodeBundle(oneIn, &nodes));
  EXPECT_EQ(nodes.size(), 1u);

  // The module builds the same chain from its table.
  GXDSWriter built;
  size_t count = 0;
  ASSERT_EQ(module->BuildBundle(&built, &count), GX_OK);
  GXDSCursor builtIn(built.Data().data(), built.Data().size());
  ASSERT_TRUE(GXDSDecodeBundle(builtIn, &nodes));
  EXPECT_EQ(nodes.size(), count);
  EXPECT_EQ(nodes[0].path, "/");
}

// Payloads cut short, without their NUL, with counts the bytes cannot hold
// or with offsets that go backwards or outside: each refused, naming its
// field, and a node they were meant for stays as it was.
TEST_F(Packing, MalformedPayloadsAreRefusedWithoutAChange) {
  GXPtr<GXDSyncNode> source = Full();
  const Bytes full = Pack(source.get());
  auto cut = [&](size_t n) { return Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)); };
  auto with = [&](size_t at, uint32_t v) {
    Bytes b = full;
    gx::be::put32(b.data() + at, v);
    return b;
  };
  // Offsets in /n: path 3, the times and time-out 12, "svc" 4, condition 4,
  // options and status 4; then the member count, two members, the writer,
  // the slot, the child count, "a" and "bc".
  const size_t members = 27, children = members + 4 + 16 + 10 + 4;
  Bytes longPath(300, 'x');
  longPath[0] = '/';
  longPath.push_back(0);
  longPath.insert(longPath.end(), full.begin() + 3, full.end());
  auto bundle = [&](uint32_t first, uint32_t second) {
    Bytes b(4);
    gx::be::put32(b.data(), first);
    b.insert(b.end(), full.begin(), full.end());
    Bytes tail(4);
    gx::be::put32(tail.data(), second);
    b.insert(b.end(), tail.begin(), tail.end());
    b.insert(b.end(), full.begin(), full.end());
    return b;
  };
  const uint32_t record = static_cast<uint32_t>(4 + full.size());
  struct Case {
    const char* name;
    Bytes bytes;
    bool isBundle;
    const char* field;
  };
  const Case cases[] = {
      {"empty", {}, false, "path"},
      {"a path without its NUL", {'/', 'n'}, false, "path"},
      {"a path over the limit", longPath, false, "path"},
      {"cut in the base time", cut(4), false, "base time"},
      {"cut in the callback service", cut(17), false, "callback service"},
      {"a member count the bytes cannot hold", with(members, 1000000), false, "member count"},
      {"cut in the members: the count outruns the bytes", cut(members + 6), false, "member count"},
      {"a child count the bytes cannot hold", with(children, 1000000), false, "child count"},
      {"a child name without its NUL", cut(children + 4 + 4), false, "child name"},
      {"cut in the attribute list", cut(full.size() - 5), false, "attribute list"},
      {"an attribute length past the end", with(full.size() - MarshalLength(source->getAttrList().get()) - 8, 5000),
       false, "attribute list"},
      {"cut in the change count", cut(full.size() - 1), false, "change count"},
      {"a byte too many", [&] { Bytes b = full; b.push_back(0); return b; }(), false, "trailing bytes"},
      {"a bundle offset pointing back", bundle(record, 2), true, "bundle offset"},
      {"a bundle offset pointing at itself", bundle(record, record), true, "bundle offset"},
      {"a bundle offset outside", bundle(record, 100000), true, "bundle offset"},
      {"a bundle offset inside its own offset word", bundle(2, 0), true, "bundle offset"},
      {"a bundle record cut short", bundle(record - 1, 0), true, "change count"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GXDSCursor in(c.bytes.data(), c.bytes.size());
    if (c.isBundle) {
      std::vector<GXDSPackedNode> nodes;
      EXPECT_FALSE(GXDSDecodeBundle(in, &nodes));
    } else {
      GXDSPackedNode packed;
      EXPECT_FALSE(GXDSDecode(in, &packed));
    }
    ASSERT_NE(in.Failed(), nullptr);
    EXPECT_STREQ(in.Failed(), c.field);
  }
  // The lists and requests: counts over the bytes left, texts cut.
  Bytes huge = {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  GXDSCursor a(huge.data(), huge.size());
  std::vector<GXDSMemberEntry> entries;
  EXPECT_FALSE(GXDSDecodeSecList(a, &entries));
  EXPECT_STREQ(a.Failed(), "member count");
  Bytes request = {10, 0, 0, 1, 0, 0, 0x23, 0x28, '/', 'x'};
  GXDSCursor b(request.data(), request.size());
  GXDSPathRequest r;
  EXPECT_FALSE(GXDSDecode(b, &r));
  EXPECT_STREQ(b.Failed(), "path");
}

}  // namespace
}  // namespace dsynctest

namespace dsynctest {
namespace {

// What a member installs from the Primary's reply: kinds 1 and 2 replace the
// copy (2 also asks for the token back after the write), 3 only adds the
// bits, 0, other kinds and contents that do not decode change nothing.
TEST_F(Packing, RestoreNodeDataInstallsOnlyWhatTheReplyKindAllows) {
  auto reply = [](uint32_t kind, bool contents, const char* value, bool cut = false) {
    GXDSWriter w;
    GXDSNodeData d;
    d.status = kind;
    d.hasContents = contents;
    d.path = "/r";
    d.children = {"x", "y"};
    d.attrs = List({{"k", value}});
    d.options = GXDSYNC_OPT_DISTRIB;
    d.cbService = "svc";
    EXPECT_EQ(GXDSEncode(w, d), GX_OK);
    if (cut) w.Data().pop_back();
    return Buffer(w.Data());
  };
  struct Case {
    const char* name;
    GXPtr<IGXBuffer> bytes;
    HRESULT result;
    const char* value;  // of k afterwards
    uint16_t bits;      // status afterwards
    bool giveBack;
  };
  const uint16_t both = GXDSYNC_STATUS_RDTOKEN | GXDSYNC_STATUS_WRTOKEN;
  const Case cases[] = {
      {"kind 1: contents", reply(1, true, "new"), GX_OK, "new", both, false},
      {"kind 2: contents, the token back after the write", reply(2, true, "new"), GX_OK, "new", both, true},
      {"kind 3: the copy is current", reply(3, false, "new"), GX_OK, "old", both, false},
      {"kind 0: failure", reply(0, false, "new"), GXE_NOTAVAILABLE, "old", 0, false},
      {"kind 7: refused", reply(7, false, "new"), GXE_NOTAVAILABLE, "old", 0, false},
      {"kind 1 cut short: refused", reply(1, true, "new", true), GXE_NOTAVAILABLE, "old", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GXPtr<IGXDSyncNode> made = Child(root.get(), "r", List({{"k", "old"}}).get());
    auto* node = static_cast<GXDSyncNode*>(made.get());
    node->status = 0;
    EXPECT_EQ(module->RestoreNodeData("/r", c.bytes.get(), both), c.result);
    EXPECT_EQ(Text(node->getAttrList().get(), "k"), c.value);
    EXPECT_EQ(node->status.load(), c.bits);
    EXPECT_EQ(node->returnWriteToken != 0, c.giveBack);
    if (c.result == GX_OK && std::string(c.value) == "new") {
      EXPECT_EQ(node->ChildCount(), 2u);
      EXPECT_EQ(node->getCBServiceName(), "svc");
    }
    node->status = GXDSYNC_STATUS_RDTOKEN | GXDSYNC_STATUS_WRTOKEN;
    // The child names a reply gave name no nodes: dropped before the removal.
    {
      GXDSNodeData none;
      none.status = 1;
      none.hasContents = true;
      none.path = "/r";
      node->NodeLock().Lock(1);
      node->InstallContents(std::move(none), 0);
      node->NodeLock().Unlock(1);
    }
    EXPECT_EQ(made->RemoveNode(), GX_OK);
  }
}

}  // namespace
}  // namespace dsynctest
