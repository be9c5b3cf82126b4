// GXReposit: making, deleting, purging and refreshing entries.
#include <cstring>
#include <new>
#include <vector>

#include "gx/iids.h"
#include "gx_reposit.h"
#include "reposit_module.h"

// Keeps the table of entries by class id and passes work on to them. m_tableLock guards the table
// only: purging, removing and refreshing run after it is left, on a counted reference or, when
// deleting, on the reference the table held. Deleting, purging and removing also call
// GlobalCacheFlush when FlushFlag is set, whether or not this cache had the entry.
HRESULT GXReposit::CreateEntry(const GUID* classId, unsigned long timeoutWord, unsigned long sizeLimit,
                               const char* criteria) {
  if (!classId) return GXE_POINTER;
  try {
    std::unique_lock hold(m_tableLock);
    return CreateEntryLocked(*classId, static_cast<uint32_t>(timeoutWord), static_cast<uint32_t>(sizeLimit),
                             criteria);
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
}

// Needs m_tableLock held exclusively, so that the lookup and the insert are one step and two
// callers cannot both add the same class.
HRESULT GXReposit::CreateEntryLocked(const GUID& classId, uint32_t timeoutWord, uint32_t sizeLimit,
                                     const char* criteria) {
  GXCondValList parsed(criteria);
  RepositLog log = Log();
  // Checked before the table, so bad criteria are reported as such even when the class already has
  // an entry.
  if (!parsed.Valid()) {
    log.BadCriteria(std::strlen(criteria));
    return GXE_REPOSIT_BADCRITERIA;
  }
  if (m_entries.lookup(classId)) {
    log.Exists();
    return GXE_REPOSIT_EXISTS;
  }
  // Held until the entry is made: once the module has stopped, nothing else may hold the context.
  GXPtr<IGXContext> context = m_module ? m_module->Context() : GXPtr<IGXContext>();
  // The log is moved away here, so the refusals above have to report before this point.
  RepositEnv env{m_clock, &m_entryCount, std::move(log), context.get()};
  auto* entry = new GXRepositEl(classId, timeoutWord, sizeLimit, std::move(parsed), std::move(env));
  // The table keeps the reference the new entry starts with; DeleteEntry releases it.
  m_entries.insert(entry);
  return GX_OK;
}

HRESULT GXReposit::DeleteEntry(const GUID* classId) {
  if (!classId) return GXE_POINTER;
  GXRepositEl* entry;
  {
    std::unique_lock hold(m_tableLock);
    entry = static_cast<GXRepositEl*>(m_entries.remove(*classId));
  }
  if (entry) {
    // Purged explicitly, because a thread that got the entry from FindEntry or Entries may keep it
    // alive past the Release.
    entry->PurgeCache();
    entry->Release();
  }
  if (FlushFlag()) GlobalCacheFlush(GX_REPOSIT_CMD_DELETE_ENTRY, classId, nullptr);
  // The pointer only tells whether something was removed; the entry itself may be gone by now.
  return entry ? GX_OK : GXE_REPOSIT_NOTFOUND;
}

HRESULT GXReposit::PurgeEntry(const GUID* classId) {
  if (!classId) return GXE_POINTER;
  GXPtr<GXRepositEl> entry = FindEntry(*classId);
  if (entry) entry->PurgeCache();
  if (FlushFlag()) GlobalCacheFlush(GX_REPOSIT_CMD_PURGE_ENTRY, classId, nullptr);
  return entry ? GX_OK : GXE_REPOSIT_NOTFOUND;
}

HRESULT GXReposit::RemoveACacheEntry(const GUID* classId, IGXObject* inputs) {
  if (!classId || !inputs) return GXE_POINTER;
  GXPtr<IGXValList> list;
  // The outcome is read from list: left empty, it gives not found and no flush.
  inputs->QueryInterface(IID_IGXValList, list.put_void());
  HRESULT hr = GXE_REPOSIT_NOTFOUND;
  if (GXPtr<GXRepositEl> entry = FindEntry(*classId); entry && list) {
    try {
      hr = entry->RemoveFromCache(list.get());
    } catch (const std::bad_alloc&) {
      hr = GXE_OUTOFMEMORY;
    }
  }
  if (FlushFlag() && list) GlobalCacheFlush(GX_REPOSIT_CMD_REMOVE_RESULT, classId, list.get());
  return hr;
}

// The entries, counted, so that the work on them runs after the table lock
// is left (their results' outputs are released, and expiries are logged).
std::vector<GXPtr<GXRepositEl>> GXReposit::Entries() const {
  std::vector<GXPtr<GXRepositEl>> entries;
  // Exclusive although the entries are only read, as the walk moves a position kept in the table
  // itself.
  std::unique_lock hold(m_tableLock);
  entries.reserve(m_entries.count());
  m_entries.resetPosition();
  while (GXHashEl* entry = m_entries.getNextElement())
    entries.push_back(GXPtr<GXRepositEl>::Share(static_cast<GXRepositEl*>(entry)));
  return entries;
}

HRESULT GXReposit::Purge() {
  for (const GXPtr<GXRepositEl>& entry : Entries()) entry->PurgeCache();
  return GX_OK;
}

HRESULT GXReposit::Refresh() {
  // Read once, so that the whole sweep judges its entries against the same time.
  const uint64_t now = NowSeconds();
  for (const GXPtr<GXRepositEl>& entry : Entries()) entry->Refresh(now);
  return GX_OK;
}
