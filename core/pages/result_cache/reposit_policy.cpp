// Reading the caching policy from an AppLogic's output list.
#include "reposit_policy.h"

#include "gx/reposit.h"

namespace {

// Reads the skip flag first, so that it counts even without criteria, then the criteria, time-out
// and size limit in that order. The first one missing ends the reading and leaves the rest at
// their defaults.
bool SkipRequested(IGXValList* output) {
  uint16_t type = 0;
  GXVALUE value{};
  if (GXGetValList(output, GX_REPOSIT_PERSIST_SKIP, &type, &value) != GX_OK) return false;
  // Integers do not count: a 1 stored as an integer asks for no skip.
  return (type & GXVT_TYPEMASK) == GXVT_BOOL && value.boolVal != 0;
}

bool ReadWord(IGXValList* output, const char* name, uint32_t& word) {
  int32_t value = 0;
  if (GXGetValListInt(output, name, &value) != GX_OK) return false;
  // The bits are kept, so -1 becomes 0xFFFFFFFF.
  word = static_cast<uint32_t>(value);
  return true;
}

}  // namespace

RepositPolicy ReadRepositPolicy(IGXValList* output) {
  RepositPolicy policy;
  policy.skip = SkipRequested(output);
  const char* criteria = nullptr;
  if (GXGetValListString(output, GX_REPOSIT_PERSIST, &criteria) != GX_OK) return policy;
  policy.criteria = criteria;
  if (!ReadWord(output, GX_REPOSIT_PERSIST_TIMEOUT, policy.timeoutWord)) return policy;
  policy.complete = ReadWord(output, GX_REPOSIT_PERSIST_CACHESIZE, policy.sizeLimit);
  return policy;
}
