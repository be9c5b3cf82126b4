// GXCondValList: matching inputs, building keys, comparing criteria.
#include "cond_val_list.h"

#include <algorithm>
#include <new>

#include "cache_key.h"

namespace {

// The value under `name`, owned by the list (valid while the request's
// inputs stay unchanged, which they do while one step looks them up).
bool InputValue(IGXValList* inputs, const std::string& name, tagGXVAL& value) {
  return inputs->GetValByRef(name.c_str(), &value) == GX_OK;
}

// Room for a key of the criteria with short values (a name, its type word
// and 16 bytes of value each), so that building it allocates once.
size_t KeyRoom(const std::vector<GXCondVal>& items) {
  size_t room = 1;
  for (const GXCondVal& criterion : items) room += criterion.Name().size() + 4 + 16;
  return room;
}

}  // namespace

std::unique_ptr<GXCondValList> GXCondValList::MatchAndCreate(IGXValList* inputs) const {
  if (!inputs) return nullptr;
  auto values = std::make_unique<GXCondValList>();
  values->m_items.reserve(m_items.size());
  values->m_key.reserve(KeyRoom(m_items));
  values->m_key.assign(1, GX_CACHEKEY_START);
  for (const GXCondVal& criterion : m_items) {
    tagGXVAL input;
    if (!InputValue(inputs, criterion.Name(), input) || !criterion.MatchVal(input)) return nullptr;
    OwnedVal copy;
    if (copy.CopyFrom(input) != GX_OK) return nullptr;
    if (!AppendCriterionKey(criterion.Name(), copy.get(), values->m_key)) return nullptr;
    values->m_items.emplace_back(criterion.Name(), std::move(copy));
  }
  return values;
}

bool GXCondValList::MakeHashKey(IGXValList* inputs, std::string& key) const {
  if (!inputs) return false;
  key.clear();
  key.reserve(KeyRoom(m_items));
  key.push_back(GX_CACHEKEY_START);
  for (const GXCondVal& criterion : m_items) {
    tagGXVAL input;
    if (!InputValue(inputs, criterion.Name(), input)) return false;
    if (!AppendCriterionKey(criterion.Name(), input, key)) return false;
  }
  return true;
}

bool GXCondValList::IsSameExpr(const GXCondValList& other) const {
  if (other.m_items.size() > m_items.size()) return false;
  return std::all_of(m_items.begin(), m_items.end(), [&other](const GXCondVal& mine) {
    return std::any_of(other.m_items.begin(), other.m_items.end(), [&mine](const GXCondVal& theirs) {
      return theirs.Name() == mine.Name() && theirs.Expression() == mine.Expression();
    });
  });
}
