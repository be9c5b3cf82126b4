// ResultList: an entry's results from the oldest to the newest, linked
// through the results themselves. The oldest end is where the size limit
// evicts and the refresh sweep starts; the newest end is where results are
// added and, under sliding expiry, moved when hit.
#pragma once

#include "cache_entry.h"

class ResultList {
 public:
  GXCacheEntry* Oldest() const { return m_oldest; }
  GXCacheEntry* Newest() const { return m_newest; }

  void Append(GXCacheEntry* result);
  // Only for a result that is in this list.
  void Unlink(GXCacheEntry* result);
  void MoveToNewest(GXCacheEntry* result);

 private:
  GXCacheEntry* m_oldest = nullptr;
  GXCacheEntry* m_newest = nullptr;
};
