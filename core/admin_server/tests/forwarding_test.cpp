// The fan-outs and the redirection over scripted targets (no peer is
// needed): what each target receives and in which order, how a failure, a
// later success and a lost connection count, and a packed value list.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "forwarding.h"
#include "gx/admin_wire.h"
#include "gx/bigendian.h"
#include "gx/connmgr.h"
#include "gx/gds.h"
#include "tas_messages.h"

namespace gx::tas {
namespace {

// A target that answers as scripted and writes what happens to a shared log.
class Scripted final : public GXCmdTarget {
 public:
  Scripted(std::vector<std::string>* log, std::string name, int type) : m_log(log), m_name(std::move(name)), m_type(type) {}
  HRESULT dispatchResult = GX_OK;
  HRESULT waitResult = GX_OK;
  int replyStatus = 0;  // -1: no reply
  std::string replyText;
  std::vector<std::vector<uint8_t>> received;
  std::vector<uint32_t> types;
  bool disabled = false;

  HRESULT DispatchWork(uint32_t command, const uint8_t* data, uint32_t length) override {
    m_log->push_back("dispatch " + m_name);
    if (m_pending) return GXE_TAS_REFUSED;  // as a worker: one at a time
    if (dispatchResult != GX_OK) return dispatchResult;
    received.emplace_back(data, data + length);
    types.push_back(command);
    m_pending = true;
    return GX_OK;
  }
  HRESULT WaitForCompletion(IGXBuffer** reply) override {
    m_log->push_back("wait " + m_name);
    *reply = nullptr;
    m_pending = false;
    if (replyStatus >= 0) {
      std::vector<uint8_t> bytes(GXOutPrefixSize(replyText.empty() ? nullptr : replyText.c_str()) + 2);
      unsigned char* cursor = bytes.data();
      GXSetOutPrefix(&cursor, static_cast<uint16_t>(replyStatus), replyText.empty() ? nullptr : replyText.c_str());
      cursor[0] = 0xAB, cursor[1] = 0xCD;
      IGXBuffer* buffer = GXCreateBuffer();
      buffer->Alloc(static_cast<unsigned long>(bytes.size()));
      std::memcpy(buffer->GetAddress(), bytes.data(), bytes.size());
      *reply = buffer;
    }
    return waitResult;
  }
  void DisableTarget() override { disabled = true; }
  int TargetType() const override { return m_type; }

 private:
  ~Scripted() override = default;
  std::vector<std::string>* m_log;
  std::string m_name;
  int m_type;
  bool m_pending = false;
};

std::vector<uint8_t> Header() {
  std::vector<uint8_t> header(24);
  unsigned char* cursor = header.data();
  const unsigned char record[8] = {0, 0, 0, 1, 0, 0, 0, 0};
  GXSetInPrefix(&cursor, record, 1);
  return header;
}

std::vector<uint8_t> Tail(const std::vector<uint8_t>& message) {
  return std::vector<uint8_t>(message.begin() + 24, message.end());
}

TEST(ForwardingTest, PeerFanOutsDispatchAllThenWaitAndTheLastReplyCounts) {
  std::vector<std::string> log;
  const std::vector<uint8_t> request = Header();
  struct Case {
    const char* what;
    HRESULT firstDispatch, firstWait;
    int firstStatus, secondStatus;
    HRESULT result;
    bool firstDisabled;
  };
  const std::vector<Case> cases = {
      {"both answer", GX_OK, GX_OK, 0, 0, GX_OK, false},
      {"the first dispatch fails, the second answers", GXE_TAS_REFUSED, GX_OK, -1, 0, GX_OK, false},
      {"the second fails", GX_OK, GX_OK, 0, 1, GXE_TAS_REFUSED, false},
      {"the first fails, the second clears it", GX_OK, GX_OK, 1, 0, GX_OK, false},
      {"the first lost its connection", GX_OK, GXE_TAS_NO_REPLY, -1, 0, GX_OK, true},
      {"the first timed out", GX_OK, GXE_CONN_TIMEOUT, -1, -1, GXE_TAS_REFUSED, false},
  };
  for (const Case& c : cases) {
    for (uint16_t command : {uint16_t{30}, uint16_t{40}}) {
      log.clear();
      auto* first = new Scripted(&log, "a", 2);
      auto* second = new Scripted(&log, "b", 2);
      first->AddRef(), second->AddRef();  // kept past the fan-out's release
      first->dispatchResult = c.firstDispatch, first->waitResult = c.firstWait, first->replyStatus = c.firstStatus;
      second->replyStatus = c.secondStatus;
      first->replyText = second->replyText = "peer text";
      GXCmdTarget* peers[2] = {first, second};
      std::vector<uint8_t> entries = {1, 2, 3};
      uint16_t count = 5;
      std::string text;
      const HRESULT hr = command == 30
                             ? ProcessENUMTES(request.data(), 0x04000000u | 30, peers, 2, &entries, &count, &text)
                             : ProcessRUNSTATUSTES(request.data(), 0x04000000u | 40, peers, 2, &entries, 70, &count, &text);
      EXPECT_EQ(hr, c.result) << c.what << " " << command;
      EXPECT_EQ(first->disabled, c.firstDisabled) << c.what;
      EXPECT_EQ(count, 5) << "the peers' entries are not counted";
      EXPECT_EQ(entries, (std::vector<uint8_t>{1, 2, 3}));
      EXPECT_EQ(log[0], "dispatch a");
      EXPECT_EQ(log[1], "dispatch b") << "every peer is given the message before the first wait";
      ASSERT_EQ(second->received.size(), 1u);
      EXPECT_EQ(second->types[0], 0x04000000u | command);
      const std::vector<uint8_t> expected =
          command == 30 ? std::vector<uint8_t>{20} : std::vector<uint8_t>{70, 20, 0, 0};
      EXPECT_EQ(Tail(second->received[0]), expected);
      if (c.result != GX_OK && c.secondStatus == 1) {
        EXPECT_EQ(text, "peer text");
      }
      first->Release(), second->Release();
    }
  }
  // No peers: nothing at all; no request: refused.
  std::string text;
  uint16_t count = 0;
  GXCmdTarget* none[1] = {};
  EXPECT_EQ(ProcessENUMTES(request.data(), 30, none, 0, nullptr, &count, &text), GX_OK);
  EXPECT_EQ(ProcessENUMTES(nullptr, 30, none, 0, nullptr, &count, &text), GXE_TAS_REFUSED);
}

TEST(ForwardingTest, ReinitialisationMessagesAndAPeerNamedTwice) {
  std::vector<std::string> log;
  auto* peer = new Scripted(&log, "peer", 2);
  auto* other = new Scripted(&log, "other", 2);
  peer->AddRef(), peer->AddRef(), other->AddRef();  // two entries of peer, one of other, and ours
  const std::vector<uint8_t> request = Header();
  const uint8_t modules[4] = {0, 11, 0, 21};
  std::vector<ReinitTarget> targets = {
      {peer, true, 0x0A000001, 9001}, {other, false, 0, 0}, {peer, true, 0x0A000001, 9002}};
  peer->replyStatus = 1;
  peer->replyText = "not here";
  other->replyStatus = 0;
  std::string text;
  EXPECT_EQ(ProcessREINITTES(request.data(), targets, modules, 2, &text), GXE_TAS_REFUSED)
      << "a success does not clear a failure";
  EXPECT_EQ(text, "not here");
  EXPECT_EQ(log, (std::vector<std::string>{"dispatch peer", "dispatch other", "wait peer", "wait other",
                                           "dispatch peer", "wait peer"}))
      << "the second message to the same peer goes once the first was answered";
  ASSERT_EQ(peer->received.size(), 2u);
  auto instance = [](uint32_t port) {
    std::vector<uint8_t> m = {20, 0, 1, 0, 2, 0x0A, 0, 0, 1};
    for (int shift = 24; shift >= 0; shift -= 8) m.push_back(static_cast<uint8_t>(port >> shift));
    m.insert(m.end(), {0, 11, 0, 21});
    return m;
  };
  EXPECT_EQ(Tail(peer->received[0]), instance(9001));
  EXPECT_EQ(Tail(peer->received[1]), instance(9002)) << "each instance in a message of its own";
  EXPECT_EQ(Tail(other->received[0]), (std::vector<uint8_t>{20, 0, 0, 0, 2, 0, 11, 0, 21}));
  EXPECT_EQ(peer->types[0], 0x04010032u);
  // Each entry's reference was released: ours is the last.
  EXPECT_EQ(peer->Release(), 0u);
  EXPECT_EQ(other->Release(), 0u);
}

TEST(ForwardingTest, RedirectionPassesTheWholeReplyOn) {
  std::vector<std::string> log;
  auto* peer = new Scripted(&log, "peer", 2);
  peer->replyStatus = 1;
  peer->replyText = "failed there";
  std::vector<uint8_t> request = Header();
  request.insert(request.end(), {1, 2, 3});
  std::vector<uint8_t> reply;
  bool error = false;
  std::string text;
  EXPECT_EQ(RedirectRemoteTES(peer, request.data(), request.size(), 0x04000000u | 60,
                              &reply, &error, &text),
            GX_OK);
  EXPECT_FALSE(error);
  ASSERT_EQ(peer->received.size(), 1u);
  EXPECT_EQ(peer->received[0], request) << "the request as it came";
  uint8_t status = 0;
  char seen[64] = {};
  ASSERT_GT(GXCheckOutPrefix(reply.data(), static_cast<unsigned long>(reply.size()), &status, seen, sizeof seen), 0u);
  EXPECT_EQ(status, 1);
  EXPECT_STREQ(seen, "failed there");
  EXPECT_EQ(reply[reply.size() - 1], 0xCD) << "the data behind the prefix too";
  // A lost connection: the peer disabled, the error flag set.
  peer->waitResult = GXE_TAS_NO_REPLY;
  peer->replyStatus = -1;
  reply.clear();
  EXPECT_EQ(RedirectRemoteTES(peer, request.data(), request.size(), 60, &reply, &error,
                              &text),
            GXE_TAS_NO_REPLY);
  EXPECT_TRUE(error && peer->disabled);
  peer->Release();
  // Nobody runs it: reported only when asked.
  bool forwarded = false;
  error = false;
  EXPECT_EQ(TryRemoteTES(1, 2, request.data(), request.size(), 60, &reply, &error, &text, &forwarded, false), GX_OK);
  EXPECT_FALSE(error || forwarded);
  EXPECT_EQ(TryRemoteTES(1, 2, request.data(), request.size(), 60, &reply, &error, &text, &forwarded, true), GX_OK);
  EXPECT_TRUE(error);
  EXPECT_EQ(TryRemoteTES(1, 2, request.data(), request.size(), 60, &reply, nullptr, &text, &forwarded, true),
            GXE_POINTER);
}

TEST(ForwardingTest, PackedValueLists) {
  gx::engine::test::TempDir dir;
  GXGDSSetConfigFile(dir.File("gx.conf").c_str());
  GXPtr<IGXGDSKey> root, key;
  ASSERT_EQ(GXGDSGetLocalRoot(root.put()), GX_OK);
  ASSERT_EQ(root->CreateSubKey("T\\K", "", 0, key.put()), GX_OK);
  auto list = [](std::initializer_list<uint8_t> bytes) { return std::vector<uint8_t>(bytes); };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool ok;
    size_t used;
  };
  const std::vector<Case> cases = {
      {"empty list", list({0, 0, 0xEE}), true, 2},
      {"each tag", list({0, 4, 'a', 0, 10, 'x', 0, 'b', 0, 20, 7, 'c', 0, 30, 1, 2, 'd', 0, 40, 0, 1, 0, 2, 0xEE}),
       true, 23},
      {"no count", list({0}), false, 0},
      {"a count past the end", list({0, 2, 'a', 0, 20, 1}), false, 0},
      {"an unknown tag", list({0, 1, 'a', 0, 50, 1}), false, 0},
      {"a text without its zero", list({0, 1, 'a', 0, 10, 'x'}), false, 0},
      {"an empty name", list({0, 1, 0, 20, 1}), false, 0},
      {"a backslash in the name", list({0, 1, 'a', '\\', 'b', 0, 20, 1}), false, 0},
      {"a number cut short", list({0, 1, 'a', 0, 40, 0, 1}), false, 0},
      {"too many values", list({0x01, 0x01}), false, 0},
  };
  for (const Case& c : cases) {
    const uint8_t* at = c.bytes.data();
    EXPECT_EQ(GXRegisterValues(&at, c.bytes.data() + c.bytes.size(), key.get()) == GX_OK, c.ok) << c.what;
    const size_t used = static_cast<size_t>(at - c.bytes.data());
    EXPECT_EQ(used, c.ok ? c.used : 0) << c.what;
  }
  std::string text;
  unsigned long number = 0;
  EXPECT_EQ(GXGDSGetKeyValueText(key.get(), "a", &text), GX_OK);
  EXPECT_EQ(text, "x");
  for (auto [name, value] : {std::pair{"b", 7ul}, std::pair{"c", 0x102ul}, std::pair{"d", 0x10002ul}}) {
    EXPECT_EQ(GXGDSGetKeyValueLong(key.get(), name, &number), GX_OK) << name;
    EXPECT_EQ(number, value) << name;
  }
  // A malformed list writes none of the values before its fault.
  const std::vector<uint8_t> bad = list({0, 2, 'n', 0, 20, 1, 'm', 0, 99});
  const uint8_t* at = bad.data();
  EXPECT_NE(GXRegisterValues(&at, bad.data() + bad.size(), key.get()), GX_OK);
  EXPECT_NE(GXGDSGetKeyValueLong(key.get(), "n", &number), GX_OK);
  // The tree goes whole; a missing one is GXE_POINTER.
  GXPtr<IGXGDSKey> t;
  ASSERT_EQ(root->GetSubKey("T", t.put()), GX_OK);
  EXPECT_EQ(GXGDSDeleteTree(t.get(), "K"), GX_OK);
  EXPECT_EQ(GXGDSDeleteTree(t.get(), "K"), GXE_POINTER);
  EXPECT_EQ(GXGDSDeleteTree(nullptr, "K"), GXE_POINTER);
  EXPECT_EQ(GXGDSDeleteTree(t.get(), ""), GXE_POINTER);
  GXPtr<IGXGDSKey> gone;
  EXPECT_NE(root->GetSubKey("T\\K", gone.put()), GX_OK);
}

}  // namespace
}  // namespace gx::tas
