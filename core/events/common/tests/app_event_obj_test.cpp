// The event object: its name, attributes and actions, copies, and the
// marshalled form with every length checked against the bytes left.
#include <cstring>

#include "event_test_support.h"
#include "gx/bigendian.h"
#include "val_list_copy.h"

namespace {

// Gives the marshalled length of one list, from which the tests below work out byte offsets
// instead of fixing them as numbers.
unsigned long SizeOf(IGXValList* list) {
  unsigned long size = 0;
  EXPECT_EQ(GXAEHeldList(list).MarshalSize(&size), GX_OK);
  return size;
}

// The event's state after a refused unmarshal: nothing left.
void ExpectCleared(GXAppEventObj* e) {
  // The filler shows whether GetName writes: a cleared event has no name, so the buffer must come
  // back untouched, not emptied.
  char name[8] = "before";
  e->GetName(name, sizeof name);
  EXPECT_STREQ(name, "before") << "no name to copy";
  GXPtr<IGXValList> attributes;
  EXPECT_EQ(e->GetAttributes(attributes.put()), GX_OK);
  // The list is null rather than empty, which sets a cleared event apart from a new one, although
  // GetAttributes succeeds for both.
  EXPECT_FALSE(attributes);
  GXPtr<IGXEnumObject> actions;
  EXPECT_EQ(e->EnumActions(actions.put()), GXE_NOTAVAILABLE);
}

TEST(AppEventObj, NameAttributesAndActions) {
  GXPtr<GXAppEventObj> e = EventNamed("nightly");
  char name[16] = "xxxxxxxx";
  EXPECT_EQ(e->GetName(name, 1), GX_OK);
  EXPECT_STREQ(name, "") << "size 1 yields an empty text";
  // The call with size 1 put a zero in the first byte, so the buffer is refilled to make any write
  // by the next call visible.
  std::strcpy(name, "xxxxxxxx");
  EXPECT_EQ(e->GetName(name, 0), GX_OK);
  EXPECT_STREQ(name, "xxxxxxxx") << "size 0 writes nothing";
  EXPECT_EQ(e->GetName(nullptr, 16), GX_OK);
  EXPECT_EQ(e->GetName(name, 4), GX_OK);
  // The size counts the closing zero: 4 bytes hold three letters and the zero.
  EXPECT_STREQ(name, "nig");
  EXPECT_EQ(e->GetName(name, sizeof name), GX_OK);
  EXPECT_STREQ(name, "nightly");

  GXPtr<IGXValList> attributes;
  EXPECT_EQ(e->GetAttributes(nullptr), GXE_NOTAVAILABLE);
  EXPECT_EQ(e->GetAttributes(attributes.put()), GX_OK);
  EXPECT_EQ(attributes->GetCount(), 0u) << "a new event has an empty attribute list";
  // Null is a valid argument that removes the list; GetAttributes then still returns GX_OK but
  // yields a null pointer.
  EXPECT_EQ(e->SetAttributes(nullptr), GX_OK);
  EXPECT_EQ(e->GetAttributes(attributes.put()), GX_OK);
  EXPECT_FALSE(attributes);

  GXPtr<IGXEnumObject> actions;
  EXPECT_EQ(e->EnumActions(actions.put()), GXE_NOTAVAILABLE) << "no action list yet";
  EXPECT_EQ(e->EnumActions(nullptr), GXE_NOTAVAILABLE);
  EXPECT_EQ(e->AddAction(nullptr), GXE_NOTAVAILABLE);
  EXPECT_EQ(e->AddAction(ListOf({{"NewReq", "a"}}).get()), GX_OK);
  EXPECT_EQ(e->AddAction(ListOf({{"NewReq", "b"}}).get()), GX_OK);
  EXPECT_EQ(ActionsOf(e.get()), (std::vector<std::string>{"NewReq=a", "NewReq=b"}));
  // The enumeration is a snapshot: an action added later is not in it.
  ASSERT_EQ(e->EnumActions(actions.put()), GX_OK);
  e->AddAction(ListOf({{"NewReq", "c"}}).get());
  EXPECT_EQ(actions->EnumCount(), 2u);
  GXPtr<IGXObject> item;
  // The empty body is intended: the loop only runs the enumeration to its end, so that the last
  // call's effect on `item` can be checked and the reset has something to undo.
  while (actions->EnumNext(item.put()) == GX_OK) {
  }
  EXPECT_FALSE(item) << "the end gives a null object";
  EXPECT_EQ(actions->EnumReset(), GX_OK);
  EXPECT_EQ(actions->EnumNext(item.put()), GX_OK);
  EXPECT_EQ(Entries(item.as<IGXValList>(IID_IGXValList).get()), "NewReq=a");
  EXPECT_EQ(e->DeleteActions(), GX_OK);
  // Deleting the actions brings back the state of a new event, where enumeration is refused,
  // rather than leaving an empty list to enumerate.
  EXPECT_EQ(e->EnumActions(actions.put()), GXE_NOTAVAILABLE);

  // The interfaces it answers, with the codes of its own set.
  GXPtr<IGXMarshal> m;
  EXPECT_EQ(e->QueryInterface(IID_IGXMarshal, m.put_void()), GX_OK);
  EXPECT_EQ(m->MarshalBuffer(nullptr, 0), GXE_NOTAVAILABLE);
  EXPECT_EQ(m->UnmarshalBuffer(nullptr, 0), GXE_NOTAVAILABLE);
  GXPtr<IUnknown> other;
  EXPECT_EQ(e->QueryInterface(IID_IGXValList, other.put_void()), 0x8024000Eu);
  EXPECT_EQ(e->QueryInterface(IID_IGXAppEventObj, nullptr), 0x80240014u);
}

TEST(AppEventObj, OneActionMarshalsToItsSizeAndRoundTrips) {
  GXPtr<GXAppEventObj> e = EventNamed("ev");
  GXPtr<IGXValList> attributes;
  e->GetAttributes(attributes.put());
  GXSetValListInt(attributes.get(), "Enable", 1);
  GXSetValListString(attributes.get(), "Time", "0:0:0 */1/*");
  GXPtr<IGXValList> action = ListOf({{"MailFile", "m.txt"}, {"MailTo", "a@x,b@x"}});
  e->AddAction(action.get());

  const std::vector<uint8_t> bytes = Marshalled(e.get());
  const unsigned long n = 2, L = SizeOf(attributes.get()), S = SizeOf(action.get());
  // The layout in order: name and its zero, attribute length, attributes, action count, then a
  // size and the bytes for the single action. With n = 2 that makes 15 + L + S bytes.
  ASSERT_EQ(bytes.size(), n + 1 + 4 + L + 4 + 4 + S);
  // Comparing three bytes takes in the zero that ends the name.
  EXPECT_EQ(std::memcmp(bytes.data(), "ev", 3), 0);
  EXPECT_EQ(gx::be::get32(&bytes[n + 1]), L) << "lengths are big-endian";
  EXPECT_EQ(gx::be::get32(&bytes[n + 1 + 4 + L]), 1u);
  EXPECT_EQ(gx::be::get32(&bytes[n + 1 + 4 + L + 4]), S);

  GXAppEventObj* raw = nullptr;
  ASSERT_EQ(GXAppEventObj::UnmarshalFrom(bytes.data(), bytes.size(), &raw), GX_OK);
  // UnmarshalFrom hands over a reference with the raw pointer, so it is adopted and not counted a
  // second time.
  GXPtr<GXAppEventObj> back = GXPtr<GXAppEventObj>::Adopt(raw);
  EXPECT_STREQ(back->Name(), "ev");
  GXPtr<IGXValList> backAttributes;
  back->GetAttributes(backAttributes.put());
  EXPECT_EQ(Entries(backAttributes.get()), "Enable=#1 Time=0:0:0 */1/*");
  EXPECT_EQ(ActionsOf(back.get()), (std::vector<std::string>{"MailFile=m.txt MailTo=a@x,b@x"}));
  // Marshalling the restored event must give identical bytes, which also covers entry order and
  // value types that a comparison of texts might miss.
  EXPECT_EQ(Marshalled(back.get()), bytes);

  // Without actions or attributes there is nothing to marshal.
  GXPtr<GXAppEventObj> bare = EventNamed("bare");
  unsigned long size = 0;
  // Here the attribute list exists and only the actions are missing; the second check below
  // reverses this, so each part is shown to be required on its own.
  EXPECT_EQ(bare->MarshalSize(&size), GXE_NOTAVAILABLE);
  bare->AddAction(action.get());
  bare->SetAttributes(nullptr);
  EXPECT_EQ(bare->MarshalSize(&size), GXE_NOTAVAILABLE);
}

TEST(AppEventObj, AnEmptyActionIsSkippedAndTheOrderKept) {
  GXPtr<GXAppEventObj> e = EventNamed("three");
  e->AddAction(ListOf({{"NewReq", "first"}}).get());
  e->AddAction(ListOf({}).get());  // marshals to size 0
  e->AddAction(ListOf({{"NewReq", "third"}}).get());
  const std::vector<uint8_t> bytes = Marshalled(e.get());
  GXPtr<GXAppEventObj> back = GXPtr<GXAppEventObj>::Adopt(GXAppEventObj::CreateEmpty());
  // The event's attribute list was never filled, so this also shows that empty attributes survive
  // the round trip, unlike the empty action, which is dropped.
  ASSERT_EQ(back->Unmarshal(bytes.data(), bytes.size()), GX_OK);
  EXPECT_EQ(ActionsOf(back.get()), (std::vector<std::string>{"NewReq=first", "NewReq=third"}));
}

TEST(AppEventObj, MalformedBytesAreRefusedAndLeaveTheEventCleared) {
  GXPtr<GXAppEventObj> e = EventNamed("ev");
  GXPtr<IGXValList> attributes;
  e->GetAttributes(attributes.put());
  GXSetValListInt(attributes.get(), "Enable", 1);
  e->AddAction(ListOf({{"NewReq", "GUIDGX-{x}"}}).get());
  const std::vector<uint8_t> good = Marshalled(e.get());
  const size_t L = SizeOf(attributes.get());
  // The 3 is "ev" with its zero and the 4 is the attribute length, so the count lies at 7 + L and
  // the first action's size at 11 + L.
  const size_t countAt = 3 + 4 + L, sizeAt = countAt + 4;

  struct Fault {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Each fault overwrites one 32-bit field in a fresh copy of the good bytes, so nothing else in
  // the buffer can be the reason for the refusal.
  auto with = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> b = good;
    gx::be::put32(&b[at], value);
    return b;
  };
  std::vector<uint8_t> noZero(good.begin(), good.begin() + 2);
  // One letter over the limit, then a zero and the unchanged remainder from byte 3, so that only
  // the length of the name is at fault.
  std::vector<uint8_t> longName(GXAE_NAME_MAX + 1, 'n');
  longName.push_back(0);
  longName.insert(longName.end(), good.begin() + 3, good.end());
  std::vector<uint8_t> trailing = good;
  trailing.push_back(0);
  const Fault faults[] = {
      {"a name without its zero", noZero},
      {"a name over the limit", longName},
      {"no attribute length", std::vector<uint8_t>(good.begin(), good.begin() + 5)},
      {"an attribute length past the end", with(3, static_cast<uint32_t>(good.size()))},
      {"an attribute length of 4 GiB", with(3, 0xFFFFFFFFu)},
      {"attributes that are not a value list", with(3, static_cast<uint32_t>(L - 1))},
      {"an action count of 0", with(countAt, 0)},
      {"an action count past the end", with(countAt, 1000)},
      {"an action size past the end", with(sizeAt, static_cast<uint32_t>(good.size()))},
      {"no action list", std::vector<uint8_t>(good.begin(), good.begin() + countAt)},
      {"bytes after the last action", trailing},
  };
  for (const Fault& f : faults) {
    // The target starts with a name, attributes and an action, so the check for a cleared event
    // proves that old contents are removed and not merely that nothing was read in.
    GXPtr<GXAppEventObj> target = EventNamed("before");
    target->AddAction(ListOf({{"NewReq", "kept?"}}).get());
    EXPECT_EQ(target->Unmarshal(f.bytes.data(), f.bytes.size()), GXE_NOTAVAILABLE) << f.what;
    ExpectCleared(target.get());
    // A non-null marker that is never dereferenced; it shows that UnmarshalFrom sets the pointer
    // to null itself when it fails.
    GXAppEventObj* out = reinterpret_cast<GXAppEventObj*>(1);
    EXPECT_EQ(GXAppEventObj::UnmarshalFrom(f.bytes.data(), f.bytes.size(), &out), GXE_NOTAVAILABLE) << f.what;
    EXPECT_EQ(out, nullptr);
  }
  GXAEActionList* list = nullptr;
  // The action list refuses a count of 0 by itself too, without an event around it, and leaves no
  // object behind.
  const uint8_t zeroCount[4] = {0, 0, 0, 0};
  EXPECT_EQ(GXAEActionList::UnmarshalFrom(zeroCount, 4, &list), GXE_NOTAVAILABLE);
  EXPECT_EQ(list, nullptr);
}

TEST(AppEventObj, ACopyIsDeep) {
  GXPtr<GXAppEventObj> e = EventNamed("orig");
  GXPtr<IGXValList> attributes;
  e->GetAttributes(attributes.put());
  GXSetValListInt(attributes.get(), "Enable", 1);
  GXPtr<IGXValList> action = ListOf({{"NewReq", "GUIDGX-a"}});
  e->AddAction(action.get());

  GXAppEventObj* raw = nullptr;
  ASSERT_EQ(e->Copy(&raw), GX_OK);
  GXPtr<GXAppEventObj> copy = GXPtr<GXAppEventObj>::Adopt(raw);
  // The changes go through references the test kept to the original's attributes and action. Had
  // the copy shared either list, the new values would appear in it below.
  GXSetValListInt(attributes.get(), "Enable", 0);
  GXSetValListString(action.get(), "NewReq", "changed");
  // Adding to the original after copying checks the sequence of actions as well as their contents:
  // the copy must still have exactly one.
  e->AddAction(ListOf({{"NewReq", "later"}}).get());

  EXPECT_STREQ(copy->Name(), "orig");
  GXPtr<IGXValList> copied;
  copy->GetAttributes(copied.put());
  EXPECT_NE(copied.get(), attributes.get());
  EXPECT_EQ(Entries(copied.get()), "Enable=#1");
  EXPECT_EQ(ActionsOf(copy.get()), (std::vector<std::string>{"NewReq=GUIDGX-a"}));
}

}  // namespace
