// Reading the configured drivers into the order of trial.
#include "front_kit/driver_table.h"

#include <cstdio>

#include "gx/gds.h"
#include "gx/results.h"

namespace {

constexpr size_t kListTextSize = 100;  // NAME, GUID and LIBRARY while the order is built

}  // namespace

std::string GXDriverKey(const char* root, unsigned long id) {
  char key[64];
  std::snprintf(key, sizeof key, "%s\\DRIVERS\\%lu", root, id);
  return key;
}

std::string GXReadDriverText(IGXContext* context, const std::string& key, const char* name, size_t size) {
  std::vector<char> buffer(size, '\0');
  // A failed read and a stored empty text look the same to the caller: both come back as an empty
  // string.
  if (GXGDSCurrentGetString(context, key.c_str(), name, buffer.data(), size, "") != GX_OK) return {};
  return buffer.data();
}

GXDriverTable GXReadDriverTable(IGXContext* context, const char* root, std::span<const unsigned long> ids) {
  GXDriverTable table;
  // Sized before the loop so that drivers[i] always belongs to ids[i], also for a driver skipped
  // below.
  table.drivers.resize(ids.size());
  GXDriverPriorityList slots;
  for (size_t i = 0; i < ids.size(); ++i) {
    const std::string key = GXDriverKey(root, ids[i]);
    GXDriverConfig& d = table.drivers[i];
    d.name = GXReadDriverText(context, key, kDriverListRows[kDriverListName].name, kListTextSize);
    // emplace keeps an existing entry, so of two drivers with the same NAME the one earlier in ids
    // is found.
    if (!d.name.empty()) table.byName.emplace(d.name, ids[i]);
    d.hasClassId = !GXReadDriverText(context, key, kDriverListRows[kDriverListGuid].name, kListTextSize).empty();
    // Such a driver stays in byName but keeps its default fields and gets no slot.
    if (!d.hasClassId) continue;
    d.library = GXReadDriverText(context, key, kDriverListRows[kDriverListLibrary].name, kListTextSize);
    GXGDSCurrentGetLong(context, key.c_str(), kDriverListRows[kDriverListEnable].name, &d.enable, 0);
    unsigned long priority = 0;
    GXGDSCurrentGetLong(context, key.c_str(), kDriverListRows[kDriverListPriority].name, &priority, 0);
    // The directory keeps unsigned 32-bit numbers: a negative PRIORITY
    // arrives as its two's complement.
    d.priority = static_cast<int32_t>(static_cast<uint32_t>(priority));
    // Called in the order of ids, which settles collisions and the sequence inside both bands. A
    // stored 4294967295 is -1 by now and yields an event but no slot.
    slots.Place(ids[i], d.priority, &table.events);
  }
  table.order = slots.Order();
  return table;
}
