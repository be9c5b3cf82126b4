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
// would move between cores on every request. The hit's record is written
// after the lock is released, through this thread's copy of the entry's log.
HRESULT GXReposit::Get(const GUID* classId, IGXObject* inputs, IGXObject** out, char* hit) {
  if (!classId || !inputs || !out || !hit) return GXE_POINTER;
  *hit = 0;
  *out = nullptr;
  GXPtr<IGXValList> list;
  if (inputs->QueryInterface(IID_IGXValList, list.put_void()) != GX_OK) return GX_OK;
  thread_local RepositLog t_hitLog;
  {
    std::shared_lock hold(m_tableLock);
    auto* entry = static_cast<GXRepositEl*>(m_entries.lookup(*classId));
    if (!entry) return GX_OK;
    try {
      MarkPersist(list.get());
      entry->FindInCache(list.get(), out, hit);
      if (*hit) entry->Log().HoldIn(t_hitLog);
    } catch (const std::bad_alloc&) {
      // Out of memory: a miss, and the AppLogic runs.
    }
  }
  if (*hit) t_hitLog.Hit();
  return GX_OK;
}
