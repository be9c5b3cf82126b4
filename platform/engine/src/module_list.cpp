/*
 * Reads the MODULES key value by value and returns the class ids sorted by position. A value must
 * be a text, have a decimal name and hold a class id, checked in that order; the first check that
 * fails is the one reported, and reading goes on. Repeated class ids are passed on as they are.
 */
#include "module_list.h"

#include <algorithm>
#include <cstdlib>

#include "gx/gds.h"
#include "gx/ptr.h"
#include "gx/text.h"
#include "gx/value.h"

namespace gx::engine {
namespace {

struct Entry {
  unsigned long position;
  GUID classId;
};

// At most nine digits, as the position names have always been.
bool ParsePosition(const std::string& name, unsigned long* out) {
  uint32_t position = 0;
  // Nine digits reach at most 999999999, which fits in 32 bits.
  if (name.size() > 9 || !gx::text::ParseDecimal(name, UINT32_MAX, &position)) return false;
  *out = position;
  return true;
}

std::string ValueName(IGXGDSKey* key, unsigned long index, bool* more) {
  char name[256];
  unsigned long size = sizeof name;
  // size goes in as the buffer's room and comes back as the name's length. Only GXE_GDS_NOTFOUND
  // ends the enumeration; another failure gives an empty name, which the caller skips.
  HRESULT hr = key->EnumValues(index, name, &size, nullptr, nullptr, nullptr);
  *more = hr != GXE_GDS_NOTFOUND;
  return hr == GX_OK ? std::string(name, size) : std::string();
}

}  // namespace

std::vector<GUID> ReadModuleList(std::vector<ModuleListProblem>* problems) {
  GXPtr<IGXGDSKey> key = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrentHierKey(nullptr, kModulesKey));
  if (!key) return {};

  std::vector<Entry> entries;
  bool more = true;
  for (unsigned long index = 0; more; ++index) {
    std::string name = ValueName(key.get(), index, &more);
    if (name.empty()) continue;
    std::string text;
    Entry entry{};
    if (GXGDSGetKeyValueText(key.get(), name.c_str(), &text) != GX_OK)
      problems->push_back({name, "", "not a text"});
    else if (!ParsePosition(name, &entry.position))
      problems->push_back({name, text, "the name is not a decimal position"});
    else if (GXStringToGUID(text.c_str(), &entry.classId) != GX_OK)
      problems->push_back({name, text, "not a braced class id"});
    else
      entries.push_back(entry);
  }
  // Positions compare as numbers, so 100, 20 and 3 become 3, 20, 100. Equal positions keep the
  // order they were read in.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.position < b.position; });

  std::vector<GUID> classIds;
  for (const Entry& e : entries) classIds.push_back(e.classId);
  return classIds;
}

}  // namespace gx::engine
