// GXReposit::Get: the cache-check step's lookup.
#include "gx_reposit.h"
#include "gx/iids.h"

namespace {

// Lets the AppLogic see that its results are cached.
void MarkPersist(IGXValList* inputs) {
  tagGXVAL flag{};
  flag.vt = GXVT_BOOL;
  flag.ulVal = 1;
  inputs->SetVal(GX_REPOSIT_IS_PERSIST, &flag);
}

}  // namespace

// The lookup runs under the shared table lock instead of taking a reference
// to the entry: every handler thread hits the same entries, and their counts
// would move between cores on every request.
HRESULT GXReposit::Get(const GUID* classId, IGXObject* inputs, IGXObject** out, char* hit) {
  if (!classId || !inputs || !out || !hit) return GXE_POINTER;
  *hit = 0;
  *out = nullptr;
  std::shared_lock hold(m_tableLock);
  auto* entry = static_cast<GXRepositEl*>(m_entries.lookup(*classId));
  if (!entry) return GX_OK;
  GXPtr<IGXValList> list;
  if (inputs->QueryInterface(IID_IGXValList, list.put_void()) != GX_OK) return GX_OK;
  try {
    MarkPersist(list.get());
    entry->FindInCache(list.get(), out, hit);
  } catch (const std::bad_alloc&) {
    // Out of memory: a miss, and the AppLogic runs.
  }
  // The entry's log, which needs no lock (the cache's current one does).
  if (*hit) entry->Log().Hit();
  return GX_OK;
}
