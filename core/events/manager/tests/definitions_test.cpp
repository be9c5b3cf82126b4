// Definitions: registration, replacement, the stored form below EVENTS2 and
// its loading at the next start, enable, disable, delete and the names.
#include <string>
#include <vector>

#include "manager_test_support.h"

namespace aetest {
namespace {

// The buffer gets exactly the size the event asks for, so two events can be compared byte by byte.
std::vector<uint8_t> Marshalled(IGXAppEventObj* event) {
  GXPtr<IGXMarshal> m;
  event->QueryInterface(IID_IGXMarshal, m.put_void());
  unsigned long size = 0;
  m->MarshalSize(&size);
  std::vector<uint8_t> bytes(size);
  m->Marshal(bytes.data(), size);
  return bytes;
}

// Empty when the event is not there. Two missing events would therefore compare equal, so a test
// has to check that one side is not empty.
std::vector<uint8_t> Got(gx::ae2::GXAppEventMgr* manager, const char* name) {
  GXPtr<IGXAppEventObj> event;
  if (manager->GetEvent(name, event.put()) != GX_OK) return {};
  return Marshalled(event.get());
}

// Between them the three use all six action entries, Enable 1 and 0, ActionMode 1, -1 and 0, a
// Time and none, and one action or two.
const EventSpec kThree[] = {
    {"request", 1, 1, "1:2:3 */*/*", {Req(std::string(kPingId) + "?a=1")}},
    {"servlet", 0, -1, "", {{{"ServletReq", "shop/cart?x=1"}}, Req(kPingId)}},
    {"mail", 1, 0, "", {{{"MailFile", "m.txt"}, {"SenderAddr", "s@x"}, {"MailHost", "127.0.0.1"}, {"MailTo", "a@x,b@x"}}}},
};

// Copies taken right after registration are compared with copies taken after a second Start, so an
// entry that storing or loading drops, adds or moves shows up as a difference in the bytes.
TEST(AppEventDefinitions, ANewModuleOnTheSameFileLoadsEqualCopies) {
  EventsWorld world;
  world.Start();
  std::vector<std::vector<uint8_t>> before;
  for (const EventSpec& spec : kThree) {
    ASSERT_EQ(world.manager->RegisterEvent(MakeEvent(spec).get()), GX_OK) << spec.name << world.LogText();
    before.push_back(Got(world.manager.get(), spec.name.c_str()));
    EXPECT_FALSE(before.back().empty());
  }
  // Stored shows a number with a leading "#", a text as it stands and a missing value as "-".
  EXPECT_EQ(world.Stored("request", "ActionMode"), "#1");
  EXPECT_EQ(world.Stored("request", "Time"), "1:2:3 */*/*");
  EXPECT_EQ(world.Stored("servlet", "Enable"), "#0");
  EXPECT_EQ(world.Stored("servlet", "ActionCount"), "#2");
  EXPECT_EQ(world.Stored("servlet\\2", "Sequence"), "#2");
  EXPECT_EQ(world.Stored("mail\\1", "ToList"), "a@x,b@x");

  // From here on the events come out of their stored form, no longer from the registrations above.
  world.Start();
  for (size_t i = 0; i < std::size(kThree); ++i)
    EXPECT_EQ(Got(world.manager.get(), kThree[i].name.c_str()), before[i]) << kThree[i].name;
  GXPtr<IGXEnumObject> all;
  ASSERT_EQ(world.manager->EnumEvents(all.put()), GX_OK);
  EXPECT_EQ(all->EnumCount(), 3u);
  EXPECT_EQ(world.log->Count(), 0u) << world.LogText();
}

TEST(AppEventDefinitions, ReplacementRewritesTheKeys) {
  EventsWorld world;
  world.Start();
  ASSERT_EQ(world.manager->RegisterEvent(MakeEvent({"e", 1, -1, "", {Req(kPingId), Req(kFailId)}}).get()), GX_OK);
  EXPECT_EQ(world.Stored("e\\2", "NewReq"), std::string("GUIDGX-") + kFailId);
  // The replacement has one action fewer. GXAEStoreEvent writes only e\1 for it, so the check that
  // e\2 is gone shows that the old keys are cleared as well.
  ASSERT_EQ(world.manager->RegisterEvent(MakeEvent({"e", 0, -1, "", {Req(kFailId)}}).get()), GX_OK);
  EXPECT_EQ(world.Logged(GXE_AE2_REPLACED), 1u);
  EXPECT_EQ(world.Stored("e", "ActionCount"), "#1");
  EXPECT_EQ(world.Stored("e", "Enable"), "#0");
  EXPECT_EQ(world.Stored("e\\1", "NewReq"), std::string("GUIDGX-") + kFailId);
  EXPECT_EQ(world.Stored("e\\2", "Sequence"), "-");

  // Deleting removes the event and its keys; a second delete knows none.
  EXPECT_EQ(world.manager->DeleteEvent("e"), GX_OK);
  EXPECT_EQ(world.Stored("e", "Enable"), "-");
  EXPECT_EQ(world.manager->DeleteEvent("e"), GXE_AE2_UNKNOWN);
  GXPtr<IGXAppEventObj> gone;
  EXPECT_EQ(world.manager->GetEvent("e", gone.put()), GXE_AE2_UNKNOWN);
  EXPECT_FALSE(gone);
}

TEST(AppEventDefinitions, DisabledTimeIsNotArmedUntilEnabled) {
  EventsWorld world;
  world.Start();
  // The clock stands at 22:13:20; the event fires at second 30 of each minute.
  ASSERT_EQ(world.manager->RegisterEvent(MakeEvent({"tick", 0, -1, "*:*:30 */*/*", {Req(kPingId)}}).get()), GX_OK);
  // From 22:13:20 to 22:14:20 the clock passes second 30 once, so an armed event would have fired.
  world.clock->Advance(std::chrono::seconds(60));
  EXPECT_EQ(world.requests->Calls().size(), 0u);

  EXPECT_EQ(world.manager->EnableEvent("tick"), GX_OK);
  EXPECT_EQ(world.Stored("tick", "Enable"), "#1");
  EXPECT_EQ(world.manager->EnableEvent("tick"), GX_OK) << "already enabled: nothing to do";
  // On to 22:14:50, past 22:14:30: one firing is due.
  world.clock->Advance(std::chrono::seconds(30));
  ASSERT_TRUE(world.requests->AwaitCalls(1));
  EXPECT_EQ(world.requests->Calls()[0].name, "Ping");

  EXPECT_EQ(world.manager->DisableEvent("tick"), GX_OK);
  EXPECT_EQ(world.Stored("tick", "Enable"), "#0");
  // On to 22:16:50, past second 30 twice; an event still armed would add two calls.
  world.clock->Advance(std::chrono::seconds(120));
  // A timed event's request may arrive a little after the clock moves, so a wrong one gets real
  // time to show up before the count is read.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(world.requests->Calls().size(), 1u);
  EXPECT_EQ(world.manager->EnableEvent("nothing"), GXE_AE2_UNKNOWN);
  EXPECT_EQ(world.Logged(GXE_AE2_UNKNOWN), 1u);
}

// Stored definitions written by hand: each bad one is left out with its id,
// the good one beside them is loaded.
TEST(AppEventDefinitions, StoredFaultsLeaveThatEventOut) {
  // Opens a section header up to the event's name; each use below adds the name and the closing
  // bracket.
  const std::string k = std::string("[") + kInstance + "\\EVENTS2\\";
  const std::string ping = std::string("NewReq = \"GUIDGX-") + kPingId + "\"\n";
  // Each bad event carries a single fault beside an otherwise usable definition, so the id it logs
  // can only come from that fault. Enable is left out in two of them, which is no fault, as it is
  // optional.
  const std::string stored =
      k + "good]\nEnable = 1\nActionCount = 1\n" + k + "good\\1]\nSequence = 1\n" + ping +
      k + "enabletext]\nEnable = \"1\"\nActionCount = 1\n" + k + "enabletext\\1]\nSequence = 1\n" + ping +
      k + "timenumber]\nTime = 5\nActionCount = 1\n" + k + "timenumber\\1]\nSequence = 1\n" + ping +
      k + "modetext]\nActionMode = \"1\"\nActionCount = 1\n" + k + "modetext\\1]\nSequence = 1\n" + ping +
      k + "noactions]\nEnable = 1\n" +
      k + "zeroactions]\nEnable = 1\nActionCount = 0\n" + k + "zeroactions\\1]\nSequence = 1\n" + ping +
      k + "badsequence]\nEnable = 1\nActionCount = 1\n" + k + "badsequence\\1]\nSequence = 2\n" + ping +
      k + "twice]\nEnable = 1\nActionCount = 2\n" + k + "twice\\1]\nSequence = 1\n" + ping + k +
      "twice\\2]\nSequence = 1\n" + ping +
      k + "nosequence]\nEnable = 1\nActionCount = 1\n" + k + "nosequence\\1]\n" + ping +
      k + "reqnumber]\nEnable = 1\nActionCount = 1\n" + k + "reqnumber\\1]\nSequence = 1\nNewReq = 7\n" +
      k + "invalid]\nEnable = 1\nActionCount = 1\n" + k + "invalid\\1]\nSequence = 1\nNewReq = \"Ping\"\n" +
      k + "reversed]\nEnable = 1\nActionCount = 2\n" + k + "reversed\\a]\nSequence = 2\n" + ping + k +
      "reversed\\b]\nSequence = 1\nNewReq = \"GUIDGX-" + kFailId + "\"\n";
  EventsWorld world("", stored);
  world.Start();
  struct {
    const char* name;
    unsigned long id;  // 0: loaded
  } cases[] = {
      {"good", 0},         {"enabletext", 0x80670015}, {"timenumber", 0x80670016}, {"modetext", 0x80670026},
      {"noactions", 0x80670020}, {"zeroactions", 0x80670020}, {"badsequence", 0x80670021},
      {"twice", 0x80670021},  {"nosequence", 0x80670021}, {"reqnumber", 0x80670017},
      {"invalid", GXE_AE2_BADNEWREQ}, {"reversed", 0},
  };
  for (const auto& c : cases) {
    GXPtr<IGXAppEventObj> event;
    // The caller only learns that the event is unknown; which fault kept it out is seen in the
    // log, counted below.
    EXPECT_EQ(world.manager->GetEvent(c.name, event.put()), c.id ? GXE_AE2_UNKNOWN : GX_OK) << c.name;
  }
  for (unsigned long id : {0x80670015ul, 0x80670016ul, 0x80670026ul, 0x80670017ul, 0x8067001Dul})
    EXPECT_EQ(world.Logged(id), 1u) << std::hex << id;
  // From noactions, where ActionCount is absent, and zeroactions, where it is 0.
  EXPECT_EQ(world.Logged(0x80670020), 2u);
  // From badsequence (2 where ActionCount is 1), twice (its second subkey repeats 1) and
  // nosequence.
  EXPECT_EQ(world.Logged(0x80670021), 3u);
  // The three Sequence faults and reqnumber. The event named invalid is not among them: its action
  // loads, and the definition fails later, in GXAEValidateEvent.
  EXPECT_EQ(world.Logged(0x80670023), 4u) << "each failed action load also names its event";

  // Actions run in Sequence order, not in the order the keys stand.
  ASSERT_EQ(world.manager->TriggerEvent("reversed", nullptr, 1), GX_OK);
  // The trigger was synchronous, so both calls have been made and there is nothing to wait for.
  ASSERT_EQ(world.requests->Calls().size(), 2u);
  // Subkey b holds Sequence 1 and the Fail request, subkey a Sequence 2 and Ping, so b's action
  // comes first.
  EXPECT_EQ(world.requests->Calls()[0].name, "Fail");
  EXPECT_EQ(world.requests->Calls()[1].name, "Ping");
}

TEST(AppEventDefinitions, NamesThatCannotNameAKeyAreRefused) {
  EventsWorld world;
  world.Start();
  // 173 bytes is the longest name accepted and 174 is refused. A backslash would read as a step
  // down to a subkey, as in e\1.
  struct {
    std::string name;
    HRESULT result;
  } cases[] = {
      {std::string(173, 'n'), GX_OK},
      {std::string(174, 'n'), GXE_NOTAVAILABLE},
      {"a\\1", GXE_NOTAVAILABLE},
      {"a/b", GXE_NOTAVAILABLE},
      {"tab\there", GXE_NOTAVAILABLE},
      {"", GXE_NOTAVAILABLE},
  };
  for (const auto& c : cases)
    EXPECT_EQ(world.manager->RegisterEvent(MakeEvent({c.name, 1, -1, "", {Req(kPingId)}}).get()), c.result)
        << c.name.size();
  // One for each refused name in the table; the calls with null arguments come after this count.
  EXPECT_EQ(world.Logged(GXE_AE2_BADNAME), 5u);
  EXPECT_EQ(world.manager->RegisterEvent(nullptr), GXE_NOTAVAILABLE);
  EXPECT_EQ(world.manager->TriggerEvent(nullptr, nullptr, 1), GXE_NOTAVAILABLE);
  GXPtr<IGXAppEventObj> event;
  EXPECT_EQ(world.manager->CreateEvent(nullptr, event.put()), GXE_NOTAVAILABLE);
  EXPECT_EQ(world.manager->GetEvent("x", nullptr), GXE_NOTAVAILABLE);

  // A definition that fails its check is not stored.
  EXPECT_EQ(world.manager->RegisterEvent(MakeEvent({"badtime", 1, -1, "25:0:0 */*/*", {Req(kPingId)}}).get()),
            GXE_AE2_BADTIME);
  // Enable is the first value GXAEStoreEvent writes, so without it no value of the event was
  // stored.
  EXPECT_EQ(world.Stored("badtime", "Enable"), "-");
  world.Start();
  GXPtr<IGXEnumObject> all;
  ASSERT_EQ(world.manager->EnumEvents(all.put()), GX_OK);
  // Of all the registrations in this test only that one was accepted, so a restart must bring back
  // exactly one event.
  EXPECT_EQ(all->EnumCount(), 1u) << "the 173-byte name comes back";
}

}  // namespace
}  // namespace aetest
