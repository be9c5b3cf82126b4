// The order in which the configured drivers are tried: 140 slots, 0 to 139,
// each empty or holding one driver id, tried from slot 139 down.
//
//   PRIORITY 1 to 99     slot p + 20
//   PRIORITY 0           the next slot of the low band (0, 1, 2 ... in the
//                        order the drivers are placed)
//   PRIORITY 100 or more the next slot of the high band (120, 121 ...)
//   negative             no slot: the driver is left out
//
// A taken slot moves the driver to the first empty slot above it, else to the
// first below it down to slot 1, else leaves it out.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// A message the placing asks to be logged, with its number arguments.
struct GXPriorityEvent {
  unsigned long message;
  std::vector<long> args;
};

class GXDriverPriorityList {
 public:
  static constexpr unsigned kSlots = 140;
  static constexpr unsigned kHighBandStart = 120;

  // Places a driver; the messages to log are appended to *events.
  void Place(unsigned long driverId, int32_t priority, std::vector<GXPriorityEvent>* events);
  // The driver ids from slot 139 down to slot 0.
  std::vector<unsigned long> Order() const;
  // The slot a driver got, or -1.
  int SlotOf(unsigned long driverId) const;

 private:
  int FreeSlotFrom(int slot) const;

  std::array<unsigned long, kSlots> m_slots{};
  unsigned m_low = 0;
  unsigned m_high = kHighBandStart;
};
