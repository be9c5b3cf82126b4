/*
 * Ranks drivers by putting their ids into a fixed table whose highest slot is tried first. Place
 * turns a priority into a slot, asks FreeSlotFrom for another when that one is taken, and reports
 * what happened as events instead of logging. Order and SlotOf only read the table. A zero entry
 * means empty, and the two band counters only move forward, so the result depends on the order of
 * the Place calls.
 */
#include "front_kit/driver_priority.h"

#include <algorithm>

#include "gx/dataaccess.h"

int GXDriverPriorityList::FreeSlotFrom(int slot) const {
  for (int s = slot + 1; s < static_cast<int>(kSlots); ++s)
    if (!m_slots[s]) return s;
  for (int s = slot - 1; s >= 1; --s)
    if (!m_slots[s]) return s;
  return -1;
}

void GXDriverPriorityList::Place(unsigned long driverId, int32_t priority, std::vector<GXPriorityEvent>* events) {
  const long id = static_cast<long>(driverId);
  int slot;
  if (priority < 0) {
    // A negative priority has no slot; using it as an index would write
    // outside the table.
    events->push_back({GXM_DA_BADPRIORITY, {id, priority}});
    return;
  }
  if (priority == 0) {
    slot = static_cast<int>(m_low++);
    events->push_back({GXM_DA_LOWBAND, {id}});
  } else if (priority < 100) {
    slot = priority + 20;
  } else {
    slot = static_cast<int>(m_high++);
    events->push_back({GXM_DA_HIGHBAND, {id}});
  }
  if (slot >= static_cast<int>(kSlots) || m_slots[slot]) {
    const long taken = slot < static_cast<int>(kSlots) ? static_cast<long>(m_slots[slot]) : 0;
    events->push_back({GXM_DA_SLOTTAKEN, {id, taken, slot - 20}});
    // The band counters can run past the table, so a slot of 140 is clamped to 139, which the
    // counter has already found or made occupied.
    slot = FreeSlotFrom(std::min(slot, static_cast<int>(kSlots) - 1));
    if (slot < 0) {
      events->push_back({GXM_DA_NOSLOT, {}});
      return;
    }
  }
  m_slots[slot] = driverId;
}

std::vector<unsigned long> GXDriverPriorityList::Order() const {
  std::vector<unsigned long> order;
  for (int s = kSlots - 1; s >= 0; --s)
    if (m_slots[s]) order.push_back(m_slots[s]);
  return order;
}

int GXDriverPriorityList::SlotOf(unsigned long driverId) const {
  for (unsigned s = 0; s < kSlots; ++s)
    if (m_slots[s] == driverId) return static_cast<int>(s);
  return -1;
}
