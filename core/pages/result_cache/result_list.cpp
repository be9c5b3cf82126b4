// ResultList: the intrusive list of an entry's results by use.
#include "result_list.h"

// Keeps both ends and the links between neighbours in step, so that adding, removing and moving
// take constant time. The list neither locks nor owns the results; its callers do.
void ResultList::Append(GXCacheEntry* result) {
  result->older = m_newest;
  result->newer = nullptr;
  if (m_newest) m_newest->newer = result; else m_oldest = result;
  m_newest = result;
}

void ResultList::Unlink(GXCacheEntry* result) {
  // With A, B, C from oldest to newest, unlinking A makes B the oldest.
  if (result->older) result->older->newer = result->newer; else m_oldest = result->newer;
  if (result->newer) result->newer->older = result->older; else m_newest = result->older;
  result->older = result->newer = nullptr;
}

void ResultList::MoveToNewest(GXCacheEntry* result) {
  if (result == m_newest) return;
  Unlink(result);
  Append(result);
}
