// GXReposit::Add: the cache step's store, applying the AppLogic's policy.
//
// With a complete policy: a new AppLogic gets its entry when the time-out,
// the size limit and the criteria are all given; a time-out or size limit of
// 0 deletes the entry; changed criteria (or a switch into or out of a static
// table) replace the entry and drop its results; otherwise a changed time-out
// word, or else a changed size limit, is taken over (one change per call).
// Then, unless the AppLogic asked to skip it, the result is stored.
#include <new>

#include "gx/iids.h"
#include "gx_reposit.h"

namespace {

bool SameKindOfTable(uint32_t oldWord, uint32_t newWord) {
  return ((oldWord ^ newWord) & GX_REPOSIT_TIMEOUT_STATIC) == 0;
}

// Whether criteria given again leave the entry's criteria as they are. The
// same text as the entry's own, parsed, would give the same valid list.
bool SameCriteria(const GXCondValList& kept, const char* text) {
  if (kept.Valid() && kept.ParsedFrom(text)) return true;
  const GXCondValList criteria(text);
  return criteria.Valid() && criteria.IsSameExpr(kept);
}

}  // namespace

HRESULT GXReposit::Add(const GUID* classId, IGXObject* inputs, IGXObject* output, char* added) {
  if (!added) return GXE_POINTER;
  *added = 0;
  if (!classId || !inputs || !output) return GXE_POINTER;
  GXPtr<IGXValList> outputs;
  if (output->QueryInterface(IID_IGXValList, outputs.put_void()) != GX_OK) return GXE_POINTER;
  try {
    const RepositPolicy policy = ReadRepositPolicy(outputs.get());
    GXPtr<GXRepositEl> entry = FindEntry(*classId);
    if (policy.complete) entry = ApplyPolicy(*classId, policy, std::move(entry));
    if (!entry || policy.skip) return GX_OK;
    GXPtr<IGXValList> inputList;
    inputs->QueryInterface(IID_IGXValList, inputList.put_void());
    bool stored = false;
    if (inputList) entry->AddToCache(inputList.get(), output, &stored);
    *added = stored ? 1 : 0;
    return GX_OK;
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
}

// The entry the policy leaves for the class (maybe none).
GXPtr<GXRepositEl> GXReposit::ApplyPolicy(const GUID& classId, const RepositPolicy& policy,
                                          GXPtr<GXRepositEl> entry) {
  if (!entry) {
    if (policy.timeoutWord == 0 || policy.sizeLimit == 0) return {};
    CreateEntry(&classId, policy.timeoutWord, policy.sizeLimit, policy.criteria.c_str());
    return FindEntry(classId);
  }
  if (policy.timeoutWord == 0 || policy.sizeLimit == 0) {
    entry.reset();
    DeleteEntry(&classId);
    return {};
  }
  if (!SameCriteria(entry->Criteria(), policy.criteria.c_str()) ||
      !SameKindOfTable(entry->TimeoutWord(), policy.timeoutWord)) {
    entry.reset();
    return Recreate(classId, policy);
  }
  if (entry->TimeoutWord() != policy.timeoutWord)
    entry->SetTimeoutVal(policy.timeoutWord);
  else if (entry->SizeLimit() != policy.sizeLimit)
    entry->SetCacheSzVal(policy.sizeLimit);
  return entry;
}

GXPtr<GXRepositEl> GXReposit::Recreate(const GUID& classId, const RepositPolicy& policy) {
  DeleteEntry(&classId);
  CreateEntry(&classId, policy.timeoutWord, policy.sizeLimit, policy.criteria.c_str());
  return FindEntry(classId);
}
