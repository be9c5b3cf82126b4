// The order of trial from configured priorities: the slot bands, collisions
// and refused priorities.
#include <gtest/gtest.h>

#include "gx/dataaccess.h"
#include "front_kit/driver_priority.h"

namespace {

struct Placed {
  unsigned long id;
  int32_t priority;
};

// One list filled from empty: slots runs parallel to drivers, while messages holds the codes of
// the whole case in the order they were raised.
struct Case {
  const char* name;
  std::vector<Placed> drivers;
  std::vector<unsigned long> order;  // tried first to last
  std::vector<int> slots;            // per driver, -1 for none
  std::vector<unsigned long> messages;
};

TEST(PriorityList, SlotsAndOrderOfTrial) {
  const Case cases[] = {
      {"numbered: the higher is tried first", {{1, 10}, {16, 50}}, {16, 1}, {30, 70}, {}},
      {"high band in the order placed, whatever the value",
       {{1, 150}, {32, 100}},
       {32, 1},
       {120, 121},
       {GXM_DA_HIGHBAND, GXM_DA_HIGHBAND}},
      {"a taken slot moves up", {{1, 5}, {16, 5}}, {16, 1}, {25, 26}, {GXM_DA_SLOTTAKEN}},
      {"low band after every numbered driver",
       {{1, 0}, {16, 0}, {32, 1}},
       {32, 16, 1},
       {0, 1, 21},
       {GXM_DA_LOWBAND, GXM_DA_LOWBAND}},
      {"negative: left out, never an index", {{1, -1}, {16, 3}, {32, INT32_MIN}}, {16}, {-1, 23, -1},
       {GXM_DA_BADPRIORITY, GXM_DA_BADPRIORITY}},
      {"a taken top slot moves into the high band", {{1, 99}, {16, 99}}, {16, 1}, {119, 120}, {GXM_DA_SLOTTAKEN}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new list for each case, because slots and band counters carry over from one Place to the
    // next.
    GXDriverPriorityList list;
    std::vector<GXPriorityEvent> events;
    for (const Placed& d : c.drivers) list.Place(d.id, d.priority, &events);
    EXPECT_EQ(list.Order(), c.order);
    for (size_t i = 0; i < c.drivers.size(); ++i) EXPECT_EQ(list.SlotOf(c.drivers[i].id), c.slots[i]) << i;
    // Only the codes are compared here; the arguments of a collision have their own test below.
    std::vector<unsigned long> messages;
    for (const GXPriorityEvent& e : events) messages.push_back(e.message);
    EXPECT_EQ(messages, c.messages);
  }
}

TEST(PriorityList, ACollisionNamesBothDriversAndThePriority) {
  GXDriverPriorityList list;
  std::vector<GXPriorityEvent> events;
  list.Place(1, 5, &events);
  list.Place(16, 5, &events);
  ASSERT_EQ(events.size(), 1u);
  // Both drivers want slot 25. The arguments are the newcomer, the holder, and the slot less 20,
  // which is the priority again.
  EXPECT_EQ(events[0].args, (std::vector<long>{16, 1, 5}));
}

TEST(PriorityList, NoFreeSlotAboveSearchesDownThenLeavesTheDriverOut) {
  GXDriverPriorityList list;
  std::vector<GXPriorityEvent> events;
  for (int p = 1; p <= 99; ++p) list.Place(1000 + p, p, &events);   // slots 21-119
  for (int i = 0; i < 20; ++i) list.Place(2000 + i, 100, &events);  // 120-139
  // Wants slot 119. Everything from there up is full, and so is 118 down to 21, which leaves slot
  // 20, between the low band and the numbered slots.
  list.Place(6000, 99, &events);
  EXPECT_EQ(list.SlotOf(6000), 20);
  for (int i = 0; i < 20; ++i) list.Place(3000 + i, 0, &events);  // 0-19
  // Drops the messages of the filling above, so that the count below covers a single Place.
  events.clear();
  list.Place(4000, 0, &events);  // the low counter's slot 20 is taken, and so is every other
  EXPECT_EQ(list.SlotOf(4000), -1);
  // One call raises three messages in turn: low band, slot taken, no slot.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[2].message, GXM_DA_NOSLOT);
  EXPECT_EQ(list.Order().size(), 140u);
}

}  // namespace
